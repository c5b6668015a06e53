/*
 * Shows the processor's loudness readings as text and turns the integrated one into a limiter
 * gain. On each tick timerCallback builds a string of what the figures would show and repaints
 * when it differs from the last one; paint then reads the same values again and draws them over
 * the kept captions. Both painting steps take their rows from rowPlaces, so captions and values
 * line up. matchTarget goes the other way: it writes a parameter, clears the meters and leaves a
 * message in the processor's status line. A figure or colour added to paint must be added to
 * shownFigures too, or its changes go unseen.
 */
#include "ui/pages/Loudness.h"

#include "engine/MasterProcessor.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/ValueText.h"

namespace quor::master::ui
{
namespace
{
// Spelt as bytes, so the text does not depend on the encoding the source is read in.
const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");

bool measured (float lufs)
{
    // Exactly -69 still counts as unmeasured, and so does NaN, since the comparison is then false.
    return lufs > -69.0f;
}
} // namespace

Loudness::Loudness (MasterProcessor& p)
    : processor (p), inputKnob (p, "inputGain", "INPUT"), targetKnob (p, "targetLufs", "TARGET")
{
    matchButton.getProperties().set ("style", "pill");
    matchButton.setTooltip (
        "Play the loudest part, then click: the limiter gain puts the integrated loudness on the "
        "target");
    resetButton.getProperties().set ("style", "pill");
    matchButton.onClick = [this] { matchTarget(); };
    resetButton.onClick = [this] { processor.resetMeters(); };
    for (juce::Component* c : { (juce::Component*) &matchButton, (juce::Component*) &resetButton,
                                (juce::Component*) &inputKnob, (juce::Component*) &targetKnob })
        addAndMakeVisible (c);
    // Being opaque obliges paint to fill the whole panel; the kept layer does so by painting what
    // lies behind first.
    setOpaque (true);
    if (isShowing())
        startTimer (66);
}

Loudness::~Loudness() = default;

juce::String Loudness::lufsText (float lufs)
{
    return measured (lufs) ? signedText (lufs, 1) : dash;
}

juce::String Loudness::peakText (float dbtp)
{
    return dbtp > -99.0f ? signedText (dbtp, 1) + " dBTP" : dash;
}

juce::String Loudness::deltaText (float integrated, float target)
{
    // The empty text has no width, so valueRow takes its one-line layout while nothing is
    // measured.
    if (!measured (integrated))
        return {};
    // Positive means louder than the target: -13.6 against -14 is 0.4 LU over.
    return signedText (integrated - target, 1, true) + " LU vs target";
}

Loudness::ValueRow Loudness::valueRow (const juce::Font& font, float contentWidth, float top, float height,
                                       float valueWidth, float integrated, float target)
{
    ValueRow row;
    row.distanceText = deltaText (integrated, target);
    // The distance starts 36 units after the unit does, which leaves room for the unit's text.
    // With a content width of 300 and a value 90 wide it starts at 134 and has 166 units.
    const float besideX = valueWidth + 44.0f, besideWidth = juce::jmax (0.0f, contentWidth - besideX);
    if (font.getStringWidthFloat (row.distanceText) <= besideWidth)
    {
        // This box runs on to the content's edge and overlaps the distance's box; the two texts
        // are kept apart by their left-aligned starts.
        row.unit = { valueWidth + 8.0f, top, juce::jmax (0.0f, contentWidth - valueWidth - 8.0f), height };
        row.distance = { besideX, top, besideWidth, height };
        return row;
    }
    // Two lines of 16 around the row's middle, a little closer to the value: the display face's
    // tracking already leaves a gap after its last figure.
    const float middle = top + height * 0.5f, x = valueWidth + 4.0f, w = juce::jmax (0.0f, contentWidth - x);
    // With top 14 and height 44 the middle is 36: the unit takes 19 to 35 and the distance 37 to
    // 53, both inside the row.
    row.unit = { x, middle - 17.0f, w, 16.0f };
    row.distance = { x, middle + 1.0f, w, 16.0f };
    if (font.getStringWidthFloat (row.distanceText) > w)
        row.distanceText = row.distanceText.upToFirstOccurrenceOf (" vs target", false, false);
    return row;
}

void Loudness::matchTarget()
{
    const float integrated = processor.outputLoudness.integrated.load();
    if (!measured (integrated))
    {
        processor.statusLine = "Play some audio first - no loudness measured yet.";
        return;
    }
    auto& rp = *processor.rawParams;
    // The gain only acts with the limiter in the chain: setting it now would report a change
    // the output never shows.
    if (rp.get (RawParams::limOn) < 0.5f)
    {
        processor.statusLine = "The LIMITER is off - turn it on, then MATCH TARGET sets its gain.";
        return;
    }
    // Counts on loudness following the gain dB for dB: a gain of 3 with -17.5 measured and a
    // target of -14 gives 6.5. The result is held to 0 to 24 dB.
    const float gain = juce::jlimit (
        0.0f, 24.0f, rp.get (RawParams::limGain) + (rp.get (RawParams::targetLufs) - integrated));
    // Changes still waiting go into the state before the new transaction opens, and the second
    // flush puts the gain inside it, so one undo takes back the gain alone.
    processor.flushParameterState();
    processor.undoManager.beginNewTransaction ("MATCH TARGET");
    if (auto* p = processor.apvts.getParameter ("limGain"))
        processor.setWithGesture (*p, gain);
    processor.flushParameterState();
    // The old reading belongs to the old gain. If it stayed, a second click would add the same
    // difference again, 3 to 6.5 and then to 10.
    processor.resetMeters();
    processor.statusLine =
        "Limiter gain set to " + juce::String (gain, 1) + " dB. Replay the loudest section to re-measure.";
}

void Loudness::resized()
{
    const int W = getWidth(), H = getHeight();
    const int kw = juce::jmin (W, 92);
    inputKnob.setBounds (W - 92, 0, kw, H / 2);
    // The lower knob takes the remainder, so an odd height leaves no gap at the bottom.
    targetKnob.setBounds (W - 92, H / 2, kw, H - H / 2);

    const int rowWidth = juce::jmax (0, W - 92), bh = juce::jmin (H, 24), y = H - bh;
    matchButton.setBounds (0, y, juce::jmin (118, rowWidth), bh);
    // Starts 6 units after the widest MATCH TARGET button and shrinks to nothing when the row is
    // under 124 wide.
    resetButton.setBounds (124, y, juce::jlimit (0, 64, rowWidth - 124), bh);
}

Loudness::RowPlaces Loudness::rowPlaces() const
{
    // The 30 units left out are the 24 of the buttons and a gap of 6. A panel 152 high leaves 122:
    // the caption takes 14, the value 44, a gap 4, and the rows start at 62, 80 and 98. In a lower
    // panel the last rows lose their height first.
    const float CH = (float) juce::jmax (0, getHeight() - 30);
    RowPlaces places{};
    places.th = juce::jmin (CH, 14.0f);
    places.vh = juce::jmin (CH - places.th, 44.0f);
    float y = places.th + places.vh + juce::jmin (4.0f, juce::jmax (0.0f, CH - places.th - places.vh));
    for (int row = 0; row < 3; ++row)
    {
        places.rowTop[row] = y;
        places.rowHeight[row] = juce::jlimit (0.0f, 18.0f, CH - y);
        y += places.rowHeight[row];
    }
    return places;
}

juce::Rectangle<int> Loudness::figuresArea() const
{
    // Leaves out the knob column of 92 and 4 units of gap. paint uses this width for its texts, so
    // a repaint of this area covers them.
    return { 0, 0, juce::jmax (0, getWidth() - 96), juce::jmax (0, getHeight() - 30) };
}

juce::String Loudness::shownFigures() const
{
    const float I = processor.outputLoudness.integrated.load(), S = processor.outputLoudness.shortTerm.load(),
                M = processor.outputLoudness.momentary.load();
    auto& rp = *processor.rawParams;
    const float T = rp.get (RawParams::targetLufs), C = rp.get (RawParams::limCeiling),
                P = processor.truePeakHoldDb.load();
    const bool near = std::abs (I - T) <= 1.0f;
    // The margin is half the last shown decimal: with a ceiling of -1.0, a peak of -0.96 still
    // reads -1.0 and is not marked. With the limiter off no ceiling is enforced, so nothing is
    // marked.
    const bool peakOver = P > C + 0.05f && rp.get (RawParams::limOn) > 0.5f;
    // Values go in as rounded text, so a move too small to change a decimal costs no repaint. The
    // letters stand for the two colour choices.
    return lufsText (I) + "|" + deltaText (I, T) + (near ? "|n|" : "|f|") + lufsText (S) + "|" +
           lufsText (M) + "|" + peakText (P) + (peakOver ? "|o" : "|u");
}

void Loudness::timerCallback()
{
    auto figures = shownFigures();
    if (figures == drawnFigures)
        return;
    drawnFigures = figures;
    repaint (figuresArea());
}

void Loudness::paintCaptions (juce::Graphics& g)
{
    const auto& pal = getPalette (currentSkin());
    const auto dimText = legible::reach (pal.dim, pal.panel, 5.0f);
    const float CW = (float) figuresArea().getWidth();
    const auto places = rowPlaces();

    StaticLayer::paintBehind (*this, g);
    g.setColour (dimText);
    g.setFont (pal.glow ? LookAndFeel::heading (9.5f) : LookAndFeel::font (12.0f));
    g.drawText ("INTEGRATED", juce::Rectangle<float> (0.0f, 0.0f, CW, places.th),
                juce::Justification::centredLeft, true);

    g.setFont (LookAndFeel::font (13.0f));
    const float captionWidth = juce::jmin (CW, 92.0f);
    // In the same order as the values array in paint, which shares the row index.
    const char* rowCaptions[3] = { "SHORT-TERM", "MOMENTARY", "TRUE PEAK" };
    for (int row = 0; row < 3; ++row)
        g.drawText (rowCaptions[row],
                    juce::Rectangle<float> (0.0f, places.rowTop[row], captionWidth, places.rowHeight[row]),
                    juce::Justification::centredLeft, true);
}

// The panel has no background of its own: what lies behind it and the captions come from the
// kept layer, the figures are drawn over it beside the captions.
void Loudness::paint (juce::Graphics& g)
{
    captions.draw (*this, g, [this] (juce::Graphics& lg) { paintCaptions (lg); });

    const auto& pal = getPalette (currentSkin());
    const auto dimText = legible::reach (pal.dim, pal.panel, 5.0f);
    const float CW = (float) figuresArea().getWidth();
    const float I = processor.outputLoudness.integrated.load(), S = processor.outputLoudness.shortTerm.load(),
                M = processor.outputLoudness.momentary.load();
    auto& rp = *processor.rawParams;
    const float T = rp.get (RawParams::targetLufs), C = rp.get (RawParams::limCeiling),
                P = processor.truePeakHoldDb.load();
    const auto places = rowPlaces();
    const float th = places.th, vh = places.vh;

    const auto big = LookAndFeel::heading (38.0f);
    const auto value = lufsText (I);
    // Measured in the font it is drawn with, because the unit and the distance are placed from
    // this width.
    const float vw = big.getStringWidthFloat (value);
    g.setColour (pal.text);
    g.setFont (big);
    g.drawText (value, juce::Rectangle<float> (0.0f, th, CW, vh), juce::Justification::centredLeft, true);

    const auto small = LookAndFeel::font (13.0f);
    const auto boxes = valueRow (small, CW, th, vh, vw, I, T);
    g.setFont (small);
    g.setColour (dimText);
    g.drawText ("LUFS", boxes.unit, juce::Justification::centredLeft, true);
    if (measured (I))
    {
        // One colour within 1 LU on either side of the target, the other beyond it; shownFigures
        // makes the same test.
        g.setColour (std::abs (I - T) <= 1.0f ? pal.accent : pal.accent2);
        g.drawText (boxes.distanceText, boxes.distance, juce::Justification::centredLeft, true);
    }

    const float captionWidth = juce::jmin (CW, 92.0f);
    const bool peakOver = P > C + 0.05f && rp.get (RawParams::limOn) > 0.5f;
    const struct
    {
        juce::String value;
        juce::Colour colour;
    } values[3] = {
        { lufsText (S) + " LUFS", pal.text },
        { lufsText (M) + " LUFS", pal.text },
        { peakText (P), peakOver ? pal.accent2 : pal.text },
    };
    for (int row = 0; row < 3; ++row)
    {
        g.setColour (values[row].colour);
        g.drawText (values[row].value,
                    juce::Rectangle<float> (captionWidth, places.rowTop[row],
                                            juce::jmax (0.0f, CW - captionWidth), places.rowHeight[row]),
                    juce::Justification::centredLeft, true);
    }
}
} // namespace quor::master::ui
