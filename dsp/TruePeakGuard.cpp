#include "dsp/TruePeakGuard.h"

#include "dsp/AllEqual.h"
#include "dsp/Smoothing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// The wide vectors stay inside functions built for their units (see Simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
namespace
{
using namespace simd;

constexpr int halfTaps = TruePeakGuard::numTaps / 2;

double sumOf (const float* x, int n) noexcept
{
    double s = 0.0;
    for (int j = 0; j < n; ++j)
        s += x[j];
    return s;
}

// Lanes of v in the order of mask. Clang lacks GCC's shuffle by a vector of indices; its builds
// (the sanitizers') take the lanes one by one.
template <typename V, typename I>
QX_INLINE V permute (V v, I mask) noexcept
{
#if defined(__clang__)
    V r{};
    for (int l = 0; l < (int) (sizeof (V) / sizeof (float)); ++l)
        r[l] = v[mask[l]];
    return r;
#else
    return __builtin_shuffle (v, mask);
#endif
}

// A scalar in every lane as one broadcast (V{} + x keeps a scalar addition: it must turn -0
// into +0).
template <typename V>
QX_INLINE V splat (float x) noexcept
{
    V v{};
    v[0] = x;
    return permute (v, typename IntOf<V>::type{});
}

// The largest lane.
template <typename V>
QX_INLINE float largestLane (V x) noexcept
{
    using I = typename IntOf<V>::type;
    constexpr int w = lanes<V>;
    if constexpr (w >= 16)
        x = max (x, permute (x, I{ 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7 }));
    if constexpr (w >= 8)
    {
        I half{};
        for (int l = 0; l < w; ++l)
            half[l] = (l + 4) % 8 + l / 8 * 8;
        x = max (x, permute (x, half));
    }
    I pair{}, next{};
    for (int l = 0; l < w; ++l)
    {
        pair[l] = l ^ 2;
        next[l] = l ^ 1;
    }
    x = max (x, permute (x, pair));
    x = max (x, permute (x, next));
    return x[0];
}

// The sum of the lanes, halves first.
template <typename V>
QX_INLINE float sumOfLanes (V x) noexcept
{
    constexpr int w = lanes<V>;
    float half[(size_t) w];
    store (half, x);
    for (int n = w / 2; n >= 1; n /= 2)
        for (int l = 0; l < n; ++l)
            half[l] += half[l + n];
    return half[0];
}

// Modified Bessel function of the first kind, order 0: the first 30 terms of its series.
double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int m = 1; m < 30; ++m)
    {
        const double q = x / (2.0 * m);
        term *= q * q;
        sum += term;
    }
    return sum;
}
} // namespace

int TruePeakGuard::windowFor (double rate) noexcept
{
    return std::max (4, (int) std::round (0.0005 * rate));
}

int TruePeakGuard::meterFactorFor (double rate) noexcept
{
    return rate < 96000.0 ? 4 : (rate < 192000.0 ? 2 : 1);
}

