#include "dsp/KWeightingLanes.h"
#include "dsp/LoudnessMeter.h"
#include "tests/dsp/SimdTiers.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
// One stereo signal's weighting and sum, as a meter holds them.
struct Weighed
{
    qx::Biquad shelf, highPass;
    double sum = 0.0;
    std::vector<float> left, right;

    Weighed (double rate, juce::Random& rng, int n, float level) : left ((size_t) n), right ((size_t) n)
    {
        qx::LoudnessMeter::designKWeighting (rate, shelf, highPass);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = level * (rng.nextFloat() * 2.0f - 1.0f);
            right[(size_t) i] = level * (rng.nextFloat() * 2.0f - 1.0f);
        }
    }

    qx::KWeightingLanes::Signal at (int start)
    {
        return { shelf, highPass, left.data() + start, right.data() + start, sum };
    }

    bool sameAs (const Weighed& o) const
    {
        return sum == o.sum && shelf.z1[0] == o.shelf.z1[0] && shelf.z1[1] == o.shelf.z1[1] &&
               shelf.z2[0] == o.shelf.z2[0] && shelf.z2[1] == o.shelf.z2[1] &&
               highPass.z1[0] == o.highPass.z1[0] && highPass.z1[1] == o.highPass.z1[1] &&
               highPass.z2[0] == o.highPass.z2[0] && highPass.z2[1] == o.highPass.z2[1];
    }
};
} // namespace

// Four signals of different levels weighed together, two or four at a time and in uneven runs,
// end with the sums and filter states of each weighed alone, bit for bit, on every unit. A
// signal of another design (rate) among them is taken on its own.
TEST (KWeightingLanes, TogetherEqualsAlone)
{
    const int n = 1000;
    for (double otherRate : { 48000.0, 44100.0 })
        simdtest::forEachTier (
            [&] (qx::simd::Tier)
            {
                juce::Random rng (3);
                std::array<Weighed, 4> alone{ Weighed (48000.0, rng, n, 1.0f),
                                              Weighed (48000.0, rng, n, 0.01f),
                                              Weighed (otherRate, rng, n, 0.3f),
                                              Weighed (48000.0, rng, n, 2.0f) };
                auto pairs = alone, four = alone;
                for (auto& w : alone)
                    qx::KWeightingLanes::runOne (w.at (0), n);
                for (int start = 0, len = 1; start < n; start += len, len = len * 2 + 1)
                {
                    len = std::min (len, n - start);
                    qx::KWeightingLanes::runTwo (pairs[0].at (start), pairs[1].at (start), len);
                    qx::KWeightingLanes::runTwo (pairs[2].at (start), pairs[3].at (start), len);
                    qx::KWeightingLanes::runFour (four[0].at (start), four[1].at (start), four[2].at (start),
                                                  four[3].at (start), len);
                }
                for (size_t k = 0; k < 4; ++k)
                {
                    EXPECT_TRUE (pairs[k].sameAs (alone[k]))
                        << "pairs, signal " << k << " rate " << otherRate;
                    EXPECT_TRUE (four[k].sameAs (alone[k])) << "four, signal " << k << " rate " << otherRate;
                    EXPECT_GT (alone[k].sum, 0.0);
                }
            });
}
