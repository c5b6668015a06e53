#pragma once

#include "dsp/Biquad.h"
#include "dsp/KWeightingLanes.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace qx
{
// BS.1770 loudness of a stereo signal: K-weighting, 100 ms blocks, momentary (400 ms),
// short-term (3 s) and gated integrated loudness. One thread calls process; the three values
// and the reset request are atomics that any thread may use.
class LoudnessMeter
{
public:
    // Designs the K-weighting for the rate, sets the block size and resets the measurement.
    void prepare (double newSampleRate);
    // Clears all measurement and publishes -100 three times; coefficients and rate stay.
    void reset();
    // Real-time safe: no allocation, no lock.
    void process (const float* left, const float* right, int numSamples);

    // process in steps, for weighing beside other signals (KWeightingLanes): take a pending
    // reset request, then runs of at most room() samples, each weighed through signal() and
    // counted by advance(). Real-time safe.
    void takeResetRequest();
    int room() const noexcept { return blockSize - blockFill; }
    KWeightingLanes::Signal signal (const float* left, const float* right) noexcept
    {
        return { shelf, highPass, left, right, blockEnergy };
    }
    void advance (int numSamples) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    const Biquad& getShelf() const noexcept { return shelf; }
    const Biquad& getHighPass() const noexcept { return highPass; }

    static constexpr int ringSize = 30;
    // Gating histogram: bins of 0.01 LU from -70 LUFS; the last also takes everything louder.
    static constexpr int gateBins = 8000;
    static constexpr float gateBinWidth = 0.01f;
    // Gating blocks kept with their exact energy (an hour of them), so the relative gate splits
    // the bin it falls in exactly; later blocks count by their bin alone.
    static constexpr int listedBlocks = 36000;

    LoudnessMeter();

    // The BS.1770 K-weighting for a rate: the pre-filter (high shelf) and the RLB high-pass.
    static void designKWeighting (double sampleRate, Biquad& shelf, Biquad& highPass) noexcept;

    std::atomic<float> momentary{ -100.0f };
    std::atomic<float> shortTerm{ -100.0f };
    std::atomic<float> integrated{ -100.0f };
    std::atomic<bool> resetRequest{ false };

private:
    void completeBlock() noexcept;
    void updateIntegrated (float momentaryLufs, double meanEnergy) noexcept;

    double sampleRate = 44100.0;
    Biquad shelf;
    Biquad highPass;
    double blockEnergy = 0.0;
    int blockFill = 0;
    int blockSize = 4410;
    int blocks = 0;
    int ringIndex = 0;
    double blockRing[ringSize]{};
    std::vector<int64_t> gateCount; // gating blocks per bin
    std::vector<double> gateEnergy; // their summed mean energies
    int64_t gatedBlocks = 0;        // over all bins
    double gatedEnergy = 0.0;
    std::vector<double> listedEnergy; // exact energies of the first listedBlocks gating blocks
    std::vector<int32_t> nextInBin;   // chains them by bin, newest first
    std::vector<int32_t> binHead;     // per bin: its newest listed block, -1 for none
    std::vector<uint64_t> usedBins;   // a bit per bin that holds a block
    int32_t listed = 0;
};
} // namespace qx
