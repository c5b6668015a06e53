/*
 * Drives the Revazaz scene on a real MasterProcessor without a window: the tests write meter
 * values or parameters, call step() or advance() in place of the timer, and look at the scene's
 * fields, its geometry or a rendered picture. The mouse tests feed synthetic events straight into
 * the handlers and check the parameter values, the undo history, the status line and the gesture
 * notifications. Parameters and undo history live in the processor, so within a test they carry
 * over from one table row to the next unless they are set again. The skin is global state, which
 * the fixture saves and restores around each test.
 */
#include "ui/pages/Revazaz.h"

#include "engine/MasterProcessor.h"
#include "tests/support/Render.h"
#include "tests/support/SyntheticMouse.h"
#include "ui/look/LookAndFeel.h"

#include "tests/ui/pages/LightAlpha.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using quor::master::currentSkin;
using quor::master::getPalette;
using quor::master::Skin;
using quor::master::ui::Revazaz;

using qdtest::alphaAt;

namespace
{
// A 624 x 150 scene (the editor's 624 x 152 differs only in its scale unit; 150 keeps the
// crest on whole rows at every ceiling step) on a fresh processor.
class RevazazTest : public ::testing::Test
{
protected:
    // Saves the skin before the scene exists, since several tests overwrite it through the
    // reference that currentSkin() returns.
    void SetUp() override
    {
        savedSkin = currentSkin();
        scene = std::make_unique<Revazaz> (processor);
        scene->setSize (624, 150);
    }

    // The scene goes first, while the processor it was built on is still alive. The reset does
    // nothing if a test has already destroyed the scene.
    void TearDown() override
    {
        scene.reset();
        currentSkin() = savedSkin;
    }

    // Takes the value in the parameter's own unit, such as dB, and converts it to the 0 to 1 range
    // that the host call expects.
    void set (const char* id, float plain)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float value (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    // Writes the processor's meter fields directly, so no audio has to be played. The second peak
    // channel is parked at -100 dB and the first one carries the peak. All bands get the same
    // reduction.
    void meters (float momentary, float peak, float glue, float limiter, float band = 0.0f)
    {
        processor.outputLoudness.momentary = momentary;
        processor.outputPeakDb[0] = peak;
        processor.outputPeakDb[1] = -100.0f;
        processor.glueReductionDb = glue;
        processor.limiterReductionDb = limiter;
        for (auto& b : processor.bandReductionDb)
            b = band;
    }

    // The event is at the first point and belongs to a press made at the second, so their
    // difference is the drag's offset.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> down,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return qdtest::mouseEvent (*scene, at, mods, down);
    }

    // A whole drag as the editor sees it: press (the editor then opens its unnamed gesture),
    // moves in whole steps to the offset, release.
    void drag (juce::Point<float> from, juce::Point<float> offset, juce::ModifierKeys extra = {})
    {
        // Keeps modifiers such as shift and adds the left button, without which the events would
        // not be an ordinary drag.
        const auto mods = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
        scene->mouseDown (event (from, from, mods));
        // Pending parameter writes are flushed before the unnamed transaction opens, so they stay
        // in the step before it. The scene still has to give the drag its own name afterwards.
        processor.flushParameterState();
        processor.undoManager.beginNewTransaction();
        // Four moves at a quarter, a half, three quarters and all of the offset. For (0, -20) the
        // first one is 5 pixels long, just enough to start a two-axis drag.
        for (int i = 1; i <= 4; ++i)
            scene->mouseDrag (event (from + offset * ((float) i / 4.0f), from, mods));
        scene->mouseUp (event (from + offset, from, mods));
    }

    // The five wheel fields are deltaX, deltaY, reversed, smooth and inertial. Only the vertical
    // movement is used here.
    void wheel (juce::Point<float> at, float deltaY, juce::ModifierKeys mods = {})
    {
        scene->mouseWheelMove (event (at, at, mods), { 0.0f, deltaY, false, false, false });
    }

    // Gives an empty string when no zone is hovered, so tests can compare with "" and need no null
    // check.
    juce::String hoverId() const
    {
        return scene->touch.hover != nullptr ? scene->touch.hover->id : juce::String();
    }

    // Points on the four zones at 624 x 150 and the default ceiling of -1 dBTP.
    const juce::Point<float> lamp{ 376.0f, 24.0f }, crest{ 374.0f, 46.0f }, face{ 390.0f, 90.0f },
        water{ 200.0f, 100.0f }, nowhere{ 600.0f, 20.0f };

    int savedSkin = 1;
    // Declared before the scene, so it is also destroyed after it.
    MasterProcessor processor;
    std::unique_ptr<Revazaz> scene;
};

// Counts change gestures per parameter index.
struct GestureLog : juce::AudioProcessorListener
{
    // These two callbacks are pure virtual in JUCE's listener and need a body, though only
    // gestures are counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begins[index];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ends[index];
    }
    // An index gets an entry at its first gesture, so the size of begins tells how many different
    // parameters were touched.
    std::map<int, int> begins, ends;
};

// Gives the parameter's place in the processor's list, the same number that the gesture callbacks
// receive.
int indexOf (MasterProcessor& p, const char* id)
{
    return p.getParameters().indexOf (p.apvts.getParameter (id));
}
} // namespace