void TruePeakGuard::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    window = windowFor (newSampleRate);

    constexpr double pi = 3.14159265358979323846;
    constexpr double halfLength = numTaps / 2 + 0.5;
    const double i0OfBeta = besselI0 (kaiserBeta);
    for (int p = 0; p < numPhases; ++p)
    {
        const double frac = p / (double) numPhases;
        double h[numTaps];
        double sum = 0.0;
        for (int k = 0; k < numTaps; ++k)
        {
            const double t = (k - centreTap) - frac;
            const double s = std::abs (t) < 1.0e-12 ? 1.0 : std::sin (pi * t) / (pi * t);
            const double u = t / halfLength;
            const double w =
                std::abs (u) >= 1.0 ? 0.0 : besselI0 (kaiserBeta * std::sqrt (1.0 - u * u)) / i0OfBeta;
            h[k] = s * w;
            sum += h[k];
        }
        for (int k = 0; k < numTaps; ++k)
            taps[k][p] = (float) (h[k] / sum);
        if (p >= 1 && p <= numPhases / 2)
            for (int k = 0; k < halfTaps; ++k)
            {
                const double a = h[k] / sum, b = h[numTaps - 1 - k] / sum;
                mirrorSumTaps[k][p - 1] = (float) (0.5 * (a + b));
                mirrorDiffTaps[k][p - 1] = p == numPhases / 2 ? 0.0f : (float) (0.5 * (a - b));
                sumByPhase[p - 1][k] = mirrorSumTaps[k][p - 1];
                diffByPhase[p - 1][k] = mirrorDiffTaps[k][p - 1];
            }
    }

    // The far pairs of every phase as a multiple of one shape (phase 8's sums, phase 4's
    // differences), by least squares.
    auto fit = [] (const float (*mirror)[8], int shapeColumn, int columns, float* shape, float* scale)
    {
        double norm = 0.0;
        for (int k = 0; k < farTaps; ++k)
        {
            shape[k] = mirror[k][shapeColumn];
            norm += (double) shape[k] * shape[k];
        }
        for (int p = 0; p < 8; ++p)
        {
            double dot = 0.0;
            for (int k = 0; k < farTaps; ++k)
                dot += (double) mirror[k][p] * shape[k];
            scale[p] = p < columns && norm > 0.0 ? (float) (dot / norm) : 0.0f;
        }
    };
    fit (mirrorSumTaps, 7, 8, farSumShape, farSumScale);
    fit (mirrorDiffTaps, 3, 7, farDiffShape, farDiffScale);

    // Over the blocks, (-1)^k times each shape by a least-squares line per block; the shape as
    // the estimate takes it, in double.
    auto fitLines = [] (const float* shape, float (*lines)[3], double* taken)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            const int first = blockStart[b], n = blockLength[b];
            double si = 0.0, sz = 0.0, sii = 0.0, siz = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double z = ((first + i) % 2 == 0 ? 1.0 : -1.0) * shape[first + i];
                si += i;
                sz += z;
                sii += (double) i * i;
                siz += i * z;
            }
            const double slope = (n * siz - si * sz) / (n * sii - si * si);
            const float a = (float) ((sz - slope * si) / n), bf = (float) slope;
            lines[b][0] = a;
            lines[b][1] = bf;
            lines[b][2] = (float) (a + (double) bf * (n - 1));
            for (int i = 0; i < n; ++i)
                taken[first + i] = ((first + i) % 2 == 0 ? 1.0 : -1.0) * ((double) a + (double) bf * i);
        }
        for (int k = blockTaps; k < farTaps; ++k)
            taken[k] = shape[k];
    };
    double sumTaken[farTaps], diffTaken[farTaps];
    fitLines (farSumShape, blockSumLine, sumTaken);
    fitLines (farDiffShape, blockDiffLine, diffTaken);

    // What the estimate misses of phase p, summed over the far pairs, bounds its error; each
    // pair's sum and difference is at most twice the window's largest magnitude. The allowance
    // covers the float rounding of the sums and moments.
    double worstResidual = 0.0;
    for (int p = 0; p < 8; ++p)
    {
        double residual = 0.0;
        for (int k = 0; k < farTaps; ++k)
            residual += std::abs ((double) mirrorSumTaps[k][p] - (double) farSumScale[p] * sumTaken[k]) +
                        std::abs ((double) mirrorDiffTaps[k][p] - (double) farDiffScale[p] * diffTaken[k]);
        worstResidual = std::max (worstResidual, residual);
    }
    estimateSlack = (float) (2.0 * worstResidual + 3.0e-4);

    // A Hann-windowed sinc over +-24 points of the meter's grid, as short meters design it (not
    // normalised: the meter's own gain is what it reads).
    const int factor = meterFactorFor (newSampleRate);
    meterPhases = factor - 1;
    meterTaps = factor > 1 ? 48 / factor : 0;
    meterFirstTap = centreTap + 1 - meterTaps / 2;
    std::memset (meter, 0, sizeof (meter));
    for (int p = 0; p < meterPhases; ++p)
        for (int j = 0; j < meterTaps; ++j)
        {
            const double span = 24.0 / factor; // the window's half length in samples
            const double t = (meterFirstTap + j - centreTap) - (p + 1) / (double) factor;
            const double w = std::abs (t) >= span ? 0.0 : 0.5 * (1.0 + std::cos (pi * t / span));
            meter[p][j] = (float) (std::sin (pi * t) / (pi * t) * w);
        }

    std::memset (meterMiddle, 0, sizeof (meterMiddle));
    std::memset (meterOuterSum, 0, sizeof (meterOuterSum));
    std::memset (meterOuterDiff, 0, sizeof (meterOuterDiff));
    for (int j = 0; j < meterTaps / 2; ++j)
    {
        const int mirror = meterTaps - 1 - j;
        meterMiddle[j] = meter[factor / 2 - 1][j];
        if (factor == 4)
        {
            meterOuterSum[j] = 0.5f * (meter[0][j] + meter[0][mirror]);
            meterOuterDiff[j] = 0.5f * (meter[0][j] - meter[0][mirror]);
        }
    }

    // Room for a sub-block and a whole vector past it (lanes past the sub-block read there).
    const size_t lineLength = (size_t) std::max (2 * numTaps, back() + subBlock + 16);
    historyL.assign (lineLength, 0.0f);
    historyR.assign (lineLength, 0.0f);
    delayL.assign ((size_t) window - 1, 0.0f);
    delayR.assign ((size_t) window - 1, 0.0f);
    targets.assign ((size_t) (window - 1 + subBlock + 16), 1.0f);
    rawTargets.assign ((size_t) (window + subBlock + 16), 1.0f);
    avgRing.assign ((size_t) window, 1.0f);
    peakRing.assign ((size_t) window, 0.0f);
    lowRing.assign ((size_t) window, 0.0f);
    moments.assign ((size_t) (2 * numMoments * momentLength), 0.0f);
    ringIndex = 0;
    avgSum = window;
    gain = 1.0f;
    releaseFor = -1.0f;
}

