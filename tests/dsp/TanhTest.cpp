/*
 * Bounds the absolute and relative error of qx::tanhFast against std::tanh in double, then checks
 * zero, symmetry and saturation.
 */
#include "dsp/Tanh.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (Tanh, MatchesTheLibraryWithinFloatPrecision)
{
    double worstAbsolute = 0.0, worstRelative = 0.0;
    for (double x = -30.0; x <= 30.0; x += 1.0e-4)
    {
        // The reference takes the rounded float too, so rounding the argument does not count as
        // error.
        const float f = (float) x;
        const double exact = std::tanh ((double) f);
        const double approx = qx::tanhFast (f);
        worstAbsolute = std::max (worstAbsolute, std::abs (approx - exact));
        worstRelative =
            std::max (worstRelative, std::abs (approx - exact) / std::max (std::abs (exact), 1.0e-30));
    }
    // Steps by ratio, because the even steps above hardly sample tiny arguments, where only the
    // relative error tells anything.
    for (float x = 1.0e-30f; x < 1.0f; x *= 1.01f)
        for (float s : { x, -x })
            worstRelative = std::max (worstRelative, std::abs (qx::tanhFast (s) - std::tanh ((double) s)) /
                                                         std::tanh ((double) std::abs (s)));
    EXPECT_LT (worstAbsolute, 4.0e-7); // a few roundings of a float near 1
    EXPECT_LT (worstRelative, 1.0e-6);
    EXPECT_EQ (qx::tanhFast (0.0f), 0.0f);
    EXPECT_EQ (qx::tanhFast (100.0f), -qx::tanhFast (-100.0f));
    EXPECT_NEAR (qx::tanhFast (1.0e9f), 1.0f, 1.0e-7f);
}
