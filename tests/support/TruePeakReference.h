#pragma once

// The true-peak reference of the ceiling checks: 16 points per sample through a Kaiser-windowed
// sinc in double (each phase normalised to unity gain), computed by fast convolution, so whole
// renders at high rates measure in seconds; the signal is taken as silent before and after.
// Content close to the Nyquist frequency reads differently by every finite interpolator, and
// differently again where its level moves (its peaks reach far from where it changes): the
// design is the caller's.
#include <cstddef>
#include <vector>

namespace qdtest
{
// The zeroth-order modified Bessel function of the first kind, by its series (the Kaiser window).
double besselI0 (double v);

struct TruePeakDesign
{
    int tapsPerPhase; // an even number up to 1024
    double beta;      // the Kaiser window's
};
// 128 taps a phase: flat within 0.04 dB up to 0.485 of the rate.
constexpr TruePeakDesign fineTruePeak{ 128, 5.0 };
// 1024 taps a phase: flat within 0.001 dB up to 0.497 of the rate.
constexpr TruePeakDesign longTruePeak{ 1024, 8.0 };

// The highest magnitude on the 16x grid over both channels (right may be null), per slice of
// sliceLength samples (the whole signal when 0); full context at every slice edge.
std::vector<double> referenceTruePeaks (const float* left, const float* right, size_t frames,
                                        size_t sliceLength = 0, TruePeakDesign design = fineTruePeak);

inline double referenceTruePeak (const float* left, const float* right, size_t frames,
                                 TruePeakDesign design = fineTruePeak)
{
    const auto peaks = referenceTruePeaks (left, right, frames, 0, design);
    return peaks.empty() ? 0.0 : peaks.front();
}
} // namespace qdtest
