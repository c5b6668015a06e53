#include "dsp/Compressor.h"

#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The wide vectors stay inside functions built for their units (see Simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
namespace
{
using simd::Float4;

// The curve's inputs as the vector steps use them.
struct Curve
{
    float kneeStartPeak, threshold, knee, slope;
};

// Required reduction in dB of detector peaks: requiredReduction of the level in dBFS, and 0
// below the lower edge of the knee. 20 log10 x is taken as 20 log10(2) log2 x.
template <typename V>
inline V reductionOf (const V& peak, const Curve& c) noexcept
{
    const V level = 6.0205999133f * log2Of (simd::max (peak, simd::broadcast<V> (1.0e-9f)));
    const V over = level - c.threshold;
    const V x = over + c.knee / 2.0f;
    const V inKnee = c.slope * x * x / (2.0f * c.knee);
    const V zero{};
    const V r = 2.0f * over < -c.knee ? zero : (2.0f * over > c.knee ? c.slope * over : inKnee);
    return peak < c.kneeStartPeak ? zero : r;
}

// Linear gain of gains in dB: 10^(dB / 20) as 2^(dB log2(10) / 20), exactly 1 at 0 dB.
template <typename V>
inline V gainOf (const V& gainDb) noexcept
{
    return gainDb == 0.0f ? simd::broadcast<V> (1.0f) : exp2Of (gainDb * 0.1660964047f);
}

// Applies f to whole vectors of x, in place, the last partial vector through a copy.
template <typename V, typename F>
inline void mapVectors (float* x, int n, F&& f) noexcept
{
    constexpr int w = simd::lanes<V>;
    int i = 0;
    for (; i + w <= n; i += w)
        simd::store (x + i, f (simd::load<V> (x + i)));
    if (i < n)
    {
        float tail[(size_t) w]{};
        std::memcpy (tail, x + i, sizeof (float) * (size_t) (n - i));
        simd::store (tail, f (simd::load<V> (tail)));
        std::memcpy (x + i, tail, sizeof (float) * (size_t) (n - i));
    }
}

// Vectors of peaks all below the knee (quiet passages, quiet bands) skip the logarithm: their
// reductions are 0 either way.
template <typename V>
inline void reductions (const Curve& curve, float* x, int n) noexcept
{
    mapVectors<V> (x, n,
                   [&curve] (const V& p)
                   { return simd::allOf (p < curve.kneeStartPeak) ? V{} : reductionOf (p, curve); });
}

template <typename V>
inline void gains (float* x, int n) noexcept
{
    mapVectors<V> (x, n, [] (const V& db) { return gainOf (db); });
}

#if QX_SIMD_DISPATCH
// Eight lanes; no fused multiply-add, so every lane rounds as the four-lane steps do.
QX_TARGET_AVX2_EXACT __attribute__ ((flatten)) void reductionsAvx2 (const Curve& curve, float* x,
                                                                    int n) noexcept
{
    reductions<simd::Float8> (curve, x, n);
}

QX_TARGET_AVX2_EXACT __attribute__ ((flatten)) void gainsAvx2 (float* x, int n) noexcept
{
    gains<simd::Float8> (x, n);
}

#endif

void reductionsOf (const Curve& curve, float* x, int n) noexcept
{
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic)
    {
        reductionsAvx2 (curve, x, n);
        return;
    }
#endif
    reductions<Float4> (curve, x, n);
}

void gainsOf (float* x, int n) noexcept
{
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic)
    {
        gainsAvx2 (x, n);
        return;
    }
#endif
    gains<Float4> (x, n);
}
} // namespace

void Compressor::setTimes (float attackMs, float releaseMs) noexcept
{
    if (attackMs == timesFor[0] && releaseMs == timesFor[1] && sampleRate == rateFor)
        return;
    timesFor[0] = attackMs;
    timesFor[1] = releaseMs;
    rateFor = sampleRate;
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
    return slope * x * x / (2.0f * knee);
}

