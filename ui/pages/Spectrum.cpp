/*
 * Draws a live spectrum of input and output with the genre's target and the equaliser's response
 * over a kept grid. A 33 ms timer reads the processor's sample rings, analyse turns each into
 * log-spaced band levels that rise at once and fall slowly, and changedArea picks the parts to
 * repaint. paint builds its outlines from those same curves, so both must share the geometry of
 * xOfFrequency and yOfLevel. Work is skipped at two points: unchanged rings are not analysed again
 * once the curves have settled, and the grid, tint and EQ outline are kept until something they
 * depend on changes.
 */
#include "ui/pages/Spectrum.h"

#include "analysis/Genres.h"
#include "engine/MasterProcessor.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/SpectrumStroke.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace quor::master::ui
{
namespace
{
// The plot's inset. Widths and heights elsewhere take off 20 across (10 each side) and 16 + 14
// down, the 14 being room for the frequency labels.
constexpr float plotLeft = 10.0f, plotTop = 8.0f;

double rateOf (MasterProcessor& processor)
{
    const double sr = processor.getSampleRate();
    // JUCE reports a rate of 0 until the processor has been prepared; the fallback keeps the
    // divisions by the rate finite.
    return sr > 0.0 ? sr : 48000.0;
}

// The output's mean level over the bands centred from 400 Hz to 1 kHz, where the genre's target
// shape hangs.
float midLevel (const float* curve)
{
    float sum = 0.0f;
    int count = 0;
    for (int i = 0; i < Spectrum::numBands; ++i)
    {
        // Half a band past the lower edge, on the same 20 Hz to 20 kHz logarithmic scale as
        // bandEdge.
        const float centre = 20.0f * std::pow (1000.0f, ((float) i + 0.5f) / (float) Spectrum::numBands);
        if (centre >= 400.0f && centre < 1000.0f)
        {
            sum += curve[i];
            ++count;
        }
    }
    // Without a band in range the answer lies below the -66 dB limit that paint sets, so no target
    // is drawn.
    return count > 0 ? sum / (float) count : -120.0f;
}

float bandEdge (int i)
{
    // Equal ratios between edges: i = 0 gives 20 Hz, i = numBands gives 20 kHz, and halfway lies
    // about 632 Hz.
    return 20.0f * std::pow (1000.0f, (float) i / (float) Spectrum::numBands);
}
} // namespace

double biquadDb (const qx::Biquad& filter, double frequency, double sampleRate)
{
    // Evaluates the transfer function on the unit circle at this frequency's angle, with a0 taken
    // as 1. The floor of 1e-9 keeps a perfect null at -180 dB rather than minus infinity.
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    const auto h = (filter.b0 + filter.b1 * z1 + filter.b2 * z2) / (1.0 + filter.a1 * z1 + filter.a2 * z2);
    return 20.0 * std::log10 (std::max (std::abs (h), 1e-9));
}

EqResponse::EqResponse (MasterProcessor& processor)
{
    auto& rp = *processor.rawParams;
    on = rp.get (RawParams::eqOn) >= 0.5f;
    // The filters stay undesigned when the equaliser is off, which is why at() tests the flag
    // before it touches them.
    if (!on)
        return;
    // The chain's designs (with their 5 Hz .. 0.49 x rate limits), not a second copy of them.
    rate = rateOf (processor);
    sections[0].setHighPass (rate, rp.get (RawParams::lowCut), 0.7071);
    sections[1].setLowShelf (rate, rp.get (RawParams::lowFreq), rp.get (RawParams::lowGain), 0.7071);
    sections[2].setPeak (rate, rp.get (RawParams::midFreq), rp.get (RawParams::midGain),
                         rp.get (RawParams::midQ));
    sections[3].setHighShelf (rate, rp.get (RawParams::highFreq), rp.get (RawParams::highGain), 0.7071);
}

double EqResponse::at (double frequency) const
{
    if (!on)
        return 0.0;
    double db = 0.0;
    // The filters run in series, so their gains multiply and their decibels add: +3 and -1 give
    // +2.
    for (const auto& section : sections)
        db += biquadDb (section, frequency, rate);
    return db;
}

double eqDb (MasterProcessor& processor, double frequency)
{
    // Designs all four filters for this one frequency; for a whole curve keep one EqResponse and
    // call at() on it, as paint does.
    return EqResponse (processor).at (frequency);
}

Spectrum::Spectrum (MasterProcessor& p) : processor (p)
{
    double sum = 0.0;
    for (int i = 0; i < fftSize; ++i)
    {
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i /
                                                     (float) (fftSize - 1));
        sum += window[(size_t) i];
    }
    // Scales the window to a mean of 1, so that windowing does not lower the level of a steady
    // tone. The raw window averages about a half, which makes the factor about 2.
    const auto norm = (float) (fftSize / sum);
    for (auto& w : window)
        w *= norm;

    for (auto& curve : curves)
        std::fill (std::begin (curve), std::end (curve), -120.0f);
    // The two curves lie one after the other in memory, so one copy of 2 * numBands floats takes
    // both. Starting equal, they give changedArea no difference to report.
    std::copy (&curves[0][0], &curves[0][0] + 2 * numBands, &drawnCurves[0][0]);

    setInterceptsMouseClicks (false, false);
    setOpaque (true);
    // Must be set before showingChanged, which measures the time hidden from it; a view that
    // starts out showing then has no missed ticks.
    hiddenAt = juce::Time::getMillisecondCounterHiRes();
    showingChanged (isShowing());
}

