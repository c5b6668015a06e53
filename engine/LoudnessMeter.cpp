#include "engine/LoudnessMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace qx
{
namespace
{
// Loudness of a mean weighted energy (both channel weights 1); -100 stands for "no energy".
double loudnessOf (double energy) noexcept
{
    return energy > 0.0 ? -0.691 + 10.0 * std::log10 (energy) : -100.0;
}

double meanOfLast (const double* ring, int ringSize, int newest, int count) noexcept
{
    double sum = 0.0;
    for (int k = 0; k < count; ++k)
        sum += ring[(newest - k + ringSize) % ringSize];
    return sum / count;
}
} // namespace

void LoudnessMeter::prepare (double newSampleRate)
{
    // A rate that is not a positive number keeps the previous design.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
    {
        sampleRate = newSampleRate;

        // The BS.1770 pre-filter and RLB high-pass, re-derived for this rate by the bilinear transform.
        {
            const double k = std::tan (5284.078578647628 / sampleRate);
            const double q = 0.7071752369554196;
            const double vh = 1.5848647011308556;
            const double vb = 1.2587209302325617;
            const double a0 = 1.0 + k / q + k * k;
            shelf.b0 = (vh + vb * k / q + k * k) / a0;
            shelf.b1 = 2.0 * (k * k - vh) / a0;
            shelf.b2 = (vh - vb * k / q + k * k) / a0;
            shelf.a1 = 2.0 * (k * k - 1.0) / a0;
            shelf.a2 = (1.0 - k / q + k * k) / a0;
        }
        {
            const double k = std::tan (119.8061151453059 / sampleRate);
            const double q = 0.5003270373238773;
            const double a0 = 1.0 + k / q + k * k;
            highPass.b0 = 1.0 / a0;
            highPass.b1 = -2.0 / a0;
            highPass.b2 = 1.0 / a0;
            highPass.a1 = 2.0 * (k * k - 1.0) / a0;
            highPass.a2 = (1.0 - k / q + k * k) / a0;
        }

        blockSize = (int) std::max (1L, std::lround (std::min (0.1 * sampleRate, 1.0e9)));
    }
    reset();
}

void LoudnessMeter::reset()
{
    shelf.reset();
    highPass.reset();
    blockEnergy = 0.0;
    blockFill = 0;
    blocks = 0;
    ringIndex = 0;
    std::fill (std::begin (blockRing), std::end (blockRing), 0.0);
    std::fill (std::begin (gateCount), std::end (gateCount), int64_t{ 0 });
    std::fill (std::begin (gateEnergy), std::end (gateEnergy), 0.0);
    integrated.store (-100.0f);
    shortTerm.store (-100.0f);
    momentary.store (-100.0f);
}

void LoudnessMeter::process (const float* left, const float* right, int numSamples)
{
    if (resetRequest.exchange (false))
        reset();
    if (numSamples <= 0)
        return;

    // The analyzer's meter runs off the audio thread; keep dying filter tails out of denormals.
    juce::ScopedNoDenormals noDenormals;

    int done = 0;
    while (done < numSamples)
    {
        const int run = std::min (numSamples - done, blockSize - blockFill);
        filterRun (left + done, right + done, run);
        blockFill += run;
        done += run;
        if (blockFill >= blockSize)
            completeBlock();
    }
}

// Both K-weighting stages on both channels, with Biquad::process's arithmetic but the
// coefficients and state held in registers; adds each yL² + yR² to the block's energy in turn,
// so the sums do not depend on how the caller cuts the stream.
void LoudnessMeter::filterRun (const float* left, const float* right, int numSamples) noexcept
{
    const double sb0 = shelf.b0, sb1 = shelf.b1, sb2 = shelf.b2, sa1 = shelf.a1, sa2 = shelf.a2;
    const double hb0 = highPass.b0, hb1 = highPass.b1, hb2 = highPass.b2, ha1 = highPass.a1,
                 ha2 = highPass.a2;
    double s1L = shelf.z1[0], s2L = shelf.z2[0], s1R = shelf.z1[1], s2R = shelf.z2[1];
    double h1L = highPass.z1[0], h2L = highPass.z2[0], h1R = highPass.z1[1], h2R = highPass.z2[1];
    double energy = blockEnergy;

    for (int i = 0; i < numSamples; ++i)
    {
        const double xL = left[i], xR = right[i];

        const double uL = sb0 * xL + s1L;
        const double uR = sb0 * xR + s1R;
        s1L = sb1 * xL - sa1 * uL + s2L;
        s1R = sb1 * xR - sa1 * uR + s2R;
        s2L = sb2 * xL - sa2 * uL;
        s2R = sb2 * xR - sa2 * uR;
        const double mL = (float) uL, mR = (float) uR;

        const double vL = hb0 * mL + h1L;
        const double vR = hb0 * mR + h1R;
        h1L = hb1 * mL - ha1 * vL + h2L;
        h1R = hb1 * mR - ha1 * vR + h2R;
        h2L = hb2 * mL - ha2 * vL;
        h2R = hb2 * mR - ha2 * vR;
        const double yL = (float) vL, yR = (float) vR;

        energy += yL * yL + yR * yR;
    }

    shelf.z1[0] = s1L;
    shelf.z2[0] = s2L;
    shelf.z1[1] = s1R;
    shelf.z2[1] = s2R;
    highPass.z1[0] = h1L;
    highPass.z2[0] = h2L;
    highPass.z1[1] = h1R;
    highPass.z2[1] = h2R;
    blockEnergy = energy;
}

void LoudnessMeter::completeBlock() noexcept
{
    const double meanEnergy = blockEnergy / blockSize;
    blockEnergy = 0.0;
    blockFill = 0;

    // A non-finite sample poisons the filter state for good: drop the block and start the
    // filters afresh, so the meter recovers instead of reading NaN until the next reset.
    if (!std::isfinite (meanEnergy))
    {
        shelf.reset();
        highPass.reset();
        return;
    }

    const int newest = ringIndex;
    blockRing[ringIndex] = meanEnergy;
    ringIndex = (ringIndex + 1) % ringSize;
    ++blocks;

    if (blocks >= 4)
    {
        const double em = meanOfLast (blockRing, ringSize, newest, 4);
        if (em <= 0.0)
        {
            momentary.store (-100.0f);
        }
        else
        {
            const float m = (float) loudnessOf (em);
            momentary.store (m);
            if (m > -70.0f)
                updateIntegrated (m, em);
        }
    }

    const double es = meanOfLast (blockRing, ringSize, newest, std::min (blocks, ringSize));
    shortTerm.store (es > 0.0 ? (float) loudnessOf (es) : -100.0f);
}

// Histogram of 0.1 LU bins from -70 LUFS: the relative gate picks whole bins, the value itself
// comes from the exact block energies, in constant memory however long the measurement runs.
void LoudnessMeter::updateIntegrated (float momentaryLufs, double meanEnergy) noexcept
{
    const int bin = std::clamp ((int) ((momentaryLufs + 70.0f) * 10.0f), 0, gateBins - 1);
    ++gateCount[bin];
    gateEnergy[bin] += meanEnergy;

    int64_t count = 0;
    double energy = 0.0;
    for (int c = 0; c < gateBins; ++c)
    {
        count += gateCount[c];
        energy += gateEnergy[c];
    }
    const double mean = energy / (double) count;
    const float gate = mean > 0.0 ? (float) loudnessOf (mean) - 10.0f : -110.0f;

    int64_t gatedCount = 0;
    double gatedEnergy = 0.0;
    for (int c = 0; c < gateBins; ++c)
    {
        if (-70.0f + ((float) c + 0.5f) * 0.1f >= gate)
        {
            gatedCount += gateCount[c];
            gatedEnergy += gateEnergy[c];
        }
    }

    if (gatedCount > 0)
    {
        const double gatedMean = gatedEnergy / (double) gatedCount;
        integrated.store (gatedMean > 0.0 ? (float) loudnessOf (gatedMean) : -100.0f);
    }
}
} // namespace qx