//==============================================================================
TEST_F (RevazazTest, StepFollowsTheMetersWithItsOwnBallistics)
{
    // Each row names a meter input and the level it drives. A momentary loudness of -6 aims the
    // water at 1 and -23 at 0.5; the first tick covers 0.2667 of the way up and the next falls by
    // a twelfth. Peak and limiter jump to their value at once, then decay by exp(-0.1) and
    // exp(-1/6) per tick. Glue covers a sixth of the distance each way: 1/6, then 5/36. NaN has to
    // count as silence, because a level that took it in would stay NaN.
    const struct
    {
        const char* name;
        float momentary, peak, glue, limiter, band;
        // A pointer to member, so one loop can check a different level in each row.
        float Revazaz::*level;
        float first;  // after one tick from rest
        float second; // after a further tick with the meters at rest
    } rows[] = {
        { "water rises fast", -6.0f, -100.0f, 0, 0, 0, &Revazaz::waterLevel, 0.266666681f,
          0.266666681f * (1.0f - 0.0833333358f) },
        { "water half way", -23.0f, -100.0f, 0, 0, 0, &Revazaz::waterLevel, 0.5f * 0.266666681f,
          0.5f * 0.266666681f * (1.0f - 0.0833333358f) },
        { "water ignores NaN", NAN, -100.0f, 0, 0, 0, &Revazaz::waterLevel, 0.0f, 0.0f },
        { "peak holds and decays", -100.0f, -15.0f, 0, 0, 0, &Revazaz::peakLevel, 0.5f, 0.5f * 0.90483743f },
        { "peak over full scale", -100.0f, 6.0f, 0, 0, 0, &Revazaz::peakLevel, 1.0f, 0.90483743f },
        { "glue smooths", -100.0f, -100.0f, 8.0f, 0, 0, &Revazaz::glueLevel, 1.0f / 6.0f,
          1.0f / 6.0f - 1.0f / 36.0f },
        { "limiter holds and decays", -100.0f, -100.0f, 0, 3.0f, 0, &Revazaz::limiterLevel, 0.5f,
          0.5f * 0.84648174f },
        { "limiter past full", -100.0f, -100.0f, 0, 12.0f, 0, &Revazaz::limiterLevel, 1.0f, 0.84648174f },
    };
    for (const auto& row : rows)
    {
        // A new scene for each row starts with its levels at rest and its clock at zero. The
        // fixture's scene would carry levels over.
        Revazaz s (processor);
        s.setSize (624, 150);
        meters (row.momentary, row.peak, row.glue, row.limiter, row.band);
        s.step();
        EXPECT_NEAR (s.*row.level, row.first, 1e-6f) << row.name;
        meters (-100.0f, -100.0f, 0, 0);
        s.step();
        EXPECT_NEAR (s.*row.level, row.second, 1e-6f) << row.name;
        // Two ticks of 1/30 s each, whatever the meters showed.
        EXPECT_NEAR (s.clock, 2.0f * 0.033333335f, 1e-7f) << row.name;
    }

    // Each MULTIBAND band follows its own reduction.
    Revazaz s (processor);
    // Band 1 with 4 dB aims at 0.5, and band 2 with 16 dB is held at 1. One tick covers 0.1333 of
    // the way from zero, giving 0.0667 and 0.1333, while the untouched band stays at exactly 0.
    meters (-100.0f, -100.0f, 0, 0);
    processor.bandReductionDb[1] = 4.0f;
    processor.bandReductionDb[2] = 16.0f;
    s.step();
    EXPECT_EQ (s.bandLevels[0], 0.0f);
    EXPECT_NEAR (s.bandLevels[1], 0.5f * 0.13333334f, 1e-7f);
    EXPECT_NEAR (s.bandLevels[2], 0.13333334f, 1e-7f);

    // Silence drains a full reservoir by a twelfth of the distance per tick.
    s.waterLevel = 1.0f;
    s.step();
    EXPECT_NEAR (s.waterLevel, 1.0f - 0.0833333358f, 1e-6f);
}

TEST_F (RevazazTest, SprayIsBornOnlyWhileTheLimiterWorksAndStaysBounded)
{
    // The limiter level is the reduction divided by 6 dB: 0.9 gives 0.15 and no drops even after
    // 100 ticks, while the 1.0 used further down gives 0.167 and starts the spray.
    meters (-10.0f, -1.0f, 0.0f, 0.9f); // l = 0.15: not above the threshold
    for (int i = 0; i < 100; ++i)
        scene->step();
    EXPECT_TRUE (scene->drops.empty());

    meters (-10.0f, -1.0f, 0.0f, 1.0f);
    const auto geo = scene->geometry();
    size_t born = 0;
    // Birth does not have to happen on the first tick, so up to 15 are allowed. The loop stops at
    // the first drops, which have then moved exactly once.
    for (int i = 0; i < 15 && born == 0; ++i)
    {
        scene->step();
        born = scene->drops.size();
    }
    ASSERT_EQ (born, 4u); // four at a time
    // Positions and speeds scale with the scene. Here s is 150 / 165 = 0.909, so one tick lifts a
    // new drop by between 0.91 and 2.12 pixels and takes it sideways by between 0.61 and 1.82.
    const float s = geo.s;
    for (const auto& d : scene->drops)
    {
        // Born on the crest and moved once.
        EXPECT_GE (d.x, geo.damX - 6.0f * s + 20.0f * s / 30.0f);
        EXPECT_LE (d.x, geo.damX + 6.0f * s + 60.0f * s / 30.0f);
        EXPECT_LT (d.y, geo.crestY - 30.0f * s / 30.0f + 0.01f);
        EXPECT_GT (d.y, geo.crestY - 70.0f * s / 30.0f - 0.01f);
        EXPECT_NEAR (d.life, 1.0f - 1.4f / 30.0f, 1e-6f);
    }

    // At most 179 drops let four more be born; 180 do not.
    for (size_t start : { (size_t) 179, (size_t) 180 })
    {
        // A life of 1000 outlasts the 40 ticks, in which a drop loses only about 1.9, so the count
        // can change through births alone.
        scene->drops.assign (start, Revazaz::Drop{ 0, 0, 0, 0, 1000.0f });
        size_t most = 0;
        for (int i = 0; i < 40; ++i)
        {
            scene->step();
            most = std::max (most, scene->drops.size());
        }
        // 179 is below the limit, so one group of four is still born and the count reaches 183.
        // From 180 on nothing is added.
        EXPECT_EQ (most, start == 179 ? 183u : 180u);
    }
}