Spectrum::~Spectrum() = default;

void Spectrum::showingChanged (bool showing)
{
    if (!showing)
    {
        stopTimer();
        hiddenAt = juce::Time::getMillisecondCounterHiRes();
        return;
    }
    // The ticks missed while hidden would each have let a band fall by 1.2 dB towards what it
    // reads now: fall all of them at once, the last one by the analysis below.
    const auto missed = (int) ((juce::Time::getMillisecondCounterHiRes() - hiddenAt) / 33.0);
    // Hidden for 330 ms means 10 ticks: 9 of them fall here, 10.8 dB, and the tenth in
    // timerCallback. The floor of -200 bounds the fall after a long absence.
    if (missed > 1)
    {
        for (auto& curve : curves)
            for (auto& level : curve)
                level = std::max (level - 1.2f * (float) (missed - 1), -200.0f);
        // The curves were moved by hand, so they must be analysed again even if the rings hold
        // what they held before.
        settled = false;
    }
    // Runs once straight away, so that the view does not show old curves for the first 33 ms.
    timerCallback();
    startTimer (33);
}

void Spectrum::timerCallback()
{
    // With no audio arriving the rings hold still; once the curves have settled on them, an
    // analysis could only give the same curves again.
    const auto processed = processor.samplesProcessed.load();
    const bool quiet = processor.metersQuieted(); // the rings were cleared for a stalled device
    // Blocks of silence change nothing the analysis reads either.
    if ((processed != analysedAt || quiet != analysedQuiet || !settled) && !(keepRings() && settled))
    {
        analysedAt = processed;
        analysedQuiet = quiet;
        std::copy (&curves[0][0], &curves[0][0] + 2 * numBands, &previousCurves[0][0]);
        analyse (false);
        analyse (true);
        // Exact equality is reachable because a fall stops at the level itself: from -20 to -25 dB
        // takes five ticks, the last one shorter, and the sixth changes nothing.
        settled = std::equal (&curves[0][0], &curves[0][0] + 2 * numBands, &previousCurves[0][0]);
    }
    // Asked on every tick, analysed or not, since a moved EQ setting or another genre needs a
    // repaint even in silence.
    for (const auto& r : changedArea())
        repaint (r);
}

bool Spectrum::keepRings()
{
    const int w = processor.scopeWriteIndex.load (std::memory_order_acquire);
    bool same = true;
    for (size_t ring = 0; ring < 2; ++ring)
        for (int i = 0; i < fftSize; ++i)
        {
            // Read from the oldest sample on, relative to the write position, so silence compares
            // equal although that position moves on. The mask wraps the index, negative values
            // too, and needs fftSize to be a power of two.
            const float v = processor.scope[ring][(size_t) ((w - fftSize + i) & (fftSize - 1))].load (
                std::memory_order_relaxed);
            // No early exit at the first difference: the loop has to finish so that the whole copy
            // is current for the next call.
            same = same && v == keptRings[ring][(size_t) i];
            keptRings[ring][(size_t) i] = v;
        }
    return same;
}

