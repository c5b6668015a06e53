#pragma once

#include <algorithm>

// Inlined into functions built for wider units as well (see Simd.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
// Hyperbolic tangent as a rational function of degree 13/6, within a few float roundings of
// std::tanh everywhere, and without a library call, so loops over it vectorise. Beyond
// +-7.9 the result is 1 to float precision; below 0.0004 it is the argument itself.
// T is float or a float vector of the compiler's vector extension: every lane computes
// exactly what the float version computes. tanhFastParts gives the quotient's two parts, for
// callers that fold a further division into it.
template <typename T>
inline void tanhFastParts (const T& x, T& numerator, T& denominator) noexcept
{
#if defined(__clang__)
// Clang fuses a * b + c where it can, and folds constants as if fused even for targets without
// FMA: either way a lane, a constant and a run-time float would differ. Plain rounding everywhere.
#pragma clang fp contract(off)
#endif
    constexpr float limit = 7.90531110763549805f;
    const T c = x < -limit ? -limit + T{} : (limit < x ? limit + T{} : x);
    const T x2 = c * c;
    T p = x2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
    p = x2 * p + -8.60467152213735e-11f;
    p = x2 * p + 5.12229709037114e-08f;
    p = x2 * p + 1.48572235717979e-05f;
    p = x2 * p + 6.37261928875436e-04f;
    p = x2 * p + 4.89352455891786e-03f;
    p = c * p;
    T q = x2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
    q = x2 * q + 2.26843463243900e-03f;
    q = x2 * q + 4.89352518554385e-03f;
    const auto small = x < 0.0004f && x > -0.0004f;
    numerator = small ? x : p;
    denominator = small ? 1.0f + T{} : q;
}

template <typename T>
inline T tanhFastOf (const T& x) noexcept
{
    T numerator, denominator;
    tanhFastParts (x, numerator, denominator);
    return numerator / denominator;
}

inline float tanhFast (float x) noexcept
{
    return tanhFastOf (x);
}
} // namespace qx

#pragma GCC diagnostic pop
