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

// Four lanes' values of four samples from rows[k][j] (lane k, sample j) to out[j][k], and back.
inline void transpose (const Float4 (&in)[4], Float4 (&out)[4]) noexcept
{
    const Float4 t0 = __builtin_shufflevector (in[0], in[1], 0, 4, 1, 5);
    const Float4 t1 = __builtin_shufflevector (in[2], in[3], 0, 4, 1, 5);
    const Float4 t2 = __builtin_shufflevector (in[0], in[1], 2, 6, 3, 7);
    const Float4 t3 = __builtin_shufflevector (in[2], in[3], 2, 6, 3, 7);
    out[0] = __builtin_shufflevector (t0, t1, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector (t0, t1, 2, 3, 6, 7);
    out[2] = __builtin_shufflevector (t2, t3, 0, 1, 4, 5);
    out[3] = __builtin_shufflevector (t2, t3, 2, 3, 6, 7);
}

// The envelopes of two to four compressors in the lanes of one vector, so their sample-by-sample
// chains run as one: x[k] holds compressor k's reductions and, with gains, receives
// makeup - envelope. Spare lanes repeat compressor 0 and are dropped. Both candidate products
// are formed before the comparison picks one: the same value as picking the coefficient first,
// a step shorter.
template <size_t N, bool withGains>
void envelopesSideBySide (float* const* x, float* env, float* maxRed, const float* attack,
                          const float* release, const float* makeup, int n) noexcept
{
    Float4 e, mx, at, rl, mk;
    float* lane[4];
    for (size_t k = 0; k < 4; ++k)
    {
        const size_t from = k < N ? k : 0;
        e[k] = env[from];
        mx[k] = maxRed[from];
        at[k] = attack[from];
        rl[k] = release[from];
        mk[k] = makeup[from];
        lane[k] = x[from];
    }
    const auto step = [&] (const Float4& r)
    {
        const Float4 d = e - r;
        const Float4 viaAttack = d * at, viaRelease = d * rl;
        e = r + (r > e ? viaAttack : viaRelease);
        mx = simd::max (mx, e);
        return mk - e;
    };
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Float4 rows[4], samples[4], outs[4];
        for (size_t k = 0; k < 4; ++k)
            rows[k] = simd::load<Float4> (lane[k] + i);
        transpose (rows, samples);
        for (size_t j = 0; j < 4; ++j)
            outs[j] = step (samples[j]);
        if constexpr (withGains)
        {
            transpose (outs, rows);
            for (size_t k = 0; k < N; ++k)
                simd::store (lane[k] + i, rows[k]);
        }
    }
    for (; i < n; ++i)
    {
        const Float4 out = step (Float4{ lane[0][i], lane[1][i], lane[2][i], lane[3][i] });
        if constexpr (withGains)
            for (size_t k = 0; k < N; ++k)
                lane[k][i] = out[k];
    }
    for (size_t k = 0; k < N; ++k)
    {
        env[k] = e[k];
        maxRed[k] = mx[k];
    }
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

void Compressor::releaseOnSilence (int n) noexcept
{
    // 0 stays 0; the envelope is never negative, so the release coefficient applies throughout.
    float e = envelope, mx = maxReduction;
    for (int i = 0; i < n && e != 0.0f; ++i)
    {
        constexpr float r = 0.0f;
        e = r + (e - r) * releaseCoef;
        mx = std::max (mx, e);
    }
    envelope = e;
    maxReduction = mx;
}

void Compressor::computeGains (const float* peaks, float* gains, int numSamples) noexcept
{
    Compressor* self = this;
    computeGains (&self, &peaks, &gains, 1, numSamples);
}

void Compressor::computeGains (Compressor* const* compressors, const float* const* peaks, float* const* gains,
                               int count, int numSamples) noexcept
{
    runCount<true> (compressors, peaks, gains, count, numSamples);
}

void Compressor::advanceEnvelopes (Compressor* const* compressors, const float* const* peaks,
                                   float* const* work, int count, int numSamples) noexcept
{
    runCount<false> (compressors, peaks, work, count, numSamples);
}

// One to four compressors share the lanes of one vector; the count picks the lanes in use.
template <bool withGains>
void Compressor::runCount (Compressor* const* compressors, const float* const* peaks, float* const* gains,
                           int count, int numSamples) noexcept
{
    switch (count)
    {
    case 1:
        run<1, withGains> (compressors, peaks, gains, numSamples);
        break;
    case 2:
        run<2, withGains> (compressors, peaks, gains, numSamples);
        break;
    case 3:
        run<3, withGains> (compressors, peaks, gains, numSamples);
        break;
    case 4:
        run<4, withGains> (compressors, peaks, gains, numSamples);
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
    if constexpr (N == 1)
        for (int i = 0; i < n; ++i)
        {
            const float r = gains[0][i];
            const float coef = r > env[0] ? attack[0] : release[0];
            env[0] = r + (env[0] - r) * coef;
            maxRed[0] = std::max (maxRed[0], env[0]);
            gains[0][i] = makeup[0] - env[0];
        }
    else
        envelopesSideBySide<N, withGains> (gains, env, maxRed, attack, release, makeup, n);
    for (size_t k = 0; k < N; ++k)
    {
        comps[k]->envelope = env[k];
        comps[k]->maxReduction = maxRed[k];
        if constexpr (withGains)
            gainsOf (gains[k], n);
    }
}
} // namespace qx
