/*
 * Draws and runs the plug-in's window: a header, tabbed pages below it and panels laid over them.
 * The parts are placed in fixed design units inside one content component, which a transform
 * scales to the window. A 50 ms timer pulls levels, preset name, undo state and MIDI links from
 * the processor, while clicks go the other way through callbacks set in the constructor. Skin,
 * size and display choice are restored from the settings object, so it is made before they are
 * applied, and a later choice is saved at once. Results and failures are shown through the
 * processor's status line.
 */
#include "editor/QuorMasterEditor.h"

#include "engine/ResetParts.h"
#include "editor/StarField.h"
#include "ui/look/MidiLearnMenu.h"
#include "engine/MasterProcessor.h"
#include "ui/look/DisplayRate.h"
#include "ui/look/Legible.h"

#include <cmath>

namespace
{
using quor::master::currentSkin;
using quor::master::getPalette;
using LnF = quor::master::LookAndFeel;
using IconKey = quor::master::ui::IconKey;

#if JUCE_MAC
const char* const undoTip = "UNDO (cmd-Z)";
const char* const redoTip = "REDO (cmd-shift-Z)";
#else
const char* const undoTip = "UNDO (ctrl-Z)";
const char* const redoTip = "REDO (ctrl-shift-Z)";
#endif

// The order is that of the page pointers in showPage: one index picks a tab's text, its tip and
// its page.
const char* const tabTexts[3] = { "DAZURE", "DETAIL", "ASSIST" };
const char* const tabTips[3] = {
    "DAZURE: the chain at a glance, the spectrum and the loudness.",
    "DETAIL: every module with all its controls.",
    "ASSIST: listens to your mix and suggests moves for its genre; HEAR IT before you KEEP it.",
};

// The header's IN and OUT meters: label and bar rows.
const struct
{
    // Both rows are tops in design units. The label is 9 high and the bar 5, so a bar two units
    // below its label's top is centred on it: 17 + 4.5 and 19 + 2.5 are both 21.5.
    const char* name;
    int labelRow, barRow;
} headerMeters[2] = { { "IN", 17, 19 }, { "OUT", 27, 29 } };

// Below the meters' floor (-60 dB) a hold is silence.
constexpr float meterFloor = 0.001f;
// The base area to repaint when a meter changes, in content units; timerCallback widens it to
// reach the bars, whose place depends on the title's width.
const juce::Rectangle<int> meterStrip (140, 12, 220, 34);

// The wrapper's "Settings..." key on its muted-input bar: a solid dark key with light text, so it
// reads on the bar's pale yellow whatever the skin.
class WrapperBarLook : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                               bool down) override
    {
        const auto& p = getPalette (currentSkin());
        const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
        // A press is tested before the hover, because a button held under the mouse reports both.
        g.setColour (down ? p.raised : highlighted ? p.face : p.well);
        g.fillRoundedRectangle (r, 3.0f);
    }

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override
    {
        const auto& p = getPalette (currentSkin());
        g.setColour (p.text);
        g.setFont (LnF::font (13.0f));
        g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
    }
};

// The louder of the two peaks as a linear level: -20 dB gives 10 to the power -1, which is 0.1. At
// -100 dB or below the result is exactly 0.
float levelOf (const std::atomic<float> (&peakDb)[2])
{
    const float db = juce::jmax (peakDb[0].load(), peakDb[1].load());
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}
} // namespace

//==============================================================================
QuorMasterEditor::Content::Content (QuorMasterEditor& editor) : owner (editor)
{
    // Holds because the backdrop fills the whole area first; JUCE then skips painting what lies
    // behind. A backdrop that left gaps would show stale pixels there.
    setOpaque (true);
}

QuorMasterEditor::Content::~Content() = default;

void QuorMasterEditor::Content::resized()
{
    // Runs when the editor first gives the content its design size. Later window sizes change just
    // the transform, so whatever else moves a part has to call layoutContent itself, as togglePad
    // and applySkin do.
    owner.layoutContent();
}

