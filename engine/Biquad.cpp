/*
 * Turns a filter shape, frequency, gain and q into the coefficients of one second-order section.
 * Each design takes the cosine and sine of the limited frequency from trigOf, forms six raw terms
 * and hands them to store, which scales them for process. A new design leaves the delay state
 * alone, so a running filter can be retuned; reset clears that state.
 */
#include "engine/Biquad.h"

#include <algorithm>
#include <cmath>

namespace qx
{
namespace
{
struct Trig
{
    double cosw, sinw;
};

Trig trigOf (double sampleRate, double frequency) noexcept
{
    const double w0 =
        2.0 * 3.14159265358979323846 * Biquad::limitFrequency (sampleRate, frequency) / sampleRate;
    return { std::cos (w0), std::sin (w0) };
}
} // namespace

double Biquad::limitFrequency (double sampleRate, double frequency) noexcept
{
    // At audio rates both limits keep the angle strictly between 0 and pi, so its sine, and with
    // it alpha for a positive q, stays above zero. At 44100 Hz the upper limit is 21609 Hz.
    if (frequency < 5.0)
        return 5.0;
    return std::min (frequency, 0.49 * sampleRate);
}

void Biquad::reset() noexcept
{
    z1[0] = z1[1] = z2[0] = z2[1] = 0.0;
}

void Biquad::store (double nb0, double nb1, double nb2, double na0, double na1, double na2) noexcept
{
    b0 = nb0 / na0;
    b1 = nb1 / na0;
    b2 = nb2 / na0;
    a1 = na1 / na0;
    a2 = na2 / na0;
}

void Biquad::setHighPass (double sampleRate, double frequency, double q) noexcept
{
    const auto [c, s] = trigOf (sampleRate, frequency);
    const double alpha = s / (2.0 * q);
    // The first three terms sum to zero, so a constant input is removed, while at half the sample
    // rate the gain is 1.
    store ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void Biquad::setLowPass (double sampleRate, double frequency, double q) noexcept
{
    const auto [c, s] = trigOf (sampleRate, frequency);
    const double alpha = s / (2.0 * q);
    store ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void Biquad::setPeak (double sampleRate, double frequency, double gainDb, double q) noexcept
{
    const auto [c, s] = trigOf (sampleRate, frequency);
    const double alpha = s / (2.0 * q);
    const double A = std::pow (10.0, gainDb / 40.0);
    // A multiplies alpha above and divides it below, so the gain at the centre is A squared: +6 dB
    // gives A = 1.41 and a factor of about 2. At 0 dB both halves are equal and the signal passes
    // unchanged.
    store (1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A);
}

void Biquad::setLowShelf (double sampleRate, double frequency, double gainDb, double q) noexcept
{
    const auto [c, s] = trigOf (sampleRate, frequency);
    const double alpha = s / (2.0 * q);
    const double A = std::pow (10.0, gainDb / 40.0);
    const double k = 2.0 * std::sqrt (A) * alpha;
    // The gain is A squared at 0 Hz and 1 at half the sample rate.
    store (A * ((A + 1.0) - (A - 1.0) * c + k), 2.0 * A * ((A - 1.0) - (A + 1.0) * c),
           A * ((A + 1.0) - (A - 1.0) * c - k), (A + 1.0) + (A - 1.0) * c + k,
           -2.0 * ((A - 1.0) + (A + 1.0) * c), (A + 1.0) + (A - 1.0) * c - k);
}

void Biquad::setHighShelf (double sampleRate, double frequency, double gainDb, double q) noexcept
{
    const auto [c, s] = trigOf (sampleRate, frequency);
    const double alpha = s / (2.0 * q);
    const double A = std::pow (10.0, gainDb / 40.0);
    const double k = 2.0 * std::sqrt (A) * alpha;
    // The low shelf with the sign of c and of both middle terms flipped, which swaps the two ends.
    store (A * ((A + 1.0) + (A - 1.0) * c + k), -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
           A * ((A + 1.0) + (A - 1.0) * c - k), (A + 1.0) - (A - 1.0) * c + k,
           2.0 * ((A - 1.0) - (A + 1.0) * c), (A + 1.0) - (A - 1.0) * c - k);
}
} // namespace qx
