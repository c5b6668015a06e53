#pragma once

#include <cstdint>
#include <vector>

namespace qx
{
// Brick-wall limiter with look-ahead. The gain is the smallest target of the look-ahead
// window (a monotonic queue), released upward by a one-pole and smoothed by a moving average
// as long as the window, so it reaches its low point exactly when the loud sample leaves the
// delay. The buffers are sized by prepare; process never allocates.
struct LookaheadLimiter
{
    double sampleRate = 44100.0;
    int window = 2;       // always lookahead + 1
    int lookahead = 1;    // audio delay, samples
    float ceiling = 1.0f; // linear
    float releaseCoef = 0.999f;
    float gain = 1.0f;
    std::vector<float> minGains; // candidate ring, increasing from head to tail
    std::vector<int64_t> minStamps;
    int head = 0, tail = 0, count = 0;
    int64_t sampleCounter = 0;
    std::vector<float> avgRing;
    double avgSum = 0.0;
    int avgIndex = 0;
    std::vector<float> delayL, delayR;
    int delayIndex = 0;
    float amount = 1.0f; // share of the gain applied; ramps with the switch over 20 ms

    void prepare (double newSampleRate, int newLookahead);
    void setParameters (float ceilingLinear, float releaseMs) noexcept;

    // Limits in place; returns the smallest gain applied while amount was above 0 (1 if none).
    float process (float* left, float* right, int numSamples, bool on) noexcept;

private:
    float releaseFor = -1.0f;
    double rateFor = 0.0;
};
} // namespace qx
