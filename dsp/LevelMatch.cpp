#include "dsp/LevelMatch.h"

#include <algorithm>
#include <cmath>

namespace qx
{
LevelMatch LevelMatch::between (float inputShortTerm, float outputShortTerm) noexcept
{
    if (!(inputShortTerm > -70.0f && outputShortTerm > -70.0f))
        return {};
    const float d = std::clamp (inputShortTerm - outputShortTerm, -24.0f, 24.0f);
    return { std::min (d, 0.0f), std::min (-d, 0.0f) };
}

void GainRamp::reset (double sampleRate, double rampSeconds, float value) noexcept
{
    rampLength = std::max (0, (int) std::floor (rampSeconds * sampleRate));
    current = target = value;
    step = 0.0f;
    remaining = 0;
}

void GainRamp::setTargetValue (float newTarget) noexcept
{
    if (newTarget == target)
        return;
    target = newTarget;
    if (rampLength <= 0)
    {
        current = target;
        remaining = 0;
        return;
    }
    if (remaining > 0)
    {
        // No steeper than a move of the whole unit gain over one ramp time.
        const int needed = (int) std::ceil (std::abs (target - current) * (float) rampLength);
        remaining = std::max (remaining, needed);
    }
    else
    {
        remaining = rampLength;
    }
    step = (target - current) / (float) remaining;
}

float GainRamp::getNextValue() noexcept
{
    if (remaining <= 0)
        return target;
    // Counted back from the target, so rounding never piles up into a last-sample jump.
    --remaining;
    current = target - step * (float) remaining;
    return current;
}

void GainRamp::fillNext (float* out, int n) noexcept
{
    int i = 0;
    for (; i < n && remaining > 0; ++i)
        out[i] = getNextValue();
    std::fill (out + i, out + n, target);
}
} // namespace qx