// Paints from back to front: the fill, then in a glowing skin the gradient, the 40-unit grid and
// the stars, and last the title and meter labels. paint keeps the result as a cached picture, so
// anything that changes from frame to frame, such as the meter bars, belongs in paint instead.
void QuorMasterEditor::Content::paintBackdrop (juce::Graphics& g)
{
    const auto& p = getPalette (currentSkin());
    const float W = (float) getWidth(), H = (float) getHeight();
    g.fillAll (p.bg);

    if (p.glow)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x8c0b1830), 0.72f * W, 0.2f * H,
                                                 p.bg.withAlpha ((juce::uint8) 0), 0.2f * W, H, true));
        g.fillRect (0.0f, 0.0f, W, H);

        g.setColour (p.accent.withAlpha ((juce::uint8) 9));
        for (int x = 0; x < getWidth(); x += 40)
            g.fillRect (x, 0, 1, getHeight());
        for (int y = 0; y < getHeight(); y += 40)
            g.fillRect (0, y, getWidth(), 1);

        StarField stars (W, H);
        for (int i = 0; i < StarField::count; ++i)
        {
            const auto s = stars.next();
            g.setColour (p.text.withAlpha (s.alpha));
            g.fillEllipse (s.x, s.y, s.size, s.size);
        }
    }

    const auto headingFont = LnF::heading (22.0f);
    g.setFont (headingFont);
    // The trailing space is part of the measure, so the two words, drawn apart for their two
    // colours, still read as one title.
    const int gap = (int) headingFont.getStringWidthFloat ("QUOR ");
    g.setColour (p.text);
    g.drawText ("QUOR", juce::Rectangle<int> (24, 12, 120, 32), juce::Justification::centredLeft, true);
    g.setColour (p.accent);
    g.drawText ("DAZURE", juce::Rectangle<int> (24 + gap, 12, 200, 32), juce::Justification::centredLeft,
                true);

    const int T = titleWidth();
    g.setFont (LnF::font (10.5f));
    g.setColour (quor::legible::reach (p.dim, p.panel, 5.0f));
    for (const auto& meter : headerMeters)
        g.drawText (meter.name, juce::Rectangle<int> (T + 42, meter.labelRow, 22, 9),
                    juce::Justification::centredLeft, true);
}

void QuorMasterEditor::Content::paint (juce::Graphics& g)
{
    const auto& p = getPalette (currentSkin());
    // Glow, grid, stars and title never move: they are drawn once per skin, size and scale.
    backdrop.draw (*this, g, [this] (juce::Graphics& lg) { paintBackdrop (lg); });

    const int T = titleWidth();
    for (int m = 0; m < 2; ++m)
    {
        const int lit = litSegments (owner.meterHold[m]);
        for (int i = 1; i <= 10; ++i)
        {
            // The tenth segment has a colour of its own. It lights above -6 dB, since a segment
            // stands for 6 dB and nine of them reach from -60 to -6.
            const auto on = i < 10 ? p.accent : p.accent2;
            g.setColour (i <= lit ? on : p.edge);
            g.fillRect (T + 66 + 6 * (i - 1), headerMeters[m].barRow, 4, 5);
        }
    }

    const auto b = owner.presetButton.getBounds();
    // The field reaches 34 units past the preset button on both sides. The arrow keys end 32 units
    // out, so they lie inside it with 2 units to spare.
    const juce::Rectangle<float> field ((float) (b.getX() - 34), (float) b.getY(),
                                        (float) juce::jmax (0, b.getWidth() + 68),
                                        (float) juce::jmax (0, b.getHeight()));
    if (p.glow)
    {
        LnF::drawField (g, field, false);
    }
    else
    {
        const float corner = field.getHeight() / 2.0f;
        g.setColour (p.well);
        g.fillRoundedRectangle (field, corner);
        g.setColour (p.raised);
        g.drawRoundedRectangle (field.reduced (0.5f), corner, 1.0f);
    }
}

