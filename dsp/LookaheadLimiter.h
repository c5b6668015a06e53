#pragma once

#include "dsp/Simd.h"

#include <vector>

namespace qx
{
// Brick-wall limiter with look-ahead. The gain is the smallest target of the look-ahead
// window, released upward by a one-pole and smoothed by a moving average as long as the
// window, so it reaches its low point exactly when the loud sample leaves the delay. The
// buffers are sized by prepare; process never allocates.
struct LookaheadLimiter
{
    double sampleRate = 44100.0;
    int window = 2;       // always lookahead + 1
    int lookahead = 1;    // audio delay, samples
    float ceiling = 1.0f; // linear
    float releaseCoef = 0.999f;
    float gain = 1.0f;
    // The targets of the window - 1 samples before a sub-block, then the sub-block's own.
    std::vector<float> targets;
    std::vector<float> avgRing;
    double avgSum = 0.0;
    int avgIndex = 0;
    std::vector<float> delayL, delayR;
    int delayIndex = 0;
    float amount = 1.0f; // share of the gain applied; ramps with the switch over 20 ms

    // Samples the limiter takes at a time (see process).
    static constexpr int subBlock = 512;
    // The release in closed form (see limitSubBlock) restarts its run after numPowers - 1 samples.
    static constexpr int numPowers = 512;

    void prepare (double newSampleRate, int newLookahead);
    void setParameters (float ceilingLinear, float releaseMs) noexcept;

    // Limits in place; returns the smallest gain applied while amount was above 0 (1 if none).
    // Works through sub-blocks: first everything that depends on the input alone (the target
    // gains and the smallest target of each sample's window, vectorised), then the gain,
    // sample by sample; not where nothing is to be limited and the gain rests (it would stay
    // where it is).
    float process (float* left, float* right, int numSamples, bool on) noexcept;

    // True when silence (every target 1) would leave the gain, its average and the switch ramp
    // as they are: the release may rest one step short of 1 where its steps round to nothing.
    // The delay lines are the caller's to know: they hold silence once it has lasted lookahead
    // samples.
    bool restsOnSilence (bool on) const noexcept;
    // process on n samples of silence while restsOnSilence and the delay lines hold silence:
    // the positions move on, the audio stays +0; returns what process would.
    float passSilence (int numSamples) noexcept;

private:
    float limitSubBlock (float* left, float* right, int numSamples, bool on) noexcept;
    void findWindowMinima (int numSamples) noexcept;
    // True when window minima of 1 would keep the gain, from a restart of its release as from
    // the release's own steps, the average full of the gain and the switch ramp where it is;
    // the powers are the coefficient's.
    bool holdsGain (bool on) const noexcept;
    // holdsGain, and the run the release is in keeps the gain to its end: the gain applied stays
    // what it is and only the positions move on.
    bool restsUnlimited (bool on) const noexcept;
    // Moves the release's run and the average's position on as n such samples would; returns
    // the gain applied.
    float passResting (int numSamples) noexcept;

    float releaseFor = -1.0f;
    double rateFor = 0.0;
    // The release in closed form: releaseCoef^k for k below numPowers, and the run the gain
    // is in.
    float powers[numPowers]{};
    float powersOf = -1.0f;
    float runMin = -1.0f, runBase = 1.0f;
    int runStep = 0;
    std::vector<float> minimaScratch; // as long as targets
    std::vector<float> delayLine[2];  // the delay's content in time order
    alignas (64) double sums[subBlock]{};
    alignas (64) float windowMin[subBlock]{};
    alignas (64) float amounts[subBlock]{};
};
} // namespace qx
