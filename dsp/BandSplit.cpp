#include "dsp/BandSplit.h"

#include "dsp/Simd.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The wide vectors stay inside functions built for their units (see Simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
namespace
{
using simd::Double2;
using simd::Double4;
using simd::roundPair;

// Four doubles as two pairs, for units with two-lane registers: spelled out, because the
// compiler lowers a four-lane vector there through memory.
struct Quad
{
    Double2 lo, hi;
};

QX_INLINE Quad operator+ (Quad a, Quad b) noexcept
{
    return { a.lo + b.lo, a.hi + b.hi };
}

QX_INLINE Quad operator- (Quad a, Quad b) noexcept
{
    return { a.lo - b.lo, a.hi - b.hi };
}

QX_INLINE Quad operator* (Quad a, Quad b) noexcept
{
    return { a.lo * b.lo, a.hi * b.hi };
}

// The operations the split needs on four lanes: A left, A right, B left, B right.
struct PairLanes
{
    using V = Quad;
    static QX_INLINE V make (double a, double b, double c, double d) noexcept
    {
        return { Double2{ a, b }, Double2{ c, d } };
    }
    static QX_INLINE double lane (const V& v, int k) noexcept { return k < 2 ? v.lo[k] : v.hi[k - 2]; }
    static QX_INLINE V dupLow (const V& v) noexcept { return { v.lo, v.lo }; }
    static QX_INLINE V dupHigh (const V& v) noexcept { return { v.hi, v.hi }; }
    // Rounded to float and back, as the next stage receives its input.
    static QX_INLINE V round (const V& v) noexcept { return { roundPair (v.lo), roundPair (v.hi) }; }
};

#if QX_SIMD_DISPATCH
struct WideLanes
{
    using V = Double4;
    static QX_INLINE V make (double a, double b, double c, double d) noexcept { return V{ a, b, c, d }; }
    static QX_INLINE double lane (const V& v, int k) noexcept { return v[k]; }
    static QX_INLINE V dupLow (const V& v) noexcept { return __builtin_shufflevector (v, v, 0, 1, 0, 1); }
    static QX_INLINE V dupHigh (const V& v) noexcept { return __builtin_shufflevector (v, v, 2, 3, 2, 3); }
    // One instruction each way (the compiler's own conversion goes through memory).
    static inline QX_TARGET_AVX2_EXACT V round (const V& v) noexcept
    {
        return (V) _mm256_cvtps_pd (_mm256_cvtpd_ps ((__m256d) v));
    }
};
#endif

// Two sections of two filters on both channels, with the arithmetic of Biquad::process in
// every lane.
template <typename Lanes>
struct PairedSection
{
    using V = typename Lanes::V;
    V b0, b1, b2, a1, a2, z1, z2;

    QX_INLINE PairedSection (const Biquad& a, const Biquad& b) noexcept
        : b0 (Lanes::make (a.b0, a.b0, b.b0, b.b0)), b1 (Lanes::make (a.b1, a.b1, b.b1, b.b1)),
          b2 (Lanes::make (a.b2, a.b2, b.b2, b.b2)), a1 (Lanes::make (a.a1, a.a1, b.a1, b.a1)),
          a2 (Lanes::make (a.a2, a.a2, b.a2, b.a2)), z1 (Lanes::make (a.z1[0], a.z1[1], b.z1[0], b.z1[1])),
          z2 (Lanes::make (a.z2[0], a.z2[1], b.z2[0], b.z2[1]))
    {
    }

    QX_INLINE void storeState (Biquad& a, Biquad& b) const noexcept
    {
        a.z1[0] = Lanes::lane (z1, 0);
        a.z1[1] = Lanes::lane (z1, 1);
        b.z1[0] = Lanes::lane (z1, 2);
        b.z1[1] = Lanes::lane (z1, 3);
        a.z2[0] = Lanes::lane (z2, 0);
        a.z2[1] = Lanes::lane (z2, 1);
        b.z2[0] = Lanes::lane (z2, 2);
        b.z2[1] = Lanes::lane (z2, 3);
    }

