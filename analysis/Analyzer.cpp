/*
 * Collects stereo audio in a lock-free ring and turns it into running sums and histograms that can
 * be read as a result at any point. prepare must come first, since push and pump do nothing while
 * the ring is empty of storage. pump drains the ring into the meter and into half-overlapping
 * frames, and analyseFrame adds each loud enough frame to the accumulators. getResult derives
 * averages, ratios and percentiles from those without changing them. The lock covers pump,
 * getResult, reset and prepare; push shares only the ring and its two positions with them.
 */
#include "analysis/Analyzer.h"

#include "dsp/Simd.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// 1 / (4096 * 1536 / 2), 1536 being the sum of the squared window: turns |X|² of the
// unnormalised DFT into power, so a sine of peak a reads a² / 2 over its bins.
constexpr double powerScale = 3.1789143880208332e-7;

// Inverse of levelBin up to half a bin: bin 0 gives -99.75 and bin 219 gives 9.75, so a reported
// level is within 0.25 dB of the measured one inside the range.
float centreOf (int bin) noexcept
{
    return -100.0f + 0.5f * ((float) bin + 0.5f);
}

// The sum of |X[j]|² over bins from ... to - 1 (re/im pairs), in double, in four partial sums.
double spanPower (const float* bins, int from, int to) noexcept
{
    double part[4]{};
    // Two bins fill the four sums per step; an odd last bin falls to the second loop. For bins 2
    // to 4, the first loop takes 2 and 3 and the second takes 4.
    int j = from;
    for (; j + 1 < to; j += 2)
        for (int k = 0; k < 4; ++k)
        {
            const double v = bins[2 * j + k];
            part[k] += v * v;
        }
    for (; j < to; ++j)
    {
        const double re = bins[2 * j], im = bins[2 * j + 1];
        part[0] += re * re;
        part[1] += im * im;
    }
    return (part[0] + part[1]) + (part[2] + part[3]);
}

// An exponent of all ones marks both infinity (0x7f800000) and not-a-number, whatever the sign;
// 1.0f is 0x3f800000 and passes. The flags are gathered without leaving the loop early.
bool allFinite (const float* x, int n) noexcept
{
    uint32_t bad = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, x + i, sizeof bits);
        bad |= (uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
    }
    return bad == 0;
}
} // namespace

Analyzer::Analyzer() = default;

Analyzer::~Analyzer() = default;

void Analyzer::prepare (double newSampleRate)
{
    const juce::ScopedLock sl (lock);
    // An unusable rate keeps the previous one, so the bin search and the divisions by the rate
    // stay valid.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;

    readPos.store (0);
    writePos.store (0);
    fifoL.assign ((size_t) capacity, 0.0f);
    fifoR.assign ((size_t) capacity, 0.0f);
    frameL.assign ((size_t) frameSize, 0.0f);
    frameR.assign ((size_t) frameSize, 0.0f);
    window.resize ((size_t) frameSize);
    // Hann window with period frameSize, not frameSize - 1. Its squares sum to 3/8 of 4096, the
    // 1536 in powerScale, so a change of window or frame size needs a new powerScale.
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos ((float) i * 6.2831855f * (1.0f / (float) frameSize));

    // Found first because the other searches start from it, which keeps every boundary at or above
    // 20 Hz. At 44.1 kHz a bin is 10.77 Hz wide, so 20 Hz gives bin 2 and 150 Hz gives bin 14.
    firstBin = firstBinFrom (1, BandInfo::edges[0]);
    for (int k = 0; k <= BandInfo::numBands; ++k)
        bandStart[k] = firstBinFrom (firstBin, BandInfo::edges[k]);
    binAt150 = firstBinFrom (firstBin, 150.0f);
    splitLowBin = firstBinFrom (firstBin, splitLow);
    // The max keeps the region boundaries in order when the high split lies below the low one; the
    // middle region is then empty.
    splitHighBin = std::max (splitLowBin, firstBinFrom (firstBin, splitHigh));

    meter.prepare (sampleRate);
    clearAnalysis();
}

