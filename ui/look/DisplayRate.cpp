#include "ui/look/DisplayRate.h"

namespace quor::master::ui
{
bool DisplayRate::fillMissing (juce::Array<juce::Displays::Display>& displays)
{
    bool changed = false;
    for (auto& d : displays)
    {
        const double hz = d.verticalFrequencyHz.value_or (0.0);
        if (hz >= 1.0)
            continue;
        d.verticalFrequencyHz = assumedHz;
        changed = true;
    }
    return changed;
}

bool DisplayRate::fillMissingOnDesktop()
{
    // The desktop hands its displays out read-only, but owns them as plain members; the framework
    // reads the rate from them whenever a window is placed, and rebuilds them only when the global
    // scale changes, which this application never does.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    return fillMissing (displays.displays);
}
} // namespace quor::master::ui