// Compares what was last handed out for painting with the present state, and takes the present
// state as drawn before it returns. Each call therefore uses up the difference: a caller that
// dropped the result would leave old pixels on the screen.
juce::RectangleList<int> Spectrum::changedArea()
{
    auto& rp = *processor.rawParams;
    // A change in any of these can move the EQ curve or the target anywhere in the plot, so the
    // whole view is repainted instead of working out a smaller area.
    const std::array<float, 11> settings{
        rp.get (RawParams::eqOn),          rp.get (RawParams::lowCut),         rp.get (RawParams::lowFreq),
        rp.get (RawParams::lowGain),       rp.get (RawParams::midFreq),        rp.get (RawParams::midGain),
        rp.get (RawParams::midQ),          rp.get (RawParams::highFreq),       rp.get (RawParams::highGain),
        (float) processor.getSampleRate(), (float) processor.genreIndex.load()
    };
    juce::RectangleList<int> changed, area;
    const float pw = (float) getWidth() - 20.0f, ph = (float) getHeight() - 16.0f - 14.0f;
    if (settings != drawnSettings || pw <= 0.0f || ph <= 0.0f)
    {
        area.add (getLocalBounds());
    }
    else
    {
        // Column by column, the rows between where each curve was and where it is now, with room
        // for the glow and the smoothing; the segments reaching into a column from its
        // neighbours' points count too.
        constexpr int bandsPerColumn = 8;
        constexpr float margin = 4.0f;
        auto xBand = [pw] (float i) { return plotLeft + (i + 0.5f) * pw / (float) numBands; };
        for (int first = 0; first < numBands; first += bandsPerColumn)
        {
            // One band more on either side. For first = 8 this compares bands 7 to 16, while x0
            // and x1 enclose bands 8 to 15 plus the margin; xBand adds a half, so taking it off
            // again gives a band's left edge.
            const int lo = std::max (0, first - 1), hi = std::min (numBands - 1, first + bandsPerColumn);
            const float x0 = first == 0 ? 0.0f : xBand ((float) first - 0.5f) - margin;
            const float x1 = hi == numBands - 1 ? (float) getWidth() : xBand ((float) hi - 0.5f) + margin;
            for (int c = 0; c < 2; ++c)
            {
                // The end pointer is one past hi, so hi itself is compared as well.
                if (std::equal (&curves[c][lo], &curves[c][hi] + 1, &drawnCurves[c][lo]))
                    continue;
                float top = 1.0e9f, bottomY = -1.0e9f;
                for (int i = lo; i <= hi; ++i)
                    for (float level : { curves[c][i], drawnCurves[c][i] })
                    {
                        const float y = yOfLevel (level, ph);
                        top = std::min (top, y);
                        bottomY = std::max (bottomY, y);
                    }
                changed.add (
                    juce::Rectangle<float>::leftTopRightBottom (x0, top - margin, x1, bottomY + margin)
                        .getSmallestIntegerContainer());
            }
        }
        // The target's steps, where they move with the output's midrange level.
        const int genre = processor.genreIndex.load();
        const auto& targets = getGenreTargets();
        const float was = midLevel (drawnCurves[1]), now = midLevel (curves[1]);
        // The limit is the one paint uses. It is enough for one of the two levels to be above it:
        // the target then moves, appears or disappears, and each case needs its old and new place
        // repainted.
        if (genre >= 0 && genre < (int) targets.size() && was != now && (was > -66.0f || now > -66.0f))
        {
            for (int k = 0; k < BandInfo::numBands; ++k)
            {
                const float x0 = k == 0 ? plotLeft : xOfFrequency (BandInfo::edges[k], pw);
                const float x1 =
                    k == BandInfo::numBands - 1 ? plotLeft + pw : xOfFrequency (BandInfo::edges[k + 1], pw);
                float top = 1.0e9f, bottomY = -1.0e9f;
                for (int j = std::max (0, k - 1); j <= k; ++j) // the rise from the step before too
                    for (float level : { was, now })
                    {
                        const float y = yOfLevel (level + targets[(size_t) genre].bandOffset[j], ph);
                        top = std::min (top, y);
                        bottomY = std::max (bottomY, y);
                    }
                changed.add (juce::Rectangle<float>::leftTopRightBottom (x0 - margin, top - margin,
                                                                         x1 + margin, bottomY + margin)
                                 .getSmallestIntegerContainer());
            }
        }
        // One rectangle round it all: a clip of many costs every fill more than the pixels it
        // spares.
        if (!changed.isEmpty())
            area.add (changed.getBounds());
        // At either end the input area's closing edge runs down to the plot's floor: a narrow
        // strip of its own, so the rows under the curves are not all painted again for it.
        const float floor = plotTop + ph + margin;
        for (const int i : { 0, numBands - 1 })
        {
            // Only the input curve has a filled area under it, so the output's end bands need no
            // strip.
            if (curves[0][i] == drawnCurves[0][i])
                continue;
            const float top =
                std::min (yOfLevel (curves[0][i], ph), yOfLevel (drawnCurves[0][i], ph)) - margin;
            const auto strip = i == 0 ? juce::Rectangle<float>::leftTopRightBottom (
                                            plotLeft - margin, top, xBand (0.0f) + margin, floor)
                                      : juce::Rectangle<float>::leftTopRightBottom (
                                            xBand ((float) i) - margin, top, plotLeft + pw + margin, floor);
            area.add (strip.getSmallestIntegerContainer());
        }
        area.clipTo (getLocalBounds());
    }
    drawnSettings = settings;
    // Must stay behind all the comparisons above, which still need the old curves.
    std::copy (&curves[0][0], &curves[0][0] + 2 * numBands, &drawnCurves[0][0]);
    return area;
}

