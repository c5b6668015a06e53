#include "dsp/DecibelGain.h"

#include <gtest/gtest.h>

#include <cmath>

// The cached gain is the chain's gain for every setting, however they follow each other: a
// change after a repeat, back to an earlier setting, and to 0 dB from either side.
TEST (DecibelGain, EverySettingGivesItsOwnGainExactly)
{
    qx::DecibelGain gain;
    const float settings[] = {
        0.0f, -6.0f, -6.0f, 3.7f, 3.7f, -6.0f, 0.0f, -0.0f, 24.0f, -0.1f, 0.0f, 11.3f
    };
    for (float db : settings)
        EXPECT_EQ (gain.linearFor (db), std::pow (10.0f, db * 0.05f)) << db << " dB";
}
