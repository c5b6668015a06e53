/*
 * Checks the block-wise three-band split against the same filter sections run one sample at a
 * time. Two identical crossovers are built, because processing advances filter state: one supplies
 * the expected output and the other is driven through qx::BandSplit. The comparison is bit for bit
 * and is repeated for each SIMD tier and both modes of the low band's last section.
 */
#include "dsp/BandSplit.h"
#include "tests/dsp/SimdTiers.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Owns the five sections that a split works on.
struct Crossover
{
    qx::LR4 lowLow, lowHigh, highLow, highHigh, highAll;

    Crossover (double rate, double low, double high, qx::LR4::Mode lowBandMode)
    {
        lowLow.setup (rate, low, qx::LR4::lowPass);
        lowHigh.setup (rate, low, qx::LR4::highPass);
        highLow.setup (rate, high, qx::LR4::lowPass);
        highHigh.setup (rate, high, qx::LR4::highPass);
        highAll.setup (rate, high, lowBandMode);
    }

    // Hands out the addresses of this object's own members, so the Crossover must outlive the
    // split and stay where it is.
    qx::BandSplit split() { return { &lowLow, &lowHigh, &highLow, &highHigh, &highAll }; }
};
} // namespace

// The split computes exactly what LR4::process computes sample by sample, on every unit, in
// blocks of any length (its state carries over), with the low band's all-pass or without it.
TEST (BandSplit, EqualsTheSectionsSampleBySample)
{
    const int n = 3000;
    std::vector<float> left ((size_t) n), right ((size_t) n);
    juce::Random rng (9);
    for (int i = 0; i < n; ++i)
    {
        left[(size_t) i] = rng.nextFloat() * 2.0f - 1.0f;
        right[(size_t) i] = i % 500 < 10 ? 0.0f : rng.nextFloat() * 2.0f - 1.0f;
    }
    // The lengths add up to 1590, so 3000 samples take two rounds, the last block being cut from
    // 1000 to 820. Short and odd lengths leave remainders that do not fill a vector.
    const int blockLengths[] = { 1, 2, 3, 7, 64, 513, 1000 };
    for (auto mode : { qx::LR4::allPass, qx::LR4::lowPass })
        simdtest::forEachTier (
            [&] (qx::simd::Tier)
            {
                // Created anew for each tier and mode, so both start from rest.
                Crossover reference (48000.0, 180.0, 2500.0, mode), tested (48000.0, 180.0, 2500.0, mode);
                std::vector<float> expected[6], got[6];
                for (auto& v : expected)
                    v.resize ((size_t) n);
                for (auto& v : got)
                    v.resize ((size_t) n);
                for (int i = 0; i < n; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const float x = ch == 0 ? left[(size_t) i] : right[(size_t) i];
                        // Computed once and fed to both upper bands; a second call would advance
                        // the filter state twice for one sample.
                        const float upper = reference.lowHigh.process (x, ch);
                        // Buffers 0 and 1 hold the low band, 2 and 3 the middle, 4 and 5 the high
                        // one, left channel first. In all-pass mode this section gives the low
                        // band the phase shift that the upper crossover gives the other two.
                        expected[ch][(size_t) i] =
                            reference.highAll.process (reference.lowLow.process (x, ch), ch);
                        expected[2 + ch][(size_t) i] = reference.highLow.process (upper, ch);
                        expected[4 + ch][(size_t) i] = reference.highHigh.process (upper, ch);
                    }
                const auto split = tested.split();
                for (int start = 0, k = 0; start < n; ++k)
                {
                    const int len = std::min (blockLengths[k % 7], n - start);
                    float* bands[6];
                    for (int b = 0; b < 6; ++b)
                        bands[b] = got[b].data() + start;
                    split.process (left.data() + start, right.data() + start, bands, len);
                    start += len;
                }
                // Comparing bytes is stricter than comparing values: even +0 and -0 count as
                // different.
                for (int b = 0; b < 6; ++b)
                    EXPECT_EQ (std::memcmp (got[b].data(), expected[b].data(), sizeof (float) * (size_t) n),
                               0)
                        << "band " << b / 2 << " channel " << b % 2 << " mode " << mode;
            });
}
