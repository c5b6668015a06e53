#include "ui/pages/ModuleView.h"

#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/Programme.h"
#include "tests/support/Render.h"
#include "tests/support/CoverCases.h"
#include "tests/support/RepaintCounter.h"
#include "tests/support/ScopedLook.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/ValueText.h"

using quor::master::currentSkin;
using quor::master::getPalette;
using quor::master::ui::ModuleView;
using quor::master::ui::signedText;

namespace
{
class ModuleViewTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        savedSkin = currentSkin();
    }
    void TearDown() override
    {
        currentSkin() = savedSkin;
        ProcessorFixture::TearDown();
    }

    juce::Image paintView (int module, int w = 200, int h = 54, float zoom = 1.0f)
    {
        ModuleView view (*processor, module);
        view.setSize (w, h);
        return qdtest::render (view, zoom);
    }

    int savedSkin = 1;
    quor::master::LookAndFeel laf;
};
} // namespace

TEST (ValueText, SignFollowsTheRoundedValue)
{
    struct Case
    {
        double value;
        int decimals;
        bool plus;
        const char* expected;
    };
    const Case cases[] = {
        { -0.04, 1, false, "0.0" },  { -0.05, 1, false, "-0.1" }, { -0.004, 2, true, "+0.00" },
        { 0.004, 2, true, "+0.00" }, { 0.87, 2, true, "+0.87" },  { -0.25, 2, false, "-0.25" },
        { -1.0, 1, false, "-1.0" },  { 3.14159, 0, true, "+3" },  { std::nan (""), 1, false, "--" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (signedText (c.value, c.decimals, c.plus), juce::String (c.expected)) << c.value;
}

TEST_F (ModuleViewTest, ReductionBarFillsTwelveDbAndTurnsHotAboveSevenPointTwo)
{
    currentSkin() = 0;
    const auto& pal = getPalette (0);
    // Area 200 x 16: label and value 34 wide each, so the track is x 36 .. 164 (128 long).
    struct Case
    {
        float db;
        int filledTo; // pixels of the track that are lit
        juce::Colour colour;
    };
    const Case cases[] = { { 0.04f, 0, pal.accent },
                           { 6.0f, 64, pal.accent },
                           { 9.0f, 96, pal.accent2 },
                           { 15.0f, 128, pal.accent2 } };
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 200, 16, true);
        {
            juce::Graphics g (image);
            g.fillAll (pal.well);
            ModuleView::drawReduction (g, { 0.0f, 0.0f, 200.0f, 16.0f }, "GR", c.db);
        }
        if (c.filledTo > 4)
        {
            EXPECT_COLOUR_NEAR (image.getPixelAt (36 + c.filledTo - 3, 8), c.colour, 4) << c.db;
        }
        if (c.filledTo < 124)
        {
            EXPECT_COLOUR_NEAR (image.getPixelAt (36 + c.filledTo + 3, 8), pal.edge, 4) << c.db;
        }
    }
}

TEST_F (ModuleViewTest, ViewsFollowTheMetersAndParameters)
{
    currentSkin() = 0;
    const auto& pal = getPalette (0);
    // GLUE: the bar grows with the meter.
    processor->glueReductionDb = 0.0f;
    const auto idle = paintView (1);
    processor->glueReductionDb = 6.0f;
    const auto busy = paintView (1);
    EXPECT_GT (qdtest::distance (busy.getPixelAt (60, 27), idle.getPixelAt (60, 27)), 30);
    EXPECT_COLOUR_NEAR (busy.getPixelAt (60, 27), pal.accent, 4);

    // MULTIBAND: only the band whose meter moves lights up.
    processor->bandReductionDb[1] = 10.0f;
    const auto bands = paintView (2);
    EXPECT_COLOUR_NEAR (bands.getPixelAt (60, 6 + 14 + 7), pal.accent2, 4);
    EXPECT_GT (qdtest::distance (bands.getPixelAt (60, 6 + 7), pal.accent2), 30);

    // EQ: flat settings lie on the 0 dB line; a boost lifts the curve at its frequency.
    // Drawn 4x so the 1.5-pixel curve covers whole pixels. x 100 is the middle of the log axis,
    // about 632 Hz; the 0 dB line is at y 27, +12 dB at the top of the inner area (y 6).
    const auto flat = paintView (0, 200, 54, 4.0f);
    set ("midFreq", 632.0f);
    set ("midGain", 12.0f);
    const auto boosted = paintView (0, 200, 54, 4.0f);
    EXPECT_LE (qdtest::closest (flat, { 392, 104, 16, 8 }, pal.accent), 4);
    EXPECT_LE (qdtest::closest (boosted, { 392, 22, 16, 8 }, pal.accent), 4);
    EXPECT_GT (qdtest::closest (boosted, { 392, 104, 16, 8 }, pal.accent), 20);

    // SATURATE off: the curve lies on the diagonal; drive 24 dB bends it off the diagonal.
    set ("satOn", 0.0f);
    const auto straight = paintView (4);
    set ("satOn", 1.0f);
    set ("satDrive", 24.0f);
    set ("satMix", 100.0f);
    const auto bent = paintView (4);
    // Input x = -0.5 sits a quarter into the 92-pixel graph (x0 = 54); on the diagonal its y is 36.
    EXPECT_LE (qdtest::closest (straight, { 76, 34, 4, 4 }, pal.accent), 4);
    EXPECT_GT (qdtest::closest (bent, { 76, 34, 4, 4 }, pal.accent), 20);
}

