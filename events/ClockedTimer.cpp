/*
 * Starts and stops a periodic callback through the shared clock; an interval above zero marks the
 * timer as listed there.
 */
#include "events/ClockedTimer.h"

#include "events/Clock.h"

#include <algorithm>

namespace quor::events
{
ClockedTimer::~ClockedTimer()
{
    stopTimer();
}

void ClockedTimer::startTimer (int interval)
{
    // Read before the interval is set: afterwards a first start would look like a restart and
    // never be added.
    const bool wasRunning = isTimerRunning();
    intervalMs = std::max (1, interval);
    if (wasRunning)
        Clock::reset (*this);
    else
        Clock::add (*this);
}

void ClockedTimer::startTimerHz (int timesPerSecond)
{
    // Whole milliseconds: 60 a second gives 16.
    if (timesPerSecond > 0)
        startTimer (1000 / timesPerSecond);
    else
        stopTimer();
}

void ClockedTimer::stopTimer()
{
    if (!isTimerRunning())
        return;
    Clock::remove (*this);
    intervalMs = 0;
}
} // namespace quor::events
