// The dam scene fed by the processor playing a programme: quiet, then loud enough to limit.
// Writes PNGs in both skins at scales 1 and 2.
#include "ui/pages/Revazaz.h"

#include "engine/MasterProcessor.h"
#include "tests/support/Render.h"
#include "tests/support/SyntheticMouse.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using quor::master::currentSkin;
using quor::master::Skin;
using quor::master::ui::Revazaz;

namespace
{
// Low-passed noise with a beat of two pulses a second, at a level in dBFS; one scene tick
// per 1/30 s of audio at 48 kHz.
struct Programme
{
    void play (MasterProcessor& p, Revazaz& scene, double seconds, float levelDb)
    {
        constexpr int block = 400;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const float gain = juce::Decibels::decibelsToGain (levelDb);
        for (int tick = 0; tick < (int) (seconds * 30.0); ++tick)
        {
            for (int b = 0; b < 4; ++b)
            {
                for (int i = 0; i < block; ++i, ++t)
                {
                    const float beat =
                        0.5f + 0.5f * std::abs (std::sin (2.0f * juce::MathConstants<float>::pi * 2.0f *
                                                          (float) t / 48000.0f));
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        state[ch] += 0.2f * ((random.nextFloat() * 2.0f - 1.0f) - state[ch]);
                        buffer.setSample (ch, i, 2.5f * gain * beat * state[ch]);
                    }
                }
                p.processBlock (buffer, midi);
            }
            scene.step();
        }
    }

    juce::Random random{ 3 };
    float state[2]{};
    int64_t t = 0;
};

// The light a picture shows in an area: each pixel's brightest channel, 0 to 1, summed.
float lightIn (const juce::Image& image, juce::Rectangle<int> area)
{
    float sum = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            sum += (float) std::max ({ p.getRed(), p.getGreen(), p.getBlue() }) / 255.0f;
        }
    return sum;
}
} // namespace

TEST (RevazazSnapshot, SilenceAndLimitingInBothSkins)
{
    const int savedSkin = currentSkin();
    MasterProcessor processor;
    processor.prepareToPlay (48000.0, 400);
    auto* gain = processor.apvts.getParameter ("limGain");
    gain->setValueNotifyingHost (gain->convertTo0to1 (10.0f));

    Revazaz scene (processor);
    scene.setSize (624, 152);
    Programme programme;
    programme.play (processor, scene, 1.0, -90.0f);
    const float silentWater = scene.waterLevel;
    EXPECT_LT (silentWater, 0.05f);
    EXPECT_TRUE (scene.drops.empty());

    // The spill: below the crest, right of the upstream face, above the river.
    const auto geo = scene.geometry();
    const auto spill =
        juce::Rectangle<float> (geo.damX, geo.crestY + 2.0f, 20.0f * geo.s, 12.0f).toNearestInt();
    auto snap = [&] (const char* state, float& spillLight)
    {
        for (auto skin : { Skin::quor, Skin::space })
            for (float scale : { 1.0f, 2.0f })
            {
                currentSkin() = (int) skin;
                const auto image = qdtest::render (scene, scale);
                qdtest::save (image, juce::String ("revazaz-") + (skin == Skin::quor ? "quor-" : "space-") +
                                         state + "-x" + juce::String ((int) scale));
                if (scale == 1.0f)
                    spillLight = lightIn (image, spill);
            }
    };
    float quietSpill = 0.0f, loudSpill = 0.0f;
    snap ("silence", quietSpill);

    programme.play (processor, scene, 1.5, -40.0f); // a quiet verse
    const float quietWater = scene.waterLevel;
    EXPECT_GT (quietWater, silentWater);
    programme.play (processor, scene, 2.0, -10.0f); // a loud chorus into the limiter
    EXPECT_GT (processor.limiterReductionDb.load(), 0.5f);
    EXPECT_GT (scene.limiterLevel, 0.15f);
    EXPECT_GT (scene.waterLevel, quietWater + 0.2f);
    EXPECT_GT (scene.peakLevel, 0.8f);
    EXPECT_FALSE (scene.drops.empty());
    snap ("limiting", loudSpill);
    EXPECT_GT (loudSpill, quietSpill + 20.0f);

    // A drag in progress shows its readout instead of the hint.
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    auto event = [&] (juce::Point<float> at, juce::Point<float> down)
    { return qdtest::mouseEvent (scene, at, left, down); };
    const auto lamp = scene.geometry().lamp;
    scene.mouseDown (event (lamp, lamp));
    scene.mouseDrag (event (lamp + juce::Point<float> (0.0f, -12.0f), lamp));
    EXPECT_TRUE (scene.touch.readout.startsWith ("EQ HIGH  "));
    for (auto skin : { Skin::quor, Skin::space })
    {
        currentSkin() = (int) skin;
        qdtest::save (qdtest::render (scene, 2.0f),
                      juce::String ("revazaz-") + (skin == Skin::quor ? "quor" : "space") + "-drag-x2");
    }
    scene.mouseUp (event (lamp + juce::Point<float> (0.0f, -12.0f), lamp));

    // Released over the floodlight: its hint replaces the readout.
    ASSERT_NE (scene.touch.hover, nullptr);
    EXPECT_EQ (scene.touch.hover->id, "light");
    for (auto skin : { Skin::quor, Skin::space })
    {
        currentSkin() = (int) skin;
        qdtest::save (qdtest::render (scene, 2.0f),
                      juce::String ("revazaz-") + (skin == Skin::quor ? "quor" : "space") + "-hint-x2");
    }
    currentSkin() = savedSkin;
}
