#include "events/Clock.h"

#include "events/ClockedTimer.h"

#include <algorithm>

namespace quor::events
{
namespace
{
// A beat is a display refresh; one that comes this soon after the last tick is a second
// window's refresh of the same frame.
constexpr double sameFrameMs = 3.0;
// While beats come, the clock's own timer only watches that they still do.
constexpr int watchPeriodMs = 250;
constexpr double beatLostMs = 100.0;
} // namespace

class Clock::OwnTimer : public juce::Timer
{
public:
    explicit OwnTimer (Clock& c) : clock (c) {}

    void timerCallback() override
    {
        const double t = now();
        if (t - clock.lastBeat < beatLostMs)
            return;
        if (getTimerInterval() != ownPeriodMs)
            startTimer (ownPeriodMs);
        clock.tick (t);
    }

private:
    Clock& clock;
};

double (*Clock::timeSource)() = &juce::Time::getMillisecondCounterHiRes;

double Clock::now()
{
    return timeSource();
}

void Clock::useTimeSource (double (*source)())
{
    timeSource = source != nullptr ? source : &juce::Time::getMillisecondCounterHiRes;
    // Times of the old source mean nothing on the new one.
    auto& clock = get();
    clock.lastTick = 0.0;
    clock.lastBeat = -1.0e9;
}

Clock& Clock::get()
{
    static Clock clock;
    return clock;
}

void Clock::beat()
{
    auto& clock = get();
    const double t = now();
    clock.lastBeat = t;
    if (clock.ownTimer != nullptr && clock.ownTimer->getTimerInterval() != watchPeriodMs)
        clock.ownTimer->startTimer (watchPeriodMs);
    if (t - clock.lastTick >= sameFrameMs)
        clock.tick (t);
}

void Clock::add (ClockedTimer& timer)
{
    auto& clock = get();
    const juce::ScopedLock sl (clock.lock);
    timer.due = now() + timer.intervalMs;
    clock.timers.push_back (&timer);
    clock.keepOwnTimer();
}

void Clock::remove (ClockedTimer& timer)
{
    auto& clock = get();
    const juce::ScopedLock sl (clock.lock);
    auto& list = clock.timers;
    const auto it = std::find (list.begin(), list.end(), &timer);
    if (it == list.end())
        return;
    // While ticking, the list is walked by index: leave a hole, closed after the tick.
    if (clock.depth > 0)
        *it = nullptr;
    else
    {
        list.erase (it);
        clock.keepOwnTimer();
    }
}

void Clock::reset (ClockedTimer& timer)
{
    auto& clock = get();
    const juce::ScopedLock sl (clock.lock);
    timer.due = now() + timer.intervalMs;
}

void Clock::keepOwnTimer()
{
    const bool any = std::any_of (timers.begin(), timers.end(), [] (auto* t) { return t != nullptr; });
    if (!any)
    {
        ownTimer.reset();
        return;
    }
    if (ownTimer == nullptr)
    {
        ownTimer = std::make_unique<OwnTimer> (*this);
        const bool beating = now() - lastBeat < beatLostMs;
        ownTimer->startTimer (beating ? watchPeriodMs : ownPeriodMs);
    }
}

void Clock::tick (double t)
{
    // Fire what falls due within half the spacing of the ticks: each on the tick nearest its time.
    const double early = 0.5 * std::clamp (t - lastTick, 1.0, (double) ownPeriodMs);
    lastTick = t;

    const juce::ScopedLock sl (lock);
    ++depth;
    for (size_t i = 0; i < timers.size(); ++i)
    {
        auto* timer = timers[i];
        if (timer == nullptr || timer->due - early > t)
            continue;
        timer->due += timer->intervalMs;
        // Late by more than a period (a long paint, a modal loop): start counting afresh.
        if (timer->due <= t)
            timer->due = t + timer->intervalMs;
        const juce::ScopedUnlock ul (lock);
        timer->timerCallback();
    }
    // A callback may run a modal loop that ticks again: close the holes only at the outermost,
    // and let the clock's own timer go once no timer is left.
    if (--depth == 0)
    {
        const auto holes = std::remove (timers.begin(), timers.end(), nullptr);
        if (holes != timers.end())
        {
            timers.erase (holes, timers.end());
            keepOwnTimer();
        }
    }
}
} // namespace quor::events
