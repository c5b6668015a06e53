/*
 * Draws a small picture for one module, chosen by its number: an EQ curve, gain reduction bars, a
 * correlation marker or a saturation curve. The timer gathers what the live parts depend on in a
 * list of numbers and repaints when the list changes. Painting is split in two: the fixed parts go
 * into a kept layer and the live parts are drawn over it each time. shownValues and paintParts
 * switch on the same number and must be changed together, since a value read by one and not the
 * other leaves a stale picture or causes needless repaints.
 */
#include "ui/pages/ModuleView.h"

#include "engine/MasterProcessor.h"
#include "ui/look/Covered.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/Spectrum.h"
#include "ui/pages/ValueText.h"

#include <cmath>

namespace quor::master::ui
{
namespace
{
juce::Colour dimText (const Palette& pal)
{
    return legible::reach (pal.dim, pal.panel, 5.0f);
}

// Used by both reduction and drawReduction, so the bar length worked out in one fits the track
// drawn in the other.
constexpr float reductionLabelWidth = 34.0f, reductionValueWidth = 34.0f;

// Device pixels per unit of a component: its transforms, the desktop's scale and the display's.
float pixelScale (const juce::Component& c)
{
    float scale = juce::Component::getApproximateScaleFactorForComponent (&c) *
                  juce::Desktop::getInstance().getGlobalScaleFactor();
    // Without a window there is no peer, and its factor is left out.
    if (auto* peer = c.getPeer())
        scale *= (float) peer->getPlatformScaleFactor();
    return scale;
}

// The meters' lengths and places are drawn to a sixteenth of a device pixel: a finer move is not
// seen (an edge pixel changes by a few levels at most), and values within a step give the very
// same pixels, so they ask no repaint. An analysis that creeps on in silence then repaints
// only once in a while.
constexpr float stepsPerPixel = 16.0f;

float deviceScale (float scale)
{
    // The lower bound also keeps snapped from dividing by zero.
    return juce::jlimit (0.125f, 8.0f, scale);
}

int meterSteps (float length, float scale)
{
    // At scale 2 a unit has 32 steps: lengths of 10 and 10.01 both give 320 and so count as the
    // same.
    return juce::roundToInt (length * deviceScale (scale) * stepsPerPixel);
}

float snapped (float length, float scale)
{
    return (float) meterSteps (length, scale) / (deviceScale (scale) * stepsPerPixel);
}

float physicalScale (juce::Graphics& g)
{
    // Painting can ask its context for the real scale. The timer has no context and relies on
    // pixelScale, so the two should agree for its steps to match the drawn ones.
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}
} // namespace

ModuleView::ModuleView (MasterProcessor& p, int m) : processor (p), module (m)
{
    // Clicks pass through to whatever lies behind the view.
    setInterceptsMouseClicks (false, false);
    setOpaque (true);
    drawn = shownValues();
    if (isShowing())
        startTimer (66);
}

ModuleView::~ModuleView() = default;

float ModuleView::plain (const char* id) const
{
    // An id with no parameter behind it reads as 0.
    if (auto* value = processor.apvts.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

std::vector<float> ModuleView::shownValues() const
{
    const float scale = pixelScale (*this);
    const float iw = juce::jmax ((float) getWidth() - 16.0f, 0.0f);
    // Gives three numbers for each meter: the shown text, the bar's length in steps and its colour
    // choice. Comparing these rather than the raw dB keeps changes nobody could see from asking a
    // repaint.
    auto reductions = [&] (std::initializer_list<float> dbs)
    {
        std::vector<float> shown;
        for (const float db : dbs)
        {
            const auto r = reduction (iw, db, scale);
            // A text of one decimal reads back as the one value only it shows.
            shown.insert (shown.end(), { r.text.getFloatValue(), (float) r.steps, r.hot ? 1.0f : 0.0f });
        }
        return shown;
    };
    switch (module)
    {
    case 0:
        // The sample rate is in the list too, so the curve is drawn again when it changes, not
        // just when an EQ parameter does.
        return { plain ("eqOn"),     plain ("lowCut"),
                 plain ("lowFreq"),  plain ("lowGain"),
                 plain ("midFreq"),  plain ("midGain"),
                 plain ("midQ"),     plain ("highFreq"),
                 plain ("highGain"), (float) processor.getSampleRate() };
    case 1:
        return reductions ({ processor.glueReductionDb.load() });
    case 2:
        return reductions ({ processor.bandReductionDb[0].load(), processor.bandReductionDb[1].load(),
                             processor.bandReductionDb[2].load() });
    case 3:
    {
        const auto result = processor.outputAnalyzer.getResult();
        // The first number tells the states apart: 0 before a full second is analysed, 2 without a
        // finite reading, 1 with one.
        if (result.seconds <= 1.0)
            return { 0.0f };
        // NaN differs even from itself, so in the list it would make each tick look like a change
        // and repaint without end.
        if (!std::isfinite (result.correlation))
            return { 2.0f };
        const float corr = juce::jlimit (-1.0f, 1.0f, result.correlation);
        // The marker's offset from the middle, and the text, which rounds to two decimals.
        return { 1.0f, (float) meterSteps (iw * corr / 2.0f, scale), corr < 0.0f ? 1.0f : 0.0f,
                 signedText (corr, 2).getFloatValue() };
    }
    case 4:
        return { plain ("satOn"), plain ("satDrive"), plain ("satMix") };
    case 5:
    {
        auto shown = reductions ({ processor.limiterReductionDb.load() });
        shown.push_back (plain ("limCeiling"));
        return shown;
    }
    default:
        return {};
    }
}

void ModuleView::timerCallback()
{
    auto now = shownValues();
    if (now == drawn)
        return;
    // Stored before the cover test, so a covered view does not find the same change again at the
    // next tick. It counts on being painted when it is uncovered.
    drawn = std::move (now);
    if (!coveredWhole (*this))
        repaint();
}

ModuleView::Reduction ModuleView::reduction (float areaWidth, float reductionDb, float pixelScale)
{
    const float lw = juce::jmin (areaWidth, reductionLabelWidth);
    const float vw = juce::jmin (areaWidth - lw, reductionValueWidth);
    const float track = juce::jmax (0.0f, areaWidth - lw - vw - 4.0f);
    // Full length is 12 dB. In an area 140 wide the track is 68, so 6 dB lights 34; more than 12
    // dB stays at the full 68.
    const float lit = juce::jmax (0.0f, juce::jlimit (0.0f, 1.0f, reductionDb / 12.0f) * track);
    Reduction r;
    // Values that would round to zero show as 0.0 without a minus: 0.04 gives 0.0, while 0.06
    // gives -0.1.
    r.text = reductionDb > 0.05f ? "-" + juce::String (reductionDb, 1) : juce::String ("0.0");
    r.steps = meterSteps (lit, pixelScale);
    r.lit = snapped (lit, pixelScale);
    // 7.2 dB is 60 percent of the bar's full length.
    r.hot = reductionDb > 7.2f;
    return r;
}

void ModuleView::drawReduction (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label,
                                float reductionDb, Parts parts)
{
    const auto& pal = getPalette (currentSkin());
    // Asked for neither part alone, it draws both.
    const bool fixed = parts != Parts::live, live = parts != Parts::fixed;
    g.setColour (dimText (pal));
    g.setFont (LookAndFeel::font (11.0f));
    const float x = area.getX(), y = area.getY(), aw = area.getWidth(), ah = area.getHeight();
    const float lw = juce::jmin (aw, reductionLabelWidth);
    if (fixed)
        g.drawText (label, juce::Rectangle<float> (x, y, lw, ah), juce::Justification::centredLeft, false);

    const float vw = juce::jmin (aw - lw, reductionValueWidth);
    const auto shown = reduction (aw, reductionDb, physicalScale (g));
    if (live)
        g.drawText (shown.text, juce::Rectangle<float> (x + aw - vw, y, vw, ah),
                    juce::Justification::centredRight, false);

    // Two units stay free on each side of the track. Its width has to equal the one in reduction,
    // or the lit part could run past its end.
    const juce::Rectangle<float> track (x + lw + 2.0f, y + (ah - 5.0f) / 2.0f,
                                        juce::jmax (0.0f, aw - lw - vw - 4.0f), 5.0f);
    if (fixed)
    {
        g.setColour (pal.edge);
        g.fillRoundedRectangle (track, 2.0f);
    }
    if (live && shown.lit > 0.0f)
    {
        g.setColour (shown.hot ? pal.accent2 : pal.accent);
        g.fillRoundedRectangle (track.withWidth (shown.lit), 2.0f);
    }
}

void ModuleView::paint (juce::Graphics& g)
{
    fixedLayer.draw (*this, g,
                     [this] (juce::Graphics& lg)
                     {
                         StaticLayer::paintBehind (*this, lg);
                         paintParts (lg, Parts::fixed);
                     });
    paintParts (g, Parts::live);
}

// The fixed parts lie under or beside the live ones, never over them, so drawing all fixed
// parts first gives the same picture as drawing each module's parts in their own order.
void ModuleView::paintParts (juce::Graphics& g, Parts parts)
{
    const auto& pal = getPalette (currentSkin());
    const bool fixed = parts != Parts::live, live = parts != Parts::fixed;
    const float w = (float) getWidth(), h = (float) getHeight();
    if (fixed)
        LookAndFeel::drawViewBackground (g, juce::Rectangle<float>{ 0.0f, 0.0f, w, h });

    // Margins of 8 at the sides and 6 above and below. shownValues takes off the same 16, so its
    // steps refer to this width.
    const float iw = juce::jmax (w - 16.0f, 0.0f), ih = juce::jmax (h - 12.0f, 0.0f);
    auto stroke = [&] (const juce::Path& p)
    {
        g.setColour (pal.accent);
        g.strokePath (p, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved));
    };

    switch (module)
    {
    case 0:
    {
        if (fixed)
        {
            g.setColour (pal.edge);
            // Rounded down to a whole unit, so the line of 1 does not straddle two.
            g.fillRect (8.0f, std::floor (6.0f + ih / 2.0f), iw, 1.0f);
        }
        // The loop below divides by the width.
        if (iw <= 0.0f || !live)
            break;
        juce::Path curve;
        const EqResponse response (processor);
        bool first = true;
        for (float x = 8.0f; x <= 8.0f + iw; x += 1.5f)
        {
            // Equal distances are equal frequency ratios: 20 Hz at the left edge, about 632 Hz in
            // the middle and 20 kHz at the right.
            const double f = 20.0 * std::pow (1000.0, (x - 8.0f) / iw);
            // Half the height stands for 12 dB. With 42 units inside, a boost of 6 dB lies 10.5
            // above the middle; anything beyond 12 dB runs along the edge.
            const float y = juce::jlimit (6.0f, 6.0f + ih,
                                          6.0f + ih / 2.0f - (float) response.at (f) * (ih / 2.0f) / 12.0f);
            if (first)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
            first = false;
        }
        stroke (curve);
        break;
    }
    case 1:
        drawReduction (g, { 8.0f, 6.0f + (ih - 16.0f) / 2.0f, iw, 16.0f }, "GR",
                       processor.glueReductionDb.load(), parts);
        break;
    case 2:
    {
        const char* labels[3] = { "LOW", "MID", "HIGH" };
        for (int b = 0; b < 3; ++b)
            drawReduction (g, { 8.0f, 6.0f + (float) b * ih / 3.0f, iw, ih / 3.0f }, labels[b],
                           processor.bandReductionDb[b].load(), parts);
        break;
    }
    case 3:
    {
        // The bar sits 4 below the centre to clear the text strip above it. In a view 54 high it
        // starts at 28, and the strip ends at 20.
        const float cx = 8.0f + iw / 2.0f, ty = 6.0f + (ih - 6.0f) / 2.0f + 4.0f;
        if (fixed)
        {
            g.setColour (pal.edge);
            g.fillRoundedRectangle (8.0f, ty, iw, 6.0f, 3.0f);
            g.setColour (pal.dim);
            g.fillRect (cx - 0.5f, ty - 4.0f, 1.0f, 14.0f);
        }
        if (!live)
            break;
        const auto result = processor.outputAnalyzer.getResult();
        // The same limit of one second as in shownValues, so the repaint comes when the reading
        // appears.
        const bool reading = result.seconds > 1.0;
        const float corr = reading ? juce::jlimit (-1.0f, 1.0f, result.correlation) : 0.0f;
        if (reading)
        {
            const float x = cx + snapped (iw * corr / 2.0f, physicalScale (g));
            g.setColour (corr < 0.0f ? pal.accent2 : pal.accent);
            // The marker may stand on either side of the middle, so the bar starts at the smaller
            // of the two and its width is never negative.
            g.fillRect (juce::jmin (cx, x), ty, std::abs (x - cx), 6.0f);
            g.setColour (pal.text);
            g.fillRect (x - 1.5f, ty - 3.0f, 3.0f, 12.0f);
        }
        g.setFont (LookAndFeel::font (11.0f));
        g.setColour (dimText (pal));
        const juce::Rectangle<float> strip (8.0f, 6.0f, iw, 14.0f);
        g.drawText ("-1", strip, juce::Justification::centredLeft, false);
        g.drawText ("+1", strip, juce::Justification::centredRight, false);
        g.drawText (reading ? "CORR " + signedText (corr, 2) : juce::String ("CORRELATION"), strip,
                    juce::Justification::centred, false);
        break;
    }
    case 4:
    {
        // At most 2.2 times as wide as high and centred: with 42 by 140 units inside it is 92.4
        // wide and starts at 31.8.
        const float gw = juce::jmin (2.2f * ih, iw), x0 = 8.0f + (iw - gw) / 2.0f, yb = 6.0f + ih;
        if (fixed)
        {
            g.setColour (pal.edge);
            // The diagonal is output equal to input, the line the curve bends away from.
            g.drawLine (x0, yb, x0 + gw, 6.0f, 1.0f);
        }
        if (!live)
            break;
        // Turns dB into a factor, 6 dB being about 2, and percent into a share from 0 to 1. The
        // factor is above zero for any drive, so the division below holds.
        const float drive = std::pow (10.0f, plain ("satDrive") / 20.0f), mix = plain ("satMix") / 100.0f;
        const bool on = plain ("satOn") > 0.5f;
        juce::Path curve;
        for (int i = 0; i <= 48; ++i)
        {
            const float x = -1.0f + (float) i / 24.0f;
            // Dividing by the drive keeps the slope at 1 around zero, so quiet input stays on the
            // diagonal and loud input bends. At drive 2 and full mix an input of 1 gives about
            // 0.48. Switched off, the curve is the diagonal itself.
            const float y = on ? mix * std::tanh (drive * x) / drive + (1.0f - mix) * x : x;
            // Maps -1 to 1 onto the box, with y turned round because screen coordinates grow
            // downwards.
            const juce::Point<float> pt (x0 + (x + 1.0f) / 2.0f * gw, yb - (y + 1.0f) / 2.0f * ih);
            if (i == 0)
                curve.startNewSubPath (pt);
            else
                curve.lineTo (pt);
        }
        stroke (curve);
        break;
    }
    case 5:
        // The meter takes the upper half and the ceiling text the lower. The text changes with its
        // parameter, so it belongs to the live parts.
        drawReduction (g, { 8.0f, 6.0f, iw, ih / 2.0f }, "GR", processor.limiterReductionDb.load(), parts);
        if (!live)
            break;
        g.setFont (LookAndFeel::font (11.0f));
        g.setColour (dimText (pal));
        g.drawText ("CEILING " + signedText (plain ("limCeiling"), 1) + " dBTP",
                    juce::Rectangle<float> (8.0f, 6.0f + ih / 2.0f, iw, ih - ih / 2.0f),
                    juce::Justification::centredLeft, false);
        break;
    default:
        break;
    }
}
} // namespace quor::master::ui