void TruePeakGuard::setParameters (float ceilingLinear, float releaseMs) noexcept
{
    ceiling = ceilingLinear;
    aim = ceilingLinear * headroomGain.linearFor (-headroomDb);
    if (releaseMs == releaseFor && sampleRate == rateFor)
        return;
    releaseFor = releaseMs;
    rateFor = sampleRate;
    releaseCoef = releaseCoefficient (releaseMs, sampleRate);
}

bool TruePeakGuard::restsOnSilence() const noexcept
{
    // The steady case of guardSubBlock with every target at 1.
    return !historyL.empty() && gain == 1.0f + (gain - 1.0f) * releaseCoef &&
           allEqual (avgRing.data(), (int) avgRing.size(), gain);
}

float TruePeakGuard::passSilence (int n) noexcept
{
    if (historyL.empty())
        return 0.0f;
    ringIndex = (int) ((ringIndex + (int64_t) n) % window);
    return 0.0f;
}

float TruePeakGuard::process (float* left, float* right, int numSamples, bool on) noexcept
{
    if (historyL.empty())
        return 0.0f;
    float highest = 0.0f;
    for (int start = 0; start < numSamples; start += subBlock)
        guardSubBlock (left + start, right + start, std::min (subBlock, numSamples - start), on, highest);
    return highest;
}

// The block sums and first moments of the sign-alternated input from the first window's start,
// as far as the windows of the sub-block's vectors reach. Each vector's come from eight loads of
// the input: sums stored and reloaded a few lanes on would wait for the stores to complete.
template <typename V>
QX_INLINE void TruePeakGuard::takeMoments (int n) noexcept
{
    constexpr int w = lanes<V>;
    const int c8 = (n + w - 1) / w * w + numTaps, c4 = c8 + w;
    static_assert (subBlock + numTaps + 2 * 16 <= momentLength);
    V laneSign{};
    for (int lane = 0; lane < w; ++lane)
        laneSign[lane] = lane % 2 == 0 ? 1.0f : -1.0f;
    const int available = (int) historyL.size() - (window - 1);
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = line (ch) + window - 1;
        float* const s4 = momentsOf (ch, sum4);
        float* const m4 = momentsOf (ch, moment4);
        float* const s8 = momentsOf (ch, sum8);
        float* const m8 = momentsOf (ch, moment8);
        for (int q = 0; q < c4; q += w)
        {
            // Past the line (only lanes nobody reads) the input is taken as 0.
            alignas (64) float padded[(size_t) w + 8];
            const float* from = x + q;
            if (q + w + 7 > available)
            {
                for (int j = 0; j < w + 7; ++j)
                    padded[j] = q + j < available ? x[q + j] : 0.0f;
                from = padded;
            }
            V y[8];
            for (int j = 0; j < 8; ++j)
                y[j] = (j % 2 == 0 ? laneSign : -laneSign) * load<V> (from + j);
            const V later = y[2] + y[3];
            const V sum = (y[0] + y[1]) + later, moment = y[1] + y[3] + 2.0f * later;
            store (s4 + q, sum);
            store (m4 + q, moment);
            if (q < c8)
            {
                const V last = y[6] + y[7];
                const V next = (y[4] + y[5]) + last;
                store (s8 + q, sum + next);
                store (m8 + q, moment + (y[5] + y[7] + 2.0f * last) + 4.0f * next);
            }
        }
    }
}

// The largest input magnitude each vector's windows reach, over the chunks of w samples they
// span: a running maximum over each run of that many chunks forwards and backwards gives every
// span's in two lookups.
template <typename V>
QX_INLINE void TruePeakGuard::takeReaches (int n) noexcept
{
    constexpr int w = lanes<V>, span = numTaps / w + 1, most = subBlock / w + span;
    const int vectors = (n + w - 1) / w, chunks = vectors + span - 1;
    V chunk[(size_t) most], forwards[(size_t) most], backwards[(size_t) most];
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = line (ch) + window - 1;
        for (int j = 0; j < chunks; ++j)
            chunk[j] = abs (load<V> (x + j * w));
        for (int first = 0; first < chunks; first += span)
        {
            const int last = std::min (first + span, chunks) - 1;
            forwards[first] = chunk[first];
            for (int j = first + 1; j <= last; ++j)
                forwards[j] = max (forwards[j - 1], chunk[j]);
            backwards[last] = chunk[last];
            for (int j = last - 1; j >= first; --j)
                backwards[j] = max (backwards[j + 1], chunk[j]);
        }
        for (int v = 0; v < vectors; ++v)
            reaches[ch][v] = largestLane (max (backwards[v], forwards[v + span - 1]));
    }
}

