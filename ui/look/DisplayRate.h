#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor::master::ui
{
// The window's refresh drives every view: the clock beats on it and repaints go out on it. A
// display that reports no refresh rate (a virtual X server, a remote desktop) leaves the framework
// at a 100 Hz fallback, two thirds more wake-ups than the common 60 Hz screen for no frame the
// eye can see. Such a display is taken to run at 60 Hz; a display that reports a rate keeps it.
// Message thread only.
class DisplayRate
{
public:
    static constexpr double assumedHz = 60.0;

    // Gives each display without a rate (none or zero) the assumed one; true when any changed.
    static bool fillMissing (juce::Array<juce::Displays::Display>& displays);

    // The same for the desktop's displays. Windows take it up when they are next placed or sized.
    static bool fillMissingOnDesktop();
};
} // namespace quor::master::ui