void Analyzer::push (const float* left, const float* right, int numSamples)
{
    if (numSamples <= 0 || fifoL.empty())
        return;

    const int w = writePos.load (std::memory_order_relaxed);
    const int r = readPos.load (std::memory_order_acquire);
    // Adding capacity keeps the difference positive after the write position has wrapped: w = 100
    // and r = 262000 give 244.
    const int queued = (w - r + capacity) % capacity;
    // One slot stays free, because equal positions mean an empty ring; a completely full one would
    // look the same.
    if (capacity - 1 - queued < numSamples)
        return;

    const int first = std::min (numSamples, capacity - w);
    std::memcpy (fifoL.data() + w, left, sizeof (float) * (size_t) first);
    std::memcpy (fifoR.data() + w, right, sizeof (float) * (size_t) first);
    if (numSamples > first)
    {
        std::memcpy (fifoL.data(), left + first, sizeof (float) * (size_t) (numSamples - first));
        std::memcpy (fifoR.data(), right + first, sizeof (float) * (size_t) (numSamples - first));
    }
    // Published last, with release, so a reader that sees the new position also sees the samples
    // copied before it.
    writePos.store ((w + numSamples) % capacity, std::memory_order_release);
}

int Analyzer::getNumQueued() const noexcept
{
    const int w = writePos.load (std::memory_order_acquire);
    const int r = readPos.load (std::memory_order_acquire);
    return (w - r + capacity) % capacity;
}

void Analyzer::pump (float newSplitLow, float newSplitHigh)
{
    const juce::ScopedLock sl (lock);
    juce::ScopedNoDenormals noDenormals;
    // Written as a negated equality so that a split that is not a number always counts as changed.
    // The bins are searched again only on a change, and the new splits apply to frames analysed
    // from here on.
    if (!(newSplitLow == splitLow && newSplitHigh == splitHigh))
    {
        splitLow = newSplitLow;
        splitHigh = newSplitHigh;
        splitLowBin = firstBinFrom (firstBin, splitLow);
        splitHighBin = std::max (splitLowBin, firstBinFrom (firstBin, splitHigh));
    }
    if (fifoL.empty())
        return;

    const int w = writePos.load (std::memory_order_acquire);
    const int r = readPos.load (std::memory_order_relaxed);
    const int queued = (w - r + capacity) % capacity;
    // The queued samples can wrap round the end of the ring, hence two pieces. With r = 260000 and
    // 5000 queued, the first has 2144 samples and the second 2856 from index 0.
    const int firstLength = std::min (queued, capacity - r);
    const struct
    {
        int start, length;
    } pieces[2]{ { r, firstLength }, { 0, queued - firstLength } };

    for (auto piece : pieces)
    {
        if (piece.length <= 0)
            continue;
        const float* l = fifoL.data() + piece.start;
        const float* rr = fifoR.data() + piece.start;
        // The whole piece goes to the meter first, so a frame's short-term reading includes it.
        meter.process (l, rr, piece.length);

        for (int done = 0; done < piece.length;)
        {
            const int run = std::min (frameSize - frameFill, piece.length - done);
            std::copy (l + done, l + done + run, frameL.begin() + frameFill);
            std::copy (rr + done, rr + done + run, frameR.begin() + frameFill);
            frameFill += run;
            done += run;
            if (frameFill == frameSize)
            {
                analyseFrame();
                // The newer half becomes the older half of the next frame. After the first 4096
                // samples, every further 2048 complete a frame; a partial frame waits in frameL
                // and frameR for the next pump.
                std::copy (frameL.begin() + hop, frameL.end(), frameL.begin());
                std::copy (frameR.begin() + hop, frameR.end(), frameR.begin());
                frameFill = hop;
            }
        }
    }

    // Moved only after the samples have been used, since this hands their slots back to push for
    // overwriting.
    readPos.store ((r + queued) % capacity, std::memory_order_release);
}

