#include "dsp/TruePeakGuard.h"

#include "dsp/Smoothing.h"

#include <algorithm>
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
            }
    }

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

    historyL.assign (2 * numTaps, 0.0f);
    historyR.assign (2 * numTaps, 0.0f);
    delayL.assign ((size_t) window - 1, 0.0f);
    delayR.assign ((size_t) window - 1, 0.0f);
    targets.assign ((size_t) (window - 1 + subBlock + 16), 1.0f);
    avgRing.assign ((size_t) window, 1.0f);
    peakRing.assign ((size_t) window, 0.0f);
    historyIndex = delayIndex = ringIndex = 0;
    avgSum = window;
    gain = 1.0f;
    releaseFor = -1.0f;
}

void TruePeakGuard::setParameters (float ceilingLinear, float releaseMs) noexcept
{
    ceiling = ceilingLinear;
    aim = ceilingLinear * std::pow (10.0f, -headroomDb * 0.05f);
    if (releaseMs == releaseFor && sampleRate == rateFor)
        return;
    releaseFor = releaseMs;
    rateFor = sampleRate;
    releaseCoef = releaseCoefficient (releaseMs, sampleRate);
}

float TruePeakGuard::process (float* left, float* right, int numSamples, bool on) noexcept
{
    if (historyL.empty())
        return 0.0f;
    float highest = 0.0f;
    for (int start = 0; start < numSamples; start += subBlock)
        highest = std::max (highest, guardSubBlock (left + start, right + start,
                                                    std::min (subBlock, numSamples - start), on));
    return highest;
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
    for (int i = 0; i < n; i += w)
    {
        V peak{};
        // `together` channels at a time share each coefficient they load (where the registers
        // hold both channels' sums).
        for (size_t first = 0; first < 2; first += together)
        {
            const float* x[together];
            for (size_t c = 0; c < together; ++c)
                x[c] = line[first + c] + i;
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
        store (peaks + i, peak);
        const V c = broadcast<V> (aim);
        const V one = broadcast<V> (1.0f);
        store (t + W - 1 + i, on ? (peak > c ? c / peak : one) : one);
    }
    for (int i = 0; i < n; i += w)
    {
        V m = load<V> (t + i + W - 1);
        for (int j = 0; j < W - 1; ++j)
            m = min (m, load<V> (t + i + j));
        store (windowMin + i, m);
    }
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

void TruePeakGuard::analyseAvx512 (int n, bool on) noexcept
{
    analyse<Float16, 2> (n, on);
}
#endif

float TruePeakGuard::guardSubBlock (float* left, float* right, int n, bool on) noexcept
{
    // The input in time order from numTaps - 1 samples back; then the history takes the new
    // samples.
    float* const in[2] = { left, right };
    std::vector<float>* const history[2] = { &historyL, &historyR };
    for (int ch = 0; ch < 2; ++ch)
    {
        float* h = history[ch]->data();
        std::memcpy (line[ch], h + historyIndex + 1, sizeof (float) * (numTaps - 1));
        std::memcpy (line[ch] + numTaps - 1, in[ch], sizeof (float) * (size_t) n);
        int index = historyIndex;
        for (int i = 0; i < n; ++i)
        {
            h[index] = h[index + numTaps] = in[ch][i];
            index = (index + 1) & (numTaps - 1);
        }
    }
    historyIndex = (historyIndex + n) & (numTaps - 1);

#if QX_SIMD_DISPATCH
    if (simd::cpuTier == simd::Tier::avx512)
        analyseAvx512 (n, on);
    else if (simd::cpuTier == simd::Tier::avx2)
        analyseAvx2 (n, on);
    else
#endif
        analyseGeneric (n, on);

    const int W = window;
    const int delayLength = W - 1;
    float highest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float m = windowMin[i];
        gain = gain > m ? m : m + (gain - m) * releaseCoef;

        // A running sum in double: while the gains are at least 2^-24 (peaks below 2^24 times the
        // ceiling) every partial sum is exact and equals the sum taken afresh; it is taken afresh
        // once a round as well, so nothing can drift.
        avgSum += (double) gain - (double) avgRing[(size_t) ringIndex];
        avgRing[(size_t) ringIndex] = gain;
        const int next = ringIndex + 1 == W ? 0 : ringIndex + 1;
        if (next == 0)
            avgSum = sumOf (avgRing.data(), W);
        const float g = (float) std::min (1.0, avgSum / W);

        highest = std::max (highest, peakRing[(size_t) next] * g);
        peakRing[(size_t) ringIndex] = peaks[i];
        ringIndex = next;

        // The sample centreTap + 1 steps back is the one the guard works on now.
        left[i] = delayL[(size_t) delayIndex] * g;
        right[i] = delayR[(size_t) delayIndex] * g;
        delayL[(size_t) delayIndex] = line[0][i + centreTap];
        delayR[(size_t) delayIndex] = line[1][i + centreTap];
        delayIndex = delayIndex + 1 == delayLength ? 0 : delayIndex + 1;
    }
    // The targets of the last W - 1 samples open the next sub-block's windows.
    std::memmove (targets.data(), targets.data() + n, sizeof (float) * (size_t) (W - 1));
    return highest;
}
} // namespace qx
