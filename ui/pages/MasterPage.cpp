/*
 * Builds the page from a table of modules, lays it out and keeps its panels in one picture. The
 * constructor makes a section with its view and chip for each table row; resized places them from
 * left to right under the display panel. paint draws the kept picture, which is made anew when the
 * sections' combined key changes or resized invalidates it. A slower path runs through the timer,
 * which polls the processor for its slot and status line, and the status text is then drawn over
 * the children.
 */
#include "ui/pages/MasterPage.h"

#include "engine/MasterProcessor.h"
#include "presets/MasterPresets.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Pill.h"
#include "ui/look/TemplatesChip.h"
#include "ui/pages/ModuleView.h"

namespace quor::master::ui
{
namespace
{
struct ModuleRow
{
    Module module;
    const char* power;
    std::vector<std::pair<const char*, const char*>> knobs;
};

// Built on the first call and kept. The row order is the order of the sections on the page, and
// resized divides the width by six, so another row needs a change there too.
const std::vector<ModuleRow>& moduleRows()
{
    static const std::vector<ModuleRow> rows = {
        { EQ, "eqOn", { { "lowGain", "LOW" }, { "midGain", "MID" }, { "highGain", "HIGH" } } },
        { GLUE,
          "compOn",
          { { "compThresh", "THRESH" }, { "compRatio", "RATIO" }, { "compMakeup", "MAKEUP" } } },
        { MULTIBAND,
          "mbOn",
          { { "mbLowThresh", "LOW" }, { "mbMidThresh", "MID" }, { "mbHighThresh", "HIGH" } } },
        { STEREO, "stereoOn", { { "width", "WIDTH" }, { "bassMono", "BASS MONO" } } },
        { SATURATE, "satOn", { { "satDrive", "DRIVE" }, { "satMix", "MIX" } } },
        { LIMITER,
          "limOn",
          { { "limGain", "GAIN" }, { "limCeiling", "CEILING" }, { "limRelease", "RELEASE" } } },
    };
    return rows;
}
} // namespace

MasterPage::MasterPage (MasterProcessor& p)
    : processor (p), displaySection (juce::String::fromUTF8 ("SPECTRUM  \xc2\xb7  LOUDNESS"), 1),
      spectrum (p), scene (p), loudness (p)
{
    // The page keeps the address to repaint the switch and to end the status text before it.
    abSwitch = &displaySection.addHeader<AbSwitch> (p);
    displaySection.addHeader<Pill> (p, "levelMatch", "LEVEL MATCH", false);
    displaySection.addHeader<Pill> (p, "bypass", "BYPASS", true);

    displaySection.addAndMakeVisible (spectrum);
    // Added without being made visible, so the page opens on the spectrum. The key is added after
    // both displays and so lies above them.
    displaySection.addChildComponent (scene);
    displaySection.addAndMakeVisible (displayKey);
    displaySection.addAndMakeVisible (loudness);
    addAndMakeVisible (displaySection);
    displayKey.onChange = [this] (int choice) { chooseDisplay (choice); };

    for (const auto& row : moduleRows())
    {
        auto section = std::make_unique<Section> (moduleLabel (row.module), 2);
        section->setPower (p, row.power);
        for (const auto& [id, caption] : row.knobs)
            section->addKnob (p, id, caption);

        // The module's number picks the case in ModuleView's switches, so the enumerators must
        // keep the order of those cases, 0 to 5.
        auto view = std::make_unique<ModuleView> (p, (int) row.module);
        section->addAndMakeVisible (*view);
        section->view = view.get();
        section->viewHeight = 54;
        // Moving the pointer hands over ownership but leaves the view where it is, so the address
        // the section was given above stays good. The chip below is handled the same way.
        moduleParts.push_back (std::move (view));

        auto chip = std::make_unique<TemplatesChip> (p, row.module, 120);
        section->addAndMakeVisible (*chip);
        section->footer = chip.get();
        section->footerHeight = 22;
        moduleParts.push_back (std::move (chip));

        addAndMakeVisible (*section);
        sections.push_back (std::move (section));
    }
    // The sections leave their panels to the page, which draws them in paintPanels.
    displaySection.drawPanelFromParent (true);
    for (auto& section : sections)
        section->drawPanelFromParent (true);
    setOpaque (true);
    startTimer (100);
}

MasterPage::~MasterPage() = default;

void MasterPage::showDisplay (int choice)
{
    // A choice above 0 counts as the scene and the rest as the spectrum, so display() reads 0 or 1
    // even after a choice of 5.
    displayKey.selected = choice > 0 ? 1 : 0;
    spectrum.setVisible (choice <= 0);
    scene.setVisible (displayKey.selected == 1);
    displayKey.toFront (false);
    displayKey.repaint();
}

void MasterPage::chooseDisplay (int choice)
{
    showDisplay (choice);
    // Called after the switch, so a listener that asks display() gets the new one.
    if (onDisplayChange)
        onDisplayChange (choice);
}

void MasterPage::resized()
{
    // The picture holds the panels at their old places, and its key knows nothing of positions.
    panels.invalidate();
    const int W = getWidth(), H = getHeight();
    const int T = juce::jmin (H, 216);
    displaySection.setBounds (0, 0, W, T);

    // At a width of 1000 the inner width is 980: the loudness column takes 308 and the display
    // 672. The loudness panel then runs from 696 to 990, which leaves the margin of 10 on the
    // right.
    const int iw = juce::jmax (W - 20, 0), ih = juce::jmax (T - 64, 0);
    const int lw = juce::jmin (iw, 308), dw = iw - lw;
    spectrum.setBounds (10, 48, dw, ih);
    scene.setBounds (10, 48, dw, ih);
    displayKey.setTopLeftPosition (dw + 2 - displayKey.getWidth(), 54);
    loudness.setBounds (dw + 24, 48, juce::jmax (lw - 14, 0), ih);

    const int R = H - T, gapTop = juce::jmin (R, 12);
    // The 60 are five gaps of 12. At 1000 each section is 156 wide, and the rounding leaves 4
    // units free on the right.
    const int c = (W - 60) / 6;
    int x = 0;
    for (auto& section : sections)
    {
        const int w = juce::jmin (W - x, c);
        section->setBounds (x, T + gapTop, juce::jmax (w, 0), R - gapTop);
        x += juce::jmax (w, 0);
        x += juce::jmin (juce::jmax (W - x, 0), 12);
    }
}

void MasterPage::paintPanels (juce::Graphics& g)
{
    StaticLayer::paintBehind (*this, g);
    // Each panel draws in its own coordinates; the saved state puts origin and clip back for the
    // next. A panel wholly outside the clip is skipped.
    auto panel = [&g] (Section& section)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (section.getPosition());
        if (g.reduceClipRegion (section.getLocalBounds()))
            section.paintPanel (g);
    };
    panel (displaySection);
    for (auto& section : sections)
        if (section->isVisible())
            panel (*section);
}

