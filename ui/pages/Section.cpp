/*
 * Lays out a titled panel of knobs, paints it and runs its right-click menu. Controls are added
 * first; resized then shares out the height, footer before view before knob rows. The power lamp's
 * lit state drives the alpha of knobs and view, the title's colour and the key of the kept panel
 * picture. A popup click goes from mouseDown to makeMenu and, once an item is chosen, to
 * chooseMenuItem, which changes parameters as a named undo step or hands a named part's reset on.
 */
#include "ui/pages/Section.h"

#include "engine/ResetParts.h"
#include "engine/MasterProcessor.h"
#include "presets/MasterPresets.h"
#include "ui/look/HistoryPanel.h"
#include "ui/look/MenuAfterPress.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/PopupClick.h"

namespace quor::master::ui
{
namespace
{
bool isResetPart (const juce::String& title)
{
    // The match is exact, case included, so renaming a section can change which reset path
    // chooseMenuItem takes.
    for (const auto& part : getResetParts())
        if (title == part.label)
            return true;
    return false;
}
} // namespace

Section::Section (const juce::String& t, int r) : title (t), rows (juce::jmax (1, r))
{
    setOpaque (true);
}

Section::~Section() = default;

Knob& Section::addKnob (MasterProcessor& processor, const juce::String& paramId, const juce::String& caption)
{
    knobs.push_back (std::make_unique<Knob> (processor, paramId, caption));
    addAndMakeVisible (*knobs.back());
    // The reference survives later additions: a growing vector moves its unique_ptrs, not the
    // knobs they own.
    return *knobs.back();
}

void Section::setPower (MasterProcessor& processor, const juce::String& paramId)
{
    power = std::make_unique<PowerLed> (processor, paramId);
    powerParam = paramId;
    power->onChange = [this] { applyDimming(); };
    // Dims what has been added so far; knobs added later get their alpha at the next lamp change
    // or resized.
    applyDimming();
    addAndMakeVisible (*power);
}

void Section::applyDimming()
{
    const float alpha = power == nullptr || power->lit ? 1.0f : 0.75f;
    for (auto& knob : knobs)
        knob->setAlpha (alpha);
    if (view != nullptr)
        view->setAlpha (alpha);
    // The title's colour follows the lamp too, so the panel itself has to be painted again.
    repaint();
}

void Section::collectParams (juce::Component& root, juce::StringArray& out)
{
    const auto id = root.getProperties()["quorParam"].toString();
    if (root.getProperties().contains ("quorParam"))
        out.addIfNotAlreadyThere (id);
    for (auto* child : root.getChildren())
        collectParams (*child, out);
}

void Section::resized()
{
    const int width = getWidth(), height = getHeight();
    if (power != nullptr)
    {
        power->setBounds (12, 11, 20, 20);
        applyDimming();
    }

    int right = width - 12;
    // Walked backwards from the right edge, so the control added last ends up rightmost.
    for (auto it = header.rbegin(); it != header.rend(); ++it)
    {
        auto& control = **it;
        // A control's own width counts if it has one, else 56. Text buttons are measured instead:
        // at least 22 for the text plus 22 of padding.
        int w = control.getWidth() > 0 ? control.getWidth() : 56;
        if (auto* button = dynamic_cast<juce::TextButton*> (&control))
            w = juce::jmax (22,
                            (int) LookAndFeel::font (12.5f).getStringWidthFloat (button->getButtonText())) +
                22;
        control.setBounds (right - w, 10, w, 22);
        right -= w + 6;
    }

    // 50 for the title strip and 10 below. With height 300, a 40 footer and an 80 view, avail goes
    // 240, 200, 120, then 114 after the gap; the knobs run from 136 to 250, where the footer
    // starts.
    int avail = juce::jmax (height - 60, 0);
    const int knobWidth = juce::jmax (width - 16, 0), innerWidth = juce::jmax (width - 24, 0);
    if (footer != nullptr)
    {
        const int h = juce::jmin (avail, footerHeight);
        avail -= h;
        footer->setBounds (12, 50 + avail, innerWidth, juce::jmax (h, 0));
    }
    int top = 50;
    if (view != nullptr)
    {
        const int h = juce::jmin (avail, viewHeight);
        avail -= h;
        view->setBounds (12, 50, innerWidth, h);
        const int gap = juce::jmin (avail, 6);
        avail -= gap;
        top = 50 + h + gap;
    }

    const int n = (int) knobs.size();
    if (n == 0)
        return;
    // Both divisions round up, and fewer rows than asked for may result: 5 knobs in 4 rows give 2
    // columns, which fill 3 rows.
    const int r0 = juce::jmax (rows, 1), cols = (n + r0 - 1) / r0;
    const int rowCount = (n + cols - 1) / cols;
    const int rowHeight = avail / juce::jmax (rowCount, 1);
    const int colWidth = knobWidth / cols;
    for (int r = 0; r < rowCount; ++r)
    {
        const int first = r * cols, count = juce::jmin (cols, n - first);
        // Centres a short last row: 5 knobs in 3 columns of 100 leave 2 for the second row, which
        // starts at 8 + 50.
        const int x0 = 8 + (knobWidth - count * colWidth) / 2;
        const int y = top + r * rowHeight;
        const int h = juce::jmin (rowHeight, avail - r * rowHeight);
        for (int k = 0; k < count; ++k)
            knobs[(size_t) (first + k)]->setBounds (x0 + k * colWidth, y, colWidth, h);
    }
}

void Section::drawPanelFromParent (bool fromParent)
{
    panelFromParent = fromParent;
    // An opaque component must fill all its pixels; once paint returns early this one no longer
    // does, so the flag has to change with it.
    setOpaque (!fromParent);
    if (fromParent)
        panel.invalidate();
    repaint();
}

juce::int64 Section::panelKey() const
{
    const bool lit = power == nullptr || power->lit;
    // Times 4 frees the two low bits for the lamp: 1 is no lamp, 2 unlit, 3 lit. Unsigned
    // arithmetic lets the hash wrap without undefined behaviour.
    return (juce::int64) ((juce::uint64) title.hashCode64() * 4u + (power != nullptr ? 2u : 0u) +
                          (lit ? 1u : 0u));
}

void Section::paint (juce::Graphics& g)
{
    if (panelFromParent)
        return;
    panel.draw (
        *this, g,
        [this] (juce::Graphics& lg)
        {
            StaticLayer::paintBehind (*this, lg);
            paintPanel (lg);
        },
        panelKey());
}

void Section::paintPanel (juce::Graphics& g)
{
    const auto& pal = getPalette (currentSkin());
    if (power == nullptr)
    {
        LookAndFeel::drawPanel (g, getLocalBounds().toFloat(), 10.0f, title);
        return;
    }
    // With a lamp the panel is drawn untitled, and the title follows below from x 36, clear of the
    // lamp that ends at 32.
    LookAndFeel::drawPanel (g, getLocalBounds().toFloat(), 10.0f, {});
    g.setFont (pal.glow ? LookAndFeel::heading (11.0f) : LookAndFeel::font (13.5f));
    if (power->lit)
        g.setColour (pal.glow ? pal.text.withAlpha ((juce::uint8) 0xbf)
                              : legible::reach (pal.dim, pal.panel, 5.0f));
    else
        g.setColour (legible::reach (pal.dim.interpolatedWith (pal.panel, 0.35f), pal.panel, 3.0f));
    g.drawText (title, juce::Rectangle<int> (36, 10, getWidth() - 44, 22), juce::Justification::centredLeft,
                true);
}

bool Section::isOn (MasterProcessor& processor) const
{
    auto* p = processor.apvts.getParameter (powerParam);
    // getValue is normalised to 0..1, so half is the switching point; an unknown or empty id reads
    // as off.
    return p != nullptr && p->getValue() >= 0.5f;
}

juce::PopupMenu Section::makeMenu (MasterProcessor& processor) const
{
    juce::StringArray params;
    // The cast is needed because collectParams takes a mutable root, though it changes nothing in
    // it.
    collectParams (const_cast<Section&> (*this), params);
    juce::PopupMenu menu;
    if (title.isEmpty() || (params.isEmpty() && !isResetPart (title)))
        return menu;
    menu.addSectionHeader (title);
    if (powerParam.isNotEmpty() && processor.apvts.getParameter (powerParam) != nullptr)
        menu.addItem (1, isOn (processor) ? "TURN OFF  (every setting stays)" : "TURN ON");
    menu.addItem (2, "RESET " + title + "  (its settings back to the start; UNDO takes it back)");
    return menu;
}

void Section::chooseMenuItem (MasterProcessor& processor, int itemId, bool wasOn)
{
    if (itemId == 1)
    {
        auto* p = processor.apvts.getParameter (powerParam);
        if (p == nullptr)
            return;
        processor.flushParameterState();
        // wasOn, not the present value, decides: the item does what its text said even if
        // automation moved the parameter while the menu was open.
        processor.undoManager.beginNewTransaction (HistoryPanel::name (title + (wasOn ? "  OFF" : "  ON")));
        p->beginChangeGesture();
        p->setValueNotifyingHost (wasOn ? 0.0f : 1.0f);
        p->endChangeGesture();
        processor.flushParameterState();
    }
    else if (itemId == 2)
    {
        // Named parts leave here before any transaction is opened; the undo step below is for
        // plain sections.
        if (isResetPart (title))
        {
            if (auto* resetter = findParentComponentOfClass<PartResetter>())
                resetter->resetParts ({ title });
            else
                master::resetParts (processor, { title });
            return;
        }
        juce::StringArray params;
        collectParams (*this, params);
        processor.flushParameterState();
        processor.undoManager.beginNewTransaction (HistoryPanel::name ("RESET  " + title));
        for (const auto& id : params)
        {
            // These two keep their values through a section reset, even when a control for them
            // sits in the section.
            if (id == "bypass" || id == "levelMatch")
                continue;
            if (auto* p = processor.apvts.getParameter (id))
                processor.resetWithGesture (*p);
        }
        processor.flushParameterState();
    }
}

void Section::mouseDown (const juce::MouseEvent& e)
{
    if (!isPopupClick (e) || title.isEmpty())
        return;
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    auto* owner = editor != nullptr ? dynamic_cast<MasterProcessor*> (editor->getAudioProcessor()) : nullptr;
    if (owner == nullptr)
        return;
    auto& processor = *owner;
    auto menu = makeMenu (processor);
    if (menu.getNumItems() == 0)
        return;
    const bool wasOn = isOn (processor);
    // The choice arrives after this function has returned. The pointer turns null if the section
    // is gone by then, and it is tested before the processor is touched; result 0 means the menu
    // was dismissed.
    juce::Component::SafePointer<Section> self (this);
    // A panel is tall: a menu aligned to its bounds would open under its bottom edge, often off
    // the window. It opens at the pointer; the target component still gives it the editor's scale.
    const juce::Rectangle<int> pointer (e.getScreenPosition(), e.getScreenPosition().translated (1, 1));
    showMenuAfterPress (menu,
                        juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (pointer),
                        [self, wasOn, &processor] (int result)
                        {
                            if (self != nullptr && result != 0)
                                self->chooseMenuItem (processor, result, wasOn);
                        });
}
} // namespace quor::master::ui