TEST_F (RevazazTest, DropsFallAndFadeInOrder)
{
    meters (-100.0f, -100.0f, 0, 0);
    const float s = 150.0f / 165.0f;
    // The fields are x, y, vx, vy and life. A tick takes 1.4 / 30 = 0.047 of life, so the middle
    // drop with 0.04 dies and the other two must keep their order.
    scene->drops = { { 100, 50, 30, -60, 1.0f }, { 10, 10, 0, 0, 0.04f }, { 200, 20, -30, 0, 0.5f } };
    scene->step();
    ASSERT_EQ (scene->drops.size(), 2u);
    const auto& a = scene->drops[0];
    // The position moves by the velocity from before gravity: 100 + 30 / 30 = 101 and 50 - 60 / 30
    // = 48. Only then does vy gain 160 * s / 30 = 4.85.
    EXPECT_FLOAT_EQ (a.x, 101.0f);
    EXPECT_FLOAT_EQ (a.y, 48.0f);
    EXPECT_NEAR (a.vy, -60.0f + 160.0f * s / 30.0f, 1e-4f);
    EXPECT_NEAR (a.life, 1.0f - 1.4f / 30.0f, 1e-6f);
    // The third drop has moved up into the dead one's place: 200 - 30 / 30 = 199.
    EXPECT_FLOAT_EQ (scene->drops[1].x, 199.0f);
}

TEST_F (RevazazTest, CrestAndLampFollowTheCeiling)
{
    // The crest sinks by 10 pixels per dB of ceiling: 0 dB is row 36, -1 is row 46 and -3 is row
    // 66.
    const struct
    {
        float ceiling, crestY;
    } rows[] = { { 0.0f, 36.0f }, { -1.0f, 46.0f }, { -3.0f, 66.0f } };
    const float s = 150.0f / 165.0f;
    const auto& p = getPalette (currentSkin());
    for (const auto& row : rows)
    {
        set ("limCeiling", row.ceiling);
        // No tick comes between the change and this call: the geometry follows the parameter at
        // once, without the smoothing that the meters get.
        const auto geo = scene->geometry();
        EXPECT_NEAR (geo.crestY, row.crestY, 1e-4f) << row.ceiling;
        // The lamp hangs on the dam: 2 * s right of 374.4 and 24 * s above the crest. With a
        // ceiling of -1 that is about (376.2, 24.2), which the fixture's lamp point rounds.
        EXPECT_NEAR (geo.lamp.x, 374.4f + 2.0f * s, 1e-4f);
        EXPECT_NEAR (geo.lamp.y, row.crestY - 24.0f * s, 1e-4f);

        // The picture agrees: the crest line is lit on its row, the gauge's mark sits there,
        // and the zones follow.
        const auto image = qdtest::render (*scene);
        const int y = (int) row.crestY;
        EXPECT_GE (alphaAt (scene->lightBuffer, 370, y), 0.75f);
        // Compared with three rows higher, so a glow spread over the whole area would not pass for
        // a crest line.
        EXPECT_GT (alphaAt (scene->lightBuffer, 370, y) - alphaAt (scene->lightBuffer, 370, y - 3), 0.5f);
        const auto plate = scene->colours().plate;
        // The gauge's mark sits 8 pixels from the right edge, on the crest's row. Two rows higher
        // the bare plate must show, so the mark is also thin.
        EXPECT_COLOUR_NEAR (image.getPixelAt (624 - 8, y), plate.overlaidWith (p.accent.withAlpha (0.9f)), 3);
        EXPECT_COLOUR_NEAR (image.getPixelAt (624 - 8, y - 2), plate, 1);

        scene->mouseMove (event ({ 374.0f, row.crestY + 1.0f }, { 374.0f, row.crestY + 1.0f }));
        EXPECT_EQ (hoverId(), "crest") << row.ceiling;
        scene->mouseMove (event (geo.lamp, geo.lamp));
        EXPECT_EQ (hoverId(), "light") << row.ceiling;
    }
}

