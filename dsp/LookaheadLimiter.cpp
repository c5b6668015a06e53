#include "dsp/LookaheadLimiter.h"

#include "dsp/AllEqual.h"
#include "dsp/Smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The wide vectors stay inside functions built for their units (see Simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
namespace
{
// Each sample's target gain: the ceiling over the louder channel's magnitude where that is above
// the ceiling, else 1.
template <typename V>
QX_INLINE void targetsWith (const float* left, const float* right, float* t, float ceiling, int n) noexcept
{
    constexpr int w = simd::lanes<V>;
    const V c = simd::broadcast<V> (ceiling), one = simd::broadcast<V> (1.0f);
    int i = 0;
    for (; i + w <= n; i += w)
    {
        const V peak =
            simd::max (simd::abs (simd::load<V> (left + i)), simd::abs (simd::load<V> (right + i)));
        simd::store (t + i, peak > c ? c / peak : one);
    }
    for (; i < n; ++i)
    {
        const float peak = std::max (std::abs (left[i]), std::abs (right[i]));
        t[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
}

// The moving average of each sample, min (sum / window, 1), in double and then rounded to float.
template <typename D>
QX_INLINE void averagesWith (const double* sums, float* avgs, int window, int n) noexcept
{
    constexpr int w = (int) (sizeof (D) / sizeof (double));
    const double size = window;
    const D one = D{} + 1.0;
    int i = 0;
    for (; i + w <= n; i += w)
    {
        D q;
        std::memcpy (&q, sums + i, sizeof (q));
        q = q / size;
        q = one < q ? one : q;
        for (int k = 0; k < w; ++k)
            avgs[i + k] = (float) q[k];
    }
    for (; i < n; ++i)
        avgs[i] = (float) std::min (sums[i] / size, 1.0);
}

// The gain of each sample, (avg - 1) x amount + 1 written so that amount 1 gives the average
// exactly (small gains would otherwise lose relative precision and let loud peaks pass the
// ceiling), in place of the averages; returns the smallest while amount was above 0 (1 if none).
template <typename V>
QX_INLINE float gainsWith (float* avgs, const float* amounts, int n) noexcept
{
    constexpr int w = simd::lanes<V>;
    V low = simd::broadcast<V> (1.0f);
    int i = 0;
    for (; i + w <= n; i += w)
    {
        const V a = simd::load<V> (amounts + i);
        const V g = simd::load<V> (avgs + i) * a + (1.0f - a);
        simd::store (avgs + i, g);
        low = simd::min (low, a > 0.0f ? g : low);
    }
    float smallest = 1.0f;
    for (int k = 0; k < w; ++k)
        smallest = std::min (smallest, low[k]);
    for (; i < n; ++i)
    {
        const float a = amounts[i];
        const float g = avgs[i] * a + (1.0f - a);
        avgs[i] = g;
        if (g < smallest && a > 0.0f)
            smallest = g;
    }
    return smallest;
}

// One channel leaves the delay: x[i] := (the audio `delay` samples before it) x g[i], where the
// first `delay` of those are line's (the delay's old content in time order) and the rest x's
// own. From the end down, so x[i - delay] is read before it is written.
template <typename V>
QX_INLINE void delayedWith (float* x, const float* line, int delay, const float* g, int n) noexcept
{
    constexpr int w = simd::lanes<V>;
    int i = n;
    for (; i - w >= delay; i -= w)
        simd::store (x + i - w, simd::load<V> (x + i - w - delay) * simd::load<V> (g + i - w));
    for (; i > delay; --i)
        x[i - 1] = x[i - 1 - delay] * g[i - 1];
    int j = 0;
    for (; j + w <= i; j += w)
        simd::store (x + j, simd::load<V> (line + j) * simd::load<V> (g + j));
    for (; j < i; ++j)
        x[j] = line[j] * g[j];
}

#if QX_SIMD_DISPATCH
// Eight and four lanes; no fused multiply-add, so every lane rounds as the narrower steps do.
QX_TARGET_AVX2_EXACT __attribute__ ((flatten)) void targetsAvx2 (const float* left, const float* right,
                                                                 float* t, float ceiling, int n) noexcept
{
    targetsWith<simd::Float8> (left, right, t, ceiling, n);
}

QX_TARGET_AVX2_EXACT __attribute__ ((flatten)) void averagesAvx2 (const double* sums, float* avgs, int window,
                                                                  int n) noexcept
{
    averagesWith<simd::Double4> (sums, avgs, window, n);
}

QX_TARGET_AVX2_EXACT __attribute__ ((flatten)) float gainsAvx2 (float* avgs, const float* amounts,
                                                                int n) noexcept
{
    return gainsWith<simd::Float8> (avgs, amounts, n);
}

QX_TARGET_AVX2_EXACT __attribute__ ((flatten)) void delayedAvx2 (float* x, const float* line, int delay,
                                                                 const float* g, int n) noexcept
{
    delayedWith<simd::Float8> (x, line, delay, g, n);
}
#endif

void targetsOf (const float* left, const float* right, float* t, float ceiling, int n) noexcept
{
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic)
    {
        targetsAvx2 (left, right, t, ceiling, n);
        return;
    }
#endif
    targetsWith<simd::Float4> (left, right, t, ceiling, n);
}

void averagesOf (const double* sums, float* avgs, int window, int n) noexcept
{
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic)
    {
        averagesAvx2 (sums, avgs, window, n);
        return;
    }
#endif
    averagesWith<simd::Double2> (sums, avgs, window, n);
}

float gainsOf (float* avgs, const float* amounts, int n) noexcept
{
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic)
        return gainsAvx2 (avgs, amounts, n);
#endif
    return gainsWith<simd::Float4> (avgs, amounts, n);
}