void MasterPage::paint (juce::Graphics& g)
{
    // A lamp switched on or off changes its section's title, so the sections' keys are the
    // picture's key.
    auto key = (juce::uint64) displaySection.panelKey();
    // Multiplying before adding makes a section's place count, so the same change in another
    // section gives another key. The unsigned sum may wrap. Visibility is in it because hidden
    // sections are left out of the picture.
    for (auto& section : sections)
        key = key * 1099511628211ull + (juce::uint64) section->panelKey() + (section->isVisible() ? 1u : 0u);
    panels.draw (
        *this, g, [this] (juce::Graphics& lg) { paintPanels (lg); }, (juce::int64) key);
}

// The status text lies on the display panel, a child of the page, so drawn in paint it would be
// covered.
void MasterPage::paintOverChildren (juce::Graphics& g)
{
    if (statusText.isEmpty())
        return;
    const auto& pal = getPalette (currentSkin());
    g.setColour (legible::reach (pal.dim, pal.panel, 5.0f));
    FittedLines::draw (g, statusLayout(), statusArea().toFloat(), LookAndFeel::font (12.5f));
}

juce::Rectangle<int> MasterPage::statusArea() const
{
    // The header band between the title and the chips (up to 12 units before the A / B switch):
    // one line centred where the title sits, or two over the band's free height.
    const int right = abSwitch != nullptr ? abSwitch->getX() - 12 : displaySection.getWidth() - 330;
    return { 250, 5, juce::jmax (0, right - 250), 34 };
}

FittedLines::Layout MasterPage::statusLayout() const
{
    const auto area = statusArea();
    // The box height and the font are fixed, so text and width are all the layout depends on.
    // Repaints with both unchanged reuse it.
    if (statusText != fittedText || area.getWidth() != fittedWidth)
    {
        fittedText = statusText;
        fittedWidth = area.getWidth();
        fitted = FittedLines::fit (statusText, (float) area.getWidth(), (float) area.getHeight(),
                                   LookAndFeel::font (12.5f));
    }
    return fitted;
}

void MasterPage::timerCallback()
{
    // The pills follow their parameters by themselves; the A / B switch reads the processor's
    // slot, which tells nobody when it changes.
    if (abSwitch != nullptr && processor.currentSlot != shownSlot)
    {
        shownSlot = processor.currentSlot;
        abSwitch->repaint();
    }

    // This is how messages written elsewhere, such as those of Loudness::matchTarget, reach the
    // screen, at the next tick.
    if (processor.statusLine != statusText)
    {
        statusText = processor.statusLine;
        // The top 40 units hold the whole status box, which ends at 39, and spare the displays
        // below a repaint.
        repaint (displaySection.getBounds()
                     .getIntersection (getLocalBounds())
                     .withHeight (juce::jmin (displaySection.getHeight(), 40)));
    }
}
} // namespace quor::master::ui
