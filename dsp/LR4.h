#pragma once

#include "dsp/Biquad.h"

namespace qx
{
// Fourth-order Linkwitz-Riley section: two Butterworth stages for low- or high-pass, or both
// branches summed into the all-pass that keeps a band in phase with a split.
struct LR4
{
    enum Mode
    {
        lowPass = 0,
        highPass = 1,
        allPass = 2
    };

    Biquad stages[4];
    int mode = lowPass;

    void setup (double sampleRate, double frequency, Mode newMode) noexcept;
    void reset() noexcept;
    // Every stage, used or not (the split runs all of an all-pass's), rests on silence.
    bool restsOnSilence() const noexcept;
    void settle() noexcept; // every stage's (Biquad::settle)

    float process (float x, int channel) noexcept
    {
        const float b = stages[1].process (stages[0].process (x, channel), channel);
        if (mode != allPass)
            return b;
        return b + stages[3].process (stages[2].process (x, channel), channel);
    }
};
} // namespace qx