// Turns the latest fftSize samples of one ring, 0 for input and 1 for output, into band levels,
// and applies the rise and fall to the curve of the same index. Each call moves a falling band by
// one step, so the rate of fall depends on being called once per tick for each ring.
void Spectrum::analyse (bool output)
{
    const int ring = output ? 1 : 0;
    const int w = processor.scopeWriteIndex.load (std::memory_order_acquire);
    float* samples = fft.getInput();
    for (int i = 0; i < fftSize; ++i)
        samples[i] = processor.scope[ring][(size_t) ((w - fftSize + i) & (fftSize - 1))].load (
                         std::memory_order_relaxed) *
                     window[(size_t) i];
    const float* bins = fft.transform(); // 0 ... 2048 as re/im pairs

    // The bands' bins and tilt, for this rate.
    const auto sr = (float) rateOf (processor);
    // Bins and tilt depend on the rate alone, so the logarithms are worked out again only when it
    // changes.
    if (sr != bandsRate)
    {
        bandsRate = sr;
        for (int i = 0; i < numBands; ++i)
        {
            const float f0 = bandEdge (i), f1 = bandEdge (i + 1);
            // Bin 0, the constant offset, is left out. Bands above half the sample rate are held
            // at the last bin read, 2047.
            const int lo = juce::jlimit (1, 2047, (int) std::floor (f0 * (float) fftSize / sr));
            const int hiRaw = (int) std::ceil (f1 * (float) fftSize / sr);
            // A half-open range holding at least one bin. With 4096 points at 48 kHz, a band from
            // 100 to 103 Hz spans bins 8.5 to 8.8 and gets { 8, 9 }, so narrow low bands may share
            // a bin.
            bandBins[(size_t) i] = { lo, lo < hiRaw ? std::min (hiRaw, 2048) : lo + 1 };
            // Adds 3 dB per octave around 1 kHz: -10 dB at 100 Hz, +10 dB at 10 kHz. A spectrum
            // falling at that slope, as pink noise does, is drawn level.
            bandTilt[(size_t) i] = 10.0f * std::log10 (std::sqrt (f0 * f1) / 1000.0f);
        }
    }

    auto& curve = curves[ring];
    for (int i = 0; i < numBands; ++i)
    {
        // The loudest bin's magnitude: the root of the largest square, in double as the float
        // hypotenuse is taken, so the same value.
        double top = 0.0;
        for (int k = bandBins[(size_t) i].first; k < bandBins[(size_t) i].second; ++k)
        {
            const double re = bins[2 * k], im = bins[2 * k + 1];
            top = std::max (top, re * re + im * im);
        }
        const float v = (float) std::sqrt (top) / 1024.0f;
        // Zero has no logarithm, so silence takes the floor of -140 dB directly; the tilt is added
        // after the floor.
        float level = v > 0.0f ? std::max (20.0f * std::log10 (v), -140.0f) : -140.0f;
        level += bandTilt[(size_t) i];

        // A rise is taken at once, a fall is limited to 1.2 dB a call, about 36 dB a second at the
        // timer's pace, and stops at the level measured.
        curve[i] = level > curve[i] ? level : std::max (curve[i] - 1.2f, level);
    }
}

