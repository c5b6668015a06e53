#pragma once

#include "ui/look/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MasterProcessor;

namespace quor::master::ui
{
// The output loudness against the target, the held true peak against the ceiling, the INPUT
// and TARGET knobs, MATCH TARGET (limiter gain onto the target, one undo step) and RESET.
class Loudness : public juce::Component, private juce::Timer
{
public:
    explicit Loudness (MasterProcessor& processor);
    ~Loudness() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void matchTarget();

    // "+0.4 LU vs target" and whether it is within 1 LU; the text is empty before a measurement.
    static juce::String deltaText (float integrated, float target);

    MasterProcessor& processor;
    juce::TextButton matchButton{ "MATCH TARGET" };
    juce::TextButton resetButton{ "RESET" };
    Knob inputKnob;
    Knob targetKnob;

private:
    void timerCallback() override { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Loudness)
};
} // namespace quor::master::ui
