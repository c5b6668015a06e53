// Text drawn glyph by glyph within the painted area must give the very pixels drawText gives,
// whatever the clip, and follow a change of text, font or box.
#include "ui/look/ClippedText.h"
#include "tests/support/ScopedLook.h"

#include <gtest/gtest.h>

namespace
{
using quor::master::ui::ClippedText;

struct Line
{
    juce::String text;
    juce::Rectangle<float> area;
    juce::Justification justification;
    float height;
};

// The same line painted within the clip by the framework and by ClippedText.
template <typename Draw>
juce::Image paintedWithin (const juce::RectangleList<int>& clip, float height, Draw&& draw)
{
    // Starts fully transparent, so pixels drawn outside the clip would show up in the comparison.
    juce::Image image (juce::Image::ARGB, 240, 60, true);
    // The renderer takes the clip as a list of rectangles, so it may have gaps, as when a window
    // repaints several separate areas at once.
    juce::LowLevelGraphicsSoftwareRenderer context (image, {}, clip);
    juce::Graphics g (context);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (height)); // the look's embedded face
    draw (g);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Exact comparison over the whole image, not just the clip; both images must have the same
    // size.
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST (ClippedText, GivesDrawTextsPixelsUnderAnyClip)
{
    // Must come before any font is made, since it sets the default look the fonts take their face
    // from.
    qdtest::ScopedLook look (0);
    const Line lines[] = {
        { "X  LOW GAIN", { 4.5f, 30.0f, 230.0f, 26.0f }, juce::Justification::bottomRight, 10.5f },
        { "Y  HIGH GAIN", { 4.0f, 4.3f, 230.0f, 26.0f }, juce::Justification::topLeft, 10.5f },
        { "LOW GAIN +3.5 dB   HIGH GAIN -12.0 dB",
          { 10.0f, 20.0f, 120.0f, 12.0f },
          juce::Justification::centredRight,
          13.0f }, // cut short with an ellipsis
        { "WAVY", { 0.0f, 0.0f, 240.0f, 60.0f }, juce::Justification::centred, 40.0f },
    };
    juce::RectangleList<int> strips; // a moving cross line's thin repaints, and a dot's box
    strips.add ({ 37, 0, 3, 60 });
    strips.add ({ 0, 41, 240, 3 });
    strips.add ({ 180, 10, 14, 14 });
    // Everything, the strips, a single column that can cut through a glyph, and the top row alone.
    // Three of the four boxes start below that row, so there the check is mainly that nothing is
    // drawn.
    const juce::RectangleList<int> clips[] = { juce::Rectangle<int> (240, 60), strips,
                                               juce::Rectangle<int> (100, 0, 1, 60),
                                               juce::Rectangle<int> (0, 0, 240, 1) };
    for (const auto& line : lines)
        for (const auto& clip : clips)
        {
            // New for each pair, so no layout from an earlier line or clip can help or disturb;
            // reuse is the next test's concern.
            ClippedText text;
            const auto framework = paintedWithin (
                clip, line.height,
                [&] (juce::Graphics& g) { g.drawText (line.text, line.area, line.justification, true); });
            const auto clipped = paintedWithin (
                clip, line.height,
                [&] (juce::Graphics& g) { text.draw (g, line.text, line.area, line.justification, true); });
            EXPECT_EQ (differingPixels (framework, clipped), 0)
                << line.text << " within " << clip.getBounds().toString();
        }
}

TEST (ClippedText, LaysOutAgainWhenTextFontOrBoxChange)
{
    qdtest::ScopedLook look (0);
    // One object for all steps: a layout wrongly kept from the step before would show as differing
    // pixels.
    ClippedText text;
    const juce::RectangleList<int> all (juce::Rectangle<int> (240, 60));
    // Each step changes one thing from the one before: the text, then the box, the justification
    // and the font height. The later boxes end at x = 260, beyond the 240 pixel image, so
    // right-aligned text is cut off at the image's edge.
    const Line steps[] = {
        { "-3.0 dB", { 10.0f, 10.0f, 200.0f, 20.0f }, juce::Justification::centredLeft, 13.0f },
        { "-13.5 dB", { 10.0f, 10.0f, 200.0f, 20.0f }, juce::Justification::centredLeft, 13.0f },
        { "-13.5 dB", { 60.0f, 25.0f, 200.0f, 20.0f }, juce::Justification::centredLeft, 13.0f },
        { "-13.5 dB", { 60.0f, 25.0f, 200.0f, 20.0f }, juce::Justification::centredRight, 13.0f },
        { "-13.5 dB", { 60.0f, 25.0f, 200.0f, 20.0f }, juce::Justification::centredRight, 20.0f },
    };
    int blank = 0;
    for (const auto& step : steps)
    {
        const auto framework = paintedWithin (
            all, step.height,
            [&] (juce::Graphics& g) { g.drawText (step.text, step.area, step.justification, true); });
        const auto clipped = paintedWithin (
            all, step.height,
            [&] (juce::Graphics& g) { text.draw (g, step.text, step.area, step.justification, true); });
        EXPECT_EQ (differingPixels (framework, clipped), 0) << step.text << " at " << step.area.toString();
        // Two empty images would also count as equal, so steps where the framework itself drew
        // nothing are counted, by comparing with an untouched image.
        blank += differingPixels (framework, juce::Image (juce::Image::ARGB, 240, 60, true)) == 0 ? 1 : 0;
    }
    EXPECT_EQ (blank, 0) << "each step draws something";
}
