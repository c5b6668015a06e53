#pragma once

namespace qx
{
// One second-order section, transposed direct form II in double precision with one state
// pair per channel; both channels share the coefficients (normalised by a0).
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1[2]{ 0.0, 0.0 };
    double z2[2]{ 0.0, 0.0 };

    float process (float x, int channel) noexcept
    {
        const double in = x;
        const double y = b0 * in + z1[channel];
        z1[channel] = b1 * in - a1 * y + z2[channel];
        z2[channel] = b2 * in - a2 * y;
        return (float)y;
    }

    void reset() noexcept { z1[0] = z1[1] = z2[0] = z2[1] = 0.0; }
};
} // namespace qx
