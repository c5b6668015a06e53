#include "engine/BandSplit.h"

#include "engine/Simd.h"

// The wide vectors stay inside functions built for their units (see Simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
namespace
{
using simd::Double4;
using simd::Float4;

// Two sections of two filters on both channels: lanes are filter A left, A right, B left,
// B right. The arithmetic of Biquad::process in every lane.
struct PairedSection
{
    Double4 b0, b1, b2, a1, a2, z1, z2;

    QX_INLINE PairedSection (Biquad& a, Biquad& b) noexcept
        : b0{ a.b0, a.b0, b.b0, b.b0 }, b1{ a.b1, a.b1, b.b1, b.b1 }, b2{ a.b2, a.b2, b.b2, b.b2 },
          a1{ a.a1, a.a1, b.a1, b.a1 }, a2{ a.a2, a.a2, b.a2, b.a2 },
          z1{ a.z1[0], a.z1[1], b.z1[0], b.z1[1] }, z2{ a.z2[0], a.z2[1], b.z2[0], b.z2[1] }
    {
    }

    QX_INLINE void storeState (Biquad& a, Biquad& b) const noexcept
    {
        a.z1[0] = z1[0];
        a.z1[1] = z1[1];
        b.z1[0] = z1[2];
        b.z1[1] = z1[3];
        a.z2[0] = z2[0];
        a.z2[1] = z2[1];
        b.z2[0] = z2[2];
        b.z2[1] = z2[3];
    }

    // The outputs rounded to float, as the next stage receives them.
    QX_INLINE Float4 process (Float4 in) noexcept
    {
        const Double4 x = __builtin_convertvector(in, Double4);
        const Double4 y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return __builtin_convertvector(y, Float4);
    }
};

template <bool lowAllPass>
QX_INLINE void split (const BandSplit& s, const float* left, const float* right, float* const* bands,
                      int n) noexcept
{
    LR4 &lowLow = *s.lowLowPass, &lowHigh = *s.lowHighPass, &highLow = *s.highLowPass,
        &highHigh = *s.highHighPass, &highAll = *s.highAllPass;
    PairedSection low0 (lowLow.stages[0], lowHigh.stages[0]), low1 (lowLow.stages[1], lowHigh.stages[1]);
    PairedSection all0 (highAll.stages[0], highAll.stages[2]), all1 (highAll.stages[1], highAll.stages[3]);
    PairedSection high0 (highLow.stages[0], highHigh.stages[0]),
        high1 (highLow.stages[1], highHigh.stages[1]);
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i], r = right[i];
        const Float4 split = low1.process (low0.process (Float4{ l, r, l, r }));
        const Float4 lowIn = __builtin_shufflevector (split, split, 0, 1, 0, 1);
        const Float4 upper = __builtin_shufflevector (split, split, 2, 3, 2, 3);
        const Float4 low = all1.process (all0.process (lowIn));
        const Float4 midHigh = high1.process (high0.process (upper));
        bands[0][i] = lowAllPass ? low[0] + low[2] : low[0];
        bands[1][i] = lowAllPass ? low[1] + low[3] : low[1];
        bands[2][i] = midHigh[0];
        bands[3][i] = midHigh[1];
        bands[4][i] = midHigh[2];
        bands[5][i] = midHigh[3];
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
        split<true> (s, left, right, bands, n);
    else
        split<false> (s, left, right, bands, n);
}

#if QX_SIMD_DISPATCH
// Four doubles per register; no fused multiply-add, so the results are the generic build's.
QX_TARGET_AVX2_EXACT void splitAvx2 (const BandSplit& s, const float* left, const float* right,
                                     float* const* bands, int n, bool lowAllPass) noexcept
{
    if (lowAllPass)
        split<true> (s, left, right, bands, n);
    else
        split<false> (s, left, right, bands, n);
}

const bool haveAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}();
#endif
} // namespace

void BandSplit::process (const float* left, const float* right, float* const* bands, int n) const noexcept
{
    // The low band's all-pass runs its second branch only in all-pass mode, as LR4::process.
    const bool lowAllPass = highAllPass->mode == LR4::allPass;
#if QX_SIMD_DISPATCH
    if (haveAvx2)
    {
        splitAvx2 (*this, left, right, bands, n, lowAllPass);
        return;
    }
#endif
    splitGeneric (*this, left, right, bands, n, lowAllPass);
}
} // namespace qx
