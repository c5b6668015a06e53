#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MasterProcessor;

namespace quor::master::ui
{
// A module section's live picture: EQ curve, gain reduction bars, correlation, saturation
// curve, limiter reduction and ceiling. Stateless: every paint reads the current values.
class ModuleView : public juce::Component, private juce::Timer
{
public:
    ModuleView (MasterProcessor& processor, int module);
    ~ModuleView() override;

    void paint (juce::Graphics& g) override;

    // A labelled gain-reduction bar ("GR", "LOW", ...), full at 12 dB.
    static void drawReduction (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label,
                               float reductionDb);

    MasterProcessor& processor;
    const int module;

private:
    void timerCallback() override { repaint(); }
    float plain (const char* id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleView)
};
} // namespace quor::master::ui