TEST_F (RevazazTest, PlateColourAndOutlinePerSkin)
{
    const struct
    {
        Skin skin;
        juce::uint32 plate;
    } rows[] = { { Skin::quor, 0xff0d0c0c }, { Skin::space, 0xff020307 } };
    for (const auto& row : rows)
    {
        currentSkin() = (int) row.skin;
        EXPECT_EQ (scene->colours().plate, juce::Colour (row.plate));
        const auto image = qdtest::render (*scene);
        // A spot near the left edge where the plate shows through exactly, with no tolerance.
        EXPECT_EQ (image.getPixelAt (2, 25), juce::Colour (row.plate));
        // Only the plain skin outlines the plate.
        const auto edge = image.getPixelAt (0, 75);
        if (row.skin == Skin::quor)
            EXPECT_GT (qdtest::distance (edge, juce::Colour (row.plate)), 20);
        else
            EXPECT_LE (qdtest::distance (edge, juce::Colour (row.plate)), 1);
        // Outside the rounded corner nothing is drawn.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
}

TEST_F (RevazazTest, LampTakesItsColourFromTheShelves)
{
    const juce::Colour warm (0xffe8a456), red (0xffff8a3c), white (0xfffff4dc);
    // A low boost turns the lamp to red by gain / 15: 6 dB gives 0.4 and 12 dB gives 0.8. A high
    // boost of 12 dB then moves that result 0.7 towards white. Red has to come before white, as
    // swapping the two blends gives another colour. Cuts leave the colour warm. Strength follows
    // the high shelf alone: 0.35 at -12, 0.675 at 0 and 1 at +12.
    const struct
    {
        float low, high;
        juce::Colour lamp;
        float strength;
    } rows[] = { { 0, 0, warm, 0.675f },
                 { -12, -12, warm, 0.35f },
                 { 12, 0, warm.interpolatedWith (red, 0.8f), 0.675f },
                 { 6, 0, warm.interpolatedWith (red, 0.4f), 0.675f },
                 { 0, 12, warm.interpolatedWith (white, 0.7f), 1.0f },
                 { 12, 12, warm.interpolatedWith (red, 0.8f).interpolatedWith (white, 0.7f), 1.0f } };
    for (const auto& row : rows)
    {
        // Both shelves are set in every row, so nothing is left over from the row before.
        set ("lowGain", row.low);
        set ("highGain", row.high);
        EXPECT_EQ (scene->colours().lamp, row.lamp) << row.low << " / " << row.high;
        EXPECT_NEAR (scene->geometry().lampStrength, row.strength, 1e-6f);
    }
}

TEST_F (RevazazTest, ReadoutText)
{
    // A loudness of -70 or less, NaN and infinity all show as "--", while -69.9 is still a number.
    // Values are rounded to one decimal, so -5.04 reads -5.0.
    const struct
    {
        float momentary, ceiling;
        const char* text;
    } rows[] = { { -14.3f, -1.0f, "-14.3 LUFS   CEILING -1.0 dBTP" },
                 { -69.9f, 0.0f, "-69.9 LUFS   CEILING 0.0 dBTP" },
                 { -70.0f, -3.0f, "-- LUFS   CEILING -3.0 dBTP" },
                 { -100.0f, -2.5f, "-- LUFS   CEILING -2.5 dBTP" },
                 { NAN, -1.0f, "-- LUFS   CEILING -1.0 dBTP" },
                 { INFINITY, -1.0f, "-- LUFS   CEILING -1.0 dBTP" },
                 { -5.04f, -1.0f, "-5.0 LUFS   CEILING -1.0 dBTP" } };
    for (const auto& row : rows)
    {
        // The text is checked without a tick, so it has to come from the meter itself and not from
        // the smoothed water level.
        processor.outputLoudness.momentary = row.momentary;
        set ("limCeiling", row.ceiling);
        EXPECT_EQ (scene->readoutText(), row.text);
    }
}

TEST_F (RevazazTest, SameSeedsGiveTheSamePicture)
{
    // A second scene on the same processor sees the same meters and parameters. Only a difference
    // in the random sequences or in the number of ticks could part the two pictures.
    Revazaz other (processor);
    other.setSize (624, 150);
    meters (-9.0f, -0.5f, 3.0f, 4.0f, 2.0f);
    for (int i = 0; i < 45; ++i)
    {
        scene->step();
        other.step();
    }
    // Without drops the comparison would say nothing about the random spray.
    ASSERT_FALSE (scene->drops.empty());
    const auto a = qdtest::render (*scene, 2.0f), b = qdtest::render (other, 2.0f);
    int differ = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differ += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differ, 0);

    // And the picture moves from one tick to the next.
    other.step();
    // One extra tick on one scene must change over 1000 of the 1248 x 300 pixels. This also shows
    // that the equality above did not come from a still picture.
    const auto c = qdtest::render (other, 2.0f);
    differ = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differ += a.getPixelAt (x, y) != c.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differ, 1000);
}