//==============================================================================
QuorMasterEditor::QuorMasterEditor (MasterProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), content (*this), undoKey (IconKey::undo, undoTip),
      redoKey (IconKey::redo, redoTip),
      historyKey (IconKey::history, "HISTORY: every change, newest at the top; click one to go back to it"),
      resetKey (
          IconKey::reset,
          "RESET: choose what to reset (SOUND ONLY, ALL BUT THE TARGET, EVERYTHING, or module by module). "
          "Everything else stays; UNDO takes it back. The genre, the A / B slots, the skin and size always "
          "stay"),
      padKey (IconKey::pad,
              "PAD: the WXYZ pad. X, Y, Z and W each move a control (or four corners blend), with "
              "TEMPLATES, HOLD, DRIVE and MIDI LEARN"),
      masterPage (p), detailPage (p), assistPage (p)
{
    // The stand-alone window beats at its display's rate; in a host the displays are the host's.
    if (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        quor::master::ui::DisplayRate::fillMissingOnDesktop();
    // The look is set twice: on the editor for its own children, and as the desktop default for
    // menus and dialogs, which open as windows of their own and do not inherit from the editor.
    // The destructor takes both back.
    setLookAndFeel (&lookAndFeel);
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);

    addAndMakeVisible (content);

    nameSpot.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameSpot.setTooltip ("THANK YOU: the people behind this");
    nameSpot.onClick = [this] { thanksPage.showOver (content); };
    content.addAndMakeVisible (nameSpot);

    prevButton.getProperties().set ("style", "icon");
    content.addAndMakeVisible (prevButton);
    nextButton.getProperties().set ("style", "icon");
    content.addAndMakeVisible (nextButton);
    prevButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (1); };
    nextButton.getProperties().set ("midiTarget", 100000);
    prevButton.getProperties().set ("midiTarget", 100001);

    presetButton.getProperties().set ("style", "preset");
    presetButton.onClick = [this] { showPresetMenu(); };
    content.addAndMakeVisible (presetButton);
    saveButton.getProperties().set ("style", "pill");
    saveButton.onClick = [this] { savePreset(); };
    content.addAndMakeVisible (saveButton);
    confirmOverwrite = [this] (const juce::File& file, std::function<void (bool)> answer)
    { askBeforeOverwriting (file, std::move (answer)); };

    midiKey.setTooltip (
        "MIDI: what your controller is linked to. Right-click any knob, switch or button > MIDI "
        "LEARN; PROGRAM CHANGE picks a factory preset");
    midiKey.onClick = [this] { showMidiLinks(); };
    for (auto* key : { &midiKey, &undoKey, &redoKey, &historyKey, &resetKey, &padKey })
        content.addAndMakeVisible (key);

    padKey.onClick = [this] { togglePad(); };
    resetKey.onClick = [this] { toggleResetPanel(); };
    undoKey.onClick = [this] { undo(); };
    redoKey.onClick = [this] { redo(); };
    historyKey.onClick = [this] { toggleHistory(); };
    skinButton.onClick = [this] { showViewMenu(); };
    showMidiMenu =
        [this] (const std::vector<int>& targets, const juce::String& title, juce::Component* anchor)
    {
        // The answer can come after the editor has been closed. The safe pointer is null by then,
        // where a captured "this" would dangle.
        juce::Component::SafePointer<QuorMasterEditor> safe (this);
        quor::master::ui::showMidiMenuFor (processor, targets, title, anchor,
                                           [safe] (const juce::String& text)
                                           {
                                               if (safe != nullptr && text.isNotEmpty())
                                                   safe->processor.statusLine = text;
                                           });
    };
    skinButton.setTooltip (
        "SKIN (SPACE / QUOR) and SIZE (70 to 175 %). You can also drag the bottom-right corner.");
    content.addAndMakeVisible (skinButton);

    settings = std::make_unique<quor::master::EditorSettings> (settingsOptions().getDefaultFile());
    // A stored number other than 0 means SPACE, and so does a missing one through the default of
    // 1. applySkin writes 1 or 0 to match.
    currentSkin() = settings->getIntValue ("skin", 1) != 0 ? (int) quor::master::Skin::space
                                                           : (int) quor::master::Skin::quor;
    lookAndFeel.applyColours();

    // Restored before the callback below is set, so showing the stored choice cannot trigger a
    // save of it.
    masterPage.showDisplay (settings->getIntValue ("masterDisplay", 1));
    masterPage.onDisplayChange = [this] (int choice)
    {
        if (settings == nullptr)
            return;
        settings->setValue ("masterDisplay", choice);
        saveSettings ("DISPLAY");
    };

    for (int i = 0; i < 3; ++i)
    {
        tabs[i].setButtonText (tabTexts[i]);
        tabs[i].setTooltip (tabTips[i]);
        tabs[i].getProperties().set ("style", "tab");
        tabs[i].onClick = [this, i] { showPage (i); };
        content.addAndMakeVisible (tabs[i]);
    }

    // The pages are added hidden, and showPage then makes the chosen one visible.
    content.addChildComponent (masterPage);
    content.addChildComponent (detailPage);
    content.addChildComponent (assistPage);
    showPage (0);

    setResizable (true, true);
    // Limits and ratio agree: 700 / 448 and 1750 / 1120 are both 1.5625. The same range appears as
    // the 0.7 to 1.75 clamps on the scale, so a change to one needs a change to the others.
    setResizeLimits (700, 448, 1750, 1120);
    getConstrainer()->setFixedAspectRatio (1.5625);

    // The second argument also sends the mouse events of nested children to the editor's own
    // handlers.
    addMouseListener (this, true);
    // The processor outlives its editor, so a listener added here must come off in the destructor,
    // or a parameter change would call into a deleted object.
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
    setWantsKeyboardFocus (true);

    // The design size comes first and triggers the first layout; the stored scale is applied on
    // top of it.
    setSize (designWidth, designHeight);
    if (settings != nullptr)
    {
        const float scale = juce::jlimit (0.7f, 1.75f, (float) settings->getDoubleValue ("scale", 1.0));
        // The editor has no window yet, so the fit is worked out from the primary display and the
        // stand-alone frame that windowFrame assumes. A scale stored on a larger screen is cut
        // down here.
        const float fitted = juce::jmin (scale, largestFittingScale());
        setSize (juce::roundToInt ((float) designWidth * fitted),
                 juce::roundToInt ((float) designHeight * fitted));
    }
    if (settings != nullptr && settings->readProblem().isNotEmpty())
        processor.statusLine = "SETTINGS  |  " + settings->readProblem() + "  |  DEFAULTS IN USE";

    // The meters fall by a fixed factor per tick, so another interval would also change how fast
    // they drop.
    startTimer (50);
}

