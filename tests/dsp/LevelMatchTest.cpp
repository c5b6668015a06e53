#include "dsp/LevelMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double matchRate = 48000.0;
constexpr int ramp = 14400; // 300 ms

// Runs the ramp for n samples; returns the largest change from one sample to the next.
float run (qx::GainRamp& g, int n, float& last)
{
    float steepest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float v = g.getNextValue();
        steepest = std::max (steepest, std::abs (v - last));
        last = v;
    }
    return steepest;
}
} // namespace

// The matched loudness moves a little with every 100 ms meter block; the gain still arrives
// within 300 ms of the move, and never steps.
TEST (GainRamp, ReachesTheTargetWithin300MsWhileTheTargetWanders)
{
    struct Case
    {
        float first, wander; // the target, then its change at every 100 ms block
    };
    const Case cases[] = {
        { 0.5f, 0.0f }, { 0.5f, 0.0005f }, { 0.5f, -0.002f }, { 0.126f, 0.001f }, { 0.063f, 0.0001f }
    };
    for (const auto& c : cases)
    {
        qx::GainRamp g;
        g.reset (matchRate, 0.3, 1.0f);
        ASSERT_EQ (g.getRampLength(), ramp);
        float last = 1.0f, target = c.first, steepest = 0.0f;
        g.setTargetValue (target);
        for (int block = 0; block < 3; ++block)
        {
            steepest = std::max (steepest, run (g, 4800, last));
            if (block < 2) // moves at 100 and 200 ms
            {
                target += c.wander;
                g.setTargetValue (target);
            }
        }
        EXPECT_NEAR (g.getCurrentValue(), target, 1.0e-5f) << c.first << " " << c.wander;
        EXPECT_FALSE (g.isSmoothing());
        EXPECT_LE (steepest, 1.0f / (float) ramp + 1.0e-6f) << c.first << " " << c.wander;
    }
}

TEST (GainRamp, ALargeMoveNearTheDeadlineIsSpreadAndAnIdleRampStartsAfresh)
{
    qx::GainRamp g;
    g.reset (matchRate, 0.3, 1.0f);
    float last = 1.0f;
    g.setTargetValue (0.9f);
    run (g, ramp - 10, last);
    g.setTargetValue (0.3f); // 0.6 more, 10 samples before the deadline
    const float steepest = run (g, 2 * ramp, last);
    EXPECT_LE (steepest, 1.0f / (float) ramp + 1.0e-6f) << steepest * ramp;
    EXPECT_EQ (g.getCurrentValue(), 0.3f);

    // Idle: a new move takes exactly the ramp time.
    g.setTargetValue (0.6f);
    run (g, ramp - 1, last);
    EXPECT_TRUE (g.isSmoothing());
    run (g, 1, last);
    EXPECT_EQ (g.getCurrentValue(), 0.6f);

    // fillNext gives what getNextValue would.
    qx::GainRamp a, b;
    a.reset (matchRate, 0.3, 1.0f);
    b.reset (matchRate, 0.3, 1.0f);
    a.setTargetValue (0.25f);
    b.setTargetValue (0.25f);
    std::vector<float> block (20000);
    a.fillNext (block.data(), (int) block.size());
    for (float v : block)
        ASSERT_EQ (v, b.getNextValue());
}
