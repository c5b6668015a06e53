#pragma once

#include "dsp/DecibelGain.h"
#include "dsp/Simd.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace qx
{
// Base-rate true-peak stage after the oversampled limiter. Estimates the inter-sample peak of
// every sample with a 16-phase, 128-tap windowed-sinc interpolator and applies a min-hold,
// release and moving average over W samples so the estimated true peak stays at or below the
// ceiling. Delays the audio by W + 63 samples. The buffers are sized by prepare.
//
// The interpolator is long so that it stays flat to about 0.485 of the rate: the limited
// output of full-band material (noise, bright hats) carries energy up to the Nyquist
// frequency, and a shorter one (64 taps is flat only to about 0.465) under-reads its peaks.
// Meters that check the ceiling interpolate with short Hann-windowed sincs (4 points per sample
// and 12 taps a phase below 96 kHz, 2 points and 24 taps below 192 kHz, none above) whose
// images overshoot on content near the Nyquist frequency. So the estimate is also the larger of
// what such a meter reads at the rate, and the guard aims a small headroom below the ceiling.
struct TruePeakGuard
{
    static constexpr int numTaps = 128; // a power of two: the history wraps by a mask
    static constexpr int numPhases = 16;
    static constexpr int centreTap = numTaps / 2 - 1;
    // A Kaiser window this narrow ripples by up to 0.05 dB but keeps the estimate within 0.1 dB
    // of the real peak up to 0.49 of the rate.
    static constexpr double kaiserBeta = 4.0;
    // The short meter's largest table: 3 phases of 12 taps (4x) or 1 phase of 24 taps (2x).
    static constexpr int maxMeterPhases = 3;
    static constexpr int maxMeterTaps = 24;

    double sampleRate = 44100.0;
    int window = 4;       // W
    float ceiling = 1.0f; // linear
    float releaseCoef = 0.999f;
    float gain = 1.0f;
    alignas (64) float taps[numTaps][numPhases]{}; // tap k of phase p, stored tap by tap
    float meter[maxMeterPhases][maxMeterTaps]{};   // the short meter's interpolator at this rate
    int meterPhases = 3, meterTaps = 12;           // in use at this rate (no phase at 192 kHz and up)
    int meterFirstTap = centreTap - 5;             // its first tap
    // What the guard keeps below the ceiling, dB, for what both interpolators still miss, and
    // whether the estimate covers the short meter; read by setParameters.
    float headroomDb = 0.05f;
    bool coverShortMeters = true;
    // A gain that falls towards a sample's target over the W samples before it weighs those
    // samples more than the target assumes; on content near the Nyquist frequency their
    // alternating sum then adds to the peak (steady tones and songs barely ramp; loud full-band
    // noise and the ends of loud bright passages do). The target allows for rampCover times that
    // sum over the window, scaled by how far the gain falls.
    static constexpr float rampCover = 1.5f;
    // Per channel the inputs the windows reach back to (numTaps - 1 + W - 1 of them, oldest
    // first), then the sub-block being guarded: the sample leaving the guard now still has its
    // whole window here, so its exact peak can be taken late.
    std::vector<float> historyL, historyR;
    std::vector<float> delayL, delayR;    // the W - 1 samples to leave next, oldest first
    std::vector<float> targets;           // the W - 1 target gains before a sub-block, then its own
    std::vector<float> rawTargets;        // the same before the ramp allowance, W of them before a sub-block
    std::vector<float> avgRing, peakRing; // W entries each
    std::vector<float> lowRing;           // W entries: a lower bound of each peak kept as a bound
    int ringIndex = 0;

    void prepare (double newSampleRate);
    void setParameters (float ceilingLinear, float releaseMs) noexcept;

    // Guards in place; returns the highest estimated true peak of the output samples, linear.
    float process (float* left, float* right, int numSamples, bool on) noexcept;

    // True when silence would leave the gain and its average as they are (the release may rest
    // short of 1 where its steps round to nothing). The lines and rings are the caller's to
    // know: they hold silence's values once it has lasted numTaps + 3 W samples.
    bool restsOnSilence() const noexcept;
    // process on n samples of silence while restsOnSilence and the lines hold silence: the ring
    // position moves on, the audio stays +0; returns the highest estimate, 0 (process may
    // give -0 there, which reads the same).
    float passSilence (int numSamples) noexcept;

    // Audio delay in samples for a rate.
    static int windowFor (double sampleRate) noexcept;
    // Points per sample of the short meters at a rate: 4 below 96 kHz, 2 below 192 kHz, else 1.
    static int meterFactorFor (double sampleRate) noexcept;
    int latency() const noexcept { return window + centreTap; }

private:
    // Up to this many samples at a time: first everything that depends on the input alone
    // (interpolated peaks, target gains and their minimum over the window), vectorised over
    // time; then the release and the average, which depend on the previous sample.
    static constexpr int subBlock = 64;

    // Raises highest to the highest estimated true peak of the sub-block's output.
    void guardSubBlock (float* left, float* right, int numSamples, bool on, float& highest) noexcept;
    template <typename V, size_t together>
    void analyse (int numSamples, bool on) noexcept;
    template <typename V>
    void takeMoments (int numSamples) noexcept;
    template <typename V>
    void takeReaches (int numSamples) noexcept;
    void analyseGeneric (int numSamples, bool on) noexcept;
#if QX_SIMD_DISPATCH
    QX_TARGET_AVX2 void analyseAvx2 (int numSamples, bool on) noexcept;
    QX_TARGET_AVX512 void analyseAvx512 (int numSamples, bool on) noexcept;
#endif

    float releaseFor = -1.0f;
    double rateFor = 0.0;
    float aim = 1.0f; // the ceiling less the headroom
    DecibelGain headroomGain;
    double avgSum = 0.0; // sum of avgRing
    // Phase p and phase 16 - p are mirror images, so both follow from one sum over the sums
    // and one over the differences of mirrored history samples: the interpolated values are
    // S + D and S - D, and the larger magnitude of the two is |S| + |D|. Row k, column p - 1
    // for phases 1 to 8 (phase 8 is its own mirror and has no difference part).
    alignas (64) float mirrorSumTaps[numTaps / 2][8]{};
    alignas (64) float mirrorDiffTaps[numTaps / 2][8]{};
    // The same by phase (row p - 1, column k), for one sample at a time.
    alignas (64) float sumByPhase[8][numTaps / 2]{};
    alignas (64) float diffByPhase[8][numTaps / 2]{};

    // Most samples lie far below the ceiling. A cheap estimate decides whether a group of
    // samples needs the fine interpolator: the nearTaps central pairs exactly, and the far pairs
    // through one shared dot product for the sums and one for the differences (the far taps of
    // every phase are nearly the same shape, scaled). What that leaves out is bounded by
    // estimateSlack times the largest input magnitude of the window, so a group whose estimate
    // plus the slack stays at or below the aim has no target below 1, and its peaks are kept as
    // upper bounds (stored negated) until the returned highest needs them exactly.
    static constexpr int nearTaps = 4;
    static constexpr int farTaps = numTaps / 2 - nearTaps;
    alignas (64) float farSumShape[farTaps]{};
    alignas (64) float farDiffShape[farTaps]{};
    float farSumScale[8]{}, farDiffScale[8]{};
    // The short meter's phases for the estimate, over its mirrored pairs of taps: its middle
    // phase (half a sample on) is its own mirror image, and at 4 points its first and last phase
    // are each other's, read as |S| + |D| like the fine phases.
    float meterMiddle[maxMeterTaps / 2]{}, meterOuterSum[maxMeterTaps / 2]{},
        meterOuterDiff[maxMeterTaps / 2]{};
    float estimateSlack = 0.0f;

    // The farthest pairs' shapes alternate in sign and change slowly: over each block of
    // consecutive pairs, (-1)^k times a shape is close to a straight line a + b i (i the pair's
    // place in the block). So the estimate takes them from the block's sum and first moment of
    // the sign-alternated input, which every window shares: four loads a block instead of two
    // a pair. The line's error is part of estimateSlack.
    static constexpr int numBlocks = 8;
    static constexpr int blockStart[numBlocks] = { 0, 8, 16, 24, 32, 36, 40, 44 };
    static constexpr int blockLength[numBlocks] = { 8, 8, 8, 8, 4, 4, 4, 4 };
    static constexpr int blockTaps = 48; // pairs below this come from the blocks
    // Per block: the line's start a, slope b and end a + b (length - 1), sums then differences.
    float blockSumLine[numBlocks][3]{}, blockDiffLine[numBlocks][3]{};
    // Per channel: the sign-alternated input's sums over 4 and 8 samples from the first window's
    // start and its first moments over 4 and 8 (sum of i x[j + i]).
    static constexpr int momentLength = subBlock + numTaps + 64;
    enum Moment
    {
        sum4,
        moment4,
        sum8,
        moment8,
        numMoments
    };
    std::vector<float> moments; // [channel][Moment][momentLength]
    float* momentsOf (int channel, Moment m) noexcept
    {
        return moments.data() + ((size_t) channel * numMoments + (size_t) m) * momentLength;
    }

    // The exact peak of the sample whose window starts at x in each channel's line.
    float exactPeakAt (const float* left, const float* right) const noexcept;
    template <typename V>
    float exactPeak (const float* left, const float* right) const noexcept;
#if QX_SIMD_DISPATCH
    QX_TARGET_AVX2 float exactPeakAvx2 (const float* left, const float* right) const noexcept;
#endif
    int back() const noexcept
    {
        return numTaps - 1 + window - 1;
    }
    float* line (int channel) noexcept
    {
        return (channel == 0 ? historyL : historyR).data();
    }

    alignas (64) float peaks[subBlock]{}; // exact, or an upper bound negated
    alignas (64) float lows[subBlock]{};  // a lower bound where peaks holds an upper one
    alignas (64) float leavingGain[subBlock]{};
    alignas (64) float leavingPeak[subBlock]{}; // as peaks, of the sample leaving
    alignas (64) float leavingLow[subBlock]{};
    alignas (64) double leavingSum[subBlock]{};  // the average's sum as each sample leaves
    alignas (64) float leavingBound[subBlock]{}; // upper bound x gain of a leaving peak not yet exact, or -1
    alignas (64) float windowMin[subBlock]{};    // the smallest target of each sample's window
    float reaches[2][subBlock / 4]{}; // per channel, the largest input magnitude each vector's windows reach
};
} // namespace qx