QuorMasterEditor::~QuorMasterEditor()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
    // The button belongs to the wrapper but its look belongs to this editor, so the look is taken
    // off before it is destroyed.
    if (wrapperBarButton != nullptr)
        wrapperBarButton->setLookAndFeel (nullptr);
    // Only let go of the desktop default while it is still ours.
    auto& desktop = juce::Desktop::getInstance();
    // An editor opened later has put its own look there, and that one has to stay.
    if (&desktop.getDefaultLookAndFeel() == &lookAndFeel)
        desktop.setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);

    // Menus and dialogs still open took this look as their own; they must not keep a look that
    // is about to go. Their answers find no editor and do nothing.
    juce::PopupMenu::dismissAllActiveMenus();
    // The desktop default is already reset above, so a window that still answers with this look
    // holds it itself rather than inheriting it. Such a window has to drop it now.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && &c->getLookAndFeel() == &lookAndFeel)
            c->setLookAndFeel (nullptr);
}

// The constructor takes just the file's path from these options. EditorSettings reads and writes
// the file itself, so the storage form and the save delay set here do not govern how that is done.
juce::PropertiesFile::Options QuorMasterEditor::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "QUOR DAZURE";
    options.filenameSuffix = "settings";
#if JUCE_LINUX || JUCE_BSD
    // The wrapper keeps "QUOR DAZURE.settings" directly in ~/.config; ours must not collide.
    options.folderName = "~/.config/Vantrel";
#else
    options.folderName = "Vantrel";
#endif
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

// True also when there is nothing to write. A failure replaces the status line, so a caller with a
// message of its own has to set it before calling. The change stays marked as unsaved, and the
// next save tries it again.
bool QuorMasterEditor::saveSettings (const juce::String& what)
{
    if (settings == nullptr || settings->saveIfNeeded())
        return true;
    processor.statusLine = "SETTINGS  |  NOT SAVED  |  " + what;
    return false;
}

// Painting, layout and the meters' repaint area all start from this width, which depends on the
// skin's heading face. They must share this one measure, or the bars and keys would drift apart.
int QuorMasterEditor::titleWidth()
{
    return (int) LnF::heading (22.0f).getStringWidthFloat ("QUOR DAZURE");
}