TEST_F (RevazazTest, RepaintingWhatEachTickChangedKeepsTheWholePicture)
{
    // Ticks through silence, a loud passage with spray, the EQ shelves moving on every tick (as
    // the pad's DRIVE moves them), a ceiling change and a skin change; each tick paints only the
    // area it reports, and now and then the result is checked against the whole scene painted
    // anew.
    for (float scale : { 1.0f, 2.0f })
    {
        // The image size in physical pixels, rounded up so that the scaled scene fits: 624 x 150,
        // then 1248 x 300.
        const auto size = (scene->getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        // Paints into the image, clipped to the given area, or the whole scene when the area is
        // null. The scale is applied before the clip, so areas are given in the scene's own
        // coordinates.
        auto paint = [&] (juce::Image& image, const juce::RectangleList<int>* area)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            if (area != nullptr)
                g.reduceClipRegion (*area);
            // The scene has transparent corners, so without a fresh ground a repeated partial
            // paint would blend over its own earlier result.
            g.fillAll (juce::Colours::black); // what lies behind, as a parent would paint it
            scene->paintEntireComponent (g, false);
        };
        juce::Image partial (juce::Image::RGB, size.getWidth(), size.getHeight(), true);
        // The partial picture starts from one complete paint. After that it lives on the reported
        // areas alone, so an area missed on any tick stays stale until something covers it.
        paint (partial, nullptr);
        int partialTicks = 0;
        size_t sprayed = 0;
        for (int tick = 0; tick < 100; ++tick)
        {
            // Ticks 20 to 59 are loud. The loudness cycles from -8 to -4 and the limiter from 3 to
            // 5 dB, so the levels keep moving and do not settle.
            const bool loud = tick >= 20 && tick < 60;
            meters (loud ? -8.0f + (float) (tick % 5) : -100.0f, loud ? -0.4f : -100.0f, loud ? 4.0f : 0.0f,
                    loud ? 3.0f + (float) (tick % 3) : 0.0f, loud ? 3.0f : 0.0f);
            if (tick >= 25 && tick < 70)
            {
                set ("lowGain", 9.0f * std::sin (0.3f * (float) tick));
                set ("highGain", 9.0f * std::cos (0.4f * (float) tick));
            }
            if (tick == 45)
                set ("limCeiling", -2.0f);
            // The second scale starts from the skin the first one ended with, so this flips it
            // back. The scene itself also carries on from where the first scale left it.
            if (tick == 75)
                currentSkin() = (int) (currentSkin() == (int) Skin::quor ? Skin::space : Skin::quor);
            // Moves the scene one tick on and returns the area that has to be repainted. It must
            // be called after this tick's changes so that they are included.
            const auto area = scene->advance();
            sprayed = std::max (sprayed, scene->drops.size());
            partialTicks += area.containsRectangle (scene->getLocalBounds()) ? 0 : 1;
            paint (partial, &area);
            // The full comparison runs on ticks 9, 19 and so on up to 99, while the partial
            // painting above runs on every tick.
            if (tick % 10 != 9)
                continue;
            juce::Image whole (juce::Image::RGB, size.getWidth(), size.getHeight(), true);
            paint (whole, nullptr);
            // JUCE's clip edges may blend a pixel a level apart; anything that moved and was
            // not repainted differs by more.
            int differ = 0;
            for (int y = 0; y < size.getHeight(); ++y)
                for (int x = 0; x < size.getWidth(); ++x)
                {
                    const auto p = partial.getPixelAt (x, y), w = whole.getPixelAt (x, y);
                    differ += std::abs (p.getRed() - w.getRed()) > 2 ||
                                      std::abs (p.getGreen() - w.getGreen()) > 2 ||
                                      std::abs (p.getBlue() - w.getBlue()) > 2
                                  ? 1
                                  : 0;
                }
            EXPECT_EQ (differ, 0) << "tick " << tick << " at scale " << scale;
        }
        // At most 5 of the 100 ticks may ask for the whole scene. Otherwise reporting everything
        // each time would pass the picture check.
        EXPECT_GE (partialTicks, 95) << scale;
        EXPECT_GT (sprayed, (size_t) 0);
    }
}

TEST_F (RevazazTest, InSilenceTheDamStandsAndTheSkyStepsTenTimesASecond)
{
    meters (-100.0f, -100.0f, 0.0f, 0.0f);
    // Two seconds of silence let the levels and whatever they move come to rest before the areas
    // are looked at.
    for (int i = 0; i < 60; ++i)
        scene->advance();
    const auto geo = scene->geometry();
    // A point in the sky, at 70 percent of the width and right of the dam. The other point lies on
    // the dam, halfway between crest and floor.
    const juce::Point<int> sky ((int) (0.7f * geo.W), 12);
    const auto onFace =
        juce::Point<float> (geo.damX - 8.0f * geo.s, 0.5f * (geo.crestY + geo.floorY)).toInt();
    int skySteps = 0;
    // Thirty ticks are one second, so about ten of the areas should hold the sky point. One more
    // or less is allowed, as the count may begin anywhere in the rhythm.
    for (int i = 0; i < 30; ++i)
    {
        const auto area = scene->advance();
        EXPECT_FALSE (area.containsPoint (onFace)) << i;
        EXPECT_FALSE (area.containsPoint (juce::Point<float> (geo.damX, geo.floorY - 10.0f).toInt())) << i;
        skySteps += area.containsPoint (sky) ? 1 : 0;
    }
    EXPECT_GE (skySteps, 9);
    EXPECT_LE (skySteps, 11);
}

TEST_F (RevazazTest, DoesNotAnimateWhileNotShowing)
{
    // Loud meters, so a single tick that got through would raise the water and move the clock. The
    // scene has no window here, which is why it is not showing.
    meters (-6.0f, 0.0f, 4.0f, 4.0f);
    ASSERT_FALSE (scene->isShowing());
    for (int i = 0; i < 10; ++i)
        scene->timerCallback();
    EXPECT_EQ (scene->clock, 0.0f);
    EXPECT_EQ (scene->waterLevel, 0.0f);
    EXPECT_TRUE (scene->drops.empty());
}

