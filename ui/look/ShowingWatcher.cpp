/*
 * Reduces a ComponentMovementWatcher's notifications to one call for each real change of
 * isShowing(). The state at construction is only recorded, not reported.
 */
#include "ui/look/ShowingWatcher.h"

namespace quor::master::ui
{
ShowingWatcher::ShowingWatcher (juce::Component& watched, std::function<void (bool)> onChange)
    : juce::ComponentMovementWatcher (&watched), component (watched), changed (std::move (onChange)),
      showing (watched.isShowing())
{
}

ShowingWatcher::~ShowingWatcher() = default;

std::function<void (bool)> ShowingWatcher::tickWhileShowing (quor::events::ClockedTimer& timer,
                                                             int intervalMs)
{
    // The timer is held by reference, so it has to outlive the returned function.
    return [&timer, intervalMs] (bool shown)
    {
        if (shown)
        {
            timer.timerCallback();
            timer.startTimer (intervalMs);
        }
        else
        {
            timer.stopTimer();
        }
    };
}

void ShowingWatcher::componentPeerChanged()
{
    check();
}

void ShowingWatcher::componentVisibilityChanged()
{
    check();
}

void ShowingWatcher::check()
{
    const bool now = component.isShowing();
    if (now == showing)
        return;
    // Stored before the call, so a callback that changes the visibility and re-enters check is
    // compared with the new state.
    showing = now;
    if (changed)
        changed (now);
}
} // namespace quor::master::ui
