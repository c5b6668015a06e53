/*
 * Tests the tonal balance view from its arithmetic up to its painting. The static deviations() is
 * fed hand-made results with known band offsets, while the fixture tests play a programme through
 * a real processor and run its background tasks so that the analyzers have results to show. The
 * view picks the input or output analysis by the processor's listening flag, and its timer
 * callback decides whether a repaint is due. The skin is global state, so the fixture saves it and
 * puts it back.
 */
#include "ui/pages/TonalBalance.h"

#include "analysis/Genres.h"
#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/Programme.h"
#include "tests/support/Render.h"
#include "tests/support/RepaintCounter.h"
#include "tests/support/ScopedLook.h"
#include "ui/look/LookAndFeel.h"

using quor::master::currentSkin;
using quor::master::getPalette;
using quor::master::ui::TonalBalance;

namespace
{
// Sets each band to the genre's target plus the given excess, so the expected deviation is known
// beforehand. The genre indexes the target table directly and must be valid; the length and
// loudness are ones deviations() accepts.
AnalysisResult resultAbove (int genre, const float (&above)[8])
{
    AnalysisResult r;
    r.seconds = 10.0;
    r.integratedLufs = -14.0f;
    for (int k = 0; k < 8; ++k)
        r.bandDb[k] = getGenreTargets()[(size_t) genre].bandOffset[k] + above[k];
    return r;
}

class TonalBalanceTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        saved = currentSkin();
    }
    void TearDown() override
    {
        currentSkin() = saved;
        ProcessorFixture::TearDown();
    }
    int saved = 1;
    quor::master::LookAndFeel laf;
};
} // namespace

TEST (TonalBalanceMath, DeviationsLoseTheOverallLevel)
{
    float d[8];
    ASSERT_TRUE (TonalBalance::deviations (resultAbove (2, { 3, 3, 3, 3, 3, 3, 3, 3 }), 2, d));
    for (float v : d)
        EXPECT_FLOAT_EQ (v, 0.0f);

    // Tells the level estimate apart from a plain mean: the mean excess is (7.3 - 2) / 8 = 0.66
    // dB, which would shift d[0] to -0.66 and d[3] to 6.64. The median is 0 and leaves the
    // outliers whole.
    ASSERT_TRUE (TonalBalance::deviations (resultAbove (0, { 0, 0, 0, 7.3f, 0, 0, 0, -2.0f }), 0, d));
    EXPECT_NEAR (d[3], 7.3f, 1e-5f);
    EXPECT_NEAR (d[7], -2.0f, 1e-5f);
    EXPECT_NEAR (d[0], 0.0f, 1e-5f);

    struct Refusal
    {
        double seconds;
        float lufs;
        int genre;
    };
    // Each case spoils one input of an otherwise accepted result: too short, too quiet, genre past
    // either end, and a loudness that is not a number. NaN fails every ordered comparison, so a
    // check such as "lufs <= limit" alone would let it through.
    for (const auto& r : { Refusal{ 1.9, -14.0f, 0 }, Refusal{ 10.0, -70.0f, 0 }, Refusal{ 10.0, -14.0f, 6 },
                           Refusal{ 10.0, -14.0f, -1 }, Refusal{ 10.0, std::nanf (""), 0 } })
    {
        // Built for genre 0 even when the case tests a bad index, since the builder would read
        // outside the table; only deviations() gets the bad one.
        auto result = resultAbove (0, { 0, 0, 0, 0, 0, 0, 0, 0 });
        result.seconds = r.seconds;
        result.integratedLufs = r.lufs;
        EXPECT_FALSE (TonalBalance::deviations (result, r.genre, d))
            << r.seconds << " " << r.lufs << " " << r.genre;
    }
}