// The largest interpolated magnitude of each sample of the sub-block over both channels, lanes
// running over consecutive samples; then its target gain and the smallest target of its
// window. Whole vectors: the lanes past numSamples compute values nobody reads.
template <typename V, size_t together>
QX_INLINE void TruePeakGuard::analyse (int n, bool on) noexcept
{
    constexpr int w = lanes<V>;
    const int W = window;
    float* const t = targets.data();
    float* const raw = rawTargets.data() + W; // sample i's target before the ramp allowance
    const V aimV = broadcast<V> (aim);
    const V one = broadcast<V> (1.0f);
    bool fineFirst = false, momentsReady = false;
    V laneSign{};
    for (int lane = 0; lane < w; ++lane)
        laneSign[lane] = lane % 2 == 0 ? 1.0f : -1.0f;
    for (int i = 0; i < n; i += w)
    {
        // Where the previous group needed the interpolator, this one most likely does too
        // (loud full-band stretches): it goes there directly.
        if (!(on && fineFirst))
        {
            // Per channel: the sample itself and the short meter's points, exactly; the sixteen
            // phases through the cheap estimate, raised by its slack. Both channels share each
            // coefficient they load, and the sums run in independent parts (a single chain of
            // dependent additions would wait on each one's latency); the order of the additions
            // is covered by the slack.
            const float* win[2] = { line (0) + W - 1 + i, line (1) + W - 1 + i };
            V sure[2] = { abs (load<V> (win[0] + centreTap)), abs (load<V> (win[1] + centreTap)) };
            if (coverShortMeters && meterPhases > 0)
            {
                V middle[2]{}, outerSum[2]{}, outerDiff[2]{};
                for (int j = 0; j < meterTaps / 2; ++j)
                {
                    const V c = splat<V> (meterMiddle[j]), u = splat<V> (meterOuterSum[j]),
                            v = splat<V> (meterOuterDiff[j]);
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const V a = load<V> (win[ch] + meterFirstTap + j);
                        const V b = load<V> (win[ch] + meterFirstTap + meterTaps - 1 - j);
                        middle[ch] += c * (a + b);
                        outerSum[ch] += u * (a + b);
                        outerDiff[ch] += v * (a - b);
                    }
                }
                // At 2 points the outer taps are 0 and read 0.
                for (int ch = 0; ch < 2; ++ch)
                    sure[ch] =
                        max (sure[ch], max (abs (middle[ch]), abs (outerSum[ch]) + abs (outerDiff[ch])));
            }

            if (!momentsReady)
            {
                takeMoments<V> (n);
                takeReaches<V> (n);
                momentsReady = true;
            }
            V farSums[2][2]{}, farDiffs[2][2]{};
            for (int b = 0; b < numBlocks; ++b)
            {
                const int first = blockStart[b], length = blockLength[b];
                const V a = splat<V> (blockSumLine[b][0]), slope = splat<V> (blockSumLine[b][1]),
                        end = splat<V> (blockSumLine[b][2]);
                const V da = splat<V> (blockDiffLine[b][0]), dslope = splat<V> (blockDiffLine[b][1]),
                        dend = splat<V> (blockDiffLine[b][2]);
                for (int ch = 0; ch < 2; ++ch)
                {
                    // The left pairs' block in order, the right pairs' block backwards.
                    const float* sums = momentsOf (ch, length == 8 ? sum8 : sum4) + i;
                    const float* firstMoments = momentsOf (ch, length == 8 ? moment8 : moment4) + i;
                    const V sl = load<V> (sums + first), ml = load<V> (firstMoments + first);
                    const V sr = load<V> (sums + numTaps - first - length);
                    const V mr = load<V> (firstMoments + numTaps - first - length);
                    farSums[ch][1] += a * sl + slope * (ml + mr) - end * sr;
                    farDiffs[ch][1] += da * sl + dslope * (ml - mr) + dend * sr;
                }
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                farSums[ch][1] *= laneSign;
                farDiffs[ch][1] *= laneSign;
            }
            static_assert ((farTaps - blockTaps) % 2 == 0);
            for (int k = blockTaps; k < farTaps; k += 2)
                for (int j = 0; j < 2; ++j)
                {
                    const V u = splat<V> (farSumShape[k + j]), v = splat<V> (farDiffShape[k + j]);
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const V a = load<V> (win[ch] + k + j), b = load<V> (win[ch] + numTaps - 1 - k - j);
                        farSums[ch][j] += u * (a + b);
                        farDiffs[ch][j] += v * (a - b);
                    }
                }

            V bound{}, low{};
            // Phase by phase, so that only the near pairs stay in registers; `together` channels
            // at a time share each coefficient (where the registers hold both channels' pairs).
            for (size_t first = 0; first < 2; first += together)
            {
                V farSum[together], farDiff[together], nearSum[together][nearTaps],
                    nearDiff[together][nearTaps], estimate[together]{};
                for (size_t c = 0; c < together; ++c)
                {
                    const size_t ch = first + c;
                    farSum[c] = farSums[ch][0] + farSums[ch][1];
                    farDiff[c] = farDiffs[ch][0] + farDiffs[ch][1];
                    for (int j = 0; j < nearTaps; ++j)
                    {
                        const int k = farTaps + j;
                        const V a = load<V> (win[ch] + k), b = load<V> (win[ch] + numTaps - 1 - k);
                        nearSum[c][j] = a + b;
                        nearDiff[c][j] = a - b;
                    }
                }
                for (int p = 0; p < 8; ++p)
                    for (size_t c = 0; c < together; ++c)
                    {
                        V s = farSumScale[p] * farSum[c];
                        for (int j = 0; j < nearTaps; ++j)
                            s += mirrorSumTaps[farTaps + j][p] * nearSum[c][j];
                        if (p == 7)
                        {
                            estimate[c] = max (estimate[c], abs (s));
                            continue;
                        }
                        V d = farDiffScale[p] * farDiff[c];
                        for (int j = 0; j < nearTaps; ++j)
                            d += mirrorDiffTaps[farTaps + j][p] * nearDiff[c][j];
                        estimate[c] = max (estimate[c], abs (s) + abs (d));
                    }
                for (size_t c = 0; c < together; ++c)
                {
                    const size_t ch = first + c;
                    const V slack = splat<V> (estimateSlack * reaches[ch][i / w]);
                    bound = max (bound, max (sure[ch], estimate[c]) + slack);
                    low = max (low, max (sure[ch], estimate[c]) - slack);
                }
            }

            bool needed = false;
            if (on)
            {
                const auto over = bound > aimV;
                for (int lane = 0; lane < w; ++lane)
                    needed = needed || over[lane] != 0;
            }
            if (!needed)
            {
                // No target below 1; the peaks stay bounds until the highest asks for them.
                store (peaks + i, -bound);
                store (lows + i, low);
                store (raw + i, one);
                continue;
            }
        }

        V peak{};
        // `together` channels at a time share each coefficient they load (where the registers
        // hold both channels' sums).
        for (size_t first = 0; first < 2; first += together)
        {
            const float* x[together];
            for (size_t c = 0; c < together; ++c)
                x[c] = line ((int) (first + c)) + W - 1 + i;
            V s[together][8]{}, d[together][7]{};
            for (int k = 0; k < halfTaps; ++k)
            {
                V sum[together];
                for (size_t c = 0; c < together; ++c)
                    sum[c] = load<V> (x[c] + k) + load<V> (x[c] + numTaps - 1 - k);
                for (int p = 0; p < 8; ++p)
                    for (size_t c = 0; c < together; ++c)
                        s[c][p] += mirrorSumTaps[k][p] * sum[c];
            }
            for (int k = 0; k < halfTaps; ++k)
            {
                V diff[together];
                for (size_t c = 0; c < together; ++c)
                    diff[c] = load<V> (x[c] + k) - load<V> (x[c] + numTaps - 1 - k);
                for (int p = 0; p < 7; ++p)
                    for (size_t c = 0; c < together; ++c)
                        d[c][p] += mirrorDiffTaps[k][p] * diff[c];
            }
            for (size_t c = 0; c < together; ++c)
            {
                // Phase 0 is the sample itself (its taps are a single 1 at the centre).
                V m = abs (load<V> (x[c] + centreTap));
                for (int p = 0; p < 7; ++p)
                    m = max (m, abs (s[c][p]) + abs (d[c][p]));
                for (int p = 0; p < (coverShortMeters ? meterPhases : 0); ++p)
                {
                    V sum{};
                    for (int j = 0; j < meterTaps; ++j)
                        sum += meter[p][j] * load<V> (x[c] + meterFirstTap + j);
                    m = max (m, abs (sum));
                }
                peak = max (peak, max (m, abs (s[c][7])));
            }
        }
        const auto over = peak > aimV;
        fineFirst = false;
        for (int lane = 0; lane < w; ++lane)
            fineFirst = fineFirst || over[lane] != 0;
        store (peaks + i, peak);
        store (raw + i, over ? aimV / peak : one);
    }
    // Where a target lies below those of the W samples before it, the gain falls towards it
    // over them: the target is lowered so that the peak and the ramp's pull together stay at
    // the aim, t P + (before - t) pull <= aim (by at most half).
    for (int i = 0; i < n; i += w)
    {
        const V own = load<V> (raw + i);
        const auto below = own < one;
        bool any = false;
        for (int lane = 0; lane < w; ++lane)
            any = any || below[lane] != 0;
        if (!any)
        {
            store (t + W - 1 + i, one);
            continue;
        }
        V before = load<V> (raw + i - W);
        for (int j = 1; j < W; ++j)
            before = min (before, load<V> (raw + i - W + j));
        const auto falls = before > own;
        bool anyFalls = false;
        for (int lane = 0; lane < w; ++lane)
            anyFalls = anyFalls || falls[lane] != 0;
        if (!anyFalls)
        {
            store (t + W - 1 + i, own);
            continue;
        }
        // The alternating sum of the W samples before each one, the larger channel's.
        V pull{};
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* centre = line (ch) + W - 1 + i + centreTap;
            V sum{};
            for (int j = 1; j <= W; ++j)
                sum += (j % 2 == 0 ? 1.0f : -1.0f) * load<V> (centre - j);
            pull = max (pull, abs (sum));
        }
        pull *= broadcast<V> (rampCover / (3.14159265f * (float) W));
        const V p = load<V> (peaks + i);
        const V half = broadcast<V> (0.5f);
        const V lowered = (aimV - before * pull) / max (p - pull, half * p);
        store (t + W - 1 + i, falls ? min (own, max (lowered, half * own)) : own);
    }
    // Mostly every target is 1 (none is above), and so is every window's smallest.
    V below{};
    int j = 0;
    for (; j + w <= W - 1 + n; j += w)
        below = max (below, one - load<V> (t + j));
    float belowOne = largestLane (below);
    for (; j < W - 1 + n; ++j)
        belowOne = std::max (belowOne, 1.0f - t[j]);
    if (belowOne == 0.0f)
    {
        for (int i = 0; i < n; i += w)
            store (windowMin + i, one);
        return;
    }
    for (int i = 0; i < n; i += w)
    {
        V m = load<V> (t + i + W - 1);
        for (int k = 0; k < W - 1; ++k)
            m = min (m, load<V> (t + i + k));
        store (windowMin + i, m);
    }
}

