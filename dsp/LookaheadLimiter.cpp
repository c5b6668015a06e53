#include "dsp/LookaheadLimiter.h"

#include "dsp/Smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The wide vectors stay inside functions built for their units (see Simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
void LookaheadLimiter::prepare (double newSampleRate, int newLookahead)
{
    sampleRate = newSampleRate;
    lookahead = std::max (1, newLookahead);
    window = lookahead + 1;
    // Whole vectors may read up to 15 entries past the last target.
    targets.assign ((size_t) (window - 1 + subBlock + 16), 1.0f);
    minimaScratch.assign (targets.size(), 1.0f);
    avgRing.assign ((size_t) window, 1.0f);
    avgSum = window;
    avgIndex = 0;
    delayL.assign ((size_t) lookahead, 0.0f);
    delayR.assign ((size_t) lookahead, 0.0f);
    for (auto& line : delayLine)
        line.assign ((size_t) (lookahead + subBlock), 0.0f);
    delayIndex = 0;
    gain = 1.0f;
    runMin = -1.0f;
    releaseFor = -1.0f;
}

void LookaheadLimiter::setParameters (float ceilingLinear, float releaseMs) noexcept
{
    ceiling = ceilingLinear;
    if (releaseMs == releaseFor && sampleRate == rateFor)
        return;
    releaseFor = releaseMs;
    rateFor = sampleRate;
    releaseCoef = releaseCoefficient (releaseMs, sampleRate);
}

float LookaheadLimiter::process (float* left, float* right, int numSamples, bool on) noexcept
{
    if (delayL.empty())
        return 1.0f;
    float smallest = 1.0f;
    for (int start = 0; start < numSamples; start += subBlock)
        smallest = std::min (smallest, limitSubBlock (left + start, right + start,
                                                      std::min (subBlock, numSamples - start), on));
    return smallest;
}

float LookaheadLimiter::limitSubBlock (float* left, float* right, int n, bool on) noexcept
{
    using simd::Float4;
    float* const t = targets.data() + window - 1;
    {
        const Float4 c = simd::broadcast<Float4> (ceiling), one = simd::broadcast<Float4> (1.0f);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const Float4 peak = simd::max (simd::abs (simd::load<Float4> (left + i)),
                                           simd::abs (simd::load<Float4> (right + i)));
            simd::store (t + i, peak > c ? c / peak : one);
        }
        for (; i < n; ++i)
        {
            const float peak = std::max (std::abs (left[i]), std::abs (right[i]));
            t[i] = peak > ceiling ? ceiling / peak : 1.0f;
        }
    }

    findWindowMinima (n);

    // The switch ramp; constant once it has arrived.
    const float step = (float) (1.0 / std::max (1.0, 0.02 * sampleRate));
    {
        int i = 0;
        for (; i < n && amount != (on ? 1.0f : 0.0f); ++i)
            amounts[i] = amount = on ? std::min (amount + step, 1.0f) : std::max (amount - step, 0.0f);
        std::fill (amounts + i, amounts + n, amount);
    }

    // The release, m + (gain - m) x releaseCoef each sample, is a chain of dependent steps; in
    // closed form it is m + (base - m) x releaseCoef^k over a run of k samples with the same
    // window minimum m from a gain `base` (or m at once when base is above it, the attack). So
    // the samples of a run do not wait for each other. A run restarts when m changes, after
    // numPowers - 1 samples, and when the coefficient changes; the results differ from the
    // step-by-step form only in rounding, and never exceed m.
    if (releaseCoef != powersOf)
    {
        double p = 1.0;
        for (auto& power : powers)
        {
            power = (float) p;
            p *= (double) releaseCoef;
        }
        powersOf = releaseCoef;
        runMin = -1.0f;
    }
    for (int i = 0; i < n; ++i)
    {
        const float m = windowMin[i];
        if (__builtin_expect (m != runMin || runStep == numPowers - 1, 0))
        {
            runMin = m;
            runBase = gain;
            runStep = 0;
        }
        ++runStep;
        gain = runBase > m ? m : m + (runBase - m) * powers[runStep];

        // In double: a float difference would round and the running sum would drift.
        avgSum += (double) gain - (double) avgRing[(size_t) avgIndex];
        avgRing[(size_t) avgIndex] = gain;
        avgIndex = avgIndex + 1 == window ? 0 : avgIndex + 1;
        sums[i] = avgSum;
    }

    // The audio in time order from `lookahead` samples back: sample i leaves the delay now.
    for (int ch = 0; ch < 2; ++ch)
    {
        float* const ring = (ch == 0 ? delayL : delayR).data();
        float* const x = ch == 0 ? left : right;
        float* const line = delayLine[ch].data();
        const int older = lookahead - delayIndex;
        std::memcpy (line, ring + delayIndex, sizeof (float) * (size_t) older);
        std::memcpy (line + older, ring, sizeof (float) * (size_t) delayIndex);
        std::memcpy (line + lookahead, x, sizeof (float) * (size_t) n);
    }
    delayIndex = (delayIndex + n) % lookahead;
    for (int ch = 0; ch < 2; ++ch)
    {
        // The newest `lookahead` samples back into the ring, the read position where it was.
        float* const ring = (ch == 0 ? delayL : delayR).data();
        const float* newest = delayLine[ch].data() + n;
        const int older = lookahead - delayIndex;
        std::memcpy (ring + delayIndex, newest, sizeof (float) * (size_t) older);
        std::memcpy (ring, newest + older, sizeof (float) * (size_t) delayIndex);
    }

    // (avg - 1) x amount + 1, written so that amount 1 gives the average exactly: small gains
    // would otherwise lose relative precision and let loud peaks pass the ceiling.
    float* const avgs = windowMin; // free again
    {
        using simd::Double2;
        const double w = window;
        int i = 0;
        for (; i + 2 <= n; i += 2)
        {
            Double2 q;
            std::memcpy (&q, sums + i, sizeof (q));
            q = q / w;
            q = 1.0 < q ? Double2{ 1.0, 1.0 } : q;
            avgs[i] = (float) q[0];
            avgs[i + 1] = (float) q[1];
        }
        for (; i < n; ++i)
            avgs[i] = (float) std::min (sums[i] / w, 1.0);
    }
    const float* lineL = delayLine[0].data();
    const float* lineR = delayLine[1].data();
    float smallest = 1.0f;
    {
        using simd::Float4;
        Float4 low = simd::broadcast<Float4> (1.0f);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const Float4 a = simd::load<Float4> (amounts + i);
            const Float4 g = simd::load<Float4> (avgs + i) * a + (1.0f - a);
            simd::store (left + i, simd::load<Float4> (lineL + i) * g);
            simd::store (right + i, simd::load<Float4> (lineR + i) * g);
            low = simd::min (low, a > 0.0f ? g : low);
        }
        smallest = std::min (std::min (low[0], low[1]), std::min (low[2], low[3]));
        for (; i < n; ++i)
        {
            const float a = amounts[i];
            const float g = avgs[i] * a + (1.0f - a);
            left[i] = lineL[i] * g;
            right[i] = lineR[i] * g;
            if (g < smallest && a > 0.0f)
                smallest = g;
        }
    }
    // The targets of the last window - 1 samples open the next sub-block's windows.
    std::memmove (targets.data(), targets.data() + n, sizeof (float) * (size_t) (window - 1));
    return smallest;
}

