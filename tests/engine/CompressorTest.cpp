#include "engine/Compressor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float dbToPeak (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

// Runs a constant detector level long enough to settle and returns the envelope.
float settle (qx::Compressor& c, float peakDb, int samples = 48000)
{
    for (int i = 0; i < samples; ++i)
        c.computeGain (dbToPeak (peakDb));
    return c.envelope;
}
} // namespace

TEST (Compressor, StaticCurve)
{
    struct Row
    {
        float threshold, ratio, levelDb, reductionDb;
    };
    const Row rows[] = {
        { -18.0f, 2.0f, -30.0f, 0.0f },   // below the knee
        { -18.0f, 2.0f, -21.0f, 0.0f },   // lower edge of the knee
        { -18.0f, 2.0f, -18.0f, 0.375f }, // at the threshold, inside the knee
        { -18.0f, 2.0f, -15.0f, 1.5f },   // upper edge of the knee
        { -18.0f, 2.0f, -6.0f, 6.0f },    { -18.0f, 4.0f, -6.0f, 9.0f },
        { -10.0f, 10.0f, 0.0f, 9.0f },    { -18.0f, 1.0f, 0.0f, 0.0f }, // ratio 1 never reduces
        { -40.0f, 1.0f, 6.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        qx::Compressor c;
        c.sampleRate = 48000.0;
        c.threshold = row.threshold;
        c.ratio = row.ratio;
        c.setTimes (1.0f, 10.0f);
        EXPECT_NEAR (settle (c, row.levelDb), row.reductionDb, 1e-3f)
            << "threshold " << row.threshold << " ratio " << row.ratio << " level " << row.levelDb;
        EXPECT_NEAR (c.computeGain (dbToPeak (row.levelDb)), dbToPeak (-row.reductionDb), 1e-4f);
    }
}

TEST (Compressor, MakeupAndSilence)
{
    qx::Compressor c;
    c.makeup = 6.0f;
    c.setTimes (1.0f, 10.0f);
    EXPECT_NEAR (c.computeGain (0.0f), dbToPeak (6.0f), 1e-6f); // silence: no reduction, makeup only
    EXPECT_EQ (c.envelope, 0.0f);
}

TEST (Compressor, TimeConstants)
{
    qx::Compressor c;
    c.sampleRate = 48000.0;
    c.setTimes (10.0f, 100.0f);
    EXPECT_FLOAT_EQ (c.attackCoef, (float) std::exp (-1.0 / 480.0));
    EXPECT_FLOAT_EQ (c.releaseCoef, (float) std::exp (-1.0 / 4800.0));

    // Zero times are held at 0.01 ms and 1 ms rather than dividing by zero.
    c.setTimes (0.0f, 0.0f);
    EXPECT_FLOAT_EQ (c.attackCoef, (float) std::exp (-1.0 / 0.48));
    EXPECT_FLOAT_EQ (c.releaseCoef, (float) std::exp (-1.0 / 48.0));

    // A new rate recomputes even with unchanged times.
    c.sampleRate = 96000.0;
    c.setTimes (0.0f, 0.0f);
    EXPECT_FLOAT_EQ (c.releaseCoef, (float) std::exp (-1.0 / 96.0));
}

TEST (Compressor, AttackAndReleaseFollowTheirTimeConstants)
{
    qx::Compressor c;
    c.sampleRate = 48000.0;
    c.setTimes (10.0f, 100.0f);
    // A step from -30 to -6 dBFS asks for 6 dB; after one attack time 63 % of it is there.
    settle (c, -30.0f, 1000);
    for (int i = 0; i < 480; ++i)
        c.computeGain (dbToPeak (-6.0f));
    EXPECT_NEAR (c.envelope, 6.0f * (1.0f - std::exp (-1.0f)), 0.01f);
    settle (c, -6.0f);
    EXPECT_NEAR (c.maxReduction, 6.0f, 1e-3f);

    // Release: one release time after the level drops, 37 % of the reduction is left.
    for (int i = 0; i < 4800; ++i)
        c.computeGain (dbToPeak (-40.0f));
    EXPECT_NEAR (c.envelope, 6.0f * std::exp (-1.0f), 0.01f);
    EXPECT_NEAR (c.maxReduction, 6.0f, 1e-3f); // held until the owner clears it
    EXPECT_GE (c.envelope, 0.0f);
}