#if QX_SIMD_DISPATCH
// Eight vectors' sums, vector p's in lane p: two rounds of sums of neighbouring lanes within
// each half (each packing two vectors into one), then the halves'.
QX_INLINE Float8 sumsOfEight (const Float8* v) noexcept
{
    auto pack = [] (Float8 a, Float8 b)
    {
        return __builtin_shuffle (a, b, Int8{ 0, 2, 8, 10, 4, 6, 12, 14 }) +
               __builtin_shuffle (a, b, Int8{ 1, 3, 9, 11, 5, 7, 13, 15 });
    };
    const Float8 low = pack (pack (v[0], v[1]), pack (v[2], v[3]));
    const Float8 high = pack (pack (v[4], v[5]), pack (v[6], v[7]));
    return __builtin_shuffle (low, high, Int8{ 0, 1, 2, 3, 8, 9, 10, 11 }) +
           __builtin_shuffle (low, high, Int8{ 4, 5, 6, 7, 12, 13, 14, 15 });
}
#endif

// The same sums as analyse, one sample at a time with the phases in the lanes.
template <typename V>
QX_INLINE float TruePeakGuard::exactPeak (const float* left, const float* right) const noexcept
{
    constexpr int w = lanes<V>;
    using I = typename IntOf<V>::type;
    I reversed{};
    for (int l = 0; l < w; ++l)
        reversed[l] = w - 1 - l;
#if QX_SIMD_DISPATCH
    if constexpr (w == 8)
    {
        // Both channels share each row of taps they load; each phase's partial sums, then all
        // eight phases' totals at once (phase 8 has no difference part).
        const float* x[2] = { left, right };
        alignas (64) float sums[2][halfTaps], diffs[2][halfTaps];
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < halfTaps; k += w)
            {
                const V a = load<V> (x[c] + k), b = permute (load<V> (x[c] + numTaps - w - k), reversed);
                store (sums[c] + k, a + b);
                store (diffs[c] + k, a - b);
            }
        auto rows = [&] (const float (*byPhase)[halfTaps], const float (*of)[halfTaps], int phases, V* out)
        {
#pragma GCC unroll 8
            for (int p = 0; p < 8; ++p)
            {
                V acc[2][2]{};
                if (p < phases)
#pragma GCC unroll 4
                    for (int k = 0; k < halfTaps; k += 2 * w)
                        for (int j = 0; j < 2; ++j)
                        {
                            const V coef = load<V> (byPhase[p] + k + j * w);
                            for (int c = 0; c < 2; ++c)
                                acc[c][j] += coef * load<V> (of[c] + k + j * w);
                        }
                out[p] = acc[0][0] + acc[0][1];
                out[8 + p] = acc[1][0] + acc[1][1];
            }
        };
        V row[16];
        rows (sumByPhase, sums, 8, row);
        const V sumRow[2] = { sumsOfEight (row), sumsOfEight (row + 8) };
        rows (diffByPhase, diffs, 7, row);
        V m = max (abs (sumRow[0]) + abs (sumsOfEight (row)), abs (sumRow[1]) + abs (sumsOfEight (row + 8)));
        if (coverShortMeters)
        {
            // The short meter's phases over all the table's taps (zero past those in use).
            V meterSums[2][8]{};
#pragma GCC unroll 3
            for (int p = 0; p < maxMeterPhases; ++p)
#pragma GCC unroll 3
                for (int j = 0; j < maxMeterTaps; j += w)
                {
                    const V coef = load<V> (meter[p] + j);
                    for (int c = 0; c < 2; ++c)
                        meterSums[c][p] += coef * load<V> (x[c] + meterFirstTap + j);
                }
            m = max (m, max (abs (sumsOfEight (meterSums[0])), abs (sumsOfEight (meterSums[1]))));
        }
        return std::max (std::max (std::abs (left[centreTap]), std::abs (right[centreTap])), largestLane (m));
    }