namespace
{
// x[i] = min (x[i], x[i + offset]) for i in [0, n): every lane reads before any lane of its
// vector is written, and reads ahead of what has been written, so in place is fine.
template <typename V>
QX_INLINE void minWithOffset (float* x, const float* y, int offset, int n) noexcept
{
    constexpr int w = simd::lanes<V>;
    for (int i = 0; i < n; i += w)
        simd::store (x + i, simd::min (simd::load<V> (x + i), simd::load<V> (y + i + offset)));
}

// The smallest of every run of `length` consecutive entries of line, written at the run's first
// index for runs starting in [0, n), by doubling: runs of 1, 2, 4, ... entries in scratch,
// combined along the binary digits of length. Min is exact, so any order gives the same.
template <typename V>
QX_INLINE void slidingMinima (float* line, float* scratch, float* out, int lineLength, int length,
                              int n) noexcept
{
    std::memcpy (scratch, line, sizeof (float) * (size_t) lineLength);
    int have = 0;  // out holds the minima of runs of `have` entries
    int power = 1; // scratch holds those of runs of `power` entries
    for (int rest = length;;)
    {
        if (rest & 1)
        {
            if (have == 0)
                std::memcpy (out, scratch, sizeof (float) * (size_t) n);
            else
                minWithOffset<V> (out, scratch, have, n);
            have += power;
        }
        rest >>= 1;
        if (rest == 0)
            break;
        // Runs of 2 x power, valid wherever the run ends inside the line.
        minWithOffset<V> (scratch, scratch, power, lineLength - 2 * power + 1);
        power *= 2;
    }
}

#if QX_SIMD_DISPATCH
QX_TARGET_AVX2_EXACT __attribute__ ((flatten)) void
slidingMinimaAvx2 (float* line, float* scratch, float* out, int lineLength, int length, int n) noexcept
{
    slidingMinima<simd::Float8> (line, scratch, out, lineLength, length, n);
}

#endif
} // namespace

void LookaheadLimiter::findWindowMinima (int n) noexcept
{
    // The window of sample i of the sub-block starts at index i of targets.
    const int lineLength = window - 1 + n;
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic)
    {
        slidingMinimaAvx2 (targets.data(), minimaScratch.data(), windowMin, lineLength, window, n);
        return;
    }
#endif
    slidingMinima<simd::Float4> (targets.data(), minimaScratch.data(), windowMin, lineLength, window, n);
}
} // namespace qx