int QuorMasterEditor::litSegments (float level)
{
    // Maps -60 to 0 dB onto ten segments and rounds up, so a segment lights as soon as its range
    // is entered. A level of 0.1 is -20 dB, x is 10 * 40 / 60 = 6.67, and 7 segments light. Levels
    // above 1 stay at 10, and a level of 0 never reaches the logarithm.
    const double db = level > 0.0f ? juce::jmax (-60.0, 20.0 * std::log10 ((double) level)) : -60.0;
    const double x = 10.0 * juce::jlimit (0.0, 1.0, (db + 60.0) / 60.0);
    // A level that is exactly on a segment's edge must not light the next one through a
    // rounding error of the dB conversion.
    return (int) std::ceil (x - 1.0e-4);
}

juce::Rectangle<int> QuorMasterEditor::resetPanelArea (int chips)
{
    // Up to six chips go in a row, and the row count is rounded up: 14 chips give (14 + 5) / 6 = 3
    // rows. The panel then starts at 500 - 90 = 410 and is 90 + 116 = 206 high. Its bottom stays
    // at 616, level with the pages, so more rows make it grow upwards. The jmax guards the
    // division when there are no chips.
    const int perRow = juce::jmin (chips, 6);
    const int rows = (chips + perRow - 1) / juce::jmax (perRow, 1);
    return { 24, 500 - 30 * rows, 560, 30 * rows + 116 };
}

void QuorMasterEditor::paint (juce::Graphics& g)
{
    g.fillAll (getPalette (currentSkin()).bg);
}

void QuorMasterEditor::resized()
{
    // The content keeps its design size whatever the window's. The width alone gives the scale,
    // which is enough because the constrainer holds the aspect ratio.
    content.setBounds (0, 0, designWidth, designHeight);
    const float s = (float) getWidth() / (float) designWidth;
    content.setTransform (juce::AffineTransform::scale (s, s));
}

void QuorMasterEditor::layoutContent()
{
    const int T = titleWidth();
    nameSpot.setBounds (20, 12, T + 8, 32);
    // The preset field starts at P - 34, which is T + 132 and so 8 units past the last meter
    // segment at T + 124. The floor of 154 keeps the presets from moving further left when a
    // skin's title is narrow.
    const int P = juce::jmax (T, 154) + 166;
    presetButton.setBounds (P, 14, 132, 30);
    prevButton.setBounds (P - 32, 16, 26, 26);
    nextButton.setBounds (presetButton.getRight() + 6, 16, 26, 26);
    saveButton.setBounds (nextButton.getRight() + 12, 17, 50, 24);
    const int K = saveButton.getRight() + 6;
    int x = K;
    for (auto* key : { &undoKey, &redoKey, &historyKey, &resetKey, &padKey, &midiKey })
    {
        key->setBounds (x, 16, 24, 26);
        x += 24;
    }
    // Six keys of 24 units end at K + 144, and this button follows 2 units later. Another key in
    // the loop above means moving it.
    skinButton.setBounds (K + 146, 16, 26, 26);

    // A panel exists only while it is open, hence the null tests. Code that opens one must call
    // this method afterwards, or the panel has no size.
    if (resetPanel != nullptr)
        resetPanel->setBounds (resetPanelArea (resetPanel->chipButtons.size()));
    if (padPanel != nullptr)
        padPanel->setBounds (150, 316, 700, 300);
    if (historyPanel != nullptr)
        historyPanel->setBounds (656, 64, 320, 400);

    // Three tabs of 68 units end at 976, the right edge of the pages (24 + 952).
    for (int i = 0; i < 3; ++i)
        tabs[i].setBounds (772 + 68 * i, 12, 68, 36);

    for (auto* page : std::initializer_list<juce::Component*>{ &masterPage, &detailPage, &assistPage })
        page->setBounds (24, 64, 952, 552);
}

void QuorMasterEditor::showPage (int index)
{
    currentPage = index;
    juce::Component* pages[3] = { &masterPage, &detailPage, &assistPage };
    for (int i = 0; i < 3; ++i)
    {
        pages[i]->setVisible (index == i);
        // Set without notification: a notified change would count as a click and call showPage
        // again.
        tabs[i].setToggleState (index == i, juce::dontSendNotification);
    }
}