#endif
    float peak = 0.0f;
    for (const float* x : { left, right })
    {
        // The pairs' sums and differences, then each phase's row of taps over them, taps in
        // the lanes.
        alignas (64) float sums[halfTaps], diffs[halfTaps];
        for (int k = 0; k < halfTaps; k += w)
        {
            const V a = load<V> (x + k), b = permute (load<V> (x + numTaps - w - k), reversed);
            store (sums + k, a + b);
            store (diffs + k, a - b);
        }
        float row[2][8]{};
        for (int p = 0; p < 8; ++p)
        {
            V s[2]{}, d[2]{};
            for (int k = 0; k < halfTaps; k += 2 * w)
                for (int j = 0; j < 2; ++j)
                {
                    s[j] += load<V> (sumByPhase[p] + k + j * w) * load<V> (sums + k + j * w);
                    d[j] += load<V> (diffByPhase[p] + k + j * w) * load<V> (diffs + k + j * w);
                }
            row[0][p] = sumOfLanes (s[0] + s[1]);
            row[1][p] = sumOfLanes (d[0] + d[1]);
        }
        float m = std::abs (x[centreTap]);
        for (int p = 0; p < 7; ++p)
            m = std::max (m, std::abs (row[0][p]) + std::abs (row[1][p]));
        for (int p = 0; p < (coverShortMeters ? meterPhases : 0); ++p)
        {
            float sum = 0.0f;
            for (int j = 0; j < meterTaps; ++j)
                sum += meter[p][j] * x[meterFirstTap + j];
            m = std::max (m, std::abs (sum));
        }
        peak = std::max (peak, std::max (m, std::abs (row[0][7])));
    }
    return peak;
}

