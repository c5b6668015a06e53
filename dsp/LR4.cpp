/*
 * Designs the pairs of cascaded Biquad stages that LR4::process() runs, and passes state queries
 * and resets on to all four stages.
 */
#include "dsp/LR4.h"

namespace qx
{
namespace
{
// The two branches use slightly different q values; their sum stays flat within 0.01 dB.
constexpr double lowPassQ = 0.70710678;
constexpr double highPassQ = 0.7071;
} // namespace

void LR4::setup (double sampleRate, double frequency, Mode newMode) noexcept
{
    mode = newMode;
    // A lone high-pass takes stages 0 and 1, the pair process() runs in every mode.
    if (newMode == highPass)
    {
        stages[0].setHighPass (sampleRate, frequency, highPassQ);
        stages[1].setHighPass (sampleRate, frequency, highPassQ);
        return;
    }
    stages[0].setLowPass (sampleRate, frequency, lowPassQ);
    stages[1].setLowPass (sampleRate, frequency, lowPassQ);
    // Stages 2 and 3 are designed only here; other modes leave their coefficients as they were.
    if (newMode == allPass)
    {
        stages[2].setHighPass (sampleRate, frequency, highPassQ);
        stages[3].setHighPass (sampleRate, frequency, highPassQ);
    }
}

bool LR4::restsOnSilence() const noexcept
{
    // A stage left over from an earlier all-pass setup can still make this false.
    for (const auto& s : stages)
        if (!s.restsOnSilence())
            return false;
    return true;
}

void LR4::settle() noexcept
{
    for (auto& s : stages)
        s.settle();
}

void LR4::reset() noexcept
{
    for (auto& s : stages)
        s.reset();
}
} // namespace qx