void QuorMasterEditor::timerCallback()
{
    const float level[2] = { levelOf (processor.inputPeakDb), levelOf (processor.outputPeakDb) };
    bool redraw = false;
    for (int m = 0; m < 2; ++m)
    {
        // A rise shows at once, while a fall keeps 85 % per tick, about 1.4 dB, or some 28 dB a
        // second. From full scale the hold takes 43 ticks, a little over two seconds, to pass the
        // floor. Multiplying alone would never reach 0, so the next step sets it.
        float next = juce::jmax (0.85f * meterHold[m], level[m]);
        if (next < meterFloor)
            next = 0.0f;
        // The hold always falls, so a meter never sticks above silence; only a change of the lit
        // segments, all the meter draws, repaints.
        redraw = redraw || litSegments (next) != litSegments (meterHold[m]);
        meterHold[m] = next;
    }
    if (redraw)
    {
        const int T = titleWidth();
        // The added rectangle runs from T + 42 to T + 126 and from row 17 to 34. That covers the
        // labels, the last segment's end at T + 124 and the OUT bar's end at 29 + 5 = 34.
        content.repaint (
            meterStrip.getUnion ({ T + 42, 17, 84, 17 }).getIntersection (content.getLocalBounds()));
    }

    if (presetButton.getButtonText() != processor.currentPresetName)
        presetButton.setButtonText (processor.currentPresetName);
    updateResetNote(); // the history may have moved from anywhere: a key, the history panel, a host

    // A target of 0 or more lights the MIDI key; a negative one leaves it dark.
    const int learn = processor.midiMap->learnTarget.load();
    midiKey.setToggleState (learn >= 0, juce::dontSendNotification);

    // Puts the learn target and the links into one text: target -1 with a link from channel 1,
    // controller 7 to target 3 gives "-1 1:7>3". Comparing it with the last one catches a link
    // added, removed or changed, and the content is repainted only then.
    juce::String signature (learn);
    for (const auto& link : processor.midiMap->getLinks())
        signature << " " << link.channel << ":" << link.cc << ">" << link.targetId;
    if (signature != midiSignature)
    {
        midiSignature = signature;
        content.repaint();
    }
}

// The colours are those of the skin in use at the time of the call. An open pad does not follow a
// later change, which is why applySkin builds it anew.
quor::pad::Style QuorMasterEditor::makePadStyle()
{
    const auto& p = getPalette (currentSkin());
    quor::pad::Style style;
    style.title = "PAD";
    style.bg = p.bg;
    style.well = p.well;
    style.text = p.text;
    style.dim = quor::legible::reach (p.dim, p.panel, 5.0f);
    style.accent = p.accent;
    style.edge = p.edge;
    style.font = [] (float height) { return LnF::font (height); };
    style.drawPanel = [] (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title)
    { LnF::drawPanel (g, area, 3.0f, title); };
    return style;
}

void QuorMasterEditor::togglePad()
{
    if (padPanel != nullptr)
    {
        padPanel.reset();
        padKey.setToggleState (false, juce::dontSendNotification);
        return;
    }
    // The reset and pad panels never show together.
    if (resetPanel != nullptr)
    {
        resetPanel.reset();
        resetKey.setToggleState (false, juce::dontSendNotification);
    }

    auto midiMenu =
        [this] (const std::vector<int>& letters, const juce::String& title, juce::Component* anchor)
    {
        std::vector<int> targets;
        for (const int letter : letters)
        {
            auto* p = processor.apvts.getParameter ("pad" + quor::pad::axisLetter (letter));
            // A parameter that is not found becomes -1 instead of being left out, so the targets
            // stay in step with the letters.
            targets.push_back (p != nullptr ? p->getParameterIndex() : -1);
        }
        if (showMidiMenu != nullptr)
            showMidiMenu (targets, title, anchor);
    };
    padPanel = std::make_unique<quor::pad::Panel> (*processor.padEngine, makePadStyle(), midiMenu,
                                                   [this] (const juce::String& text)
                                                   { processor.statusLine = text; });
    // Closing destroys the panel, and the panel's own code is still running when it calls this.
    // The work is therefore put off until that call has returned. By then the editor may be gone
    // or the panel already closed by its key, and without the second test togglePad would open it
    // again.
    padPanel->onClose = [safe = juce::Component::SafePointer<QuorMasterEditor> (this)]
    {
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr && safe->padPanel != nullptr)
                    safe->togglePad();
            });
    };
    content.addAndMakeVisible (*padPanel);
    padKey.setToggleState (true, juce::dontSendNotification);
    // Gives the new panel its place, which it needs before it is asked whether it is showing.
    layoutContent();
    if (padPanel->isShowing()) // so ESC reaches it; an editor not on screen has no focus to give
        padPanel->grabKeyboardFocus();
}

