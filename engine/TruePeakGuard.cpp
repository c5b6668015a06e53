#include "engine/TruePeakGuard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx
{
namespace
{
// Eight floats; lowered to whatever vector unit the function is compiled for.
typedef float Float8 __attribute__ ((vector_size (32)));

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QX_MULTIVERSION __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
#define QX_MULTIVERSION
#endif

// The largest magnitude of the 16 interpolated points of each channel: every phase at once, tap
// by tap, so the inner loop runs over contiguous phases. Even and odd taps sum apart to keep
// two independent chains of additions in flight. Built twice: with AVX2 and FMA where the CPU
// has them (the guard is the chain's most expensive block), and for any x86-64.
QX_MULTIVERSION
void interpolatedPeaks (const float (*taps)[TruePeakGuard::numPhases], const float* hl, const float* hr,
                        float& peakL, float& peakR) noexcept
{
    Float8 l[4] = {}, r[4] = {};
    for (int k = 0; k < TruePeakGuard::numTaps; k += 2)
        for (int odd = 0; odd < 2; ++odd)
        {
            Float8 t0, t1;
            std::memcpy (&t0, &taps[k + odd][0], sizeof (Float8));
            std::memcpy (&t1, &taps[k + odd][8], sizeof (Float8));
            const float xl = hl[k + odd], xr = hr[k + odd];
            l[2 * odd] += t0 * xl;
            l[2 * odd + 1] += t1 * xl;
            r[2 * odd] += t0 * xr;
            r[2 * odd + 1] += t1 * xr;
        }
    const Float8 sl[2] = { l[0] + l[2], l[1] + l[3] }, sr[2] = { r[0] + r[2], r[1] + r[3] };
    float pl = 0.0f, pr = 0.0f;
    for (int half = 0; half < 2; ++half)
        for (int j = 0; j < 8; ++j)
        {
            pl = std::max (pl, std::abs (sl[half][j]));
            pr = std::max (pr, std::abs (sr[half][j]));
        }
    peakL = pl;
    peakR = pr;
}

// The rings are scanned afresh every sample (no running value can drift), with four
// independent partial results so the scan is not one long chain of dependent operations.
float smallestOf (const float* x, int n) noexcept
{
    float m[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    int j = 0;
    for (; j + 4 <= n; j += 4)
        for (int k = 0; k < 4; ++k)
            m[k] = std::min (m[k], x[j + k]);
    for (; j < n; ++j)
        m[0] = std::min (m[0], x[j]);
    return std::min (std::min (m[0], m[1]), std::min (m[2], m[3]));
}

double sumOf (const float* x, int n) noexcept
{
    double s[4] = {};
    int j = 0;
    for (; j + 4 <= n; j += 4)
        for (int k = 0; k < 4; ++k)
            s[k] += x[j + k];
    for (; j < n; ++j)
        s[0] += x[j];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// Modified Bessel function of the first kind, order 0: the first 30 terms of its series.
double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int m = 1; m < 30; ++m)
    {
        const double q = x / (2.0 * m);
        term *= q * q;
        sum += term;
    }
    return sum;
}
} // namespace

int TruePeakGuard::windowFor (double rate) noexcept
{
    return std::max (4, (int) std::round (0.0005 * rate));
}

void TruePeakGuard::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    window = windowFor (newSampleRate);

    constexpr double pi = 3.14159265358979323846;
    constexpr double i0OfBeta = 427.56411572180474; // I0(8)
    for (int p = 0; p < numPhases; ++p)
    {
        const double frac = p / (double) numPhases;
        double h[numTaps];
        double sum = 0.0;
        for (int k = 0; k < numTaps; ++k)
        {
            const double t = (k - centreTap) - frac;
            const double s = std::abs (t) < 1.0e-12 ? 1.0 : std::sin (pi * t) / (pi * t);
            const double u = t / 32.5;
            const double w = std::abs (u) >= 1.0 ? 0.0 : besselI0 (8.0 * std::sqrt (1.0 - u * u)) / i0OfBeta;
            h[k] = s * w;
            sum += h[k];
        }
        for (int k = 0; k < numTaps; ++k)
            taps[k][p] = (float) (h[k] / sum);
    }

    historyL.assign (2 * numTaps, 0.0f);
    historyR.assign (2 * numTaps, 0.0f);
    delayL.assign ((size_t) window - 1, 0.0f);
    delayR.assign ((size_t) window - 1, 0.0f);
    gainRing.assign ((size_t) window, 1.0f);
    avgRing.assign ((size_t) window, 1.0f);
    peakRing.assign ((size_t) window, 0.0f);
    historyIndex = delayIndex = ringIndex = 0;
    gain = 1.0f;
    releaseFor = -1.0f;
}

void TruePeakGuard::setParameters (float ceilingLinear, float releaseMs) noexcept
{
    ceiling = ceilingLinear;
    if (releaseMs == releaseFor && sampleRate == rateFor)
        return;
    releaseFor = releaseMs;
    rateFor = sampleRate;
    releaseCoef = (float) std::exp (-1.0 / (std::max ((double) releaseMs, 1.0) * 0.001 * sampleRate));
}

float TruePeakGuard::process (float* left, float* right, int numSamples, bool on) noexcept
{
    if (historyL.empty())
        return 0.0f;

    const int W = window;
    const int delayLength = W - 1;
    float highest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        historyL[(size_t) historyIndex] = historyL[(size_t) historyIndex + numTaps] = left[i];
        historyR[(size_t) historyIndex] = historyR[(size_t) historyIndex + numTaps] = right[i];
        const float* hl = historyL.data() + historyIndex + 1;
        const float* hr = historyR.data() + historyIndex + 1;
        const float dL = hl[centreTap], dR = hr[centreTap];

        float tpL = 0.0f, tpR = 0.0f;
        interpolatedPeaks (taps, hl, hr, tpL, tpR);
        // Phase 0 is the sample itself (its taps are a single 1 at the centre).
        tpL = std::max (tpL, std::abs (dL));
        tpR = std::max (tpR, std::abs (dR));
        historyIndex = (historyIndex + 1) & (numTaps - 1);
        const float peak = std::max (tpL, tpR);

        const float target = on && peak > ceiling ? ceiling / peak : 1.0f;
        gainRing[(size_t) ringIndex] = target;
        const float m = smallestOf (gainRing.data(), W);

        gain = gain > m ? m : m + (gain - m) * releaseCoef;

        avgRing[(size_t) ringIndex] = gain;
        const float g = (float) std::min (1.0, sumOf (avgRing.data(), W) / W);

        const int next = ringIndex + 1 == W ? 0 : ringIndex + 1;
        highest = std::max (highest, peakRing[(size_t) next] * g);
        peakRing[(size_t) ringIndex] = peak;
        ringIndex = next;

        left[i] = delayL[(size_t) delayIndex] * g;
        right[i] = delayR[(size_t) delayIndex] * g;
        delayL[(size_t) delayIndex] = dL;
        delayR[(size_t) delayIndex] = dR;
        delayIndex = delayIndex + 1 == delayLength ? 0 : delayIndex + 1;
    }
    return highest;
}
} // namespace qx
