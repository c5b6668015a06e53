/*
 * Turns decibels into linear gain, remembering the last pair.
 */
#include "dsp/DecibelGain.h"

#include <cmath>

namespace qx
{
float DecibelGain::linearFor (float db) noexcept
{
    // The initial pair is already valid: 0 dB gives 1.
    if (db != decibels)
    {
        decibels = db;
        linear = std::pow (10.0f, db * 0.05f);
    }
    return linear;
}
} // namespace qx