void QuorMasterEditor::resetParts (const juce::StringArray& partLabels)
{
    const auto text = quor::master::resetParts (processor, partLabels);
    // An empty text means there is no result to report. Without the panel there is nowhere to put
    // the note.
    if (text.isEmpty() || resetPanel == nullptr)
        return;
    resetText = text;
    // Read straight after the reset, the undo description becomes the mark by which
    // updateResetNote finds this step again.
    resetStep = processor.undoManager.getUndoDescription();
    updateResetNote();
}

void QuorMasterEditor::updateResetNote()
{
    if (resetPanel == nullptr || resetStep.isEmpty())
        return;
    auto& history = processor.undoManager;
    juce::String note;
    // The history is matched by description. With the step next to undo, the note offers UNDO;
    // with it next to redo, the note offers REDO; in other cases the note stays empty.
    if (history.getUndoDescription() == resetStep)
        note = resetText + "  (UNDO takes it back)";
    else if (history.getRedoDescription() == resetStep)
        note = resetText + "  (UNDONE: REDO puts it back)";
    // Otherwise later steps stand over it, or it is gone: the panel's hint says the rest.
    if (note != resetPanel->note)
    {
        resetPanel->note = note;
        resetPanel->repaint();
    }
}

//==============================================================================
void QuorMasterEditor::parentHierarchyChanged()
{
    // JUCE calls this whenever the editor or one of its parents is attached or moved, so it can
    // run several times. The search ends for good once the button is found, and waits while the
    // editor is still its own top level.
    if (wrapperBarButton != nullptr)
        return;
    auto* top = getTopLevelComponent();
    if (top == this)
        return;
    // Searches the window depth first and skips this editor's own subtree. It is a std::function
    // because a lambda cannot call itself by name.
    std::function<juce::TextButton*(juce::Component&)> find = [&] (juce::Component& c) -> juce::TextButton*
    {
        for (auto* child : c.getChildren())
        {
            if (child == this)
                continue;
            // Only its text identifies the wrapper's button. The missing "style" property tells it
            // from the buttons that this interface marks with one.
            if (auto* b = dynamic_cast<juce::TextButton*> (child);
                b != nullptr && b->getButtonText() == "Settings..." && !b->getProperties().contains ("style"))
                return b;
            if (auto* inner = find (*child))
                return inner;
        }
        return nullptr;
    };
    if (auto* button = find (*top))
    {
        wrapperBarLook = std::make_unique<WrapperBarLook>();
        button->setLookAndFeel (wrapperBarLook.get());
        wrapperBarButton = button;
    }
}

//==============================================================================
juce::PopupMenu QuorMasterEditor::makeViewMenu() const
{
    juce::PopupMenu menu;
    const bool space = currentSkin() == (int) quor::master::Skin::space;
    // The item numbers are a contract with chooseViewItem: 1 and 2 are the skins, and 10 to 16 the
    // seven sizes in the order of sizeFactors.
    menu.addSectionHeader ("SKIN");
    menu.addItem (1, "SPACE", true, space);
    menu.addItem (2, "QUOR", true, !space);
    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    const float s = (float) getWidth() / (float) designWidth;
    // Dragging and rounding to whole pixels rarely give an exact factor, so a size within 0.02 of
    // the present scale gets the tick: 1.01 still ticks 100 %.
    for (int k = 0; k < 7; ++k)
        menu.addItem (10 + k, juce::String (juce::roundToInt (sizeFactors[k] * 100.0f)) + " %", true,
                      std::abs (s - sizeFactors[k]) < 0.02f);
    return menu;
}

void QuorMasterEditor::showViewMenu()
{
    juce::Component::SafePointer<QuorMasterEditor> safe (this);
    makeViewMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&skinButton),
                                  [safe] (int id)
                                  {
                                      if (safe != nullptr)
                                          safe->chooseViewItem (id);
                                  });
}

