#pragma once

#include "dsp/Biquad.h"
#include "dsp/KWeightingLanes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace qx
{
// K-weighted energy of one 100 ms block of the chain's input and of its output, time-aligned.
struct LoudnessBlock
{
    double input = 0.0;  // mean of the weighted left² + right² of the input
    double output = 0.0; // the same of the output
    int64_t end = 0;     // rendered position just after the block's last sample
    bool listening = false;
};

// Audio thread: measures the input (delayed by the chain's latency) and the output in 100 ms
// blocks, as the loudness meter weights them, and hands each block to the message thread
// through a lock-free single-producer queue. A full queue drops blocks; their positions show
// the gap.
class LoudnessBlockTap
{
public:
    static constexpr int capacity = 2048; // more than 3 minutes of blocks

    LoudnessBlockTap();

    // Designs the weighting and starts a new block; never while it may be weighing. The queue
    // keeps what the message thread has not taken yet.
    void prepare (double sampleRate);
    // Weighed beside other signals (KWeightingLanes, weighLoudness): runs of at most
    // room() samples, each weighed through input() and output() and counted by advance(), which
    // takes the rendered position just after the run.
    int room() const noexcept { return blockSize - fill; }
    KWeightingLanes::Signal input (const float* left, const float* right) noexcept
    {
        return { shelf[0], highPass[0], left, right, sum[0] };
    }
    KWeightingLanes::Signal output (const float* left, const float* right) noexcept
    {
        return { shelf[1], highPass[1], left, right, sum[1] };
    }
    void advance (int numSamples, int64_t endPosition, bool listening) noexcept;

    // Message thread: the blocks queued so far, oldest first, into out (cleared first).
    void drain (std::vector<LoudnessBlock>& out);

    int getBlockSize() const noexcept { return blockSize; }

private:
    Biquad shelf[2], highPass[2]; // [0] input, [1] output
    double sum[2]{};
    int fill = 0;
    int blockSize = 4410;
    juce::AbstractFifo fifo{ capacity };
    std::vector<LoudnessBlock> storage;
};
} // namespace qx
