#pragma once

#include "ui/look/Knob.h"
#include "ui/look/PowerLed.h"
#include "ui/look/StaticLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class MasterProcessor;

namespace quor::master::ui
{
// What holds the sections and answers a reset of named parts (the editor, which also notes the
// reset in its reset panel). A section outside one resets through the processor alone.
class PartResetter
{
public:
    virtual ~PartResetter() = default;
    virtual void resetParts (const juce::StringArray& partLabels) = 0;
};

// The titled panel every page is made of: a module's knobs spread over rows, its power lamp,
// header controls from the right, an optional view under the title and a footer at the bottom.
// Knobs and view dim while the module is off. A right or ctrl click on its free area opens the
// section menu: module off / on, and a reset of the section's settings. The panel is drawn
// once, over what lies behind it, and kept: the section is opaque, so the views in it repaint
// without repainting the backdrop. A page may draw its sections' panels into one picture of its
// own instead (drawPanelFromParent): fewer, larger copies per frame.
class Section : public juce::Component
{
public:
    Section (const juce::String& title, int rows);
    ~Section() override;

    Knob& addKnob (MasterProcessor& processor, const juce::String& paramId, const juce::String& caption);
    void setPower (MasterProcessor& processor, const juce::String& paramId);

    template <typename Control, typename... Args>
    Control& addHeader (Args&&... args)
    {
        auto control = std::make_unique<Control> (std::forward<Args> (args)...);
        auto& ref = *control;
        addAndMakeVisible (ref);
        header.push_back (std::move (control));
        return ref;
    }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Every "quorParam" under a component, depth first, without repeats.
    static void collectParams (juce::Component& root, juce::StringArray& out);

    // The section menu as it would open now (item 1 on / off when the section has a power
    // parameter, item 2 reset); empty when the section has nothing to offer.
    juce::PopupMenu makeMenu (MasterProcessor& processor) const;
    // Carries out a menu choice; wasOn is the module's state when the menu opened.
    void chooseMenuItem (MasterProcessor& processor, int itemId, bool wasOn);

    // On: the parent draws this panel (paintPanel, keyed by panelKey); the section is then
    // transparent and paints nothing itself.
    void drawPanelFromParent (bool fromParent);
    // The panel alone, over the section's local bounds.
    void paintPanel (juce::Graphics& g);
    // What the panel's picture depends on beyond the section's size and the skin.
    juce::int64 panelKey() const;

    std::vector<std::unique_ptr<Knob>> knobs;
    juce::String title;
    juce::String powerParam;
    int rows = 1;
    std::vector<std::unique_ptr<juce::Component>> header;
    std::unique_ptr<PowerLed> power;
    juce::Component* view = nullptr;
    juce::Component* footer = nullptr;
    int viewHeight = 0, footerHeight = 0;

private:
    StaticLayer panel;
    bool panelFromParent = false;
    void applyDimming();
    bool isOn (MasterProcessor& processor) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Section)
};
} // namespace quor::master::ui
