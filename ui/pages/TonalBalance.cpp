/*
 * Compares the measured band levels with a genre's target and draws the differences as eight bars
 * round a zero line. The timer reduces the processor's state to a small array of floats and
 * repaints only when that differs from the array kept at the last change. Painting does not use
 * the kept array: it reads the processor again and runs the same deviations function, so whatever
 * paint comes to depend on must also enter shownPicture, or a change to it will not trigger a
 * repaint.
 */
#include "ui/pages/TonalBalance.h"

#include "analysis/Genres.h"
#include "engine/MasterProcessor.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/ValueText.h"

#include <algorithm>

namespace quor::master::ui
{
TonalBalance::TonalBalance (MasterProcessor& p) : processor (p)
{
    setInterceptsMouseClicks (false, false);
    startTimer (250);
}

TonalBalance::~TonalBalance() = default;

AnalysisResult TonalBalance::shownResult() const
{
    return processor.listening.load() ? processor.inputAnalyzer.getResult()
                                      : processor.outputAnalyzer.getResult();
}

bool TonalBalance::deviations (const AnalysisResult& result, int genre, float out[8])
{
    const auto& targets = getGenreTargets();
    // Written as a negated comparison so that a NaN loudness is refused too. On false, out is left
    // untouched.
    if (result.seconds < 2.0 || !(result.integratedLufs > -70.0f) || genre < 0 ||
        genre >= (int) targets.size())
        return false;

    // Sorting a copy keeps out in band order. With eight values the median is the mean of the
    // fourth and fifth: -3, -2, -1, 0, 1, 2, 3, 10 give 0.5, so the one loud band shows as 9.5 and
    // barely shifts the others.
    float sorted[8];
    for (int k = 0; k < 8; ++k)
        sorted[k] = out[k] = result.bandDb[k] - targets[(size_t) genre].bandOffset[k];
    std::sort (std::begin (sorted), std::end (sorted));
    const float median = (sorted[3] + sorted[4]) / 2.0f;
    for (int k = 0; k < 8; ++k)
        out[k] -= median;
    return true;
}

std::array<float, 11> TonalBalance::shownPicture() const
{
    std::array<float, 11> picture{};
    // Slots: 0 the source, 1 the genre, 2 whether there are bars, 3 to 10 the deviations, which
    // stay 0 without a result so that equal pictures compare equal.
    picture[0] = processor.listening.load() ? 1.0f : 0.0f;
    picture[1] = (float) processor.genreIndex.load();
    picture[2] = deviations (shownResult(), processor.genreIndex.load(), &picture[3]) ? 1.0f : 0.0f;
    return picture;
}

void TonalBalance::timerCallback()
{
    const auto picture = shownPicture();
    if (picture == drawn)
        return;
    drawn = picture;
    repaint();
}

void TonalBalance::paint (juce::Graphics& g)
{
    const auto& pal = getPalette (currentSkin());
    const float W = (float) getWidth(), H = (float) getHeight();
    LookAndFeel::drawViewBackground (g, getLocalBounds().toFloat());

    const float AW = juce::jmax (0.0f, W - 24.0f), AH = juce::jmax (0.0f, H - 20.0f);
    const auto dimText = legible::reach (pal.dim, pal.panel, 5.0f);
    const int genre = processor.genreIndex.load();
    const auto& presets = getGenrePresets();
    const juce::String genreName = genre >= 0 && genre < (int) presets.size()
                                       ? juce::String (presets[(size_t) genre].name).toUpperCase()
                                       : "";

    const float th = juce::jmin (AH, 16.0f);
    g.setFont (LookAndFeel::font (12.0f));
    g.setColour (dimText);
    g.drawText (juce::String (processor.listening.load() ? "YOUR MIX" : "THE DAZURE") + " vs " + genreName,
                juce::Rectangle<float> (12.0f, 10.0f, AW, th), juce::Justification::centredLeft, true);

    // The bars get what the caption and two 14 pixel label rows leave. The limits keep BH from
    // going negative: H = 200 gives 136, and a very low view gives 0.
    const float y0 = 10.0f + th, LH = juce::jmin (AH - th, 28.0f), BH = AH - th - LH;
    float d[8];
    if (!deviations (shownResult(), genre, d))
    {
        g.drawText ("Play audio: the balance shows after a few seconds.",
                    juce::Rectangle<float> (12.0f, y0, AW, BH), juce::Justification::centred, true);
        return;
    }

    // Half the bar area stands for 6 dB: with BH = 136, s is about 11.3 pixels per dB and a +3 dB
    // bar rises 34 pixels above z.
    const float cw = AW / 8.0f, z = y0 + BH / 2.0f, s = (BH / 2.0f) / 6.0f;
    if (AW > 0.0f)
    {
        g.setColour (pal.edge);
        g.fillRect (12.0f, (float) (int) z, AW, 1.0f);
    }
    const float labelTop = y0 + BH;
    for (int k = 0; k < 8; ++k)
    {
        // Only the bar is limited to 6 dB; the number below it prints the full d[k].
        const float dc = juce::jlimit (-6.0f, 6.0f, d[k]);
        const float cx = 12.0f + (float) k * cw;
        const float top = juce::jmin (z, z - dc * s), height = std::abs (dc * s);
        g.setColour ((std::abs (dc) > 2.0f ? pal.accent2 : pal.accent).withAlpha ((juce::uint8) 0xd9));
        g.fillRect (cx + 0.22f * cw, top, juce::jmax (0.0f, 0.56f * cw), height);

        g.setFont (LookAndFeel::font (11.0f));
        g.setColour (dimText);
        g.drawText (BandInfo::names[k], juce::Rectangle<float> (cx, labelTop, cw, 14.0f),
                    juce::Justification::centred, true);
        g.setColour (pal.text.withAlpha ((juce::uint8) 0xcc));
        g.drawText (signedText (d[k], 1, true), juce::Rectangle<float> (cx, labelTop + 14.0f, cw, 14.0f),
                    juce::Justification::centred, true);
    }
}
} // namespace quor::master::ui