float Spectrum::xOfFrequency (float frequency, float plotWidth)
{
    // Three decades across the width: 20 Hz falls on the left edge, 200 Hz a third of the way
    // along, 20 kHz on the right edge.
    return plotLeft + plotWidth * std::log (frequency / 20.0f) / std::log (1000.0f);
}

float Spectrum::yOfLevel (float db, float plotHeight)
{
    // 0 dB at the top and -72 dB at the bottom, anything beyond held at the edge. With a height of
    // 144, -36 dB lies at 8 + 72 = 80. The height must not be negative, or the limits would cross.
    return juce::jlimit (plotTop, plotTop + plotHeight, plotTop - db * plotHeight / 72.0f);
}

// Painted into kept layers, once plain and once under the tint, so nothing that moves with the
// audio belongs in here.
void Spectrum::paintGrid (juce::Graphics& g)
{
    const auto& pal = getPalette (currentSkin());
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto dimText = legible::reach (pal.dim, pal.panel, 5.0f);

    StaticLayer::paintBehind (*this, g);
    LookAndFeel::drawViewBackground (g, getLocalBounds().toFloat());

    const float pw = juce::jmax (0.0f, W - 20.0f), ph = juce::jmax (0.0f, H - 16.0f - 14.0f);
    const float bottom = plotTop + ph;

    // Frequency grid and labels.
    g.setFont (LookAndFeel::font (10.5f));
    for (int f : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        const float x = xOfFrequency ((float) f, pw);
        if (ph > 0.0f)
        {
            g.setColour (pal.edge.withAlpha ((juce::uint8) 0xcc));
            g.fillRect ((float) (int) x, plotTop, 1.0f, ph);
        }
        g.setColour (dimText);
        const juce::String label = f >= 1000 ? juce::String (f / 1000) + "k" : juce::String (f);
        g.drawText (label, juce::Rectangle<float> (x - 16.0f, bottom + 2.0f, 32.0f, 12.0f),
                    juce::Justification::centred, true);
    }

    if (pw > 0.0f)
    {
        g.setColour (pal.edge.withAlpha ((juce::uint8) 0x80));
        // Lines from -12 to -60 dB; the plot's own edges at 0 and -72 get none. The cast to int
        // puts each line on a whole coordinate.
        for (int n = 12; n <= 60; n += 12)
            g.fillRect (plotLeft, (float) (int) (plotTop + (float) n * ph / 72.0f), pw, 1.0f);
    }
}

