#include "dsp/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Every bin of a noisy block against the DFT's definition summed in double, for sizes from the
// smallest to the analyzers' own; the input stays as it was.
TEST (RealFft, MatchesTheDftDefinitionAndKeepsItsInput)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int order : { 1, 2, 5, 9, 12 })
    {
        qx::RealFft fft (order);
        const int n = fft.getSize();
        ASSERT_EQ (n, 1 << order);
        std::vector<float> x ((size_t) n);
        for (auto& v : x)
            v = noise (rng);
        std::copy (x.begin(), x.end(), fft.getInput());
        const float* bins = fft.transform();
        double worst = 0.0;
        for (int j = 0; j <= n / 2; ++j)
        {
            std::complex<double> sum;
            for (int i = 0; i < n; ++i)
                sum += (double) x[(size_t) i] * std::polar (1.0, -2.0 * M_PI * j * i / n);
            worst = std::max (worst, std::abs (std::complex<double> (bins[2 * j], bins[2 * j + 1]) - sum));
        }
        // Float rounding grows with log n; a wrong sign, bin or scale is off by order sqrt(n).
        EXPECT_LT (worst, 1.0e-5 * n) << n;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (fft.getInput()[i], x[(size_t) i]) << n << " " << i;
    }
}

// A sine on bin 100 of 4096 with the amplitude 2: all of it in that bin (n), nothing elsewhere,
// also when several transforms are planned at once on other threads.
TEST (RealFft, PlannedOnSeveralThreadsAtOnceEachTransformsAlike)
{
    std::vector<double> peaks (8), leaks (8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < peaks.size(); ++t)
        threads.emplace_back (
            [&, t]
            {
                qx::RealFft fft (12);
                for (int i = 0; i < 4096; ++i)
                    fft.getInput()[i] = 2.0f * (float) std::sin (2.0 * M_PI * 100.0 * i / 4096.0);
                const float* bins = fft.transform();
                peaks[t] = std::hypot (bins[200], bins[201]);
                for (int j = 0; j <= 2048; ++j)
                    if (j != 100)
                        leaks[t] = std::max (leaks[t], (double) std::hypot (bins[2 * j], bins[2 * j + 1]));
            });
    for (auto& thread : threads)
        thread.join();
    for (size_t t = 0; t < peaks.size(); ++t)
    {
        EXPECT_NEAR (peaks[t], 4096.0, 0.01) << t;
        EXPECT_LT (leaks[t], 0.01) << t;
    }
}
} // namespace
