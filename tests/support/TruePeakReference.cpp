/*
 * Measures peaks between samples by running the signal through 15 interpolation filters, one for
 * each sixteenth of a sample, in the frequency domain. Kernels turns a design into the filters'
 * spectra; referenceTruePeaks then cuts the input into overlapping blocks, transforms each block
 * once and multiplies it by each spectrum in turn. Phase 0 needs no filter, as it is the samples
 * themselves. The inverse transform leaves out its 1 / N because the spectra already carry it, so
 * those two must change together.
 */
#include "TruePeakReference.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace qdtest
{
double besselI0 (double v)
{
    // Each term is the one before times (v / 2m) squared, which avoids separate powers and
    // factorials: for v = 2 the terms run 1, 1, 0.25, and so on.
    double sum = 1.0, term = 1.0;
    for (int m = 1; m < 60; ++m)
    {
        const double q = v / (2.0 * m);
        term *= q * q;
        sum += term;
    }
    return sum;
}

namespace
{
using Complex = std::complex<double>;
constexpr double refPi = 3.14159265358979323846;
constexpr int refPhases = 16, maxTaps = 1024;
constexpr int fftOrder = 13, fftSize = 1 << fftOrder; // room for the longest taps

// In-place radix-2 transform; inverse without the 1 / N.
struct Fft
{
    std::vector<Complex> twiddles;
    std::vector<int> reversed;

    Fft() : twiddles (fftSize / 2), reversed (fftSize)
    {
        for (int k = 0; k < fftSize / 2; ++k)
            twiddles[(size_t) k] = std::polar (1.0, -2.0 * refPi * k / fftSize);
        for (int i = 0; i < fftSize; ++i)
        {
            int r = 0;
            for (int b = 0; b < fftOrder; ++b)
                r |= ((i >> b) & 1) << (fftOrder - 1 - b);
            reversed[(size_t) i] = r;
        }
    }

    void transform (Complex* x, bool inverse) const
    {
        // Bit reversal pairs up positions (1 with 4096), so swapping only when i is the smaller
        // keeps the second visit from undoing the first.
        for (int i = 0; i < fftSize; ++i)
            if (i < reversed[(size_t) i])
                std::swap (x[i], x[reversed[(size_t) i]]);
        for (int half = 1; half < fftSize; half *= 2)
        {
            const int step = fftSize / (2 * half);
            for (int start = 0; start < fftSize; start += 2 * half)
                for (int j = 0; j < half; ++j)
                {
                    Complex w = twiddles[(size_t) (j * step)];
                    if (inverse)
                        w = std::conj (w);
                    const Complex a = x[start + j], b = x[start + j + half] * w;
                    x[start + j] = a + b;
                    x[start + j + half] = a - b;
                }
        }
    }
};

// Phase p's taps reversed for convolution and transformed: (g_p * x)[n + taps - 1 - centre] is
// the value p / 16 of a sample after x[n].
struct Kernels
{
    const Fft& fft;
    const int refTaps, refCentre;
    std::vector<std::vector<Complex>> spectra; // phases 1 to 15

    Kernels (const Fft& transform, TruePeakDesign design)
        : fft (transform), refTaps (design.tapsPerPhase), refCentre (design.tapsPerPhase / 2 - 1)
    {
        const double i0OfBeta = besselI0 (design.beta);
        for (int p = 1; p < refPhases; ++p)
        {
            std::vector<double> c ((size_t) refTaps);
            double sum = 0.0;
            for (int k = 0; k < refTaps; ++k)
            {
                // Distance from tap k to the wanted point, in samples. As p runs from 1 to 15, t
                // is never a whole number, so the sinc below cannot divide by zero.
                const double t = (k - refCentre) - p / (double) refPhases;
                const double u = t / (refTaps / 2);
                const double w =
                    std::abs (u) >= 1.0 ? 0.0 : besselI0 (design.beta * std::sqrt (1.0 - u * u)) / i0OfBeta;
                c[k] = std::sin (refPi * t) / (refPi * t) * w;
                sum += c[k];
            }
            std::vector<Complex> g ((size_t) fftSize);
            // Dividing by sum makes a constant signal pass at exactly its own level in every
            // phase.
            for (int k = 0; k < refTaps; ++k)
                g[(size_t) (refTaps - 1 - k)] = c[k] / sum / fftSize;
            fft.transform (g.data(), false);
            spectra.push_back (std::move (g));
        }
    }
};
} // namespace

std::vector<double> referenceTruePeaks (const float* left, const float* right, size_t frames,
                                        size_t sliceLength, TruePeakDesign design)
{
    static const Fft fft;
    // An unusable design gives an empty result, which referenceTruePeak turns into 0.
    if (design.tapsPerPhase < 2 || design.tapsPerPhase > maxTaps || design.tapsPerPhase % 2 != 0)
        return {};
    const Kernels kernels (fft, design);
    const int refTaps = kernels.refTaps, refCentre = kernels.refCentre;
    if (sliceLength == 0)
        sliceLength = std::max<size_t> (frames, 1);
    // Rounded up, so a shorter last slice gets its own entry: 2500 frames in slices of 1000 give
    // 3.
    std::vector<double> peaks ((frames + sliceLength - 1) / sliceLength, 0.0);
    auto raise = [&] (long n, double v)
    {
        double& peak = peaks[(size_t) n / sliceLength];
        peak = std::max (peak, v);
    };
    for (size_t n = 0; n < frames; ++n)
        raise ((long) n, std::max (std::abs ((double) left[n]), right ? std::abs ((double) right[n]) : 0.0));

    // Overlap-save with both channels in one complex signal: the taps are real, so each channel
    // stays in its own part.
    const int shift = refTaps - 1 - refCentre; // output n sits at block position n - start + shift
    const int valid = fftSize - (refTaps - 1);
    std::vector<Complex> block ((size_t) fftSize), product ((size_t) fftSize);
    for (long first = 0; first < (long) frames; first += valid)
    {
        // The first refTaps - 1 outputs of a block wrap around and are skipped. With 128 taps,
        // shift is 64 and start is first - 63, so output first is read at position 127 and the
        // 8065 valid outputs end at 8191.
        const long start = first - (refTaps - 1) + shift; // input index at block position 0
        for (int m = 0; m < fftSize; ++m)
        {
            const long i = start + m;
            // Positions before the first and after the last sample are filled with silence.
            const bool inside = i >= 0 && i < (long) frames;
            block[(size_t) m] = inside ? Complex (left[i], right ? right[i] : 0.0f) : Complex();
        }
        kernels.fft.transform (block.data(), false);
        const long last = std::min<long> (first + valid, (long) frames);
        for (const auto& spectrum : kernels.spectra)
        {
            for (int m = 0; m < fftSize; ++m)
                product[(size_t) m] = block[(size_t) m] * spectrum[(size_t) m];
            kernels.fft.transform (product.data(), true);
            for (long n = first; n < last; ++n)
            {
                const Complex v = product[(size_t) (n - start + shift)];
                // The parts are compared separately; the magnitude of v would mix the two
                // channels.
                raise (n, std::max (std::abs (v.real()), std::abs (v.imag())));
            }
        }
    }
    return peaks;
}
} // namespace qdtest
