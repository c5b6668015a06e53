#include "ui/pages/Spectrum.h"

#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/Programme.h"
#include "tests/support/Render.h"
#include "tests/support/ScopedLook.h"
#include "ui/look/LookAndFeel.h"

#include <cmath>
#include <complex>

using quor::master::currentSkin;
using quor::master::ui::eqDb;
using quor::master::ui::Spectrum;

namespace
{
class SpectrumTest : public ProcessorFixture
{
protected:
    void prepare (double rate)
    {
        processor->setRateAndBufferSizeDetails (rate, 512);
        processor->prepareToPlay (rate, 512);
    }

    // Fills a scope ring with a sine of this amplitude (the newest 4096 samples).
    void fillRing (int ring, double frequency, float amplitude, double rate)
    {
        for (int i = 0; i < 4096; ++i)
            processor->scope[ring][i] =
                amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
        processor->scopeWriteIndex = 0;
    }

    int bandOf (double frequency) const
    {
        return (int) std::floor (std::log (frequency / 20.0) / std::log (1000.0) * Spectrum::numBands);
    }
};

// The gain of the chain's own EQ filters, measured with a sine through them.
double chainEqGain (MasterProcessor& p, double frequency, double rate)
{
    qx::Biquad filters[4] = { p.lowCutFilter, p.lowShelfFilter, p.midFilter, p.highShelfFilter };
    for (auto& f : filters)
        f.reset();
    const int settle = (int) rate, measure = (int) rate;
    // Amplitude by correlation over whole periods (a sampled sine's peaks miss the top).
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / rate;
    std::complex<double> sum;
    for (int n = 0; n < settle + measure; ++n)
    {
        float x = (float) std::sin (w * n);
        for (auto& f : filters)
            x = f.process (x, 0);
        if (n >= settle)
            sum += (double) x * std::polar (1.0, -w * n);
    }
    return 20.0 * std::log10 (2.0 * std::abs (sum) / measure);
}
} // namespace

TEST_F (SpectrumTest, EqCurveMatchesTheChainsFilters)
{
    struct Setting
    {
        float lowCut, lowFreq, lowGain, midFreq, midGain, midQ, highFreq, highGain;
    };
    const Setting settings[] = {
        { 20.0f, 100.0f, 0.0f, 1000.0f, 0.0f, 0.7f, 8000.0f, 0.0f },
        { 60.0f, 120.0f, 4.5f, 2500.0f, -3.0f, 1.5f, 9000.0f, 2.0f },
        { 30.0f, 80.0f, -6.0f, 400.0f, 6.0f, 0.5f, 12000.0f, -4.0f },
        { 120.0f, 250.0f, 12.0f, 5000.0f, -12.0f, 4.0f, 5000.0f, 12.0f },
    };
    for (double rate : { 44100.0, 48000.0 })
    {
        prepare (rate);
        for (const auto& s : settings)
        {
            set ("lowCut", s.lowCut);
            set ("lowFreq", s.lowFreq);
            set ("lowGain", s.lowGain);
            set ("midFreq", s.midFreq);
            set ("midGain", s.midGain);
            set ("midQ", s.midQ);
            set ("highFreq", s.highFreq);
            set ("highGain", s.highGain);
            processor->updateDsp();
            for (double f : { 40.0, 110.0, 700.0, 2500.0, 7000.0, 15000.0 })
                EXPECT_NEAR (eqDb (*processor, f), chainEqGain (*processor, f, rate), 0.01)
                    << "rate " << rate << " f " << f << " lowCut " << s.lowCut << " midGain " << s.midGain;
        }
    }
}

TEST_F (SpectrumTest, EqCurveIsFlatWhenTheEqIsOff)
{
    set ("lowGain", 9.0f);
    set ("eqOn", 0.0f);
    for (double f : { 30.0, 100.0, 10000.0 })
        EXPECT_EQ (eqDb (*processor, f), 0.0);
}

TEST_F (SpectrumTest, SineReadsItsLevelInItsBandWithTheTilt)
{
    prepare (48000.0);
    Spectrum view (*processor);
    // A 1 kHz sine of amplitude 0.5 in the output ring: the Hann window's scalloping leaves it
    // about 0.65 dB under 0 dB; an octave up the tilt adds 3 dB, an octave down takes 3 dB.
    fillRing (1, 1000.0, 0.5f, 48000.0);
    view.analyse (true);
    EXPECT_NEAR (view.curves[1][bandOf (1000.0)], -0.65f, 0.1f);

    Spectrum up (*processor);
    fillRing (1, 2000.0, 0.5f, 48000.0);
    up.analyse (true);
    Spectrum down (*processor);
    fillRing (1, 500.0, 0.5f, 48000.0);
    down.analyse (true);
    const float at1k = view.curves[1][bandOf (1000.0)];
    EXPECT_NEAR (up.curves[1][bandOf (2000.0)] - at1k, 3.0f, 0.8f);
    EXPECT_NEAR (down.curves[1][bandOf (500.0)] - at1k, -3.0f, 0.8f);
    // The input curve is untouched by an output analysis.
    EXPECT_EQ (view.curves[0][bandOf (1000.0)], -120.0f);
}

