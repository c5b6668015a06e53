/*
 * Readies smoothers at a fixed value and writes runs of smoothed values.
 */
#include "engine/Smoothing.h"

#include <algorithm>

namespace qx
{
void prepareSmoother (Smoother& smoother, double sampleRate, double seconds, float value) noexcept
{
    smoother.reset (sampleRate, seconds);
    smoother.setCurrentAndTargetValue (value);
}

void fillNext (Smoother& smoother, float* out, int n) noexcept
{
    int i = 0;
    for (; i < n && smoother.isSmoothing(); ++i)
        out[i] = smoother.getNextValue();
    // A settled smoother skips the loop, so the whole block becomes its target value.
    std::fill (out + i, out + n, smoother.getTargetValue());
}
} // namespace qx
