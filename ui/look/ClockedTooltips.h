#pragma once

#include "events/ClockedTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor::master::ui
{
// The framework's tooltip window, polled on the shared clock. On its own it runs a 123 ms timer
// and, through its global mouse listener, the desktop's 100 ms pointer poll (a round trip to
// the display server each time): two more wake-ups of the application, out of step with the
// frames. Here the clock polls it, and the presses and wheel moves that dismiss a tip come from
// the owner's components.
class ClockedTooltips : private quor::events::ClockedTimer
{
public:
    ClockedTooltips (juce::Component& owner, int delayBeforeTipMs);
    ~ClockedTooltips() override;

    juce::TooltipWindow& window() { return tip; }

private:
    void timerCallback() override;
    juce::Timer& tipTimer();

    juce::Component& owner;
    juce::TooltipWindow tip;
};
} // namespace quor::master::ui
