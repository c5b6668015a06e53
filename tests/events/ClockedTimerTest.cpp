#include "events/Clock.h"
#include "events/ClockedTimer.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using quor::events::Clock;
using quor::events::ClockedTimer;

namespace
{
double clockNow = 0.0;
double clockTime()
{
    return clockNow;
}

// Records the clock time of every call; runs an optional action inside the call.
struct Recorder : ClockedTimer
{
    std::vector<double> calls;
    std::function<void()> action;
    void timerCallback() override
    {
        calls.push_back (Clock::now());
        if (action)
            action();
    }
};

// A clock that moves only when the test beats it.
class ClockedTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is one for the whole process and its time never runs back: each test starts
        // well after the last one ended.
        clockNow += 1.0e6;
        Clock::useTimeSource (&clockTime);
    }
    void TearDown() override { Clock::useTimeSource (nullptr); }

    static void beatUntil (double end, double spacing)
    {
        while (clockNow + spacing <= end + 1.0e-9)
        {
            clockNow += spacing;
            Clock::beat();
        }
    }
};
} // namespace

// Every view keeps its average rate on any display, each call within one frame of its time.
TEST_F (ClockedTimerTest, TimersOfEveryPeriodShareTheBeatsAndKeepTheirRates)
{
    const int periods[] = { 16, 33, 50, 66, 100, 125, 250 };
    for (const double beatSpacing : { 1000.0 / 60.0, 10.0, 1000.0 / 144.0 })
    {
        SCOPED_TRACE (beatSpacing);
        std::vector<std::unique_ptr<Recorder>> timers;
        const double start = clockNow;
        for (const int period : periods)
        {
            timers.push_back (std::make_unique<Recorder>());
            timers.back()->startTimer (period);
        }
        const double span = 3000.0;
        beatUntil (start + span, beatSpacing);
        for (size_t i = 0; i < timers.size(); ++i)
        {
            const auto& calls = timers[i]->calls;
            const double period = periods[i];
            SCOPED_TRACE (period);
            const double expected = span / std::max (period, beatSpacing);
            EXPECT_NEAR ((double) calls.size(), expected, 1.5);
            for (size_t k = 1; k < calls.size(); ++k)
            {
                const double gap = calls[k] - calls[k - 1];
                EXPECT_GE (gap, period - beatSpacing - 1.0e-6);
                EXPECT_LE (gap, period + beatSpacing + 1.0e-6);
            }
        }
    }
}

TEST_F (ClockedTimerTest, CallbacksMayStopStartAndDeleteTimersWhileTheClockTicks)
{
    // All four fall due on the same beat, in the order they were started.
    Recorder stopsItself, stopsNext, stopped, deletesNext;
    auto deleted = std::make_unique<Recorder>();
    Recorder started;
    stopsItself.action = [&] { stopsItself.stopTimer(); };
    stopsNext.action = [&]
    {
        stopped.stopTimer();
        started.startTimer (40);
    };
    deletesNext.action = [&] { deleted.reset(); };
    for (auto* t : { &stopsItself, &stopsNext, &stopped, &deletesNext, deleted.get() })
        t->startTimer (20);

    beatUntil (clockNow + 200.0, 10.0);

    EXPECT_EQ (stopsItself.calls.size(), 1u);
    EXPECT_FALSE (stopsItself.isTimerRunning());
    EXPECT_EQ (stopsNext.calls.size(), 10u);
    EXPECT_TRUE (stopped.calls.empty()) << "stopped before its turn in the same tick";
    EXPECT_FALSE (stopped.isTimerRunning());
    EXPECT_EQ (deletesNext.calls.size(), 10u);
    // Restarted on every call of stopsNext, so it never reaches its 40 ms.
    EXPECT_TRUE (started.calls.empty());
    EXPECT_TRUE (started.isTimerRunning());
    EXPECT_EQ (started.getTimerInterval(), 40);
}

TEST_F (ClockedTimerTest, RestartingARunningTimerStartsItsCountAgain)
{
    Recorder timer;
    const double start = clockNow;
    timer.startTimer (100);
    beatUntil (start + 90.0, 10.0);
    timer.startTimer (100);
    beatUntil (start + 300.0, 10.0);
    ASSERT_EQ (timer.calls.size(), 2u);
    EXPECT_DOUBLE_EQ (timer.calls[0], start + 190.0);
    EXPECT_DOUBLE_EQ (timer.calls[1], start + 290.0);

    timer.startTimerHz (0);
    EXPECT_FALSE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 0);
}

// Real time and the real message loop: with no window the clock keeps time itself, and when the
// window's refresh stops it takes over again.
TEST (ClockedTimerRealTime, TheClocksOwnTimerKeepsTimeWithoutBeatsAndWhenTheyStop)
{
    Recorder timer;
    timer.startTimer (20);
    EXPECT_TRUE (qdtest::waitFor ([&] { return timer.calls.size() >= 5; }));

    for (int i = 0; i < 5; ++i)
    {
        Clock::beat();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    const auto before = timer.calls.size();
    EXPECT_TRUE (qdtest::waitFor ([&] { return timer.calls.size() >= before + 5; }));
}
