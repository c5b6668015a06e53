#pragma once

#include "events/ClockedTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor::master::ui
{
// Tells its owner when a component starts or stops showing on screen: when it or any of its
// ancestors is shown, hidden, or moved into or out of a window. Views use it to run their
// timers only while someone can see them. Message thread only.
class ShowingWatcher : private juce::ComponentMovementWatcher
{
public:
    ShowingWatcher (juce::Component& watched, std::function<void (bool showing)> onChange);
    ~ShowingWatcher() override;

    // The usual owner's answer: tick once at once when shown (so nothing stale shows), then
    // every intervalMs; stop when hidden.
    static std::function<void (bool)> tickWhileShowing (quor::events::ClockedTimer& timer, int intervalMs);

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void check();

    juce::Component& component;
    std::function<void (bool)> changed;
    bool showing = false;
};
} // namespace quor::master::ui
