#include "ui/look/FittedLines.h"

#include "tests/support/ScopedLook.h"
#include "ui/look/LookAndFeel.h"

#include <gtest/gtest.h>

using quor::master::ui::FittedLines;

namespace
{
// The text's words, blanks collapsed: what a reader takes from the lines.
juce::String wordsOf (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " ", "");
    words.removeEmptyStrings();
    return words.joinIntoString (" ");
}
} // namespace

TEST (FittedLines, AFigureKeepsItsUnitAndTheTextsSpacing)
{
    EXPECT_EQ (
        FittedLines::words ("measured -14.2 LUFS over 74 s (41 % of it), 1.3 LU below").joinIntoString ("/"),
        "measured /-14.2 LUFS /over /74 s /(41 % /of /it), /1.3 LU /below");
    // A figure before a long word or a sign stays free to break; the blanks stay with the word.
    EXPECT_EQ (FittedLines::words ("EQ  |  LOW GAIN  0.0 dB > 12 passes").joinIntoString ("/"),
               "EQ  /|  /LOW /GAIN  /0.0 dB /> /12 /passes");
}

// Each text in boxes from roomy to far too small: on one line when it fits, wrapped at word
// boundaries within the box, and cut only after a whole word.
TEST (FittedLines, WrapsAndCutsOnlyBetweenWords)
{
    qdtest::ScopedLook look (1);
    const auto font = quor::master::LookAndFeel::font (12.5f);
    const juce::String texts[] = {
        "EQ  |  LOW GAIN  0.0 dB > 1.5 dB",
        "Fine-tuning loudness (pass 3): measured -15.7 LUFS over the whole song, limiter gain now 6.4 dB. "
        "Keep playing...",
        "Checking loudness over the whole song: measured -15.3 LUFS over 74 s (41 % of the song) since the "
        "last "
        "change, 1.3 LU below the target; the whole song predicts at -14.2 LUFS. Keep playing...",
    };
    const struct
    {
        float width, height;
    } boxes[] = { { 1200, 22 }, { 372, 22 }, { 372, 34 }, { 200, 60 }, { 120, 16 } };
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    for (const auto& text : texts)
        for (const auto& box : boxes)
        {
            const auto layout = FittedLines::fit (text, box.width, box.height, font);
            const auto where = text.substring (0, 20) + " in " + juce::String (box.width) + " x " +
                               juce::String (box.height);
            ASSERT_FALSE (layout.lines.isEmpty()) << where;
            EXPECT_LE ((float) layout.lines.size() * font.getHeight(),
                       juce::jmax (box.height, font.getHeight()))
                << where;
            for (const auto& line : layout.lines)
                EXPECT_LE (font.getStringWidthFloat (line), box.width + 0.01f) << where << ": " << line;

            const auto shown = wordsOf (layout.lines.joinIntoString (" "));
            if (!layout.cut)
            {
                EXPECT_EQ (shown, wordsOf (text)) << where;
                EXPECT_EQ (layout.lines.size() == 1, font.getStringWidthFloat (text) <= box.width) << where;
                continue;
            }
            // Cut: whole words of the text, then the ellipsis.
            ASSERT_TRUE (shown.endsWith (ellipsis)) << where << ": " << shown;
            const auto kept = shown.dropLastCharacters (1).trimEnd();
            EXPECT_TRUE ((wordsOf (text) + " ").startsWith (kept + " ")) << where << ": " << kept;
        }

    // The roomiest boxes hold every text whole; the smallest cuts the longest.
    EXPECT_FALSE (FittedLines::fit (texts[2], 1200, 60, font).cut);
    EXPECT_TRUE (FittedLines::fit (texts[2], 120, 16, font).cut);
}

TEST (FittedLines, LinesAreDrawnAsABlockInTheBox)
{
    qdtest::ScopedLook look (0);
    const auto font = quor::master::LookAndFeel::font (12.5f);
    const auto layout = FittedLines::fit ("one two three four five six seven", 90.0f, 34.0f, font);
    ASSERT_EQ (layout.lines.size(), 2);
    juce::Image image (juce::Image::RGB, 120, 60, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        FittedLines::draw (g, layout, { 10.0f, 13.0f, 90.0f, 34.0f }, font);
    }
    juce::Rectangle<int> inked;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                inked = inked.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : inked.getUnion ({ x, y, 1, 1 });
    EXPECT_TRUE (juce::Rectangle<int> (10, 13, 90, 34).contains (inked)) << inked.toString();
    // Centred as a block: as much room above as below, within a line's descent.
    EXPECT_NEAR ((float) (inked.getY() - 13), (float) (47 - inked.getBottom()), 0.5f * font.getHeight());
}