TEST_F (SpectrumTest, LevelsRiseAtOnceAndFallAtMostOnePointTwoDbPerTick)
{
    prepare (48000.0);
    Spectrum view (*processor);
    fillRing (0, 1000.0, 0.5f, 48000.0);
    view.analyse (false);
    const int b = bandOf (1000.0);
    const float loud = view.curves[0][b];
    fillRing (0, 1000.0, 0.0f, 48000.0);
    view.analyse (false);
    EXPECT_FLOAT_EQ (view.curves[0][b], loud - 1.2f);
    for (int i = 0; i < 200; ++i)
        view.analyse (false);
    // Silence settles at the floor plus the band's tilt.
    const float f0 = 20.0f * std::pow (1000.0f, (float) b / 160.0f),
                f1 = 20.0f * std::pow (1000.0f, (b + 1) / 160.0f);
    EXPECT_NEAR (view.curves[0][b], -140.0f + 10.0f * std::log10 (std::sqrt (f0 * f1) / 1000.0f), 1e-3f);
}

TEST_F (SpectrumTest, UnpreparedProcessorAnalysesAsAt48k)
{
    Spectrum unprepared (*processor);
    fillRing (1, 1000.0, 0.5f, 48000.0);
    unprepared.analyse (true);
    EXPECT_NEAR (unprepared.curves[1][bandOf (1000.0)], -0.65f, 0.1f);
}

// The bands' bins follow the rate: after a change a sine still reads in its own band, and the
// band its bin would have fallen in at the old rate stays quiet.
TEST_F (SpectrumTest, ANewRateMovesTheBandsOntoItsBins)
{
    prepare (48000.0);
    Spectrum view (*processor);
    fillRing (1, 1000.0, 0.5f, 48000.0);
    view.analyse (true);
    prepare (96000.0);
    fillRing (1, 1000.0, 0.5f, 96000.0);
    view.analyse (true);
    EXPECT_NEAR (view.curves[1][bandOf (1000.0)], -0.65f, 0.1f);
    EXPECT_LT (view.curves[1][bandOf (500.0)], -30.0f);
}

TEST_F (SpectrumTest, PlotGeometry)
{
    // 20 Hz at the left edge, 20 kHz at the right; 0 dB at the top, -72 dB at the bottom.
    EXPECT_FLOAT_EQ (Spectrum::xOfFrequency (20.0f, 600.0f), 10.0f);
    EXPECT_NEAR (Spectrum::xOfFrequency (20000.0f, 600.0f), 610.0f, 1e-3f);
    EXPECT_FLOAT_EQ (Spectrum::yOfLevel (0.0f, 144.0f), 8.0f);
    EXPECT_FLOAT_EQ (Spectrum::yOfLevel (-36.0f, 144.0f), 80.0f);
    EXPECT_FLOAT_EQ (Spectrum::yOfLevel (-200.0f, 144.0f), 152.0f);
    EXPECT_FLOAT_EQ (Spectrum::yOfLevel (12.0f, 144.0f), 8.0f);
}

TEST_F (SpectrumTest, BadGenreIndexDrawsNoTargetAndDoesNotCrash)
{
    prepare (48000.0);
    Spectrum view (*processor);
    view.setSize (624, 210);
    fillRing (1, 700.0, 0.5f, 48000.0);
    view.analyse (true);
    processor->genreIndex = 17;
    const auto image = qdtest::render (view);
    EXPECT_EQ (image.getWidth(), 624);
}

TEST_F (SpectrumTest, SnapshotsWithAProgrammePlaying)
{
    const int saved = currentSkin();
    set ("lowGain", 3.0f);
    set ("highGain", -2.0f);
    set ("midGain", 2.5f);
    quor::master::LookAndFeel laf;
    Spectrum view (*processor);
    view.setSize (624, 210);
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        qdtest::playProgramme (*processor, 2.0);
        for (int tick = 0; tick < 4; ++tick)
        {
            view.analyse (false);
            view.analyse (true);
        }
        const auto image = qdtest::render (view, 2.0f);
        qdtest::save (image, juce::String ("spectrum_") + (skin == 1 ? "space" : "quor"));
        // The output curve is drawn: accent pixels appear in the plot.
        const auto& pal = quor::master::getPalette (skin);
        EXPECT_LE (qdtest::closest (image, { 20, 16, 1200, 330 }, pal.accent), 12);
        EXPECT_LE (qdtest::closest (image, { 20, 16, 1200, 330 }, pal.accent2), 40);
    }
    currentSkin() = saved;
}