//==============================================================================
TEST_F (RevazazTest, EachZoneDragIsOneNamedStep)
{
    // Each zone has its own travel per pixel: 0.24 dB for the lamp upwards, 0.16 sideways, 0.1 for
    // the crest, a third for the face and 0.2 for the water. The crest thus stays under the hand,
    // as the picture also moves 10 pixels per dB. The last row asks for 80 dB more and stops at
    // the maximum of 24.
    const struct
    {
        const char* zone;
        juce::Point<float> at, offset;
        const char* param;
        float before, after;
        const char* step;
        const char* told; // what the status line tells, before the values
    } rows[] = {
        { "light up", lamp, { 0, -20 }, "highGain", 0.0f, 4.8f, "EQ HIGH", "EQ  |  HIGH GAIN" },
        { "light sideways", lamp, { 30, 3 }, "lowGain", 0.0f, 4.8f, "EQ LOW", "EQ  |  LOW GAIN" },
        { "crest down", crest, { 0, 15 }, "limCeiling", -1.0f, -2.5f, "CEILING", "LIMITER  |  CEILING" },
        { "face down", face, { 0, 24 }, "compThresh", -18.0f, -10.0f, "GLUE", "GLUE  |  GLUE THRESH" },
        { "water up", water, { 0, -24 }, "limGain", 0.0f, 4.8f, "LIMITER GAIN", "LIMITER  |  LIMITER GAIN" },
        { "water far up",
          water,
          { 0, -400 },
          "limGain",
          4.8f,
          24.0f,
          "LIMITER GAIN",
          "LIMITER  |  LIMITER GAIN" },
    };
    int steps = 0;
    for (const auto& row : rows)
    {
        // The rows build on each other: the second water drag starts from the 4.8 that the first
        // one left.
        ASSERT_NEAR (value (row.param), row.before, 0.001f) << row.zone;
        // An old text is put in first, so the check below can pass only if the drag replaced it.
        processor.statusLine = "UNDO  |  AN EARLIER STEP";
        drag (row.at, row.offset);
        EXPECT_NEAR (value (row.param), row.after, 0.051f) << row.zone;
        EXPECT_EQ (processor.undoManager.getUndoDescription(), row.step) << row.zone;
        // The status line tells what the hand moved, from where to where.
        auto* p = processor.apvts.getParameter (row.param);
        // Formats a plain value through the parameter itself, so the expected status text has the
        // same rounding and unit as the real one.
        const auto text = [p] (float plain) { return p->getText (p->convertTo0to1 (plain), 24).trim(); };
        EXPECT_EQ (processor.statusLine,
                   row.told + ("  " + text (row.before)) + " > " + text (value (row.param)))
            << row.zone;
        // Exactly one more undo step per drag, although each drag consists of four moves.
        EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), ++steps) << row.zone;
        EXPECT_TRUE (scene->touch.readout.isEmpty());
        EXPECT_TRUE (scene->touch.gestures.isEmpty());
    }

    // Undo walks back one drag at a time.
    processor.undoManager.undo();
    // The two water drags are separate steps although they move the same parameter: the first undo
    // stops at 4.8 and only the second reaches 0.
    EXPECT_NEAR (value ("limGain"), 4.8f, 0.051f);
    processor.undoManager.undo();
    EXPECT_NEAR (value ("limGain"), 0.0f, 0.001f);
    processor.undoManager.undo();
    EXPECT_NEAR (value ("compThresh"), -18.0f, 0.001f);
}

TEST_F (RevazazTest, DragReadoutGesturesAndAnEarlierUnflushedChange)
{
    // An earlier change whose write is still pending must not fall into the drag's step.
    processor.undoManager.beginNewTransaction ("EARLIER");
    // Deliberately not flushed, so the write is still pending when the press arrives.
    set ("midGain", 3.0f);

    GestureLog log;
    processor.addListener (&log);
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    scene->mouseDown (event (lamp, lamp, mods));
    // 10 pixels at 0.24 dB each give the 2.4 that the readout must show while the button is still
    // down.
    scene->mouseDrag (event (lamp + juce::Point<float> (0, -10), lamp, mods));
    EXPECT_TRUE (scene->touch.begun);
    EXPECT_EQ (scene->touch.readout,
               "EQ HIGH  " + processor.apvts.getParameter ("highGain")->getCurrentValueAsText());
    EXPECT_TRUE (scene->touch.readout.startsWith ("EQ HIGH  2.4"));
    scene->mouseDrag (event (lamp + juce::Point<float> (0, -20), lamp, mods));
    scene->mouseUp (event (lamp + juce::Point<float> (0, -20), lamp, mods));
    // The log is a local of this test, so it has to leave the processor's listener list before it
    // goes out of scope.
    processor.removeListener (&log);

    const int high = indexOf (processor, "highGain");
    // Two moves, yet a single begin and a single end: the gesture spans the whole drag.
    EXPECT_EQ (log.begins[high], 1);
    EXPECT_EQ (log.ends[high], 1);
    EXPECT_EQ (log.begins.size(), 1u);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "EQ HIGH");
    // Undoing the drag brings back only the high shelf. The mid gain stays at 3 and its own step
    // is next in line, so the two were not merged.
    processor.undoManager.undo();
    EXPECT_NEAR (value ("highGain"), 0.0f, 0.001f);
    EXPECT_NEAR (value ("midGain"), 3.0f, 0.001f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "EARLIER");
}

