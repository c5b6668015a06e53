#include "dsp/LoudnessMeter.h"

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

LoudnessMeter::LoudnessMeter()
    : gateCount ((size_t) gateBins, 0), gateEnergy ((size_t) gateBins, 0.0),
      listedEnergy ((size_t) listedBlocks, 0.0), nextInBin ((size_t) listedBlocks, -1),
      binHead ((size_t) gateBins, -1), usedBins ((size_t) ((gateBins + 63) / 64), 0)
{
}

void LoudnessMeter::designKWeighting (double rate, Biquad& shelf, Biquad& highPass) noexcept
{
    // The BS.1770 pre-filter and RLB high-pass, re-derived for this rate by the bilinear
    // transform. The high-pass keeps the standard's feed-forward 1, -2, 1 unnormalised, as the
    // standard's table has it: normalising it by a0 reads every signal about 0.045 LU low.
    {
        const double k = std::tan (5284.078578647628 / rate);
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
        const double k = std::tan (119.8061151453059 / rate);
        const double q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }
}

void LoudnessMeter::prepare (double newSampleRate)
{
    // A rate that is not a positive number keeps the previous design.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
    {
        sampleRate = newSampleRate;
        designKWeighting (sampleRate, shelf, highPass);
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
    std::fill (gateCount.begin(), gateCount.end(), int64_t{ 0 });
    std::fill (gateEnergy.begin(), gateEnergy.end(), 0.0);
    gatedBlocks = 0;
    gatedEnergy = 0.0;
    std::fill (binHead.begin(), binHead.end(), -1);
    std::fill (usedBins.begin(), usedBins.end(), uint64_t{ 0 });
    listed = 0;
    integrated.store (-100.0f);
    shortTerm.store (-100.0f);
    momentary.store (-100.0f);
}

void LoudnessMeter::process (const float* left, const float* right, int numSamples)
{
    takeResetRequest();
    if (numSamples <= 0)
        return;

    // The analyzer's meter runs off the audio thread; keep dying filter tails out of denormals.
    juce::ScopedNoDenormals noDenormals;

    for (int done = 0; done < numSamples;)
    {
        const int run = std::min (numSamples - done, room());
        KWeightingLanes::runOne (signal (left + done, right + done), run);
        advance (run);
        done += run;
    }
}

void LoudnessMeter::takeResetRequest()
{
    if (resetRequest.exchange (false))
        reset();
}

void LoudnessMeter::advance (int numSamples) noexcept
{
    blockFill += numSamples;
    if (blockFill >= blockSize)
        completeBlock();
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

// Histogram of 0.01 LU bins from -70 LUFS: constant memory however long the measurement runs.
// The relative gate takes the bins above it whole; of the bin it falls in, the listed blocks
// count by their exact energy, and any others by the share of the bin above the gate. So the
// result equals exact gating over every block for the first hour and stays within a hair of it
// after that.
void LoudnessMeter::updateIntegrated (float momentaryLufs, double meanEnergy) noexcept
{
    const int bin = std::clamp ((int) ((momentaryLufs + 70.0f) / gateBinWidth), 0, gateBins - 1);
    ++gateCount[(size_t) bin];
    gateEnergy[(size_t) bin] += meanEnergy;
    usedBins[(size_t) bin / 64] |= uint64_t{ 1 } << (bin % 64);
    ++gatedBlocks;
    gatedEnergy += meanEnergy;
    if (listed < listedBlocks)
    {
        listedEnergy[(size_t) listed] = meanEnergy;
        nextInBin[(size_t) listed] = binHead[(size_t) bin];
        binHead[(size_t) bin] = listed++;
    }

    const double threshold = 0.1 * gatedEnergy / (double) gatedBlocks; // 10 LU below the mean
    const double gate = threshold > 0.0 ? loudnessOf (threshold) : -110.0;
    const double position = (gate + 70.0) / gateBinWidth;
    const int gateBin = (int) std::floor (position);

    // The bins above the gate's, in ascending order; empty bins would add 0 and are skipped.
    double count = 0.0, energy = 0.0;
    const int first = std::max (0, gateBin + 1);
    for (int word = first / 64; word < (int) usedBins.size(); ++word)
    {
        uint64_t bits = usedBins[(size_t) word];
        if (word == first / 64)
            bits &= ~uint64_t{ 0 } << (first % 64);
        for (; bits != 0; bits &= bits - 1)
        {
            const int c = word * 64 + __builtin_ctzll (bits);
            count += (double) gateCount[(size_t) c];
            energy += gateEnergy[(size_t) c];
        }
    }
    if (gateBin >= 0 && gateBin < gateBins)
    {
        int64_t restCount = gateCount[(size_t) gateBin];
        double restEnergy = gateEnergy[(size_t) gateBin];
        for (int32_t k = binHead[(size_t) gateBin]; k >= 0; k = nextInBin[(size_t) k])
        {
            const double e = listedEnergy[(size_t) k];
            --restCount;
            restEnergy -= e;
            if (e >= threshold)
            {
                count += 1.0;
                energy += e;
            }
        }
        if (restCount > 0)
        {
            const double above = std::clamp ((double) (gateBin + 1) - position, 0.0, 1.0);
            count += above * (double) restCount;
            energy += above * std::max (0.0, restEnergy);
        }
    }

    if (count > 0.0)
    {
        const double gatedMean = energy / count;
        integrated.store (gatedMean > 0.0 ? (float) loudnessOf (gatedMean) : -100.0f);
    }
}
} // namespace qx