void Analyzer::analyseFrame()
{
    const float* L = frameL.data();
    const float* R = frameR.data();

    // Four partial sums of each (one per lane of four samples), so that no addition waits for
    // the one before it; the products are taken in float and summed in double.
    using qx::simd::Double2;
    using qx::simd::Float4;
    using qx::simd::Int4;
    Double2 powers[2]{}, lrs[2]{}, lls[2]{}, rrs[2]{};
    Float4 peaks{};
    const auto add = [] (Double2 (&sum)[2], Float4 v, double scale)
    {
        sum[0] += scale * __builtin_convertvector(__builtin_shufflevector (v, v, 0, 1), Double2);
        sum[1] += scale * __builtin_convertvector(__builtin_shufflevector (v, v, 2, 3), Double2);
    };
    // Clears the sign bit of each lane, which gives the absolute value without a branch.
    const auto magnitude = [] (Float4 v)
    {
        Int4 bits;
        std::memcpy (&bits, &v, sizeof v);
        bits &= 0x7fffffff;
        std::memcpy (&v, &bits, sizeof v);
        return v;
    };
    // Only the newer half is measured here, as the older half was the newer one of the frame
    // before; starting at 0 would count those samples twice. The spectrum below still uses the
    // whole frame.
    for (int i = hop; i < frameSize; i += 4)
    {
        Float4 l, r;
        std::memcpy (&l, L + i, sizeof l);
        std::memcpy (&r, R + i, sizeof r);
        const Float4 l2 = l * l, r2 = r * r;
        add (powers, l2 + r2, 0.5);
        add (lrs, l * r, 1.0);
        add (lls, l2, 1.0);
        add (rrs, r2, 1.0);
        const Float4 al = magnitude (l), ar = magnitude (r);
        const Float4 m = al < ar ? ar : al;
        peaks = peaks < m ? m : peaks;
    }
    const auto total = [] (const Double2 (&x)[2]) { return (x[0][0] + x[0][1]) + (x[1][0] + x[1][1]); };
    const double power = total (powers), lr = total (lrs), ll = total (lls), rr = total (rrs);
    const float peak = std::max (std::max (peaks[0], peaks[1]), std::max (peaks[2], peaks[3]));

    // A non-finite sample anywhere in the frame (the FFT sees both halves) would poison every
    // sum for good: such a frame leaves no trace, like silence.
    if (!std::isfinite (power) || !allFinite (L, frameSize) || !allFinite (R, frameSize))
        return;
    // power sums the mean square of the two channels over hop samples, so the threshold is about
    // -55 dB. Returning before the frame count rises keeps pauses out of the averages, the
    // histograms and the analysed seconds.
    if (power / hop < 3.0e-6)
        return;

    ++frames;
    sumLR += lr;
    sumLL += ll;
    sumRR += rr;

    // The floor of 1.0e-9 keeps the logarithm finite. A peak of 0.5 is -6.02 dB and lands in bin
    // 187, whose centre reads -6.25 dB.
    ++peakHist[levelBin (20.0f * std::log10 (std::max (1.0e-9f, peak)))];
    const float s = meter.shortTerm.load();
    if (s > -70.0f)
        ++shortTermHist[levelBin (s)];

    float* midIn = fftMid.getInput();
    float* sideIn = fftSide.getInput();
    for (int i = 0; i < frameSize; ++i)
    {
        // With the factor 0.5 on both, mid and side power add up to the mean of left and right
        // power, so the band levels need no separate left and right transforms.
        midIn[i] = (L[i] + R[i]) * 0.5f * window[(size_t) i];
        sideIn[i] = (L[i] - R[i]) * 0.5f * window[(size_t) i];
    }
    // Bins 0 ... 2048 as re/im pairs.
    const float* mid = fftMid.transform();
    const float* side = fftSide.transform();

    // The bins from 20 Hz up to the Nyquist bin in spans that share one band, one side of
    // 150 Hz and one region; each span is summed once (|X|² straight from re and im, without
    // the square root and the square of a magnitude).
    int cuts[BandInfo::numBands + 5];
    int numCuts = 0;
    for (int k = 0; k <= BandInfo::numBands; ++k)
        cuts[numCuts++] = bandStart[k];
    cuts[numCuts++] = binAt150;
    cuts[numCuts++] = splitLowBin;
    cuts[numCuts++] = splitHighBin;
    cuts[numCuts++] = numBins;
    // Sorting lets the splits fall anywhere among the band edges. Coinciding cuts give empty
    // spans, which the loop skips.
    std::sort (cuts, cuts + numCuts);

    double region[3]{ 0.0, 0.0, 0.0 };
    int band = 0;
    for (int c = 0; c + 1 < numCuts; ++c)
    {
        const int from = cuts[c], to = cuts[c + 1];
        if (from < firstBin || from >= to)
            continue;
        const double m2 = spanPower (mid, from, to), s2 = spanPower (side, from, to);
        const double a = (m2 + s2) * powerScale;

        // Spans arrive in rising order, so band only moves forward, passing over empty bands. From
        // 20 kHz up it equals numBands: that power still counts for the regions and the side/mid
        // sums, but for no band.
        while (band < BandInfo::numBands && from >= bandStart[band + 1])
            ++band;
        if (band < BandInfo::numBands)
            bandPower[band] += a;

        if (from < binAt150)
        {
            sideLo += s2;
            midLo += m2;
        }
        else
        {
            sideHi += s2;
            midHi += m2;
        }

        region[from < splitLowBin ? 0 : (from < splitHighBin ? 1 : 2)] += a;
    }

    // The three region powers enter the histograms once per counted frame; an empty region reads
    // -120 dB and falls into bin 0.
    for (int k = 0; k < 3; ++k)
        ++regionHist[k][levelBin (10.0f * std::log10 ((float) region[k] + 1.0e-12f))];
}

