/*
 * Turns weighted energy into one mean per block and queues it for another thread. The caller
 * weighs a run through input() and output(), then counts it with advance(), which closes a full
 * block. drain() empties the queue.
 */
#include "dsp/LoudnessBlockTap.h"

#include "dsp/LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace qx
{
LoudnessBlockTap::LoudnessBlockTap() : storage ((size_t) capacity) {}

void LoudnessBlockTap::prepare (double sampleRate)
{
    for (int k = 0; k < 2; ++k)
    {
        LoudnessMeter::designKWeighting (sampleRate, shelf[k], highPass[k]);
        shelf[k].reset();
        highPass[k].reset();
    }
    blockSize = (int) std::max (1L, std::lround (std::min (0.1 * sampleRate, 1.0e9)));
    sum[0] = sum[1] = 0.0;
    fill = 0;
}

void LoudnessBlockTap::advance (int numSamples, int64_t endPosition, bool listening) noexcept
{
    fill += numSamples;
    if (fill < blockSize)
        return;

    // Runs within room() land fill exactly on blockSize, so this divisor gives the true mean.
    LoudnessBlock block{ sum[0] / blockSize, sum[1] / blockSize, endPosition, listening };
    sum[0] = sum[1] = 0.0;
    fill = 0;
    if (!std::isfinite (block.input) || !std::isfinite (block.output))
    {
        // NaN would otherwise stay in the recursive filters' state for good.
        for (int k = 0; k < 2; ++k)
        {
            shelf[k].reset();
            highPass[k].reset();
        }
        return;
    }
    const auto scope = fifo.write (1);
    if (scope.blockSize1 > 0)
        storage[(size_t) scope.startIndex1] = block;
}

void LoudnessBlockTap::drain (std::vector<LoudnessBlock>& out)
{
    out.clear();
    // The slots are freed when scope ends, after both copies.
    const auto scope = fifo.read (fifo.getNumReady());
    for (int i = 0; i < scope.blockSize1; ++i)
        out.push_back (storage[(size_t) (scope.startIndex1 + i)]);
    for (int i = 0; i < scope.blockSize2; ++i)
        out.push_back (storage[(size_t) (scope.startIndex2 + i)]);
}
} // namespace qx