    // x holds float values; the result too: the outputs as the next stage receives them.
    QX_INLINE V process (const V& x) noexcept
    {
        const V y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return Lanes::round (y);
    }
};

template <typename Lanes, bool lowAllPass>
QX_INLINE void split (const BandSplit& s, const float* left, const float* right, float* const* bands,
                      int n) noexcept
{
    using V = typename Lanes::V;
    using Section = PairedSection<Lanes>;
    LR4 &lowLow = *s.lowLowPass, &lowHigh = *s.lowHighPass, &highLow = *s.highLowPass,
        &highHigh = *s.highHighPass, &highAll = *s.highAllPass;
    Section low0 (lowLow.stages[0], lowHigh.stages[0]), low1 (lowLow.stages[1], lowHigh.stages[1]);
    Section all0 (highAll.stages[0], highAll.stages[2]), all1 (highAll.stages[1], highAll.stages[3]);
    Section high0 (highLow.stages[0], highHigh.stages[0]), high1 (highLow.stages[1], highHigh.stages[1]);

    // Software pipeline: in step i the first pair of sections takes sample i, the second pair
    // sample i - 1 and so on, each from what the pair before it gave in the step before. The
    // sections of a step then depend on each other only through their own state, and every
    // section still sees its samples in order.
    V out0{}, out1{}, out2Low{}, out2High{};
    for (int i = 0; i < n + 3; ++i)
    {
        if (i >= 3)
        {
            const V low = all1.process (out2Low);
            const V midHigh = high1.process (out2High);
            const int j = i - 3;
            const float lowL = (float) Lanes::lane (low, 0), lowR = (float) Lanes::lane (low, 1);
            bands[0][j] = lowAllPass ? lowL + (float) Lanes::lane (low, 2) : lowL;
            bands[1][j] = lowAllPass ? lowR + (float) Lanes::lane (low, 3) : lowR;
            bands[2][j] = (float) Lanes::lane (midHigh, 0);
            bands[3][j] = (float) Lanes::lane (midHigh, 1);
            bands[4][j] = (float) Lanes::lane (midHigh, 2);
            bands[5][j] = (float) Lanes::lane (midHigh, 3);
        }
        if (i >= 2 && i < n + 2)
        {
            out2Low = all0.process (Lanes::dupLow (out1));
            out2High = high0.process (Lanes::dupHigh (out1));
        }
        if (i >= 1 && i < n + 1)
            out1 = low1.process (out0);
        if (i < n)
        {
            const double l = left[i], r = right[i];
            out0 = low0.process (Lanes::make (l, r, l, r));
        }
    }
    low0.storeState (lowLow.stages[0], lowHigh.stages[0]);
    low1.storeState (lowLow.stages[1], lowHigh.stages[1]);
    all0.storeState (highAll.stages[0], highAll.stages[2]);
    all1.storeState (highAll.stages[1], highAll.stages[3]);
    high0.storeState (highLow.stages[0], highHigh.stages[0]);
    high1.storeState (highLow.stages[1], highHigh.stages[1]);
}

void splitGeneric (const BandSplit& s, const float* left, const float* right, float* const* bands, int n,
                   bool lowAllPass) noexcept
{
    if (lowAllPass)
        split<PairLanes, true> (s, left, right, bands, n);
    else
        split<PairLanes, false> (s, left, right, bands, n);
}

#if QX_SIMD_DISPATCH
// Four doubles per register; no fused multiply-add, so the results are the generic build's.
// Flattened, so the conversions built for AVX2 inline into it.
QX_TARGET_AVX2_EXACT __attribute__ ((flatten)) void splitAvx2 (const BandSplit& s, const float* left,
                                                               const float* right, float* const* bands, int n,
                                                               bool lowAllPass) noexcept
{
    if (lowAllPass)
        split<WideLanes, true> (s, left, right, bands, n);
    else
        split<WideLanes, false> (s, left, right, bands, n);
}

#endif
} // namespace

void BandSplit::process (const float* left, const float* right, float* const* bands, int n) const noexcept
{
    // The low band's all-pass runs its second branch only in all-pass mode, as LR4::process.
    const bool lowAllPass = highAllPass->mode == LR4::allPass;
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic)
    {
        splitAvx2 (*this, left, right, bands, n, lowAllPass);
        return;
    }
#endif
    splitGeneric (*this, left, right, bands, n, lowAllPass);
}
} // namespace qx
