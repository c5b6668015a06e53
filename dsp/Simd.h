#pragma once

// Vector types of the compiler's vector extension, lowered to whatever unit a function is
// compiled for, and the instruction-set tier the hot loops pick once at preparation.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QX_SIMD_DISPATCH 1
#define QX_TARGET_AVX2 __attribute__ ((target ("avx2,fma")))
// AVX2 without fused multiply-add: every product and sum rounds as in the generic build.
#define QX_TARGET_AVX2_EXACT __attribute__ ((target ("avx2")))
// AVX-512 implies fused multiply-add to the compiler; contraction off keeps the roundings.
#define QX_TARGET_AVX512_EXACT                                                                               \
    __attribute__ ((target ("avx512f,avx512vl,avx512dq,avx512bw,avx2"), optimize ("fp-contract=off")))
#define QX_TARGET_AVX512 __attribute__ ((target ("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma")))
#else
#define QX_SIMD_DISPATCH 0
#endif

#define QX_INLINE inline __attribute__ ((always_inline))

namespace qx::simd
{
typedef float Float4 __attribute__ ((vector_size (16)));
typedef float Float8 __attribute__ ((vector_size (32)));
typedef float Float16 __attribute__ ((vector_size (64)));
typedef int32_t Int4 __attribute__ ((vector_size (16)));
typedef int32_t Int8 __attribute__ ((vector_size (32)));
typedef int32_t Int16 __attribute__ ((vector_size (64)));
typedef double Double2 __attribute__ ((vector_size (16)));
typedef double Double4 __attribute__ ((vector_size (32)));

// Both lanes rounded to float and back, as a filter section hands its output to the next one.
// Explicit conversions: the compiler may drop a (float) round trip on vectors.
QX_INLINE Double2 roundPair (Double2 x) noexcept
{
#if defined(__SSE2__)
    return (Double2) _mm_cvtps_pd (_mm_cvtpd_ps ((__m128d) x));
#else
    return Double2{ (double) (float) x[0], (double) (float) x[1] };
#endif
}

// The integer vector of a float vector's shape.
template <typename V>
struct IntOf;
template <>
struct IntOf<float>
{
    using type = int32_t;
};
template <>
struct IntOf<Float4>
{
    using type = Int4;
};
template <>
struct IntOf<Float8>
{
    using type = Int8;
};
template <>
struct IntOf<Float16>
{
    using type = Int16;
};

// The helpers are always inlined into functions built for the wider units, so the ABI of
// passing wide vectors by value never applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename V>
constexpr int lanes = (int) (sizeof (V) / sizeof (float));

template <typename V>
QX_INLINE V load (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (V));
    return v;
}

template <typename V>
QX_INLINE void store (float* p, const V& v) noexcept
{
    std::memcpy (p, &v, sizeof (V));
}

// The bits of each lane as an integer, and back.
template <typename V>
QX_INLINE typename IntOf<V>::type bitsOf (const V& x) noexcept
{
    typename IntOf<V>::type bits;
    std::memcpy (&bits, &x, sizeof (V));
    return bits;
}

template <typename V>
QX_INLINE V fromBits (const typename IntOf<V>::type& bits) noexcept
{
    V x;
    std::memcpy (&x, &bits, sizeof (V));
    return x;
}

// Each lane's integer value as a float.
template <typename V>
QX_INLINE V toFloats (const typename IntOf<V>::type& i) noexcept
{
    if constexpr (sizeof (V) == sizeof (float))
        return (V) i;
    else
        return __builtin_convertvector(i, V);
}

template <typename V>
QX_INLINE V broadcast (float x) noexcept
{
    return V{} + x;
}

template <typename V>
QX_INLINE V abs (const V& x) noexcept
{
    return fromBits<V> (bitsOf (x) & 0x7fffffff);
}

// The larger / smaller of each lane, as std::max / std::min take them (the first argument
// when neither is larger).
template <typename V>
QX_INLINE V max (const V& a, const V& b) noexcept
{
    return a < b ? b : a;
}

template <typename V>
QX_INLINE V min (const V& a, const V& b) noexcept
{
    return b < a ? b : a;
}

// True when every lane of a comparison's result is set.
QX_INLINE bool allOf (const Int4& m) noexcept
{
    const Int4 half = m & __builtin_shufflevector (m, m, 2, 3, 0, 1);
    return (half[0] & half[1]) != 0;
}

QX_INLINE bool allOf (const Int8& m) noexcept
{
    return allOf (
        Int4 (__builtin_shufflevector (m, m, 0, 1, 2, 3) & __builtin_shufflevector (m, m, 4, 5, 6, 7)));
}

#pragma GCC diagnostic pop

enum class Tier
{
    generic,
    avx2,
    avx512
};

// The best tier this CPU and operating system run; generic off x86-64 or with other compilers.
Tier detectTier() noexcept;

// The tier the hot loops use: detectTier() as found when the program started. Tests lower it
// to run the narrower paths as well; nothing else writes it.
extern Tier cpuTier;
} // namespace qx::simd
