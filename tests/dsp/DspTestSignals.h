#pragma once

// Measurement helpers shared by the DSP block tests: frequency response of an impulse
// response and an independent 4x-oversampled true-peak meter.
#include "tests/support/TruePeakReference.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace dsptest
{
constexpr double pi = 3.14159265358979323846;

inline double toDb (double x)
{
    return 20.0 * std::log10 (std::max (x, 1.0e-30));
}

// Magnitude of the DFT of an impulse response at one frequency.
inline double magnitudeAt (const std::vector<float>& impulseResponse, double sampleRate, double frequency)
{
    std::complex<double> sum;
    const double w = 2.0 * pi * frequency / sampleRate;
    for (size_t n = 0; n < impulseResponse.size(); ++n)
        sum += (double) impulseResponse[n] * std::polar (1.0, -w * (double) n);
    return std::abs (sum);
}

template <typename Process>
std::vector<float> impulseResponse (int length, Process&& process)
{
    std::vector<float> h ((size_t) length);
    for (int n = 0; n < length; ++n)
        h[(size_t) n] = process (n == 0 ? 1.0f : 0.0f);
    return h;
}

// True peak of a signal measured at 4 points per sample with a long Kaiser-windowed sinc
// (255 taps, beta 12) in double: the reference the guard is checked against.
// Samples whose neighbourhood stays below `floor` are skipped (a long signal measures quickly
// where only its peaks matter).
inline double truePeak4x (const std::vector<float>& x, size_t from = 0, size_t to = 0, float floor = 0.0f)
{
    if (to == 0 || to > x.size())
        to = x.size();
    constexpr int half = 127;
    const auto i0 = qdtest::besselI0;
    std::vector<double> kernel[3];
    for (int p = 1; p <= 3; ++p)
    {
        const double frac = p / 4.0;
        for (int k = -half; k <= half + 1; ++k)
        {
            const double t = k - frac;
            const double u = t / (half + 1.5);
            const double w = std::abs (u) >= 1.0 ? 0.0 : i0 (12.0 * std::sqrt (1.0 - u * u)) / i0 (12.0);
            kernel[p - 1].push_back (std::sin (pi * t) / (pi * t) * w);
        }
    }
    double peak = 0.0;
    for (size_t n = from; n < to; ++n)
    {
        peak = std::max (peak, (double) std::abs (x[n]));
        if (floor > 0.0f && std::abs (x[n]) < floor && (n + 1 >= x.size() || std::abs (x[n + 1]) < floor))
            continue;
        for (int p = 0; p < 3; ++p)
        {
            double acc = 0.0;
            for (int k = -half; k <= half + 1; ++k)
            {
                const long idx = (long) n + k;
                if (idx >= 0 && idx < (long) x.size())
                    acc += kernel[p][(size_t) (k + half)] * x[(size_t) idx];
            }
            peak = std::max (peak, std::abs (acc));
        }
    }
    return peak;
}

// True peak at 16 points per sample with a 192-tap Kaiser-windowed sinc (beta 10) in double,
// flat to about 0.48 of the rate: the reference for full-band material, where a 4x meter's
// grid and a short interpolator's roll-off both miss peaks. Samples whose neighbourhood stays
// below `floor` are skipped.
inline double truePeak16x (const std::vector<float>& x, float floor = 0.0f)
{
    constexpr int phases = 16, half = 96;
    static const std::vector<double> kernel = []
    {
        auto i0 = [] (double v)
        {
            double sum = 1.0, term = 1.0;
            for (int m = 1; m < 60; ++m)
            {
                const double q = v / (2.0 * m);
                term *= q * q;
                sum += term;
            }
            return sum;
        };
        std::vector<double> k ((size_t) (phases * 2 * half));
        for (int p = 1; p < phases; ++p)
        {
            double sum = 0.0;
            for (int j = 0; j < 2 * half; ++j)
            {
                const double t = (j - half + 1) - p / (double) phases;
                const double u = t / (half + 0.5);
                const double w = std::abs (u) >= 1.0 ? 0.0 : i0 (10.0 * std::sqrt (1.0 - u * u)) / i0 (10.0);
                k[(size_t) (p * 2 * half + j)] = std::sin (pi * t) / (pi * t) * w;
                sum += k[(size_t) (p * 2 * half + j)];
            }
            for (int j = 0; j < 2 * half; ++j)
                k[(size_t) (p * 2 * half + j)] /= sum;
        }
        return k;
    }();
    double peak = 0.0;
    const long n = (long) x.size();
    for (long i = 0; i < n; ++i)
    {
        peak = std::max (peak, (double) std::abs (x[(size_t) i]));
        if (floor > 0.0f && std::abs (x[(size_t) i]) < floor &&
            (i + 1 >= n || std::abs (x[(size_t) i + 1]) < floor))
            continue;
        if (i - half + 1 < 0 || i + half >= n)
            continue;
        const float* base = x.data() + (i - half + 1);
        for (int p = 1; p < phases; ++p)
        {
            const double* k = kernel.data() + p * 2 * half;
            double acc = 0.0;
            for (int j = 0; j < 2 * half; ++j)
                acc += k[j] * base[j];
            peak = std::max (peak, std::abs (acc));
        }
    }
    return peak;
}
} // namespace dsptest
