/*
 * Plays one loud three-second stereo signal through a new MasterProcessor for each factory row and
 * checks that the output is finite, not silent and, where the row leaves the limiter on, not above
 * its ceiling. A case loads its row, prepares the processor and then feeds 512-sample blocks in
 * time order. The signal is seeded and built once, and the cases share it read-only, so they
 * differ only in the row.
 */
#include "engine/MasterProcessor.h"
#include "presets/MasterPresets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double presetRate = 44100.0;
constexpr int blockSize = 512;
constexpr int seconds = 3;

// Loud stereo programme peaking at full scale: kick, bass, chords, hats and a quarter-rate tone whose
// inter-sample peaks sit above its samples.
juce::AudioBuffer<float> loudProgramme()
{
    const int n = (int) presetRate * seconds;
    juce::AudioBuffer<float> buffer (2, n);
    juce::Random random (7);
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / presetRate;
        const double beat = std::fmod (t, 0.5);
        const double kick =
            std::exp (-beat * 18.0) * std::sin (twoPi * (45.0 + 90.0 * std::exp (-beat * 30.0)) * beat);
        const double bass = 0.5 * std::sin (twoPi * 55.0 * t);
        const double chord = 0.18 * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.2 * t) +
                                     std::sin (twoPi * 329.6 * t));
        const double hatEnv = std::exp (-std::fmod (t + 0.25, 0.25) * 60.0);
        // At a quarter of the sample rate and 45 degrees of phase the samples land on 0.25 * 0.707
        // = 0.177, while the wave between them reaches 0.25, about 3 dB more.
        const double tone =
            0.25 * std::sin (twoPi * presetRate * 0.25 * t + juce::MathConstants<double>::pi * 0.25);
        for (int ch = 0; ch < 2; ++ch)
        {
            const double hat = 0.3 * hatEnv * (random.nextDouble() * 2.0 - 1.0);
            const double pan = ch == 0 ? 1.0 : 0.7;
            buffer.setSample (ch, i,
                              (float) (kick + bass + chord * pan + hat + tone * (ch == 0 ? 1.0 : -1.0)));
        }
    }
    buffer.applyGain (1.0f / buffer.getMagnitude (0, n));
    return buffer;
}

float valueIn (const quor::master::PairList& list, const char* id, float fallback)
{
    for (const auto& [name, value] : list)
        if (name == id)
            return value;
    return fallback;
}

class FactoryPresetAudio : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (FactoryPresetAudio, LoudProgrammeStaysFiniteAndUnderTheCeiling)
{
    const int index = GetParam();
    const auto& row = quor::master::getFactoryPresets()[(size_t) index];
    SCOPED_TRACE (row.name.toStdString());

    static const auto programme = loudProgramme();
    MasterProcessor processor;
    processor.loadFactoryPreset (index);
    processor.prepareToPlay (presetRate, blockSize);

    // Rows that leave the LIMITER switch out keep its default, which is on.
    const bool limiterOn = valueIn (row.params, "limOn", 1.0f) > 0.5f;
    // Decibels to gain: -1 dB gives 10^(-0.05) = 0.891. The fallback has to follow the parameter's
    // default, as it does for limOn.
    const float ceiling = std::pow (10.0f, valueIn (row.params, "limCeiling", -1.0f) * 0.05f);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    bool finite = true;
    // 258 whole blocks fit into the 132300 samples; the last 204 are not played.
    for (int start = 0; start + blockSize <= programme.getNumSamples(); start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, programme, ch, start, blockSize);
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = block.getSample (ch, i);
                // jmax keeps the old peak when x is NaN, because the comparison is false, so this
                // flag is what catches it.
                finite = finite && std::isfinite (x);
                peak = juce::jmax (peak, std::abs (x));
            }
    }
    EXPECT_TRUE (finite);
    EXPECT_GT (peak, 0.01f) << "the chain went silent";
    if (limiterOn)
    {
        EXPECT_LE (peak, ceiling * (1.0f + 1.0e-6f))
            << "peak " << juce::Decibels::gainToDecibels (peak) << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P (AllRows, FactoryPresetAudio, ::testing::Range (0, 125),
                          [] (const ::testing::TestParamInfo<int>& row)
                          {
                              // GoogleTest wants unique names made of letters, digits and
                              // underscores. The padded index keeps them apart: "Spotify -14"
                              // becomes 006_Spotify14.
                              auto name = quor::master::getFactoryPresets()[(size_t) row.param].name;
                              juce::String clean;
                              for (auto c : name)
                                  if (juce::CharacterFunctions::isLetterOrDigit (c))
                                      clean << juce::String::charToString (c);
                              return juce::String (row.param).paddedLeft ('0', 3).toStdString() + "_" +
                                     clean.toStdString();
                          });
