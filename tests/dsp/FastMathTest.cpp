#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using qx::simd::Float4;

// Distance from the double-precision value in units of the float spacing there.
double floatUlps (float approx, double exact)
{
    const float rounded = (float) exact;
    const double spacing =
        std::abs ((double) std::nextafter (rounded, 2.0f * rounded + 1.0f) - (double) rounded);
    return std::abs ((double) approx - exact) / std::max (spacing, 1.0e-45);
}
} // namespace

TEST (FastMath, Log2AndExp2WithinTwoFloatRoundingsOfTheLibrary)
{
    double worstLog = 0.0;
    for (float x = 1.0e-9f; x < 1.0e7f; x = std::nextafter (x * 1.0003f, 1.0e8f))
        worstLog = std::max (worstLog, floatUlps (qx::log2Of (Float4{} + x)[0], std::log2 ((double) x)));
    for (int k = -2000; k <= 2000; ++k) // right around 1, where the result is tiny
    {
        const float x = 1.0f + (float) k * 0x1.0p-23f;
        worstLog = std::max (worstLog, floatUlps (qx::log2Of (Float4{} + x)[0], std::log2 ((double) x)));
    }
    double worstExp = 0.0;
    for (float x = -120.0f; x < 120.0f; x += 0.000731f)
        worstExp = std::max (worstExp, floatUlps (qx::exp2Of (Float4{} + x)[0], std::exp2 ((double) x)));
    EXPECT_LT (worstLog, 2.0);
    EXPECT_LT (worstExp, 2.0);

    // Exact where the compressors rely on it: 0 dB of gain is 1, whole powers of two are exact.
    for (int k = -30; k <= 30; ++k)
    {
        EXPECT_EQ (qx::exp2Of (Float4{} + (float) k)[0], std::ldexp (1.0f, k));
        EXPECT_EQ (qx::log2Of (Float4{} + std::ldexp (1.0f, k))[0], (float) k);
    }
    // Beyond the normal range the power is held, never infinite or zero.
    EXPECT_EQ (qx::exp2Of (Float4{} + 1000.0f)[0], std::ldexp (1.0f, 126));
    EXPECT_EQ (qx::exp2Of (Float4{} - 1000.0f)[0], std::ldexp (1.0f, -126));
}