int Analyzer::firstBinFrom (int from, float hz) const noexcept
{
    for (int j = std::max (from, 1); j < numBins; ++j)
        if (!((float) ((double) j * sampleRate / frameSize) < hz))
            return j;
    return numBins;
}

int Analyzer::levelBin (float level) noexcept
{
    const float x = (level + 100.0f) * 2.0f;
    if (!(x >= 1.0f)) // below bin 1, and not-a-number
        return 0;
    // Limited before the conversion, because casting a float beyond the range of int is undefined.
    // Levels from 9.5 dB up share the last bin.
    if (x >= (float) (histBins - 1))
        return histBins - 1;
    return (int) x;
}

float Analyzer::percentile (const int64_t (&hist)[histBins], float q) noexcept
{
    int64_t n = 0;
    for (auto c : hist)
        n += c;
    if (n == 0)
        return -100.0f;

    // For 10 counts and q = 0.9 the target is 9, so the ninth lowest value decides. The return
    // after the loop is reached only if the target exceeds the total.
    const double target = std::ceil ((double) n * (double) q);
    int64_t running = 0;
    for (int i = 0; i < histBins; ++i)
    {
        running += hist[i];
        if ((double) running >= target)
            return centreOf (i);
    }
    return 10.0f;
}

AnalysisResult Analyzer::getResult() const
{
    const juce::ScopedLock sl (lock);
    AnalysisResult result;
    const float nyquist = (float) (sampleRate * 0.5);
    for (int k = 0; k < BandInfo::numBands; ++k)
        result.bandCovered[k] = BandInfo::edges[k] < nyquist;
    if (frames == 0)
        return result;

    // Counted in hops, not frames, because of the overlap: 100 frames at 44.1 kHz are 4.64
    // seconds.
    result.seconds = (double) frames * hop / sampleRate;

    for (int k = 0; k < BandInfo::numBands; ++k)
    {
        const float lo = BandInfo::edges[k], hi = BandInfo::edges[k + 1];
        // A band cut by the Nyquist frequency is divided by the width it really has: at 32 kHz the
        // 12-20 kHz band spans log2(16 / 12) = 0.415 octaves. The minimum of 0.1 prevents a zero
        // or negative width for a band wholly above Nyquist.
        const float octaves = std::max (0.1f, std::log2 (nyquist < hi ? nyquist / lo : hi / lo));
        const float p = (float) (bandPower[k] / (double) frames);
        result.bandDb[k] = 10.0f * std::log10 (p / octaves + 1.0e-20f);
    }

    result.integratedLufs = meter.integrated.load();
    // These sums carry no powerScale, which cancels in the ratio. The tiny terms give 0 dB when
    // both are empty and keep the logarithm finite when one is.
    result.sideMidDb = 10.0f * std::log10 ((float) ((sideHi + 1.0e-20) / (midHi + 1.0e-20)));
    result.lowSideMidDb = 10.0f * std::log10 ((float) ((sideLo + 1.0e-20) / (midLo + 1.0e-20)));
    // Identical channels give 1 and inverted ones -1. The added term avoids 0 / 0 when one channel
    // is silent, which then reads 0.
    result.correlation = (float) (sumLR / std::sqrt (sumLL * sumRR + 1.0e-30));

    result.peakDb = percentile (peakHist, 0.9f);
    result.lowDb = percentile (regionHist[0], 0.9f);
    result.midDb = percentile (regionHist[1], 0.9f);
    result.highDb = percentile (regionHist[2], 0.9f);

    // Loudness range: short-term values from 20 LU below their own power mean (those above
    // -70 LUFS, the only ones counted). Gating at the programme's integrated loudness instead
    // would put the gate right on the quiet level of a 20 LU step and drop it.
    double count = 0.0, energy = 0.0;
    for (int i = 0; i < histBins; ++i)
    {
        count += (double) shortTermHist[i];
        energy += (double) shortTermHist[i] * std::pow (10.0, 0.1 * centreOf (i));
    }
    // Half the readings at -20 and half at -40 have a power mean near -23, so the gate sits near
    // -43 and both levels survive: the range comes out at 20 LU.
    const float gate =
        count > 0.0 ? std::max ((float) (10.0 * std::log10 (energy / count)) - 20.0f, -70.0f) : -70.0f;
    int64_t gated[histBins]{};
    for (int i = 0; i < histBins; ++i)
        gated[i] = centreOf (i) >= gate ? shortTermHist[i] : 0;
    result.lra = percentile (gated, 0.95f) - percentile (gated, 0.1f);
    return result;
}

void Analyzer::reset()
{
    const juce::ScopedLock sl (lock);
    // Empties the queue by moving only the reader's position, so push may keep running. The lock
    // keeps pump from moving the same position meanwhile.
    readPos.store (writePos.load (std::memory_order_acquire), std::memory_order_release);
    meter.reset();
    clearAnalysis();
}

// Frame fill and accumulators; the meter is reset by the callers.
void Analyzer::clearAnalysis()
{
    frameFill = 0;
    frames = 0;
    std::fill (std::begin (bandPower), std::end (bandPower), 0.0);
    sideHi = midHi = sideLo = midLo = 0.0;
    sumLR = sumLL = sumRR = 0.0;
    std::fill (std::begin (peakHist), std::end (peakHist), int64_t{ 0 });
    std::fill (std::begin (shortTermHist), std::end (shortTermHist), int64_t{ 0 });
    for (auto& h : regionHist)
        std::fill (std::begin (h), std::end (h), int64_t{ 0 });
}
