#include "dsp/Saturation.h"

#include "dsp/AllEqual.h"
#include "dsp/Simd.h"
#include "dsp/Tanh.h"

#include <algorithm>
#include <cstring>

// The wide vectors stay inside functions built for their units (see Simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
namespace
{
using namespace simd;

// B base-rate samples' values, each repeated for its four oversampled samples.
QX_INLINE Float4 spread (const float* v, Float4*) noexcept
{
    return broadcast<Float4> (v[0]);
}

QX_INLINE Float8 spread (const float* v, Float8*) noexcept
{
    Float4 b{ v[0], v[1], 0.0f, 0.0f };
    return __builtin_shufflevector (b, b, 0, 0, 0, 0, 1, 1, 1, 1);
}

template <typename V>
QX_INLINE V saturated (const V& x, const V& mix, const V& limGain, float drive) noexcept
{
    // tanh (drive x) / drive with one division: the divider is what limits this loop.
    V numerator, denominator;
    tanhFastParts<V> (drive * x, numerator, denominator);
    const V y = numerator / (denominator * drive);
    return (x + (y - x) * mix) * limGain;
}

// Whole vectors; the last base-rate samples through copies padded to a whole vector, so they
// take the same instructions.
template <typename V>
QX_INLINE void saturateAll (float* x, const float* mix, const float* limGain, float drive,
                            int numBase) noexcept
{
    constexpr int w = lanes<V>, base = w / 4;
    int i = 0;
    for (; i + base <= numBase; i += base)
    {
        float m[4]{}, g[4]{};
        std::memcpy (m, mix + i, sizeof (float) * (size_t) base);
        std::memcpy (g, limGain + i, sizeof (float) * (size_t) base);
        store (x + 4 * i,
               saturated (load<V> (x + 4 * i), spread (m, (V*) nullptr), spread (g, (V*) nullptr), drive));
    }
    if (i < numBase)
    {
        const int rest = numBase - i;
        float m[4]{}, g[4]{}, tail[(size_t) w]{};
        std::memcpy (m, mix + i, sizeof (float) * (size_t) rest);
        std::memcpy (g, limGain + i, sizeof (float) * (size_t) rest);
        std::memcpy (tail, x + 4 * i, sizeof (float) * (size_t) (4 * rest));
        store (tail, saturated (load<V> (tail), spread (m, (V*) nullptr), spread (g, (V*) nullptr), drive));
        std::memcpy (x + 4 * i, tail, sizeof (float) * (size_t) (4 * rest));
    }
}

#if QX_SIMD_DISPATCH
QX_TARGET_AVX2 __attribute__ ((flatten)) void saturateAvx2 (float* x, const float* mix, const float* limGain,
                                                            float drive, int numBase) noexcept
{
    saturateAll<Float8> (x, mix, limGain, drive, numBase);
}

#endif
} // namespace

void saturate (float* x, const float* mix, const float* limGain, float drive, int numBase) noexcept
{
    // The module off: mix 0 leaves x + (y - x) x 0 = x for any finite y, so the curve need not
    // run (the chain's samples are finite).
    if (allEqual (mix, numBase, 0.0f))
    {
        if (allEqual (limGain, numBase, 1.0f))
            return; // and unity gain: nothing to do
        for (int i = 0; i < numBase; ++i)
            store (x + 4 * i, load<Float4> (x + 4 * i) * limGain[i]);
        return;
    }
#if QX_SIMD_DISPATCH
    // Eight lanes where AVX2 is present; sixteen run slower here (the divider and the clock).
    if (cpuTier != Tier::generic)
    {
        saturateAvx2 (x, mix, limGain, drive, numBase);
        return;
    }
#endif
    saturateAll<Float4> (x, mix, limGain, drive, numBase);
}
} // namespace qx