TEST_F (TonalBalanceTest, ShowsTheInputWhileListeningAndTheOutputOtherwise)
{
    currentSkin() = 0;
    TonalBalance view (*processor);
    view.setSize (420, 170);
    const auto empty = qdtest::render (view);

    // Play while listening so both analyzers hold audio, then compare what the view picks.
    processor->listening = true;
    qdtest::playProgramme (*processor, 4.0);
    processor->runBackgroundTasks();
    // Stops here if too little was analysed, because a short result is refused and the bar colours
    // below would then mean nothing.
    ASSERT_GT (processor->inputAnalyzer.getResult().seconds, 2.0);
    EXPECT_EQ (view.shownResult().seconds, processor->inputAnalyzer.getResult().seconds);
    const auto listening = qdtest::render (view, 2.0f);
    qdtest::save (listening, "tonal_balance_listening_quor");
    processor->listening = false;
    EXPECT_EQ (view.shownResult().seconds, processor->outputAnalyzer.getResult().seconds);

    // Bars (accent or accent2) appear only once there is an analysis.
    const auto& pal = getPalette (0);
    const juce::Rectangle<int> bars (12, 26, 396, 90);
    EXPECT_GT (
        std::min (qdtest::closest (empty, bars, pal.accent), qdtest::closest (empty, bars, pal.accent2)), 40);
    // The same area as above, doubled for the 2x image. The smaller of the two colour distances is
    // used: above 40 means neither accent is present, at or below 40 means at least one is.
    const juce::Rectangle<int> bars2 (24, 52, 792, 180);
    EXPECT_LE (
        std::min (qdtest::closest (listening, bars2,
                                   pal.accent.overlaidWith (pal.accent.withAlpha ((juce::uint8) 0xd9))),
                  qdtest::closest (listening, bars2, pal.accent2)),
        40);
}

// Has no expectations of its own: it saves the view before and after analysis in both skins, for
// looking at.
TEST_F (TonalBalanceTest, Snapshots)
{
    TonalBalance view (*processor);
    view.setSize (420, 170);
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        qdtest::save (qdtest::render (view, 2.0f), "tonal_balance_empty_" + look.name (skin));
    }
    qdtest::playProgramme (*processor, 1.0);
    processor->runBackgroundTasks();
    qdtest::playProgramme (*processor, 4.0);
    processor->runBackgroundTasks();
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        qdtest::save (qdtest::render (view, 2.0f), "tonal_balance_bars_" + look.name (skin));
    }
}

// Ticks with nothing new ask for no repaint; a new analysis, another genre or listening do.
TEST_F (TonalBalanceTest, RepaintsOnlyWhenTheBalanceChanges)
{
    TonalBalance view (*processor);
    view.setSize (420, 170);
    // Attached after setSize(), so the repaint from sizing is not counted.
    qdtest::RepaintCounter counter (view);
    qdtest::playProgramme (*processor, 4.0);
    processor->runBackgroundTasks();
    // Ticks are made by hand, which ties each repaint count to a known number of timer calls.
    view.timerCallback();
    EXPECT_EQ (counter.take(), 1);
    for (int i = 0; i < 20; ++i)
        view.timerCallback();
    EXPECT_EQ (counter.take(), 0);

    struct Change
    {
        const char* what;
        std::function<void()> make;
    };
    // Applied in order to the same processor, so each change builds on the last. The genre step
    // wraps, 5 to 0, and so always gives a different, valid index.
    const std::vector<Change> changes{
        { "more audio analysed",
          [this]
          {
              qdtest::playProgramme (*processor, 2.0, 48000.0, 512, 7, 3);
              processor->runBackgroundTasks();
          } },
        { "another genre", [this] { processor->genreIndex = (processor->genreIndex.load() + 1) % 6; } },
        { "listening", [this] { processor->listening = true; } },
    };
    for (const auto& change : changes)
    {
        change.make();
        view.timerCallback();
        EXPECT_EQ (counter.take(), 1) << change.what;
        // A second tick with nothing changed shows that the view remembered the new state on the
        // first.
        view.timerCallback();
        EXPECT_EQ (counter.take(), 0) << "after " << change.what;
    }
}