TEST_F (RevazazTest, ThresholdsAndAxisDecision)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    // A two-axis zone needs 5 pixels of travel before it acts and a one-axis zone 2; shift makes
    // that 20 and 8. The longer direction picks the axis: (3, -4) is exactly 5 long and goes up,
    // (6, -4) goes sideways. Once started, the travel counts from the press, so 4 pixels up give 4
    // * 0.24 = 0.96. Shift also cuts the rate to a quarter: 20 pixels sideways give 0.8 where 3.2
    // would be usual.
    const struct
    {
        const char* name;
        juce::Point<float> at, offset;
        juce::ModifierKeys mods;
        const char* param;
        float after;
    } rows[] = {
        { "two-axis below 5", lamp, { 4, 0 }, {}, "lowGain", 0.0f },
        { "two-axis at 5, vertical", lamp, { 3, -4 }, {}, "highGain", 0.96f },
        { "two-axis sideways", lamp, { 6, -4 }, {}, "lowGain", 0.96f },
        { "shift, two-axis below 20", lamp, { 19, 0 }, shift, "lowGain", 0.0f },
        { "shift, two-axis at 20", lamp, { 20, 0 }, shift, "lowGain", 0.8f },
        { "one axis below 2", water, { 0, -1 }, {}, "limGain", 0.0f },
        { "one axis at 2", water, { 0, -2 }, {}, "limGain", 0.4f },
        { "shift, one axis below 8", water, { 0, -7 }, shift, "limGain", 0.0f },
        { "shift, one axis at 8", water, { 0, -8 }, shift, "limGain", 0.4f },
        { "one axis ignores sideways", water, { 40, 0 }, {}, "limGain", 0.0f },
    };
    for (const auto& row : rows)
    {
        set (row.param, 0.0f);
        // The reset to zero is written out before the steps are counted, so it cannot be mistaken
        // for the drag's own step.
        processor.flushParameterState();
        const int before = processor.undoManager.getUndoDescriptions().size();
        const auto mods = row.mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        scene->mouseDown (event (row.at, row.at, mods));
        scene->mouseDrag (event (row.at + row.offset, row.at, mods));
        scene->mouseUp (event (row.at + row.offset, row.at, mods));
        EXPECT_NEAR (value (row.param), row.after, 0.051f) << row.name;
        // A press that stays below its threshold must leave no empty step in the undo history.
        EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), before + (row.after != 0.0f ? 1 : 0))
            << row.name;
    }

    // Once sideways, always sideways.
    set ("highGain", 0.0f);
    set ("lowGain", 0.0f);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    scene->mouseDown (event (lamp, lamp, left));
    scene->mouseDrag (event (lamp + juce::Point<float> (15, 0), lamp, left));
    // By now the vertical offset of 40 is far larger than the 15 sideways. Choosing the axis again
    // on this move would change the high shelf.
    scene->mouseDrag (event (lamp + juce::Point<float> (15, -40), lamp, left));
    scene->mouseUp (event (lamp + juce::Point<float> (15, -40), lamp, left));
    // 15 pixels sideways at 0.16 dB each; the later vertical travel adds nothing.
    EXPECT_NEAR (value ("lowGain"), 2.4f, 0.051f);
    EXPECT_NEAR (value ("highGain"), 0.0f, 0.001f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "EQ LOW");
}

TEST_F (RevazazTest, MissedPressesHoverCursorAndPriority)
{
    const auto before = processor.undoManager.getUndoDescriptions().size();
    // (600, 20) plus (-224, 4) is (376, 24), the lamp. Where the press began decides, so crossing
    // a zone later in the drag must not take hold of it.
    drag (nowhere, { -224, 4 }); // ends on the lamp
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), before);
    EXPECT_NEAR (value ("highGain"), 0.0f, 0.001f);
    EXPECT_NEAR (value ("lowGain"), 0.0f, 0.001f);
    EXPECT_EQ (hoverId(), "light"); // recomputed at the release

    // The lamp moves along two axes and gets the hand; the other zones move only up and down and
    // get the resize arrow. The last row also shows that leaving a zone clears the hover and the
    // cursor.
    const struct
    {
        juce::Point<float> at;
        const char* zone;
        juce::MouseCursor::StandardCursorType cursor;
    } rows[] = { { lamp, "light", juce::MouseCursor::DraggingHandCursor },
                 { crest, "crest", juce::MouseCursor::UpDownResizeCursor },
                 { face, "face", juce::MouseCursor::UpDownResizeCursor },
                 { water, "water", juce::MouseCursor::UpDownResizeCursor },
                 { nowhere, "", juce::MouseCursor::NormalCursor } };
    for (const auto& row : rows)
    {
        scene->mouseMove (event (row.at, row.at));
        EXPECT_EQ (hoverId(), row.zone);
        EXPECT_TRUE (scene->getMouseCursor() == juce::MouseCursor (row.cursor)) << row.zone;
    }
    scene->mouseMove (event (water, water));
    scene->mouseExit (event (water, water));
    EXPECT_EQ (hoverId(), "");

    // The hint shows in the bottom-right corner while hovering.
    const auto plain = qdtest::render (*scene);
    scene->mouseMove (event (face, face));
    const auto hinted = qdtest::render (*scene);
    int differ = 0;
    for (int y = 130; y < 145; ++y)
        for (int x = 400; x < 610; ++x)
            differ += plain.getPixelAt (x, y) != hinted.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differ, 200);

    // Where the lamp's circle reaches into the crest's band, the floodlight wins.
    scene->setSize (100, 40);
    // In so small a scene the lamp hangs only a few pixels above the crest, so the two zones
    // overlap.
    const auto geo = scene->geometry();
    const juce::Point<float> both (geo.lamp.x, geo.crestY - 3.0f);
    // Makes sure that the point lies inside the lamp's circle, 14 * s plus 4 pixels wide from its
    // centre. Outside it the check of priority would mean nothing.
    ASSERT_LE (both.getDistanceFrom (geo.lamp), 14.0f * geo.s + 4.0f);
    scene->mouseMove (event (both, both));
    EXPECT_EQ (hoverId(), "light");
}

