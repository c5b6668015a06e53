#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MasterProcessor;

namespace quor::master::ui
{
// The two-way A / B comparison switch: the left half selects slot A, the right half slot B.
// It carries the MIDI target of the A / B action, so a controller can be learned for it.
// It shows the processor's current slot whenever it is painted. Message thread only.
class AbSwitch : public juce::Component
{
public:
    static constexpr int midiTarget = 100002;

    explicit AbSwitch (MasterProcessor& processor);
    ~AbSwitch() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The slot a click at x selects: B from the integer half of the width on.
    int slotAt (int x) const noexcept { return x >= getWidth() / 2 ? 1 : 0; }

    MasterProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AbSwitch)
};
} // namespace quor::master::ui
