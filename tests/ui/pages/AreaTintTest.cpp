#include "ui/pages/AreaTint.h"

#include "tests/support/Render.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using quor::master::ui::AreaTint;

namespace
{
constexpr int width = 120, height = 100;
constexpr float floorY = 90.4f; // a floor partway down a row

juce::Image solid (juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

// A curve from the floor at x = 3.5 up through steep, shallow, flat and sub-pixel steps, and
// back down to the floor at the right.
std::vector<juce::Point<float>> jagged (unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> level (2.0f, floorY), step (0.3f, 4.0f);
    std::vector<juce::Point<float>> points{ { 3.5f, floorY } };
    for (float x = 5.2f; x < 112.0f; x += step (random))
        points.push_back ({ x, random() % 5 == 0 ? points.back().y : level (random) });
    points.push_back ({ 114.6f, floorY });
    return points;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            worst = std::max (worst, qdtest::distance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
    return worst;
}
} // namespace

// Composited with strongly different pictures, the area matches what the framework draws
// through the same polygon as a clip, pixel for pixel to within its coarser edge sampling.
TEST (AreaTint, CoversWhatTheFrameworksFillOfTheAreaCovers)
{
    const auto plain = solid (juce::Colour (0xff102030)), tinted = solid (juce::Colour (0xfff0e0d0));
    for (unsigned seed : { 1u, 2u, 3u })
    {
        const auto points = jagged (seed);
        AreaTint tint;
        tint.update (plain, tinted, points.data(), (int) points.size(), floorY, false);

        auto expected = plain.createCopy();
        {
            juce::Path area;
            area.startNewSubPath (points.front());
            for (const auto& p : points)
                area.lineTo (p);
            area.closeSubPath();
            juce::Graphics g (expected);
            g.reduceClipRegion (area);
            g.drawImageAt (tinted, 0, 0);
        }
        qdtest::save (tint.getImage(), "area_tint_" + juce::String (seed));
        EXPECT_LE (largestDifference (tint.getImage(), expected), 24) << "seed " << seed;
        // Nothing outside the curve's columns or below the floor's row is touched.
        for (int y = 0; y < height; ++y)
            for (int x : { 0, 1, 2, 115, 119 })
                ASSERT_EQ (tint.getImage().getPixelAt (x, y), plain.getPixelAt (x, y)) << x << ", " << y;
        for (int x = 0; x < width; ++x)
            ASSERT_EQ (tint.getImage().getPixelAt (x, 95), plain.getPixelAt (x, 95)) << x;
    }
}

// Updated tick after tick as the curve moves, the picture is the one composited afresh for the
// last curve, exactly; so is it after the pictures under it changed.
TEST (AreaTint, UpdatingGivesWhatCompositingAfreshGives)
{
    const auto plain = solid (juce::Colour (0xff102030)), tinted = solid (juce::Colour (0xfff0e0d0));
    AreaTint moving;
    auto points = jagged (7);
    std::mt19937 random (11);
    for (int tick = 0; tick < 30; ++tick)
    {
        // Some points rise, some fall, most stay.
        for (size_t i = 1; i + 1 < points.size(); ++i)
            if (random() % 4 == 0)
                points[i].y =
                    juce::jlimit (0.0f, floorY, points[i].y + (float) ((int) (random() % 41) - 20) * 0.7f);
        moving.update (plain, tinted, points.data(), (int) points.size(), floorY, false);
        AreaTint afresh;
        afresh.update (plain, tinted, points.data(), (int) points.size(), floorY, false);
        ASSERT_EQ (largestDifference (moving.getImage(), afresh.getImage()), 0) << "tick " << tick;
    }

    const auto otherPlain = solid (juce::Colour (0xff405060)),
               otherTinted = solid (juce::Colour (0xff00ff00));
    moving.update (otherPlain, otherTinted, points.data(), (int) points.size(), floorY, true);
    AreaTint afresh;
    afresh.update (otherPlain, otherTinted, points.data(), (int) points.size(), floorY, false);
    EXPECT_EQ (largestDifference (moving.getImage(), afresh.getImage()), 0);
}