void Compressor::updateKnee() noexcept
{
    if (threshold != kneeFor[0] || knee != kneeFor[1])
    {
        kneeFor[0] = threshold;
        kneeFor[1] = knee;
        kneeStartPeak = std::pow (10.0f, (threshold - knee / 2.0f) / 20.0f);
    }
}

float Compressor::computeGain (float peak) noexcept
{
    // The block's vector steps on one float: the same operations, so the same results.
    updateKnee();
    const Curve curve{ kneeStartPeak, threshold, knee, 1.0f - 1.0f / ratio };
    const float r = peak < kneeStartPeak ? 0.0f : reductionOf (peak, curve);
    const float c = r > envelope ? attackCoef : releaseCoef;
    envelope = r + (envelope - r) * c;
    maxReduction = std::max (maxReduction, envelope);
    return gainOf (makeup - envelope);
}

void Compressor::computeGains (const float* peaks, float* gains, int numSamples) noexcept
{
    Compressor* self = this;
    computeGains (&self, &peaks, &gains, 1, numSamples);
}

void Compressor::computeGains (Compressor* const* compressors, const float* const* peaks, float* const* gains,
                               int count, int numSamples) noexcept
{
    switch (count)
    {
    case 1:
        run<1, true> (compressors, peaks, gains, numSamples);
        break;
    case 2:
        run<2, true> (compressors, peaks, gains, numSamples);
        break;
    case 3:
        run<3, true> (compressors, peaks, gains, numSamples);
        break;
    case 4:
        run<4, true> (compressors, peaks, gains, numSamples);
        break;
    default:
        break;
    }
}

void Compressor::advanceEnvelopes (Compressor* const* compressors, const float* const* peaks,
                                   float* const* work, int count, int numSamples) noexcept
{
    switch (count)
    {
    case 1:
        run<1, false> (compressors, peaks, work, numSamples);
        break;
    case 2:
        run<2, false> (compressors, peaks, work, numSamples);
        break;
    case 3:
        run<3, false> (compressors, peaks, work, numSamples);
        break;
    case 4:
        run<4, false> (compressors, peaks, work, numSamples);
        break;
    default:
        break;
    }
}

// The levels and the curve, and at the end the exponentials, depend on the input alone and run
// over whole vectors; only the envelopes run sample by sample.
template <size_t N, bool withGains>
void Compressor::run (Compressor* const* comps, const float* const* peaks, float* const* gains,
                      int n) noexcept
{
    float env[N], maxRed[N], attack[N], release[N], makeup[N];
    for (size_t k = 0; k < N; ++k)
    {
        Compressor& c = *comps[k];
        c.updateKnee();
        const Curve curve{ c.kneeStartPeak, c.threshold, c.knee, 1.0f - 1.0f / c.ratio };
        if (gains[k] != peaks[k])
            std::memcpy (gains[k], peaks[k], sizeof (float) * (size_t) std::max (n, 0));
        reductionsOf (curve, gains[k], n);
        env[k] = c.envelope;
        maxRed[k] = c.maxReduction;
        attack[k] = c.attackCoef;
        release[k] = c.releaseCoef;
        makeup[k] = c.makeup;
    }
    for (int i = 0; i < n; ++i)
        for (size_t k = 0; k < N; ++k)
        {
            const float r = gains[k][i];
            const float coef = r > env[k] ? attack[k] : release[k];
            env[k] = r + (env[k] - r) * coef;
            maxRed[k] = std::max (maxRed[k], env[k]);
            gains[k][i] = makeup[k] - env[k];
        }
    for (size_t k = 0; k < N; ++k)
    {
        comps[k]->envelope = env[k];
        comps[k]->maxReduction = maxRed[k];
        if constexpr (withGains)
            gainsOf (gains[k], n);
    }
}
} // namespace qx
