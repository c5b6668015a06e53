#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace quor::events
{
class ClockedTimer;

// The one beat behind every periodic callback of the application. Each timer of its own would
// wake the framework's timer thread and the message thread at its own moments; on the clock
// they all ride one tick, and while a window is on screen that tick is the window's display
// refresh, which the framework runs anyway. Without a beat (no window, or its refresh stops)
// the clock keeps time with a timer of its own. Message thread, like the framework's timers.
class Clock
{
public:
    // The display refresh of a window calls this; several windows may.
    static void beat();

    // Between ticks when no beat comes, in milliseconds.
    static constexpr int ownPeriodMs = 16;

    // The time in milliseconds the clock goes by; tests give it one that moves only when told
    // (nullptr: the real one again). A new source starts the clock afresh.
    static double now();
    static void useTimeSource (double (*source)());

private:
    friend class ClockedTimer;
    static void add (ClockedTimer& timer);
    static void remove (ClockedTimer& timer);
    static void reset (ClockedTimer& timer);

    static Clock& get();
    void tick (double t);
    void keepOwnTimer();

    static double (*timeSource)();
    class OwnTimer;
    std::unique_ptr<OwnTimer> ownTimer;
    std::vector<ClockedTimer*> timers;
    juce::CriticalSection lock;
    double lastTick = 0.0, lastBeat = -1.0e9;
    int depth = 0;
};
} // namespace quor::events