void Spectrum::paint (juce::Graphics& g)
{
    const auto& pal = getPalette (currentSkin());
    const float W = (float) getWidth(), H = (float) getHeight();
    // The result tells whether the layer was painted anew, which the tinted area further down
    // needs to know.
    const bool gridPainted = grid.update (*this, g, [this] (juce::Graphics& lg) { paintGrid (lg); });

    const float pw = juce::jmax (0.0f, W - 20.0f), ph = juce::jmax (0.0f, H - 16.0f - 14.0f);
    const float bottom = plotTop + ph, right = plotLeft + pw;
    auto xBand = [pw] (int i) { return plotLeft + ((float) i + 0.5f) * pw / (float) numBands; };

    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    std::array<juce::Point<float>, numBands> inputPoints, points;
    auto placeCurve = [&] (const float* levels, std::array<juce::Point<float>, numBands>& placed)
    {
        for (int i = 0; i < numBands; ++i)
            placed[(size_t) i] = { xBand (i), yOfLevel (levels[i], ph) };
    };

    placeCurve (curves[0], inputPoints);
    juce::Path input;
    input.preallocateSpace (3 * numBands);
    input.startNewSubPath (inputPoints[0]);
    for (int i = 1; i < numBands; ++i)
        input.lineTo (inputPoints[(size_t) i]);

    // What is drawn over the backdrop, in order: the input curve, the output curve (with its
    // glow), the genre target and the EQ curve.
    struct Shape
    {
        const juce::Path* path;
        juce::Colour colour;
    };
    // Five is the most that can occur: input, glow, output, target and EQ. The entries are
    // pointers, so the paths have to stay alive in this scope until the shapes are filled at the
    // end.
    std::array<Shape, 5> shapes;
    size_t numShapes = 0;
    // As Graphics::strokePath strokes it.
    juce::Path inputLine;
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (inputLine, input, {}, pixelScale);
    shapes[numShapes++] = { &inputLine, pal.text.withAlpha ((juce::uint8) 0x40) };

    placeCurve (curves[1], points);
    juce::Path glow, output = roundJoinedStroke (points.data(), numBands, 1.5f, pixelScale);
    if (pal.glow)
    {
        glow = roundJoinedStroke (points.data(), numBands, 4.0f, pixelScale);
        shapes[numShapes++] = { &glow, pal.accent.withAlpha ((juce::uint8) 0x2e) };
    }
    shapes[numShapes++] = { &output, pal.accent };

    // The genre's target shape, hung at the output's midrange level.
    const int genre = processor.genreIndex.load();
    const auto& targets = getGenreTargets();
    const bool genreKnown = genre >= 0 && genre < (int) targets.size();
    const float avg = midLevel (curves[1]);
    juce::Path dashed;
    // With hardly any output there is no midrange level to hang the target on, so it is left out.
    // changedArea tests the same -66 dB; the two limits must change together.
    if (genreKnown && avg > -66.0f)
    {
        juce::Path steps;
        for (int k = 0; k < BandInfo::numBands; ++k)
        {
            const float y = yOfLevel (avg + targets[(size_t) genre].bandOffset[k], ph);
            const float x0 = k == 0 ? plotLeft : xOfFrequency (BandInfo::edges[k], pw);
            const float x1 = k == BandInfo::numBands - 1 ? right : xOfFrequency (BandInfo::edges[k + 1], pw);
            // Each step is a level line across its band; the lineTo at x0 adds the upright from
            // the step before.
            if (k == 0)
                steps.startNewSubPath (x0, y);
            else
                steps.lineTo (x0, y);
            steps.lineTo (x1, y);
        }
        const float dashes[] = { 4.0f, 3.0f };
        juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (dashed, steps, dashes, 2);
        shapes[numShapes++] = { &dashed, pal.accent2.withAlpha ((juce::uint8) 0xcc) };
    }

    // Equaliser response, +-15 dB over half the plot height: its outline is kept while the
    // settings and the plot stay as they are.
    if (pw > 0.0f)
    {
        auto& rp = *processor.rawParams;
        // Everything the outline is computed from, including the plot's size and the pixel scale.
        // A new input to the curve has to join this key, or the kept outline would go stale.
        const std::array<float, 13> key{ rp.get (RawParams::eqOn),
                                         rp.get (RawParams::lowCut),
                                         rp.get (RawParams::lowFreq),
                                         rp.get (RawParams::lowGain),
                                         rp.get (RawParams::midFreq),
                                         rp.get (RawParams::midGain),
                                         rp.get (RawParams::midQ),
                                         rp.get (RawParams::highFreq),
                                         rp.get (RawParams::highGain),
                                         (float) rateOf (processor),
                                         pw,
                                         ph,
                                         pixelScale };
        if (key != eqKey)
        {
            eqKey = key;
            std::vector<juce::Point<float>> eq;
            const EqResponse response (processor);
            for (float x = plotLeft; x <= right; x += 2.0f)
            {
                // The inverse of xOfFrequency, so the curve lines up with the grid. 0 dB runs
                // through the middle; with a height of 300, +5 dB lies 50 above it and 15 dB
                // reaches the edge.
                const double f = 20.0 * std::pow (1000.0, (x - plotLeft) / pw);
                eq.push_back ({ x, juce::jlimit (plotTop, bottom,
                                                 plotTop + ph / 2.0f -
                                                     (float) response.at (f) * (ph / 2.0f) / 15.0f) });
            }
            eqOutline = roundJoinedStroke (eq.data(), (int) eq.size(), 1.6f, pixelScale);
        }
        shapes[numShapes++] = { &eqOutline, pal.text.withAlpha ((juce::uint8) 0xd9) };
    }

    const auto tint = pal.text.withAlpha ((juce::uint8) 0x12);
    if (grid.isOpaque())
    {
        // Over an opaque grid the area under the input curve is composited from the grid and a
        // tinted copy of it, column by column and only where the curve moved; the curves are
        // filled over a copy of that within the clip, as the framework would fill them there,
        // and the result is drawn as the grid would be. (Over a see-through grid the two ways
        // would composite differently.)
        const bool tintPainted = tintedGrid.update (*this, g,
                                                    [this, tint] (juce::Graphics& lg)
                                                    {
                                                        paintGrid (lg);
                                                        lg.setColour (tint);
                                                        lg.fillAll();
                                                    });
        const auto& image = grid.getImage();
        // Image pixels per unit of the component. Everything composited below works in image
        // pixels, so points, clip and paths are all scaled by these.
        const float sx = (float) image.getWidth() / W, sy = (float) image.getHeight() / H;
        std::array<juce::Point<float>, numBands + 2> edge;
        // The first and last points sit on the plot's floor, so the area under the curve closes
        // there; hence the two extra places in the array.
        edge.front() = { plotLeft * sx, bottom * sy };
        for (int i = 0; i < numBands; ++i)
            edge[(size_t) i + 1] = { inputPoints[(size_t) i].x * sx, inputPoints[(size_t) i].y * sy };
        edge.back() = { right * sx, bottom * sy };
        // If either source picture was painted anew, what was composited from them before is out
        // of date even where the curve stood still.
        areaTint.update (image, tintedGrid.getImage(), edge.data(), (int) edge.size(), bottom * sy,
                         gridPainted || tintPainted);
        const auto& backdrop = areaTint.getImage().isValid() ? areaTint.getImage() : image;
        if (picture.getBounds() != backdrop.getBounds())
            picture = juce::Image (juce::Image::RGB, backdrop.getWidth(), backdrop.getHeight(), false);
        // Rounded outwards to whole pixels, then cut to the picture, which keeps the row copies
        // below inside both images.
        const auto clip = (g.getClipBounds().toFloat().transformedBy (juce::AffineTransform::scale (sx, sy)))
                              .getSmallestIntegerContainer()
                              .getIntersection (picture.getBounds());
        if (!clip.isEmpty())
        {
            const juce::Image::BitmapData from (backdrop, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData to (picture, juce::Image::BitmapData::readWrite);
            // Starts each row from the backdrop again, wiping the curves of the last paint;
            // without it the translucent shapes would pile up. The byte count uses the target's
            // pixel stride, so both images need the same pixel layout. Outside the clip, the
            // picture keeps earlier content.
            for (int y = clip.getY(); y < clip.getBottom(); ++y)
                std::memcpy (to.getPixelPointer (clip.getX(), y), from.getPixelPointer (clip.getX(), y),
                             (size_t) clip.getWidth() * (size_t) to.pixelStride);
            const auto toPicture = juce::AffineTransform::scale (sx, sy);
            for (size_t i = 0; i < numShapes; ++i)
                pathFill.fill (to, clip, *shapes[i].path, toPicture, shapes[i].colour);
        }
        StaticLayer::drawImage (*this, g, picture);
    }
    else
    {
        StaticLayer::drawImage (*this, g, grid.getImage());
        auto inputArea = input;
        // Extended along the floor and closed on a copy, because the stroked input line must not
        // gain these edges.
        inputArea.lineTo (right, bottom);
        inputArea.lineTo (plotLeft, bottom);
        inputArea.closeSubPath();
        g.setColour (tint);
        g.fillPath (inputArea);
        for (size_t i = 0; i < numShapes; ++i)
        {
            g.setColour (shapes[i].colour);
            g.fillPath (*shapes[i].path);
        }
    }

    // Legend.
    g.setFont (LookAndFeel::font (11.0f));
    const auto& presets = getGenrePresets();
    // Presets and targets are separate lists, so the index is checked against each one's own size;
    // an unknown genre leaves the name blank.
    const juce::String genreName = genre >= 0 && genre < (int) presets.size()
                                       ? juce::String (presets[(size_t) genre].name).toUpperCase()
                                       : "";
    struct Item
    {
        juce::String text;
        float width;
        juce::Colour colour;
    };
    const Item items[] = { { "IN", 22.0f, pal.text.withAlpha ((juce::uint8) 0x80) },
                           { "OUT", 30.0f, pal.accent },
                           { "EQ", 24.0f, pal.text.withAlpha ((juce::uint8) 0xd9) },
                           { "TARGET: " + genreName, 260.0f, pal.accent2 } };
    float x = 16.0f;
    const float end = 16.0f + juce::jmax (0.0f, pw - 12.0f);
    for (const auto& item : items)
    {
        // The last item that fits is cut to the room left. With pw = 100 the end is 104: IN, OUT
        // and EQ reach 92, and the target's text gets 12.
        const float w = juce::jmin (item.width, end - x);
        if (w <= 0.0f)
            break;
        g.setColour (item.colour);
        g.drawText (item.text, juce::Rectangle<float> (x, 10.0f, w, 14.0f), juce::Justification::centredLeft,
                    true);
        x += w;
    }
}
} // namespace quor::master::ui
