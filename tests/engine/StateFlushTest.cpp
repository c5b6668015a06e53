// The parameter state's writes into its tree ride the shared clock: its own timer stays stopped,
// a change lands within the framework's rhythm (at once after a move, at most 500 ms at rest),
// and it reaches the undo history as one step.
#include "engine/StateFlush.h"

#include "events/Clock.h"
#include "tests/engine/ProcessorFixture.h"

#include <gtest/gtest.h>

using quor::events::Clock;
using quor::master::StateFlush;

namespace
{
double fakeNow = 5.0e8; // after any time another test gave the clock
double fakeTime()
{
    return fakeNow;
}

constexpr double beatMs = 4.0;

class StateFlushTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        fakeNow += 1.0e6;
        Clock::useTimeSource (&fakeTime);
        ProcessorFixture::SetUp();
    }
    void TearDown() override
    {
        ProcessorFixture::TearDown();
        Clock::useTimeSource (nullptr);
    }

    float inTree (const juce::String& id) const
    {
        return (float) processor->apvts.state.getChildWithProperty ("id", id).getProperty ("value");
    }

    // Beats the clock until the tree holds the value; the time that took, or -1 after the limit.
    double beatUntilWritten (const juce::String& id, float plain, double limitMs)
    {
        const double start = fakeNow;
        while (fakeNow - start <= limitMs)
        {
            fakeNow += beatMs;
            Clock::beat();
            if (inTree (id) == plain)
                return fakeNow - start;
        }
        return -1.0;
    }

    void rest (double ms)
    {
        for (const double end = fakeNow + ms; fakeNow < end;)
        {
            fakeNow += beatMs;
            Clock::beat();
        }
    }
};
} // namespace

TEST_F (StateFlushTest, WritesLandInTheFrameworksRhythmOnTheClock)
{
    EXPECT_FALSE (((juce::Timer&) processor->apvts).isTimerRunning())
        << "the state's own timer must stay stopped";

    // At rest the pause has grown to its longest: a change waits at most that long.
    rest (10'000.0);
    set ("inputGain", 3.0f);
    const double afterRest = beatUntilWritten ("inputGain", 3.0f, 1'000.0);
    ASSERT_GT (afterRest, 0.0) << "the change never reached the tree";
    EXPECT_LE (afterRest, StateFlush::restMaxMs + beatMs);

    // Right after a write that changed something, the next comes within 20 ms.
    set ("inputGain", -2.0f);
    const double moving = beatUntilWritten ("inputGain", -2.0f, 1'000.0);
    ASSERT_GT (moving, 0.0);
    EXPECT_LE (moving, StateFlush::movingMs + beatMs);

    // A steady stream of moves (the pad's 16 ms) is written every 20 ms or so: the tree is never
    // more than two moves behind, and holds the last one once the moves stop.
    float v = -2.0f;
    for (int i = 0; i < 30; ++i)
    {
        v += 0.2f;
        set ("inputGain", v);
        rest (16.0);
        EXPECT_NEAR (inTree ("inputGain"), v, 0.4f + 1.0e-4f) << "move " << i;
    }
    rest (StateFlush::movingMs + 2 * beatMs);
    EXPECT_FLOAT_EQ (inTree ("inputGain"), value ("inputGain"));
}

TEST_F (StateFlushTest, AChangeBecomesOneUndoStepWithoutAnyOtherTimer)
{
    rest (1'000.0);
    processor->undoManager.beginNewTransaction ("Input");
    set ("inputGain", 6.0f);
    ASSERT_GT (beatUntilWritten ("inputGain", 6.0f, 1'000.0), 0.0);
    processor->undoManager.beginNewTransaction();
    ASSERT_TRUE (processor->undoManager.canUndo());
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Input");
    processor->undoManager.undo();
    EXPECT_FLOAT_EQ (value ("inputGain"), 0.0f);
}
