#pragma once

namespace qx
{
// Level match of the monitor stage: of the processed (wet) and the dry path, only the louder
// one is turned down, by the short-term loudness difference limited to 24 dB. Either meter at
// or below -70 LUFS (silence, or just reset) means no match.
struct LevelMatch
{
    float wetDb = 0.0f;
    float dryDb = 0.0f;

    static LevelMatch between (float inputShortTerm, float outputShortTerm) noexcept;
};

// A linear gain ramp that reaches a new target within its ramp time and keeps that deadline
// when the target moves again on the way. The loudness difference it follows moves a little
// with every 100 ms meter block; restarting the whole ramp each time (as a plain smoothed value
// does) would only approach the target, over several ramp times. A large move close to the
// deadline is spread so that no ramp is steeper than a move of the whole unit gain over one
// ramp time: the gain never steps audibly.
class GainRamp
{
public:
    // Ramp time in samples from the rate; jumps to value with no ramp in progress.
    void reset (double sampleRate, double rampSeconds, float value) noexcept;
    void setTargetValue (float newTarget) noexcept;
    float getNextValue() noexcept;
    // The next n values, as n calls of getNextValue() return them.
    void fillNext (float* out, int n) noexcept;

    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }
    bool isSmoothing() const noexcept { return remaining > 0; }
    int getRampLength() const noexcept { return rampLength; }

private:
    float current = 1.0f, target = 1.0f, step = 0.0f;
    int remaining = 0, rampLength = 0;
};
} // namespace qx
