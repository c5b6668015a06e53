#pragma once

#include "dsp/Simd.h"

// Inlined into functions built for wider units as well (see Simd.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
// Base-2 logarithm and power on floats and float vectors, within two float roundings of the
// library's log2f and exp2f and without a library call, so the compressors' level and gain
// loops vectorise. Every lane computes the same operations as the float version, whatever the
// vector width.

// log2 x for positive, normal x.
template <typename V>
inline V log2Of (const V& x) noexcept
{
    using I = typename simd::IntOf<V>::type;
    const I bits = simd::bitsOf (x);
    I e = ((bits >> 23) & 0xff) - 127;
    V m = simd::fromBits<V> ((bits & 0x007fffff) | 0x3f800000); // 1 <= m < 2
    // Mantissa in [sqrt(1/2), sqrt(2)), so the polynomial runs on a small argument either side of 0.
    const auto high = m > 1.41421356f;
    m = high ? m * 0.5f : m;
    e = high ? e + 1 : e;
    const V f = m - 1.0f;
    const V z = f * f;
    // ln(1 + f) with the minimax coefficients of the classic single-precision logarithm.
    V p = f * 7.0376836292e-2f - 1.1514610310e-1f;
    p = p * f + 1.1676998740e-1f;
    p = p * f - 1.2420140846e-1f;
    p = p * f + 1.4249322787e-1f;
    p = p * f - 1.6668057665e-1f;
    p = p * f + 2.0000714765e-1f;
    p = p * f - 2.4999993993e-1f;
    p = p * f + 3.3333331174e-1f;
    const V ln = f + (p * f * z - 0.5f * z);
    return ln * 1.44269504088896341f + simd::toFloats<V> (e);
}

// 2^x; arguments are held to -126 .. 126, so the result is a normal float.
template <typename V>
inline V exp2Of (const V& power) noexcept
{
    const V x = power < -126.0f ? -126.0f + V{} : (126.0f < power ? 126.0f + V{} : power);
    // Round to the nearest integer in the low mantissa bits of 1.5 x 2^23.
    const V shifted = x + 12582912.0f;
    const V n = shifted - 12582912.0f;
    const V f = x - n; // -0.5 .. 0.5
    V p = f * 1.535336188319500e-4f + 1.339887440266574e-3f;
    p = p * f + 9.618437357674640e-3f;
    p = p * f + 5.550332471162809e-2f;
    p = p * f + 2.402264791363012e-1f;
    p = p * f + 6.931472028550421e-1f;
    const V scale = simd::fromBits<V> (((simd::bitsOf (shifted) - 0x4B400000) + 127) << 23);
    return (p * f + 1.0f) * scale;
}
} // namespace qx

#pragma GCC diagnostic pop
