#include "engine/Compressor.h"

#include <algorithm>
#include <cmath>

namespace qx
{
void Compressor::setTimes (float attackMs, float releaseMs) noexcept
{
    if (attackMs == timesFor[0] && releaseMs == timesFor[1] && sampleRate == rateFor)
        return;
    timesFor[0] = attackMs;
    timesFor[1] = releaseMs;
    rateFor = sampleRate;
    attackCoef = (float)std::exp (-1.0 / (std::max ((double)attackMs, 0.01) * 0.001 * sampleRate));
    releaseCoef = (float)std::exp (-1.0 / (std::max ((double)releaseMs, 1.0) * 0.001 * sampleRate));
}

float Compressor::requiredReduction (float levelDb) const noexcept
{
    const float over = levelDb - threshold;
    const float slope = 1.0f - 1.0f / ratio;
    if (2.0f * over < -knee)
        return 0.0f;
    if (2.0f * over > knee)
        return slope * over;
    const float x = over + knee / 2.0f;
    return slope * x * x / (2.0f * knee);
}

float Compressor::computeGain (float peak) noexcept
{
    const float r = requiredReduction (20.0f * std::log10 (std::max (peak, 1.0e-9f)));
    const float c = r > envelope ? attackCoef : releaseCoef;
    envelope = r + (envelope - r) * c;
    maxReduction = std::max (maxReduction, envelope);
    return std::pow (10.0f, (makeup - envelope) / 20.0f);
}
} // namespace qx
