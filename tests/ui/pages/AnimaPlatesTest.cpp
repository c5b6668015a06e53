/*
 * Checks the caption plates in two ways: by the rectangle plateArea returns, and by the pixels
 * plate leaves in an image. The drawing tests start from a fully transparent image, so alpha alone
 * tells plate from untouched ground. The legibility test also asks plateArea where to sample, so
 * both calls must get the same text, position, font and flags.
 */
#include "ui/pages/AnimaPlates.h"

#include "tests/support/Render.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"

#include <gtest/gtest.h>

using quor::anima::Ink;
namespace plates = quor::anima::plates;

namespace
{
// Brightest pixel of an area (by its largest channel).
juce::Colour brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best;
    // Starting below zero lets even a black pixel replace the default colour. An empty area
    // returns that default, and the first of equally bright pixels wins.
    int level = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const int l = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
            if (l > level)
            {
                level = l;
                best = c;
            }
        }
    return best;
}
} // namespace

TEST (AnimaPlates, PlateGeometryAndMinimumHeights)
{
    const auto font = quor::master::LookAndFeel::font (10.5f); // 14 high
    const auto small = juce::Font (6.0f);
    // The height is the font's own but at least 10 when compact and 14 otherwise, so the 6-high
    // font gives 10 or 14 while 20 stays 20. At y = 50 a height of 10 gives top 41 and total
    // height 13. The bottom is 54 in each row.
    const struct
    {
        juce::Font font;
        bool compact;
        float height;
    } rows[] = { { font, true, 14.0f },
                 { font, false, 14.0f },
                 { small, true, 10.0f },
                 { small, false, 14.0f },
                 { juce::Font (20.0f), true, 20.0f } };
    for (const auto& row : rows)
    {
        const auto area = plates::plateArea ("CEILING", 100.0f, 50.0f, row.font, false, row.compact);
        EXPECT_FLOAT_EQ (area.getY(), 50.0f - row.height + 1.0f);
        EXPECT_FLOAT_EQ (area.getHeight(), row.height + 3.0f);
        EXPECT_FLOAT_EQ (area.getX(), 96.0f);
        EXPECT_GT (area.getWidth(), 8.0f);
    }

    // Aligned right, the plate keeps its right edge and grows leftwards with the text.
    const auto shortPlate = plates::plateArea ("EQ", 300.0f, 50.0f, font, true, false);
    const auto longPlate = plates::plateArea ("EQ HIGH  +3.5 dB", 300.0f, 50.0f, font, true, false);
    // The plate reaches 4 past the anchor, here 300 + 4, as it starts 4 before it when aligned
    // left.
    EXPECT_FLOAT_EQ (shortPlate.getRight(), 304.0f);
    EXPECT_FLOAT_EQ (longPlate.getRight(), 304.0f);
    EXPECT_LT (longPlate.getX(), shortPlate.getX() - 20.0f);
}

TEST (AnimaPlates, TextStaysLegibleOnTheTranslucentPlate)
{
    const Ink ink{ juce::Colour (0xff102030), juce::Colour (0xff203040) }; // text nearly the plate's colour
    const auto font = quor::master::LookAndFeel::font (14.0f);
    for (bool soft : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        {
            juce::Graphics g (image);
            plates::plate (g, "-14.2 LUFS", 20.0f, 30.0f, font, ink, false, soft, true);
        }
        const auto area = plates::plateArea ("-14.2 LUFS", 20.0f, 30.0f, font, false, true);
        // The plate: the ink's colour at alpha 191 where no glyph is.
        EXPECT_EQ (image.getPixelAt ((int) area.getX() + 1, (int) area.getY() + 1).getAlpha(), 191);
        EXPECT_EQ (image.getPixelAt ((int) area.getX() - 2, (int) area.getY() + 1).getAlpha(), 0);

        const auto plateColour = ink.plate;
        // Soft text is first mixed 35% towards the plate, then held to a contrast of 3 instead of
        // 5.
        const auto wanted =
            soft ? quor::legible::reach (ink.text.interpolatedWith (plateColour, 0.35f), plateColour, 3.0f)
                 : quor::legible::reach (ink.text, plateColour, 5.0f);
        EXPECT_GE (quor::legible::contrast (wanted, plateColour), soft ? 3.0f : 5.0f);
        // Taking the brightest pixel finds the glyph's solid core rather than its blended edges,
        // which works only while the text is lighter than the plate.
        const auto glyph = brightest (image, area.toNearestInt());
        EXPECT_COLOUR_NEAR (glyph.withAlpha ((juce::uint8) 255), wanted, 8) << (soft ? "soft" : "full");
    }
}

TEST (AnimaPlates, EmptyTextDrawsNothing)
{
    juce::Image image (juce::Image::ARGB, 60, 30, true);
    {
        juce::Graphics g (image);
        plates::plate (g, {}, 10.0f, 20.0f, juce::Font (14.0f),
                       { juce::Colours::black, juce::Colours::white }, true, false, false);
    }
    // Alpha would reveal a plate of either colour.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}
