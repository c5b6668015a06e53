/*
 * Sets up smoothers, expands their ramps into blocks and derives release factors.
 */
#include "dsp/Smoothing.h"

#include <algorithm>
#include <cmath>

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
    // Once the ramp is over, the remaining values are all the target.
    std::fill (out + i, out + n, smoother.getTargetValue());
}

float releaseCoefficient (double releaseMs, double sampleRate) noexcept
{
    // 100 ms at 48000 Hz is 4800 samples, giving exp (-1 / 4800), about 0.99979.
    return (float) std::exp (-1.0 / (std::max (releaseMs, 1.0) * 0.001 * sampleRate));
}
} // namespace qx