TEST_F (ModuleViewTest, StereoShowsCorrelationOnlyAfterASecond)
{
    currentSkin() = 0;
    const auto& pal = getPalette (0);
    const auto before = paintView (3);
    // Track centre at x 100: no marker in text colour before a reading.
    EXPECT_GT (qdtest::closest (before, { 40, 30, 120, 12 }, pal.text), 30);

    qdtest::playProgramme (*processor, 2.5);
    processor->runBackgroundTasks();
    const auto result = processor->outputAnalyzer.getResult();
    ASSERT_GT (result.seconds, 1.0);
    const auto after = paintView (3);
    const int markerX =
        juce::roundToInt (100.0f + 184.0f * juce::jlimit (-1.0f, 1.0f, result.correlation) / 2.0f);
    EXPECT_LE (qdtest::closest (after, { markerX - 2, 30, 4, 8 }, pal.text), 4);
}

TEST_F (ModuleViewTest, NarrowViewDrawsOnlyItsBackground)
{
    for (int module = 0; module < 7; ++module)
    {
        const auto image = paintView (module, 12, 54);
        EXPECT_EQ (image.getWidth(), 12);
    }
}

TEST_F (ModuleViewTest, SnapshotsWithAProgrammePlaying)
{
    set ("satDrive", 9.0f);
    set ("lowGain", 3.0f);
    set ("highGain", -4.0f);
    set ("limGain", 9.0f);
    // The output analysis restarts after parameter changes: let that happen, then play on.
    qdtest::playProgramme (*processor, 1.0);
    processor->runBackgroundTasks();
    qdtest::playProgramme (*processor, 3.0);
    processor->runBackgroundTasks();
    ASSERT_GT (processor->outputAnalyzer.getResult().seconds, 1.0);
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        juce::Image sheet (juce::Image::ARGB, 200 * 2, 6 * 60 * 2, true);
        {
            juce::Graphics g (sheet);
            g.fillAll (getPalette (skin).panel);
            for (int module = 0; module < 6; ++module)
            {
                ModuleView view (*processor, module);
                view.setSize (200, 54);
                g.drawImageAt (qdtest::render (view, 2.0f), 0, module * 120);
            }
        }
        qdtest::save (sheet, juce::String ("module_views_") + (skin == 1 ? "space" : "quor"));
    }
}

// A view wholly under an opaque one in front of it (the pad panel open over the page) asks for
// no repaint when its values change: the window would only paint the cover again. The cover's
// going repaints it.
TEST_F (ModuleViewTest, AViewCoveredWholeAsksNoRepaint)
{
    for (const auto& c : qdtest::coverCases (juce::Rectangle<int>{ 0, 0, 300, 100 }, 50))
    {
        juce::Component page;
        ModuleView view (*processor, 0);
        qdtest::Cover cover;
        page.setBounds (0, 0, 300, 100);
        page.addAndMakeVisible (view);
        view.setBounds (10, 10, 200, 54);
        qdtest::layCover (page, cover, c);
        qdtest::RepaintCounter asked (page);
        for (float gain : { 6.0f, -3.0f })
        {
            set ("midGain", gain);
            view.timerCallback();
        }
        view.timerCallback(); // nothing changed: nothing asked in any case
        EXPECT_EQ (asked.take(), 2 * c.requests) << c.what;
    }
}

// A meter that moves by less than the view draws (the same text, the bar's end within its drawn
// step of 1/16 device pixel at the display's scale, the same colour) asks no repaint, and the
// picture it would paint is the one on screen, pixel for pixel; any drawn change asks one. The
// rows run in order, each from the value the row before left.
TEST_F (ModuleViewTest, OnlyAChangeOfWhatTheMeterDrawsRepaints)
{
    // GLUE at 200 wide: the track is 112 long, so 12 dB spans 112 * 16 steps at scale 1.
    const struct
    {
        float db, scale;
        bool repaints;
        const char* what;
    } rows[] = {
        { 3.0f, 1.0f, true, "the bar grows" },
        { 3.001f, 1.0f, false, "a sixth of a step" },
        { 3.0f, 1.0f, false, "and back" },
        { 3.002f, 2.0f, true, "a third of a step, seen at twice the scale" },
        { 3.04f, 1.0f, true, "the bar moves, the text stays" },
        { 3.06f, 1.0f, true, "the text changes" },
        { 7.2f, 1.0f, true, "near the hot colour" },
        { 7.2001f, 1.0f, true, "within a step, hot" },
        { 0.0f, 1.0f, true, "no reduction" },
        { 1.0e-6f, 1.0f, false, "a bar shorter than half a step" },
        { 0.007f, 1.0f, true, "one a step long" },
        { 0.005f, 1.0f, false, "its tail falling within the step" },
    };
    juce::Component page;
    ModuleView view (*processor, 1);
    page.setBounds (0, 0, 220, 70);
    view.setBounds (10, 10, 200, 54);
    page.addAndMakeVisible (view);
    qdtest::RepaintCounter asked (page);
    float scale = 1.0f;
    for (const auto& row : rows)
    {
        if (row.scale != scale)
        {
            // At the new scale first, so the row sees only the meter's move.
            scale = row.scale;
            page.setTransform (juce::AffineTransform::scale (scale));
            view.timerCallback();
            asked.take();
        }
        const auto before = qdtest::render (view, scale);
        processor->glueReductionDb = row.db;
        view.timerCallback();
        EXPECT_EQ (asked.take() > 0, row.repaints) << row.what;
        if (!row.repaints)
        {
            EXPECT_EQ (qdtest::differingPixels (qdtest::render (view, scale), before, before.getBounds()), 0)
                << row.what;
        }
    }
}
