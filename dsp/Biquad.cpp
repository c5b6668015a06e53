#include "dsp/Biquad.h"

#include "dsp/Simd.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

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

namespace
{
using simd::Double2;
using simd::roundPair;

// The sections' state stays in registers over the block; both channels share one vector.
// Software pipeline: in step i section k takes sample i - k, from what section k - 1 gave in
// the step before, so the sections of a step depend on each other only through their own state
// and a sample's way through the cascade does not hold up the next one. Every section still sees
// its samples in order, so the results are those of one sample after the other. In place is
// fine: sample i is read in step i, its result written in step i + N - 1.
template <size_t N>
void cascadePairs (Biquad* const* s, float* left, float* right, int n) noexcept
{
    Double2 z1[N], z2[N], b0[N], b1[N], b2[N], a1[N], a2[N];
    for (size_t k = 0; k < N; ++k)
    {
        z1[k] = Double2{ s[k]->z1[0], s[k]->z1[1] };
        z2[k] = Double2{ s[k]->z2[0], s[k]->z2[1] };
        b0[k] = Double2{} + s[k]->b0;
        b1[k] = Double2{} + s[k]->b1;
        b2[k] = Double2{} + s[k]->b2;
        a1[k] = Double2{} + s[k]->a1;
        a2[k] = Double2{} + s[k]->a2;
    }
    Double2 pending[N]{}; // pending[k]: section k's input for the next step
    const int steps = n + (int) N - 1;
    for (int i = 0; i < steps; ++i)
    {
        if (i < n)
            pending[0] = Double2{ (double) left[i], (double) right[i] };
        // Last section first: each takes what the one before it left in the previous step.
        for (size_t k = N; k-- > 0;)
        {
            const int j = i - (int) k; // the sample section k takes now
            if (j < 0 || j >= n)
                continue;
            const Double2 x = pending[k];
            const Double2 y = b0[k] * x + z1[k];
            z1[k] = b1[k] * x - a1[k] * y + z2[k];
            z2[k] = b2[k] * x - a2[k] * y;
            const Double2 out = roundPair (y);
            if (k + 1 < N)
                pending[k + 1] = out;
            else
            {
                left[j] = (float) out[0];
                right[j] = (float) out[1];
            }
        }
    }
    for (size_t k = 0; k < N; ++k)
    {
        s[k]->z1[0] = z1[k][0];
        s[k]->z1[1] = z1[k][1];
        s[k]->z2[0] = z2[k][0];
        s[k]->z2[1] = z2[k][1];
    }
}

template <size_t N>
void cascadeOne (Biquad* const* s, float* x, int channel, int n) noexcept
{
    double z1[N], z2[N];
    for (size_t k = 0; k < N; ++k)
    {
        z1[k] = s[k]->z1[channel];
        z2[k] = s[k]->z2[channel];
    }
    for (int i = 0; i < n; ++i)
    {
        double in = x[i];
        for (size_t k = 0; k < N; ++k)
        {
            const Biquad& b = *s[k];
            const double y = b.b0 * in + z1[k];
            z1[k] = b.b1 * in - b.a1 * y + z2[k];
            z2[k] = b.b2 * in - b.a2 * y;
            in = (float) y;
        }
        x[i] = (float) in;
    }
    for (size_t k = 0; k < N; ++k)
    {
        s[k]->z1[channel] = z1[k];
        s[k]->z2[channel] = z2[k];
    }
}
} // namespace

// The sections of a cascade that change their input: one that passes it through unchanged
// (passesThrough) has no effect on the output or on its own state, so it need not run.
int Biquad::activeSections (Biquad* const* sections, int count, Biquad** active) noexcept
{
    int k = 0;
    for (int i = 0; i < count; ++i)
        if (!sections[i]->passesThrough())
            active[k++] = sections[i];
    return k;
}

void Biquad::processCascade (Biquad* const* all, int total, float* left, float* right, int n) noexcept
{
    Biquad* sections[maxCascade];
    const int count = activeSections (all, total, sections);
    for (int k = 0; k < count; k += 4)
    {
        Biquad* const* s = sections + k;
        switch (std::min (count - k, 4))
        {
        case 1:
            cascadePairs<1> (s, left, right, n);
            break;
        case 2:
            cascadePairs<2> (s, left, right, n);
            break;
        case 3:
            cascadePairs<3> (s, left, right, n);
            break;
        default:
            cascadePairs<4> (s, left, right, n);
            break;
        }
    }
}

void Biquad::processCascade (Biquad* const* all, int total, float* x, int channel, int n) noexcept
{
    Biquad* sections[maxCascade];
    const int count = activeSections (all, total, sections);
    for (int k = 0; k < count; k += 4)
    {
        Biquad* const* s = sections + k;
        switch (std::min (count - k, 4))
        {
        case 1:
            cascadeOne<1> (s, x, channel, n);
            break;
        case 2:
            cascadeOne<2> (s, x, channel, n);
            break;
        case 3:
            cascadeOne<3> (s, x, channel, n);
            break;
        default:
            cascadeOne<4> (s, x, channel, n);
            break;
        }
    }
}

double Biquad::limitFrequency (double sampleRate, double frequency) noexcept
{
    if (frequency < 5.0)
        return 5.0;
    return std::min (frequency, 0.49 * sampleRate);
}

bool Biquad::restsOnSilence() const noexcept
{
    const auto same = [] (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; };
    const double in = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        // The arithmetic of process(), as every cascade runs it.
        const double y = b0 * in + z1[ch];
        const double nextZ1 = b1 * in - a1 * y + z2[ch];
        const double nextZ2 = b2 * in - a2 * y;
        if (!same ((double) (float) y, 0.0) || !same (nextZ1, z1[ch]) || !same (nextZ2, z2[ch]))
            return false;
    }
    return true;
}

void Biquad::settle() noexcept
{
    for (double* z : { z1, z1 + 1, z2, z2 + 1 })
        if (*z != 0.0 && std::abs (*z) < 1.0e-100)
            *z = 0.0;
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
    store (1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A);
}

void Biquad::setLowShelf (double sampleRate, double frequency, double gainDb, double q) noexcept
{
    const auto [c, s] = trigOf (sampleRate, frequency);
    const double alpha = s / (2.0 * q);
    const double A = std::pow (10.0, gainDb / 40.0);
    const double k = 2.0 * std::sqrt (A) * alpha;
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
    store (A * ((A + 1.0) + (A - 1.0) * c + k), -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
           A * ((A + 1.0) + (A - 1.0) * c - k), (A + 1.0) - (A - 1.0) * c + k,
           2.0 * ((A - 1.0) - (A + 1.0) * c), (A + 1.0) - (A - 1.0) * c - k);
}
} // namespace qx
