#pragma once

#include <vector>

namespace qx
{
// Base-rate true-peak stage after the oversampled limiter. Estimates the inter-sample peak of
// every sample with a 16-phase, 64-tap windowed-sinc interpolator and applies a min-hold,
// release and moving average over W samples so the estimated true peak stays at or below the
// ceiling. Delays the audio by W + 31 samples. The buffers are sized by prepare.
struct TruePeakGuard
{
    static constexpr int numTaps = 64;
    static constexpr int numPhases = 16;
    static constexpr int centreTap = 31;

    double sampleRate = 44100.0;
    int window = 4;       // W
    float ceiling = 1.0f; // linear
    float releaseCoef = 0.999f;
    float gain = 1.0f;
    alignas (64) float taps[numTaps][numPhases]{}; // tap k of phase p, stored tap by tap
    std::vector<float> historyL, historyR;         // last 64 inputs, each written twice (no wrap in the sums)
    std::vector<float> delayL, delayR;             // W - 1 samples
    std::vector<float> gainRing, avgRing, peakRing; // W entries each
    int historyIndex = 0, delayIndex = 0, ringIndex = 0;

    void prepare (double newSampleRate);
    void setParameters (float ceilingLinear, float releaseMs) noexcept;

    // Guards in place; returns the highest estimated true peak of the output samples, linear.
    float process (float* left, float* right, int numSamples, bool on) noexcept;

    // Audio delay in samples for a rate.
    static int windowFor (double sampleRate) noexcept;
    int latency() const noexcept { return window + centreTap; }

private:
    float releaseFor = -1.0f;
    double rateFor = 0.0;
};
} // namespace qx
