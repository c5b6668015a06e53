/*
 * Compares the outline from roundJoinedStroke with the framework's own round-joined stroke by
 * drawing both and measuring pixel differences, then checks the degenerate inputs. Both drawings
 * go through the same helper with the same points, so a difference can come only from the
 * outlines.
 */
#include "ui/pages/SpectrumStroke.h"

#include <gtest/gtest.h>

#include <vector>

using quor::master::ui::roundJoinedStroke;

namespace
{
// A jagged line of spectrum-like steps: sharp peaks, dips, a flat run and a repeated point.
std::vector<juce::Point<float>> jaggedLine()
{
    // Eighteen levels spaced 3.8 apart run from x = 6 to 70.6 and from y = 5 to 100, which leaves
    // room for the thickest stroke inside the 80 by 110 canvas.
    std::vector<juce::Point<float>> points;
    const float levels[] = { 40, 12, 60, 58, 20, 21, 90, 30, 30, 30, 75, 10, 11, 64, 64, 50, 100, 5 };
    float x = 6.0f;
    for (float y : levels)
    {
        points.push_back ({ x, y });
        x += 3.8f;
    }
    // Doubles the point at x = 36.4, producing a segment of zero length, which has no direction to
    // take a normal from.
    points.insert (points.begin() + 8, points[8]);
    return points;
}

// The image starts out black and is painted in white, so one colour channel is enough to read a
// pixel's coverage. The transform lets callers keep the same coordinates at both scales.
juce::Image draw (float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt (80 * scale), juce::roundToInt (110 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (juce::Colours::white);
    paint (g);
    return image;
}
} // namespace

// Filled, the outline covers the pixels the framework's round-joined stroke covers, to within
// the little its coarser arcs shave off a bend.
TEST (SpectrumStroke, CoversWhatTheFrameworksRoundJoinedStrokeCovers)
{
    const auto points = jaggedLine();
    juce::Path line;
    line.startNewSubPath (points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        line.lineTo (points[i]);

    for (float scale : { 1.0f, 2.0f })
        for (float thickness : { 1.0f, 1.5f, 4.0f })
        {
            const auto expected = draw (
                scale, [&] (juce::Graphics& g)
                { g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved)); });
            // The scale is also passed to the outline itself, in addition to the transform that
            // draw applies.
            const auto drawn = draw (
                scale, [&] (juce::Graphics& g)
                { g.fillPath (roundJoinedStroke (points.data(), (int) points.size(), thickness, scale)); });
            // Two limits work together: the worst pixel may differ by 24 of 255, which catches a
            // local gap or spike, and the totals by 1%, which catches a slight bias spread over
            // many pixels.
            int worst = 0;
            long expectedSum = 0, drawnSum = 0;
            for (int y = 0; y < drawn.getHeight(); ++y)
                for (int x = 0; x < drawn.getWidth(); ++x)
                {
                    const int a = expected.getPixelAt (x, y).getRed(), b = drawn.getPixelAt (x, y).getRed();
                    worst = std::max (worst, std::abs (a - b));
                    expectedSum += a;
                    drawnSum += b;
                }
            EXPECT_LE (worst, 24) << "scale " << scale << " thickness " << thickness;
            EXPECT_NEAR ((double) drawnSum, (double) expectedSum, 0.01 * (double) expectedSum)
                << "scale " << scale << " thickness " << thickness;
        }
}

// The last case also pins the flat ends: a stroke 2 wide from x = 3 to 9 at y = 4 spans exactly 3
// to 9 and 3 to 5, where round ends would reach from 2 to 10.
TEST (SpectrumStroke, NothingToStrokeGivesAnEmptyOutline)
{
    const juce::Point<float> one[] = { { 3.0f, 4.0f } };
    EXPECT_TRUE (roundJoinedStroke (one, 1, 1.5f, 1.0f).isEmpty());
    const juce::Point<float> two[] = { { 3.0f, 4.0f }, { 9.0f, 4.0f } };
    EXPECT_TRUE (roundJoinedStroke (two, 2, 0.0f, 1.0f).isEmpty());
    // A straight line of two points: a rectangle of the stroke's width.
    const auto bounds = roundJoinedStroke (two, 2, 2.0f, 1.0f).getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 3.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 9.0f);
    EXPECT_FLOAT_EQ (bounds.getY(), 3.0f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 5.0f);
}
