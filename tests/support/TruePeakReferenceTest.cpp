#include "tests/support/TruePeakReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double refTestPi = 3.14159265358979323846;

double refTestDb (double x)
{
    return 20.0 * std::log10 (x);
}
} // namespace

// Tones whose peaks fall between the samples read as the largest magnitude of the tone itself on
// the 16-point grid, by each design as far as it is flat. Each 1000-sample slice reads its own
// peak (the middle slices have the tone far on both sides).
TEST (TruePeakReference, ReadsTonesToNearTheNyquistFrequency)
{
    struct Case
    {
        qdtest::TruePeakDesign design;
        double fraction, phase, toleranceDb;
        double samplesMissDb; // how far below the grid's peak the samples alone stay, at least
    };
    // At a quarter of the rate and 45 degrees the samples are +-a / sqrt 2; at 0.45 of the rate
    // and 9 degrees every sample is 9 degrees from a crest.
    const auto fine = qdtest::fineTruePeak, longer = qdtest::longTruePeak;
    const Case cases[] = {
        { fine, 0.05, 0.3, 0.001, 0.0 },
        { fine, 0.25, refTestPi / 4.0, 0.001, 3.0 },
        { fine, 0.45, refTestPi / 20.0, 0.01, 0.07 },
        { fine, 0.485, 0.1, 0.04, 0.0 },
        { longer, 0.05, 0.3, 0.001, 0.0 },
        { longer, 0.45, refTestPi / 20.0, 0.001, 0.07 },
        { longer, 0.485, 0.1, 0.001, 0.0 },
        { longer, 0.497, 0.7, 0.001, 0.0 },
    };
    const double amplitude = 0.8;
    for (const auto& c : cases)
    {
        std::vector<float> x (6000);
        for (size_t n = 0; n < x.size(); ++n)
            x[n] = (float) (amplitude * std::sin (2.0 * refTestPi * c.fraction * (double) n + c.phase));
        const auto slices = qdtest::referenceTruePeaks (x.data(), nullptr, x.size(), 1000, c.design);
        ASSERT_EQ (slices.size(), 6u);
        for (size_t s = 2; s < 4; ++s)
        {
            double grid = 0.0;
            float samples = 0.0f;
            for (size_t n = 1000 * s; n < 1000 * (s + 1); ++n)
            {
                samples = std::max (samples, std::abs (x[n]));
                for (int p = 0; p < 16; ++p)
                    grid = std::max (
                        grid, std::abs (amplitude *
                                        std::sin (2.0 * refTestPi * c.fraction * (n + p / 16.0) + c.phase)));
            }
            EXPECT_NEAR (refTestDb (slices[s]), refTestDb (grid), c.toleranceDb)
                << c.design.tapsPerPhase << " taps, " << c.fraction;
            EXPECT_GE (refTestDb (grid) - refTestDb (samples), c.samplesMissDb) << c.fraction;
        }
    }
}

// A tone at the Nyquist frequency sampled at its crests (+a, -a, ...) has no peak between the
// samples: the interpolated points stay below them (where it starts and stops it rings, up to 2.4
// times as high by the long design). Both channels count, each on its own.
TEST (TruePeakReference, AlternatingSamplesReadAsTheirOwnPeak)
{
    std::vector<float> left (3000), right (3000, 0.0f);
    for (size_t n = 0; n < left.size(); ++n)
        left[n] = n % 2 == 0 ? 0.25f : -0.25f;
    right[1500] = 0.7f;
    for (auto design : { qdtest::fineTruePeak, qdtest::longTruePeak })
    {
        EXPECT_NEAR (qdtest::referenceTruePeaks (left.data(), nullptr, left.size(), 1000, design)[1], 0.25,
                     1.0e-6);
        // An impulse rings between its neighbours, but its own sample is the highest point.
        EXPECT_NEAR (qdtest::referenceTruePeak (right.data(), nullptr, right.size(), design), 0.7, 1.0e-6);
        EXPECT_NEAR (qdtest::referenceTruePeak (left.data(), right.data(), left.size(), design), 0.7, 1.0e-6);
    }
}
