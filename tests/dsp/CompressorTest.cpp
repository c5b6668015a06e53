#include "dsp/Compressor.h"
#include "tests/dsp/SimdTiers.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// The block form gives sample for sample what computeGain gives, on every unit, for one
// compressor or several side by side, in blocks of any length; envelope and maxReduction end
// the same.
TEST (Compressor, BlockEqualsSampleBySample)
{
    struct Setting
    {
        float threshold, ratio, makeup, attackMs, releaseMs;
    };
    const Setting settings[] = {
        { -18.0f, 2.0f, 0.0f, 10.0f, 100.0f },
        { -30.0f, 8.0f, 3.0f, 0.0f, 5.0f },
        { -6.0f, 1.0f, -2.0f, 1.0f, 0.0f },
        { -24.0f, 4.0f, 1.0f, 3.0f, 50.0f },
    };
    auto make = [] (const Setting& s)
    {
        qx::Compressor c;
        c.sampleRate = 48000.0;
        c.threshold = s.threshold;
        c.ratio = s.ratio;
        c.makeup = s.makeup;
        c.setTimes (s.attackMs, s.releaseMs);
        return c;
    };
    const int n = 3001;
    constexpr int count = 4;
    std::vector<float> peaks[count];
    juce::Random rng (21);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i)
        {
            // Silence, levels around each knee and loud bursts.
            const float level =
                i % 700 < 50 ? 0.0f : std::pow (10.0f, (rng.nextFloat() * 70.0f - 60.0f) / 20.0f);
            peaks[k].push_back (i % 1000 < 100 ? 4.0f * level : level);
        }
    simdtest::forEachTier (
        [&] (qx::simd::Tier)
        {
            std::vector<float> expected[count];
            qx::Compressor reference[count] = { make (settings[0]), make (settings[1]), make (settings[2]),
                                                make (settings[3]) };
            for (int k = 0; k < count; ++k)
                for (int i = 0; i < n; ++i)
                    expected[k].push_back (reference[k].computeGain (peaks[k][(size_t) i]));

            for (int atOnce : { 1, 3, 4 })
            {
                qx::Compressor tested[count] = { make (settings[0]), make (settings[1]), make (settings[2]),
                                                 make (settings[3]) };
                qx::Compressor* comps[count] = { &tested[0], &tested[1], &tested[2], &tested[3] };
                std::vector<float> gains[count] = { peaks[0], peaks[1], peaks[2], peaks[3] };
                for (int start = 0, len = 5; start < n; start += len, len = len * 2 + 3)
                {
                    len = std::min (len, n - start);
                    const float* in[count];
                    float* out[count];
                    for (int k = 0; k < count; ++k)
                        in[k] = out[k] = gains[k].data() + start;
                    for (int first = 0; first < count; first += atOnce)
                        qx::Compressor::computeGains (comps + first, in + first, out + first,
                                                      std::min (atOnce, count - first), len);
                }
                for (int k = 0; k < count; ++k)
                {
                    EXPECT_EQ (gains[k], expected[k]) << "compressor " << k << ", " << atOnce << " at once";
                    EXPECT_EQ (tested[k].envelope, reference[k].envelope);
                    EXPECT_EQ (tested[k].maxReduction, reference[k].maxReduction);
                }
            }
        });
}

// A module switched off still meters: its envelopes alone advance exactly as with the gains,
// chunk after chunk, whatever the peaks were.
TEST (Compressor, EnvelopesAloneAdvanceAsWithTheGains)
{
    auto make = [] (float threshold, float ratio, float attackMs)
    {
        qx::Compressor c;
        c.sampleRate = 48000.0;
        c.threshold = threshold;
        c.ratio = ratio;
        c.setTimes (attackMs, 80.0f);
        return c;
    };
    qx::Compressor withGains[3] = { make (-18.0f, 2.0f, 10.0f), make (-30.0f, 8.0f, 0.0f),
                                    make (-6.0f, 4.0f, 1.0f) };
    qx::Compressor alone[3] = { withGains[0], withGains[1], withGains[2] };
    qx::Compressor* a[3] = { &withGains[0], &withGains[1], &withGains[2] };
    qx::Compressor* b[3] = { &alone[0], &alone[1], &alone[2] };
    juce::Random rng (5);
    std::vector<float> peaks[3], work[3];
    for (int chunk = 0; chunk < 20; ++chunk)
    {
        const int n = 1 + rng.nextInt (600);
        const float loud = chunk % 4 == 0 ? 0.0f : rng.nextFloat();
        const float* in[3];
        float* gains[3];
        float* out[3];
        for (int k = 0; k < 3; ++k)
        {
            peaks[k].resize ((size_t) n);
            work[k].resize ((size_t) n);
            for (auto& p : peaks[k])
                p = loud * rng.nextFloat();
            in[k] = peaks[k].data();
            out[k] = work[k].data();
        }
        std::vector<float> g[3] = { peaks[0], peaks[1], peaks[2] };
        for (int k = 0; k < 3; ++k)
            gains[k] = g[k].data();
        qx::Compressor::computeGains (a, in, gains, 3, n);
        qx::Compressor::advanceEnvelopes (b, in, out, 3, n);
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_EQ (alone[k].envelope, withGains[k].envelope) << "chunk " << chunk << " compressor " << k;
            ASSERT_EQ (alone[k].maxReduction, withGains[k].maxReduction) << "chunk " << chunk;
        }
    }
    EXPECT_GT (withGains[1].envelope, 0.0f);
}