void QuorMasterEditor::chooseViewItem (int itemId)
{
    if (itemId == 1 || itemId == 2)
    {
        // Set first: a failed save of the choice replaces it.
        processor.statusLine = juce::String ("VIEW  |  SKIN ") + (itemId == 1 ? "SPACE" : "QUOR");
        applySkin (itemId == 1 ? quor::master::Skin::space : quor::master::Skin::quor);
        return;
    }
    // A menu closed without a choice answers 0 and ends here too. The bound of 16 is 10 plus the
    // last of seven indices.
    if (itemId < 10 || itemId > 16)
        return;
    const float wanted = juce::jlimit (0.7f, 1.75f, sizeFactors[itemId - 10]);
    // If 150 % is chosen and 120 % is the most that fits, the window opens at 120 %, the status
    // line says so, and 1.2 is the value stored.
    const float f = juce::jmin (wanted, largestFittingScale());
    setSize (juce::roundToInt ((float) designWidth * f), juce::roundToInt ((float) designHeight * f));
    const auto size = "SIZE " + juce::String (juce::roundToInt (f * 100.0f)) + " %";
    processor.statusLine = "VIEW  |  " + size + (f < wanted ? "  (THE LARGEST THAT FITS THIS SCREEN)" : "");
    if (settings != nullptr)
    {
        settings->setValue ("scale", (double) f);
        saveSettings (size);
    }
}

// The largest scale up to the wanted one that fits the work area less the frame. With 1.5 wanted
// and room for 1.2345 the result is 1.234. With room for 0.5 it is 0.7, because the lower limit is
// applied last and wins over the fit.
float QuorMasterEditor::fitScale (float wanted, juce::Rectangle<int> workArea, juce::Point<int> frame)
{
    float f = juce::jlimit (0.7f, 1.75f, wanted);
    if (workArea.isEmpty())
        return f;
    const float room = juce::jmin ((float) (workArea.getWidth() - frame.x) / (float) designWidth,
                                   (float) (workArea.getHeight() - frame.y) / (float) designHeight);
    // Rounded down to a thousandth, so the rounded window size never passes the work area.
    f = juce::jmin (f, std::floor (room * 1000.0f) / 1000.0f);
    return juce::jmax (0.7f, f);
}

juce::Point<int> QuorMasterEditor::windowFrame() const
{
    // Inside a window, the frame is whatever the window has beyond the editor, plus the system's
    // own border where the peer reports one. Before that, the stand-alone window is assumed: 4 + 4
    // = 8 across and 26 + 4 + 4 + 30 = 64 down.
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
    {
        juce::Point<int> frame (window->getWidth() - getWidth(), window->getHeight() - getHeight());
        if (auto* peer = window->getPeer())
            if (const auto border = peer->getFrameSizeIfPresent())
                frame += { border->getLeftAndRight(), border->getTopAndBottom() };
        return frame;
    }
    // The stand-alone window: a 26-unit title bar, a 4-unit border and the 30-unit notice that
    // the input is muted.
    return { 8, 64 };
}

float QuorMasterEditor::largestFittingScale() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Once on screen, the display that holds the editor decides; before that, the primary one
    // does.
    const auto* display =
        getPeer() != nullptr ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr)
        return 1.75f; // no display (headless): nothing to fit
    // Asking for the top scale makes the answer the display's own limit.
    return fitScale (1.75f, display->userArea, windowFrame());
}

void QuorMasterEditor::applySkin (quor::master::Skin skin)
{
    // Set first, because the colours, the title's width and the painting below all follow from it.
    currentSkin() = (int) skin;
    lookAndFeel.applyColours();
    if (padPanel != nullptr)
    {
        // Closing and opening again builds a new panel with the new skin's style.
        togglePad();
        togglePad();
    }
    if (settings != nullptr)
    {
        settings->setValue ("skin", skin == quor::master::Skin::space ? 1 : 0);
        saveSettings (skin == quor::master::Skin::space ? "SKIN SPACE" : "SKIN QUOR");
    }
    // The title is set in the skin's heading face, whose width moves the header's keys.
    layoutContent();
    // This button lies outside the editor, so the editor's own repaint does not reach it.
    if (wrapperBarButton != nullptr)
        wrapperBarButton->repaint();
    content.repaint();
    repaint();
}

//==============================================================================
// Defined beside the editor so the processor's own files never include interface code.
juce::AudioProcessorEditor* MasterProcessor::createEditor()
{
    // The caller takes ownership: JUCE expects a new editor here and deletes it when its window
    // closes.
    return new QuorMasterEditor (*this);
}