TEST_F (RevazazTest, RightClickHandsTheZonesParameterToTheEditorsMidiMenu)
{
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // Ctrl with the left button has to open the menu as the right button does. The face row uses
    // it.
    const auto ctrl =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const struct
    {
        juce::Point<float> at;
        juce::ModifierKeys mods;
        const char* param; // nullptr: no menu
    } rows[] = { { lamp, right, "highGain" },
                 { crest, right, "limCeiling" },
                 { face, ctrl, "compThresh" },
                 { water, right, "limGain" },
                 { nowhere, right, nullptr } };
    for (const auto& row : rows)
    {
        scene->mouseDown (event (row.at, row.at, row.mods));
        // A 30 pixel move after the menu press would be far past the drag threshold, yet it must
        // not change the parameter.
        scene->mouseDrag (event (row.at + juce::Point<float> (0, -30), row.at, row.mods));
        const auto& props = scene->getProperties();
        // The property holds the parameter's index in the processor's list. The lamp offers its
        // vertical parameter. On the last row the property must be gone although the rows before
        // have set it.
        if (row.param != nullptr)
            EXPECT_EQ ((int) props["midiTarget"], indexOf (processor, row.param)) << row.param;
        else
            EXPECT_FALSE (props.contains ("midiTarget"));
        EXPECT_EQ (scene->touch.active, nullptr);
        scene->mouseUp (event (row.at + juce::Point<float> (0, -30), row.at, row.mods));
    }
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), 0);
    EXPECT_NEAR (value ("limGain"), 0.0f, 0.001f);

    // The next ordinary press leaves no stale target behind.
    scene->mouseDown (event (lamp, lamp, right));
    // The right press just before has set the target. This left press follows with no release in
    // between and still has to remove it.
    scene->mouseDown (event (lamp, lamp));
    EXPECT_FALSE (scene->getProperties().contains ("midiTarget"));
    scene->mouseUp (event (lamp, lamp));
}

TEST_F (RevazazTest, WheelNudgesAreStepsOfTheirOwn)
{
    // A wheel delta of 0.1 counts as 6 pixels of drag: 6 * 0.2 = 1.2 dB on the water and 6 * 0.24
    // = 1.44 on the lamp. Shift gives a quarter, here 0.3.
    wheel (water, 0.1f);
    EXPECT_NEAR (value ("limGain"), 1.2f, 0.051f); // 6 / 120 of the range
    wheel (water, 0.1f);
    EXPECT_NEAR (value ("limGain"), 2.4f, 0.051f);
    wheel (water, 0.1f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (value ("limGain"), 2.7f, 0.051f);
    wheel (lamp, -0.1f);
    EXPECT_NEAR (value ("highGain"), -1.44f, 0.051f); // vertical axis: EQ HIGH
    // 12 pixels at 0.1 dB would raise the ceiling from -1 to 0.2, so it stops at the top of its
    // range, 0.
    wheel (crest, 0.2f);
    EXPECT_NEAR (value ("limCeiling"), 0.0f, 0.051f);

    // The newest step comes first. The three nudges on the water stay three steps and are not
    // joined under their common name.
    const auto names = processor.undoManager.getUndoDescriptions();
    EXPECT_EQ (names,
               juce::StringArray ({ "CEILING", "EQ HIGH", "LIMITER GAIN", "LIMITER GAIN", "LIMITER GAIN" }));
    EXPECT_TRUE (scene->touch.gestures.isEmpty());
    EXPECT_TRUE (scene->touch.readout.isEmpty());

    // Elsewhere the wheel goes to the parent.
    struct Parent : juce::Component
    {
        // Counts the wheel moves that the scene passes up. Away from the zones it must hand the
        // event on and leave the undo history alone.
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } parent;
    parent.addAndMakeVisible (*scene);
    wheel (nowhere, 0.1f);
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), 5);
    // The parent is a local and ends before the fixture's scene does, so the two are parted first.
    parent.removeChildComponent (scene.get());
}

TEST_F (RevazazTest, ClosingMidDragEndsTheGestureInItsStep)
{
    GestureLog log;
    processor.addListener (&log);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    scene->mouseDown (event (crest, crest, left));
    // 15 pixels up ask for 1.5 dB more than -1, which the parameter holds at its maximum of 0.
    scene->mouseDrag (event (crest + juce::Point<float> (0, -15), crest, left));
    // Destroys the scene with the button still down, so no mouseUp arrives and the destructor has
    // to end the gesture. The log is still listening at this point to count that end.
    scene.reset();
    processor.removeListener (&log);

    const int ceiling = indexOf (processor, "limCeiling");
    EXPECT_EQ (log.begins[ceiling], 1);
    EXPECT_EQ (log.ends[ceiling], 1);
    EXPECT_NEAR (value ("limCeiling"), 0.0f, 0.051f);
    // The interrupted drag keeps its name in the undo history, just as a finished one does.
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "CEILING");
}