TEST_F (SpectrumTest, TicksWithoutNewAudioKeepSettledCurvesAndNewAudioIsAnalysed)
{
    prepare (48000.0);
    Spectrum view (*processor);
    fillRing (1, 1000.0, 0.5f, 48000.0);
    const int b = bandOf (1000.0);
    // Ticks analyse until the curves settle on what the rings hold (the silent input ring's
    // curve falls from -120 to its floor first).
    for (int tick = 0; tick < 40; ++tick)
        view.timerCallback();
    const float settled = view.curves[1][b];
    EXPECT_NEAR (settled, -0.65f, 0.1f);

    // The ring changes without a block being counted (nothing arrived): nothing to analyse.
    fillRing (1, 1000.0, 0.0f, 48000.0);
    view.timerCallback();
    EXPECT_EQ (view.curves[1][b], settled);

    // A block arrives: the next tick analyses it and the band starts to fall.
    processor->samplesProcessed += 512;
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.curves[1][b], settled - 1.2f);
    // Still falling on later ticks with no further block: the curves have not settled yet.
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.curves[1][b], settled - 2.4f);
}

TEST_F (SpectrumTest, BlocksThatBringTheSameSamplesAreNotAnalysedOnceSettled)
{
    prepare (48000.0);
    Spectrum view (*processor);
    fillRing (0, 1000.0, 0.0f, 48000.0);
    fillRing (1, 1000.0, 0.0f, 48000.0);
    // A running device's silence: blocks keep arriving, the rings keep holding zeros.
    for (int tick = 0; tick < 200; ++tick)
    {
        processor->samplesProcessed += 512;
        view.timerCallback();
    }
    const int b = bandOf (1000.0);
    view.curves[1][b] = 0.0f; // a mark an analysis would let fall by 1.2 dB
    processor->samplesProcessed += 512;
    view.timerCallback();
    EXPECT_EQ (view.curves[1][b], 0.0f);

    // Different samples are analysed.
    fillRing (1, 1000.0, 0.001f, 48000.0);
    processor->samplesProcessed += 512;
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.curves[1][b], -1.2f);
}

// A tick repaints only what changed: the last picture with the changed area painted over it is
// the new picture, while a programme plays and through the tail after it, in both skins and at
// both pixel scales.
TEST_F (SpectrumTest, RepaintingTheChangedAreaGivesTheWholeNewPicture)
{
    prepare (48000.0);
    const int saved = currentSkin();
    quor::master::LookAndFeel laf;
    Spectrum view (*processor);
    view.setSize (624, 152);
    int partial = 0;
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        for (float scale : { 1.0f, 2.0f })
        {
            view.changedArea();
            auto shown = qdtest::render (view, scale);
            for (int tick = 0; tick < 24; ++tick)
            {
                if (tick < 12)
                    qdtest::playProgramme (*processor, 0.033, 48000.0, 512, (unsigned) tick + 1);
                view.analyse (false);
                view.analyse (true);
                const auto changed = view.changedArea();
                partial +=
                    changed.getNumRectangles() == 1 && changed.getRectangle (0) == view.getLocalBounds() ? 0
                                                                                                         : 1;
                for (const auto& r : changed) // as a window does
                    shown.clear ((r.toFloat() * scale).getSmallestIntegerContainer());
                {
                    juce::Graphics g (shown);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.reduceClipRegion (changed);
                    view.paintEntireComponent (g, false);
                }
                const auto whole = qdtest::render (view, scale);
                int worst = 0;
                for (int y = 0; y < whole.getHeight(); ++y)
                    for (int x = 0; x < whole.getWidth(); ++x)
                        worst = std::max (
                            worst, qdtest::distance (whole.getPixelAt (x, y), shown.getPixelAt (x, y)));
                // (A clip that starts inside the input area rounds its edge a level differently here
                // and there.)
                ASSERT_LE (worst, 2) << "skin " << skin << " scale " << scale << " tick " << tick;
            }
        }
    }
    currentSkin() = saved;
    // Not every tick repainted everything.
    EXPECT_GT (partial, 0);
}

// Over an opaque backdrop the view composites the input area's tint itself; over a see-through
// one it fills the area through the framework. In the plot, where the quor skin's backdrop is
// opaque either way, the two agree, at both pixel scales and as the curves move.
TEST_F (SpectrumTest, TintCompositedOverAnOpaqueBackdropMatchesTheFrameworksFill)
{
    prepare (48000.0);
    const int saved = currentSkin();
    quor::master::LookAndFeel laf;
    qdtest::ScopedLook look (0);
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } backdrop;
    backdrop.setOpaque (true);
    backdrop.setSize (624, 152);
    Spectrum composited (*processor), filled (*processor);
    backdrop.addAndMakeVisible (composited);
    for (auto* view : { &composited, &filled })
        view->setSize (624, 152);
    const juce::Rectangle<float> plot (10.0f, 8.0f, 604.0f, 122.0f);
    for (int tick = 0; tick < 6; ++tick)
    {
        qdtest::playProgramme (*processor, 0.2, 48000.0, 512, (unsigned) tick + 1);
        for (auto* view : { &composited, &filled })
        {
            view->analyse (false);
            view->analyse (true);
        }
        for (float scale : { 1.0f, 2.0f })
        {
            const auto a = qdtest::render (composited, scale), b = qdtest::render (filled, scale);
            const auto area = (plot * scale).getSmallestIntegerContainer();
            int worst = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    worst = std::max (worst, qdtest::distance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
            ASSERT_LE (worst, 2) << "tick " << tick << " scale " << scale;
        }
    }
    currentSkin() = saved;
}
