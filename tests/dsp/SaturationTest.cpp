#include "dsp/Saturation.h"
#include "dsp/Tanh.h"
#include "tests/dsp/SimdTiers.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Each oversampled sample becomes (x + (tanh (drive x) / drive - x) x mix) x limGain with its
// base-rate sample's mix and gain, on every unit, within float rounding; and a chunk split
// into pieces gives bit for bit what the whole chunk gives.
TEST (Saturation, FollowsTheFormulaWhereverASampleLies)
{
    const int numBase = 203;
    juce::Random rng (5);
    std::vector<float> input ((size_t) numBase * 4), mix ((size_t) numBase), gain ((size_t) numBase);
    for (auto& x : input)
        x = (rng.nextFloat() * 2.0f - 1.0f) * (rng.nextFloat() < 0.1f ? 3.0f : 1.0f);
    input[8] = 1.0e-5f; // below the tangent's small-argument limit
    for (int i = 0; i < numBase; ++i)
    {
        mix[(size_t) i] = (float) i / numBase;
        gain[(size_t) i] = 0.5f + rng.nextFloat();
    }
    for (float drive : { 1.0f, 4.0f, 0.25f })
        simdtest::forEachTier (
            [&] (qx::simd::Tier)
            {
                auto whole = input;
                qx::saturate (whole.data(), mix.data(), gain.data(), drive, numBase);
                for (size_t j = 0; j < whole.size(); ++j)
                {
                    const float x = input[j], m = mix[j / 4], g = gain[j / 4];
                    const double expected = (x + (std::tanh ((double) drive * x) / drive - x) * m) * g;
                    ASSERT_NEAR (whole[j], expected, 2.0e-6 * std::max (1.0, std::abs (expected)))
                        << "sample " << j << " drive " << drive;
                }
                auto pieces = input;
                for (int start = 0, len = 1; start < numBase; start += len, len += 2)
                {
                    len = std::min (len, numBase - start);
                    qx::saturate (pieces.data() + 4 * start, mix.data() + start, gain.data() + start, drive,
                                  len);
                }
                EXPECT_EQ (pieces, whole) << "drive " << drive;
            });
}

// With the module faded out (mix 0 throughout) every sample is exactly x x limGain: the
// curve's share vanishes, whichever way the chunk is computed.
TEST (Saturation, MixZeroIsTheGainAlone)
{
    const int numBase = 37;
    juce::Random rng (9);
    std::vector<float> input ((size_t) numBase * 4), mix ((size_t) numBase, 0.0f), gain ((size_t) numBase);
    for (auto& x : input)
        x = (rng.nextFloat() * 2.0f - 1.0f) * 4.0f;
    for (auto& g : gain)
        g = 0.25f + rng.nextFloat();
    auto out = input;
    qx::saturate (out.data(), mix.data(), gain.data(), 6.0f, numBase);
    for (size_t j = 0; j < out.size(); ++j)
        ASSERT_EQ (out[j], input[j] * gain[j / 4]) << "sample " << j;
}