float TruePeakGuard::exactPeakAt (const float* left, const float* right) const noexcept
{
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic)
        return exactPeakAvx2 (left, right);
#endif
    return exactPeak<Float4> (left, right);
}

void TruePeakGuard::analyseGeneric (int n, bool on) noexcept
{
    analyse<Float4, 1> (n, on);
}

#if QX_SIMD_DISPATCH
// The guard is the chain's most expensive block: built for AVX2 and AVX-512 as well.
void TruePeakGuard::analyseAvx2 (int n, bool on) noexcept
{
    analyse<Float8, 1> (n, on);
}

float TruePeakGuard::exactPeakAvx2 (const float* left, const float* right) const noexcept
{
    return exactPeak<Float8> (left, right);
}

void TruePeakGuard::analyseAvx512 (int n, bool on) noexcept
{
    analyse<Float16, 2> (n, on);
}
#endif

void TruePeakGuard::guardSubBlock (float* left, float* right, int n, bool on, float& highest) noexcept
{
    const int older = back();
    std::memcpy (line (0) + older, left, sizeof (float) * (size_t) n);
    std::memcpy (line (1) + older, right, sizeof (float) * (size_t) n);

#if QX_SIMD_DISPATCH
    if (simd::cpuTier == simd::Tier::avx512)
        analyseAvx512 (n, on);
    else if (simd::cpuTier == simd::Tier::avx2)
        analyseAvx2 (n, on);
    else
#endif
        analyseGeneric (n, on);

    const int W = window;
    const float* const lineL = line (0);
    const float* const lineR = line (1);

    // The estimated true peak of each sample leaving now, stored W - 1 samples before it: the
    // oldest ones from the rings, the rest from this sub-block.
    const int fromRing = std::min (n, W - 1);
    for (int i = 0, at = ringIndex; i < fromRing; ++i)
    {
        at = at + 1 == W ? 0 : at + 1;
        leavingPeak[i] = peakRing[(size_t) at];
        leavingLow[i] = lowRing[(size_t) at];
    }
    for (int i = fromRing; i < n; ++i)
    {
        leavingPeak[i] = peaks[i - (W - 1)];
        leavingLow[i] = lows[i - (W - 1)];
    }
    const int last = std::max (0, n - W);
    for (int i = last, at = (ringIndex + last) % W; i < n; ++i)
    {
        peakRing[(size_t) at] = peaks[i];
        lowRing[(size_t) at] = lows[i];
        at = at + 1 == W ? 0 : at + 1;
    }

    // Mostly nothing is turned down: with every target of the windows at 1, a gain the release
    // no longer moves (1, or where its steps round to nothing) and every gain of the average at
    // it, nothing changes over the sub-block.
    bool steady = gain == 1.0f + (gain - 1.0f) * releaseCoef;
    for (int i = 0; i < n && steady; ++i)
        steady = windowMin[i] == 1.0f;
    for (int j = 0; j < W && steady; ++j)
        steady = avgRing[(size_t) j] == gain;
    if (steady)
        std::fill (leavingGain, leavingGain + n, (float) std::min (1.0, avgSum / W));
    else
    {
        // Only the release and the running sum wait on the previous sample; both stay in
        // registers (the ring's stores could otherwise alias the members).
        float g = gain;
        double sum = avgSum;
        const float coef = releaseCoef;
        float* const ring = avgRing.data();
        for (int i = 0, at = ringIndex; i < n; ++i)
        {
            const float m = windowMin[i];
            g = g > m ? m : m + (g - m) * coef;

            // A running sum in double: while the gains are at least 2^-24 (peaks below 2^24 times
            // the ceiling) every partial sum is exact and equals the sum taken afresh; it is taken
            // afresh once a round as well, so nothing can drift.
            sum += (double) g - (double) ring[at];
            ring[at] = g;
            at = at + 1 == W ? 0 : at + 1;
            if (at == 0)
                sum = sumOf (ring, W);
            leavingSum[i] = sum;
        }
        gain = g;
        avgSum = sum;
        const double scale = W;
        int i = 0;
#if defined(__SSE2__)
        for (; i + 2 <= n; i += 2)
        {
            const __m128d q = _mm_div_pd (_mm_load_pd (leavingSum + i), _mm_set1_pd (scale));
            _mm_storel_pi ((__m64*) (leavingGain + i), _mm_cvtpd_ps (_mm_min_pd (q, _mm_set1_pd (1.0))));
        }
#endif
        for (; i < n; ++i)
            leavingGain[i] = (float) std::min (1.0, leavingSum[i] / scale);
    }
    ringIndex = (ringIndex + n) % W;

    // Exact leaving peaks raise the highest; bounds raise it by their lower bound and are made
    // exact below if they could still raise it.
    Float4 tops = splat<Float4> (highest);
    int first = 0;
    for (; first + 4 <= n; first += 4)
    {
        const Float4 g = load<Float4> (leavingGain + first), leaving = load<Float4> (leavingPeak + first);
        const auto exact = leaving >= 0.0f;
        tops = max (tops, (exact ? leaving : load<Float4> (leavingLow + first)) * g);
        store (leavingBound + first, exact ? splat<Float4> (-1.0f) : -leaving * g);
    }
    float raised = largestLane (tops);
    for (int i = first; i < n; ++i)
    {
        const float g = leavingGain[i], leaving = leavingPeak[i];
        const bool exact = leaving >= 0.0f;
        const float sure = (exact ? leaving : leavingLow[i]) * g;
        raised = raised < sure ? sure : raised;
        leavingBound[i] = exact ? -1.0f : -leaving * g;
    }
    highest = raised;

    // The sample centreTap + 1 steps back is the one the guard works on now: the first W - 1
    // wait in the delay lines, the rest are still in the lines.
    const int fromDelay = std::min (n, W - 1);
    for (int i = 0; i < fromDelay; ++i)
    {
        left[i] = delayL[(size_t) i] * leavingGain[i];
        right[i] = delayR[(size_t) i] * leavingGain[i];
    }
    for (int i = fromDelay; i < n; ++i)
    {
        left[i] = lineL[i + centreTap] * leavingGain[i];
        right[i] = lineR[i + centreTap] * leavingGain[i];
    }
    std::memcpy (delayL.data(), lineL + n + centreTap, sizeof (float) * (size_t) (W - 1));
    std::memcpy (delayR.data(), lineR + n + centreTap, sizeof (float) * (size_t) (W - 1));

    // The leaving sample i came in W - 1 samples before the sub-block's sample i: its window
    // starts at i. Only a bound above every lower bound seen in the call needs the exact peak.
    // The largest bound first: its exact value usually settles the rest.
    for (;;)
    {
        Float4 bounds = splat<Float4> (-1.0f);
        int i = 0;
        for (; i + 4 <= n; i += 4)
            bounds = max (bounds, load<Float4> (leavingBound + i));
        float top = largestLane (bounds);
        for (; i < n; ++i)
            top = std::max (top, leavingBound[i]);
        if (!(top > highest))
            break;
        const int best = (int) (std::find (leavingBound, leavingBound + n, top) - leavingBound);
        highest = std::max (highest, exactPeakAt (lineL + best, lineR + best) * leavingGain[best]);
        leavingBound[best] = -1.0f;
    }

    // The targets of the last W - 1 samples open the next sub-block's windows, and the inputs
    // its windows reach back to move to the front of the lines.
    std::memmove (targets.data(), targets.data() + n, sizeof (float) * (size_t) (W - 1));
    std::memmove (rawTargets.data(), rawTargets.data() + n, sizeof (float) * (size_t) W);
    std::memmove (line (0), line (0) + n, sizeof (float) * (size_t) older);
    std::memmove (line (1), line (1) + n, sizeof (float) * (size_t) older);
}
} // namespace qx