void delayed (float* x, const float* line, int delay, const float* g, int n) noexcept
{
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic)
    {
        delayedAvx2 (x, line, delay, g, n);
        return;
    }
#endif
    delayedWith<simd::Float4> (x, line, delay, g, n);
}

// Copies len values to the ring of the given length from index at on, wrapping.
void toRing (float* ring, int length, int at, const float* from, int len) noexcept
{
    const int first = std::min (len, length - at);
    std::memcpy (ring + at, from, sizeof (float) * (size_t) first);
    std::memcpy (ring, from + first, sizeof (float) * (size_t) (len - first));
}
} // namespace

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
        line.assign ((size_t) lookahead, 0.0f);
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

bool LookaheadLimiter::holdsGain (bool on) const noexcept
{
    if (amount != (on ? 1.0f : 0.0f) || gain > 1.0f)
        return false;
    // The release from gain over a run: 1 + (gain - 1) p for the powers p of the run's steps;
    // monotonic in p, so the first and the last step keeping gain means every step does.
    const auto step = [this] (int k) { return 1.0f + (gain - 1.0f) * powers[k]; };
    if (step (1) != gain || step (numPowers - 1) != gain)
        return false;
    // Then the sum adds gain - gain, exactly 0, each sample: it stays what it is.
    return allEqual (avgRing.data(), window, gain);
}

bool LookaheadLimiter::restsOnSilence (bool on) const noexcept
{
    return !delayL.empty() && powersOf == releaseCoef && runMin == 1.0f && runBase == gain && holdsGain (on);
}

bool LookaheadLimiter::restsUnlimited (bool on) const noexcept
{
    // A run at another minimum restarts from gain. One at 1 goes on from its base, gain at the
    // step it is at; monotonic in the powers, so its last step at gain means every one between.
    return (runMin != 1.0f || 1.0f + (runBase - 1.0f) * powers[numPowers - 1] == gain) && holdsGain (on);
}

float LookaheadLimiter::passResting (int n) noexcept
{
    // What the steps of limitSubBlock do at minimum 1 while the gain rests: the run restarts at
    // 1 (and, after numPowers - 1 steps, from the gain), the gain and the sum stay; the gain
    // applied as averagesOf and gainsOf compute it.
    if (runMin != 1.0f)
    {
        runMin = 1.0f;
        runBase = gain;
        runStep = 0;
    }
    const int64_t steps = runStep - 1 + (int64_t) n;
    if (steps >= numPowers - 1)
        runBase = gain;
    runStep = (int) (steps % (numPowers - 1)) + 1;
    avgIndex = (int) ((avgIndex + (int64_t) n) % window);
    const float average = (float) std::min (avgSum / (double) window, 1.0);
    return average * amount + (1.0f - amount);
}

float LookaheadLimiter::passSilence (int n) noexcept
{
    if (delayL.empty() || n <= 0)
        return 1.0f;
    delayIndex = (int) ((delayIndex + (int64_t) n) % lookahead);
    const float g = passResting (n);
    return amount > 0.0f ? std::min (1.0f, g) : 1.0f;
}

float LookaheadLimiter::limitSubBlock (float* left, float* right, int n, bool on) noexcept
{
    float* const t = targets.data() + window - 1;
    targetsOf (left, right, t, ceiling, n);
    // Every target of every window at 1: nothing to limit, every window minimum is 1.
    const bool nothingToLimit = allEqual (targets.data(), window - 1 + n, 1.0f);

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

    float* const g = windowMin; // free again after the steps: the averages, then the gains
    float smallest = 1.0f;
    if (nothingToLimit && restsUnlimited (on))
    {
        const float resting = passResting (n);
        std::fill (g, g + n, resting);
        smallest = amount > 0.0f ? std::min (1.0f, resting) : 1.0f;
    }
    else
    {
        if (nothingToLimit)
            std::fill (windowMin, windowMin + n, 1.0f);
        else
            findWindowMinima (n);

        // The switch ramp; constant once it has arrived.
        const float step = (float) (1.0 / std::max (1.0, 0.02 * sampleRate));
        {
            int i = 0;
            for (; i < n && amount != (on ? 1.0f : 0.0f); ++i)
                amounts[i] = amount = on ? std::min (amount + step, 1.0f) : std::max (amount - step, 0.0f);
            std::fill (amounts + i, amounts + n, amount);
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

        averagesOf (sums, g, window, n);
        smallest = gainsOf (g, amounts, n);
    }

    // The audio in time order from `lookahead` samples back: sample i leaves the delay now. The
    // ring's part goes to a line; the sub-block's own part is read where it is.
    const int nextIndex = (delayIndex + n) % lookahead;
    const int fromLine = std::max (0, lookahead - n);
    for (int ch = 0; ch < 2; ++ch)
    {
        float* const ring = (ch == 0 ? delayL : delayR).data();
        float* const x = ch == 0 ? left : right;
        float* const line = delayLine[ch].data();
        const int older = lookahead - delayIndex;
        std::memcpy (line, ring + delayIndex, sizeof (float) * (size_t) older);
        std::memcpy (line + older, ring, sizeof (float) * (size_t) delayIndex);
        // The newest `lookahead` samples back into the ring, the read position where it was.
        toRing (ring, lookahead, nextIndex, line + std::min (n, lookahead), fromLine);
        toRing (ring, lookahead, (nextIndex + fromLine) % lookahead, x + n - (lookahead - fromLine),
                lookahead - fromLine);
        delayed (x, line, lookahead, g, n);
    }
    delayIndex = nextIndex;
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
