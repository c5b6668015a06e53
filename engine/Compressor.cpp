/*
 * Computes the gain of a feed-forward compressor from one peak value at a time. computeGain
 * converts the peak to dB, asks requiredReduction for the static curve, smooths the result in
 * envelope and returns a linear gain with makeup. setTimes supplies the two smoothing coefficients
 * and must run again after a change of sampleRate.
 */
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
    // The distance to the goal shrinks to about 37 % in the given time: 10 ms at 48 kHz is 480
    // samples, a coefficient near 0.9979. The floor keeps the divisor above zero.
    attackCoef = (float) std::exp (-1.0 / (std::max ((double) attackMs, 0.01) * 0.001 * sampleRate));
    releaseCoef = (float) std::exp (-1.0 / (std::max ((double) releaseMs, 1.0) * 0.001 * sampleRate));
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
    // A parabola that meets both straight parts. With ratio 4 and knee 6, a level at the threshold
    // gives 0.75 * 9 / 12 = 0.56 dB, and 3 dB over gives 2.25 dB, the same as slope * over.
    return slope * x * x / (2.0f * knee);
}

float Compressor::computeGain (float peak) noexcept
{
    // The start of the knee is kept as a linear peak, so quieter input skips the logarithm; the
    // power is recomputed only when threshold or knee moves.
    if (threshold != kneeFor[0] || knee != kneeFor[1])
    {
        kneeFor[0] = threshold;
        kneeFor[1] = knee;
        kneeStartPeak = std::pow (10.0f, (threshold - knee / 2.0f) / 20.0f);
    }
    // 20 log10 x as 20 log10(2) log2 x, and 10^(x / 20) as 2^(x log2(10) / 20): the same
    // values to float precision at a fraction of the cost.
    const float r = peak < kneeStartPeak
                        ? 0.0f
                        : requiredReduction (6.0205999133f * std::log2 (std::max (peak, 1.0e-9f)));
    const float c = r > envelope ? attackCoef : releaseCoef;
    envelope = r + (envelope - r) * c;
    maxReduction = std::max (maxReduction, envelope);
    const float gainDb = makeup - envelope;
    return gainDb == 0.0f ? 1.0f : std::exp2 (gainDb * 0.1660964047f);
}
} // namespace qx
