#include "ui/pages/Loudness.h"

#include "engine/MasterProcessor.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/ValueText.h"

namespace quor::master::ui
{
namespace
{
const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");

bool measured (float lufs)
{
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
    if (!measured (integrated))
        return {};
    return signedText (integrated - target, 1, true) + " LU vs target";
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
    const float gain = juce::jlimit (
        0.0f, 24.0f, rp.get (RawParams::limGain) + (rp.get (RawParams::targetLufs) - integrated));
    processor.flushParameterState();
    processor.undoManager.beginNewTransaction ("MATCH TARGET");
    if (auto* p = processor.apvts.getParameter ("limGain"))
        processor.setWithGesture (*p, gain);
    processor.flushParameterState();
    processor.resetMeters();
    processor.statusLine =
        "Limiter gain set to " + juce::String (gain, 1) + " dB. Replay the loudest section to re-measure.";
}

void Loudness::resized()
{
    const int W = getWidth(), H = getHeight();
    const int kw = juce::jmin (W, 92);
    inputKnob.setBounds (W - 92, 0, kw, H / 2);
    targetKnob.setBounds (W - 92, H / 2, kw, H - H / 2);

    const int rowWidth = juce::jmax (0, W - 92), bh = juce::jmin (H, 24), y = H - bh;
    matchButton.setBounds (0, y, juce::jmin (118, rowWidth), bh);
    resetButton.setBounds (124, y, juce::jlimit (0, 64, rowWidth - 124), bh);
}

void Loudness::paint (juce::Graphics& g)
{
    const auto& pal = getPalette (currentSkin());
    const auto dimText = legible::reach (pal.dim, pal.panel, 5.0f);
    const float CW = (float) juce::jmax (0, getWidth() - 96), CH = (float) juce::jmax (0, getHeight() - 30);
    const float I = processor.outputLoudness.integrated.load(), S = processor.outputLoudness.shortTerm.load(),
                M = processor.outputLoudness.momentary.load();
    auto& rp = *processor.rawParams;
    const float T = rp.get (RawParams::targetLufs), C = rp.get (RawParams::limCeiling),
                P = processor.truePeakHoldDb.load();

    const float th = juce::jmin (CH, 14.0f);
    g.setColour (dimText);
    g.setFont (pal.glow ? LookAndFeel::heading (9.5f) : LookAndFeel::font (12.0f));
    g.drawText ("INTEGRATED", juce::Rectangle<float> (0.0f, 0.0f, CW, th), juce::Justification::centredLeft,
                true);

    const auto big = LookAndFeel::heading (38.0f);
    const auto value = lufsText (I);
    const float vh = juce::jmin (CH - th, 44.0f), vw = big.getStringWidthFloat (value);
    g.setColour (pal.text);
    g.setFont (big);
    g.drawText (value, juce::Rectangle<float> (0.0f, th, CW, vh), juce::Justification::centredLeft, true);

    const auto small = LookAndFeel::font (13.0f);
    g.setFont (small);
    g.setColour (dimText);
    g.drawText ("LUFS", juce::Rectangle<float> (vw + 8.0f, th, juce::jmax (0.0f, CW - vw - 8.0f), vh),
                juce::Justification::centredLeft, true);
    if (measured (I))
    {
        g.setColour (std::abs (I - T) <= 1.0f ? pal.accent : pal.accent2);
        g.drawText (deltaText (I, T),
                    juce::Rectangle<float> (vw + 44.0f, th, juce::jmax (0.0f, CW - vw - 44.0f), vh),
                    juce::Justification::centredLeft, true);
    }

    float y = th + vh + juce::jmin (4.0f, juce::jmax (0.0f, CH - th - vh));
    const float captionWidth = juce::jmin (CW, 92.0f);
    const bool peakOver = P > C + 0.05f && rp.get (RawParams::limOn) > 0.5f;
    struct Row
    {
        const char* caption;
        juce::String value;
        juce::Colour colour;
    };
    const Row rowsToDraw[] = {
        { "SHORT-TERM", lufsText (S) + " LUFS", pal.text },
        { "MOMENTARY", lufsText (M) + " LUFS", pal.text },
        { "TRUE PEAK", peakText (P), peakOver ? pal.accent2 : pal.text },
    };
    for (const auto& row : rowsToDraw)
    {
        const float h = juce::jlimit (0.0f, 18.0f, CH - y);
        g.setColour (dimText);
        g.drawText (row.caption, juce::Rectangle<float> (0.0f, y, captionWidth, h),
                    juce::Justification::centredLeft, true);
        g.setColour (row.colour);
        g.drawText (row.value,
                    juce::Rectangle<float> (captionWidth, y, juce::jmax (0.0f, CW - captionWidth), h),
                    juce::Justification::centredLeft, true);
        y += h;
    }
}
} // namespace quor::master::ui
