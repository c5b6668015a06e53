#include "engine/TruePeakGuard.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace qx
{
namespace
{
using Vec = juce::dsp::SIMDRegister<float>;
constexpr int lanes = TruePeakGuard::numPhases / (int)Vec::size();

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
    return std::max (4, (int)std::round (0.0005 * rate));
}

void TruePeakGuard::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    window = windowFor (newSampleRate);

    constexpr double pi = 3.14159265358979323846;
    constexpr double i0OfBeta = 427.56411572180474; // I0(8)
    for (int p = 0; p < numPhases; ++p)
    {
        const double frac = p / (double)numPhases;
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
            taps[k][p] = (float)(h[k] / sum);
    }

    historyL.assign (2 * numTaps, 0.0f);
    historyR.assign (2 * numTaps, 0.0f);
    delayL.assign ((size_t)window - 1, 0.0f);
    delayR.assign ((size_t)window - 1, 0.0f);
    gainRing.assign ((size_t)window, 1.0f);
    avgRing.assign ((size_t)window, 1.0f);
    peakRing.assign ((size_t)window, 0.0f);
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
    releaseCoef = (float)std::exp (-1.0 / (std::max ((double)releaseMs, 1.0) * 0.001 * sampleRate));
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
        historyL[(size_t)historyIndex] = historyL[(size_t)historyIndex + numTaps] = left[i];
        historyR[(size_t)historyIndex] = historyR[(size_t)historyIndex + numTaps] = right[i];
        const float* hl = historyL.data() + historyIndex + 1;
        const float* hr = historyR.data() + historyIndex + 1;
        const float dL = hl[centreTap], dR = hr[centreTap];

        // Every phase at once, tap by tap: four-wide registers over contiguous phases.
        Vec accL[lanes], accR[lanes];
        for (int j = 0; j < lanes; ++j)
            accL[j] = accR[j] = Vec::expand (0.0f);
        for (int k = 0; k < numTaps; ++k)
        {
            const Vec xl = Vec::expand (hl[k]), xr = Vec::expand (hr[k]);
            for (int j = 0; j < lanes; ++j)
            {
                const Vec t = Vec::fromRawArray (&taps[k][j * (int)Vec::size()]);
                accL[j] = accL[j] + t * xl;
                accR[j] = accR[j] + t * xr;
            }
        }
        Vec maxL = Vec::abs (accL[0]), maxR = Vec::abs (accR[0]);
        for (int j = 1; j < lanes; ++j)
        {
            maxL = Vec::max (maxL, Vec::abs (accL[j]));
            maxR = Vec::max (maxR, Vec::abs (accR[j]));
        }
        alignas (16) float phaseMax[2][Vec::size()];
        maxL.copyToRawArray (phaseMax[0]);
        maxR.copyToRawArray (phaseMax[1]);
        // Phase 0 is the sample itself (its taps are a single 1), so including it changes nothing.
        float tpL = std::abs (dL), tpR = std::abs (dR);
        for (size_t j = 0; j < Vec::size(); ++j)
        {
            tpL = std::max (tpL, phaseMax[0][j]);
            tpR = std::max (tpR, phaseMax[1][j]);
        }
        historyIndex = (historyIndex + 1) & (numTaps - 1);
        const float peak = std::max (tpL, tpR);

        const float target = on && peak > ceiling ? ceiling / peak : 1.0f;
        gainRing[(size_t)ringIndex] = target;
        float m = 1.0f;
        for (int j = 0; j < W; ++j)
            m = std::min (m, gainRing[(size_t)j]);

        gain = gain > m ? m : m + (gain - m) * releaseCoef;

        avgRing[(size_t)ringIndex] = gain;
        double sum = 0.0;
        for (int j = 0; j < W; ++j)
            sum += avgRing[(size_t)j];
        const float g = (float)std::min (1.0, sum / W);

        const int next = ringIndex + 1 == W ? 0 : ringIndex + 1;
        highest = std::max (highest, peakRing[(size_t)next] * g);
        peakRing[(size_t)ringIndex] = peak;
        ringIndex = next;

        left[i] = delayL[(size_t)delayIndex] * g;
        right[i] = delayR[(size_t)delayIndex] * g;
        delayL[(size_t)delayIndex] = dL;
        delayR[(size_t)delayIndex] = dR;
        delayIndex = delayIndex + 1 == delayLength ? 0 : delayIndex + 1;
    }
    return highest;
}
} // namespace qx
