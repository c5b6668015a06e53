#pragma once

namespace qx
{
// One second-order section (transposed direct form II) with the cookbook designs. Both
// channels share the coefficients and keep their own state; state and arithmetic are double,
// the output is rounded to float so a cascade behaves like a float signal path.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double z1[2]{ 0.0, 0.0 };
    double z2[2]{ 0.0, 0.0 };

    float process (float x, int channel) noexcept
    {
        const double in = x;
        const double y = b0 * in + z1[channel];
        z1[channel] = b1 * in - a1 * y + z2[channel];
        z2[channel] = b2 * in - a2 * y;
        return (float) y;
    }

    // Both channels with the shared coefficients; the same result as two process() calls.
    void processPair (float& left, float& right) noexcept
    {
        const double l = left, r = right;
        const double yl = b0 * l + z1[0];
        const double yr = b0 * r + z1[1];
        z1[0] = b1 * l - a1 * yl + z2[0];
        z1[1] = b1 * r - a1 * yr + z2[1];
        z2[0] = b2 * l - a2 * yl;
        z2[1] = b2 * r - a2 * yr;
        left = (float) yl;
        right = (float) yr;
    }

    void reset() noexcept;

    // True when a +0 input gives +0 out and leaves the state bit for bit as it is, so silence
    // would change nothing here. A decay reaches this state: under flushed denormals the state
    // becomes zero, and one or two silent samples settle the signs of its zeros.
    bool restsOnSilence() const noexcept;
    // Sets state values below 1e-100 in magnitude to zero. Against a float sample times a
    // coefficient (at least about 1e-45, its ulp about 1e-61) they are far below half an ulp and
    // can move no output; but near the smallest doubles a decay may cycle instead of flushing
    // to zero, and never rest.
    void settle() noexcept;

    // True when the section gives out exactly what it takes in and stays at rest: the design of
    // a flat band (0 dB shelf or peak: b0 = 1, b1 = a1, b2 = a2) with no state left. Then
    // b1 x - a1 y and b2 x - a2 y are exactly 0 for y = x.
    bool passesThrough() const noexcept
    {
        return b0 == 1.0 && b1 == a1 && b2 == a2 && z1[0] == 0.0 && z1[1] == 0.0 && z2[0] == 0.0 &&
               z2[1] == 0.0;
    }

    // A cascade of sections over a block in place, each sample through the sections in order,
    // with exactly the arithmetic of process(): both channels (left 0, right 1), or one.
    // Sections that pass through (see passesThrough) are skipped. At most maxCascade sections.
    static constexpr int maxCascade = 16;
    static void processCascade (Biquad* const* sections, int count, float* left, float* right,
                                int n) noexcept;
    static void processCascade (Biquad* const* sections, int count, float* x, int channel, int n) noexcept;

    // Designs change the coefficients only, so a running filter moves without a click.
    // Frequencies are held to 5 Hz .. 0.49 x sampleRate.
    void setHighPass (double sampleRate, double frequency, double q) noexcept;
    void setLowPass (double sampleRate, double frequency, double q) noexcept;
    void setPeak (double sampleRate, double frequency, double gainDb, double q) noexcept;
    void setLowShelf (double sampleRate, double frequency, double gainDb, double q) noexcept;
    void setHighShelf (double sampleRate, double frequency, double gainDb, double q) noexcept;

    // The design frequency actually used for a request.
    static double limitFrequency (double sampleRate, double frequency) noexcept;

private:
    static int activeSections (Biquad* const* sections, int count, Biquad** active) noexcept;
    void store (double nb0, double nb1, double nb2, double na0, double na1, double na2) noexcept;
};
} // namespace qx
