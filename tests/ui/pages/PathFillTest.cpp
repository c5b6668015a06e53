/*
 * Draws paths once through JUCE's own renderer and once through PathFill, onto copies of one
 * backdrop, and counts the pixels that differ. The two path helpers use fixed input, so a failure
 * repeats exactly. The first test runs five shapes through two scales and three clips with a new
 * filler each time. The second shares one filler between two fills and compares the result with
 * new fillers. Both tests also count the pixels changed from the bare backdrop, because two
 * pictures with nothing drawn would match as well.
 */
#include "ui/pages/PathFill.h"

#include "ui/pages/SpectrumStroke.h"

#include <gtest/gtest.h>

#include <vector>

using quor::master::ui::PathFill;

namespace
{
// A spectrum-like curve across the picture: flat runs, sharp peaks and dips, a repeated point.
std::vector<juce::Point<float>> jaggedCurve()
{
    // The x values run from 3.3 to 146.56 in steps of 3.77, which makes 39 points, and the
    // repeated one brings them to 40. The fixed indices below (5 to 7, 12 and 20) rely on that
    // length.
    std::vector<juce::Point<float>> points;
    // The fixed seed gives the same curve on every call, so both tests stroke the same points.
    juce::Random random (7);
    for (float x = 3.3f; x < 150.0f; x += 3.77f)
        points.push_back ({ x, 20.0f + 60.0f * random.nextFloat() * random.nextFloat() });
    points[5].y = points[6].y = points[7].y; // flat
    points[12].y = 2.0f;                     // a spike to the top
    // Inserting a copy of a point beside itself leaves a segment of zero length, which has no
    // direction for a stroker to work from.
    points.insert (points.begin() + 20, points[20]);
    return points;
}

// Six level runs of 24.7 joined by upright risers, from x = 4 to 152.2, then cut into dashes. Each
// dash becomes a small closed outline of its own, so the path has many separate parts.
juce::Path stepsDashed()
{
    juce::Path steps;
    const float levels[] = { 30.5f, 34.2f, 41.0f, 38.7f, 52.3f, 47.9f };
    for (int k = 0; k < 6; ++k)
    {
        // Each run starts where the last one ended, so the lineTo to x0 draws only the vertical
        // riser.
        const float x0 = 4.0f + 24.7f * (float) k, x1 = x0 + 24.7f;
        if (k == 0)
            steps.startNewSubPath (x0, levels[k]);
        else
            steps.lineTo (x0, levels[k]);
        steps.lineTo (x1, levels[k]);
    }
    juce::Path dashed;
    // 4 units drawn, then 3 left out. The count passed below has to match this array's length.
    const float dashes[] = { 4.0f, 3.0f };
    juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (dashed, steps, dashes, 2);
    return dashed;
}

// An opaque gradient instead of a flat colour: the pixels under the path differ from place to
// place, so see-through colours are blended with many different values.
juce::Image backdrop (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff10202a), 0.0f, 0.0f, juce::Colour (0xffd0c0a0),
                                             (float) width, (float) height, false));
    g.fillAll();
    return image;
}
} // namespace

// Pixel for pixel what the framework's renderer gives for the same path through a clip of one
// rectangle: thin and wide round-joined curves (the wide one overlapping itself at its bends),
// a mitered stroke, dashes, curved outlines; opaque and see-through colours; pixel scale 1 and 2;
// clips that cut the path on every side.
TEST (PathFill, FillsAsTheFrameworkDoesThroughOneRectangle)
{
    const auto curve = jaggedCurve();
    juce::Path curvePath;
    curvePath.startNewSubPath (curve[0]);
    for (size_t i = 1; i < curve.size(); ++i)
        curvePath.lineTo (curve[i]);
    juce::Path mitered;
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (mitered, curvePath, {}, 2.0f);
    juce::Path round;
    // The ellipse spans x 20.3 to 90.3 and the rectangle starts at 60.2, so they overlap. With the
    // see-through colour used below, the overlap shows how doubly covered pixels are treated.
    round.addEllipse (20.3f, 10.6f, 70.0f, 41.3f);
    round.addRoundedRectangle (60.2f, 30.1f, 80.0f, 50.0f, 9.0f);

    struct Case
    {
        const char* name;
        juce::Path path;
        juce::Colour colour;
    };
    const Case cases[] = {
        { "thin curve", quor::master::ui::roundJoinedStroke (curve.data(), (int) curve.size(), 1.5f, 2.0f),
          juce::Colour (0xff4fd0ff) },
        { "glow", quor::master::ui::roundJoinedStroke (curve.data(), (int) curve.size(), 4.0f, 2.0f),
          juce::Colour (0xff4fd0ff).withAlpha ((juce::uint8) 0x2e) },
        { "mitered", mitered, juce::Colours::white.withAlpha ((juce::uint8) 0x40) },
        { "dashes", stepsDashed(), juce::Colour (0xccf0a040) },
        { "overlapping round shapes", round, juce::Colour (0xd9e0e0e0) },
    };
    for (const auto& c : cases)
        for (float scale : { 1.0f, 2.0f })
            for (const auto clip :
                 { juce::Rectangle<int> (0, 0, 160, 90), juce::Rectangle<int> (31, 17, 77, 29),
                   juce::Rectangle<int> (0, 40, 160, 3) })
            {
                // The clip is in image pixels while the path stays in logical units and goes
                // through the transform. At scale 2 the clip (31, 17, 77, 29) becomes (62, 34,
                // 154, 58).
                const auto physical = clip * (int) scale;
                const auto transform = juce::AffineTransform::scale (scale);
                const auto plain = backdrop (160 * (int) scale, 90 * (int) scale);
                // A juce::Image shares its pixels when it is merely copied, so createCopy is
                // needed to keep the three pictures apart.
                auto expected = plain.createCopy(), filled = plain.createCopy();
                {
                    juce::Graphics g (expected);
                    g.reduceClipRegion (physical);
                    g.setColour (c.colour);
                    g.fillPath (c.path, transform);
                }
                {
                    // The inner block ends the direct pixel access before the pictures are read
                    // back below.
                    const juce::Image::BitmapData data (filled, juce::Image::BitmapData::readWrite);
                    PathFill().fill (data, physical, c.path, transform, c.colour);
                }
                int differing = 0, drawn = 0;
                for (int y = 0; y < filled.getHeight(); ++y)
                    for (int x = 0; x < filled.getWidth(); ++x)
                    {
                        differing += expected.getPixelAt (x, y) != filled.getPixelAt (x, y);
                        drawn += expected.getPixelAt (x, y) != plain.getPixelAt (x, y);
                    }
                // There is no tolerance: a single pixel one level off fails the case.
                EXPECT_EQ (differing, 0) << c.name << ", scale " << scale << ", clip " << clip.toString();
                EXPECT_GT (drawn, 0) << c.name << ", scale " << scale << ", clip " << clip.toString();
            }
}

// One filler used for one path after another keeps nothing of the last: the same picture as
// with a fresh one for each.
TEST (PathFill, ReusedForSeveralPathsFillsEachAsAFreshOneWould)
{
    const auto curve = jaggedCurve();
    const auto wide = quor::master::ui::roundJoinedStroke (curve.data(), (int) curve.size(), 4.0f, 1.0f);
    const auto dashed = stepsDashed();
    auto reused = backdrop (160, 90), fresh = reused.createCopy();
    PathFill fill;
    {
        const juce::Image::BitmapData data (reused, juce::Image::BitmapData::readWrite);
        // The second path goes through a smaller clip inside the first one's area, so spans kept
        // from the wide stroke would show up in blue there.
        fill.fill (data, { 0, 0, 160, 90 }, wide, {}, juce::Colours::red);
        fill.fill (data, { 10, 10, 100, 60 }, dashed, {}, juce::Colours::blue.withAlpha (0.5f));
    }
    {
        const juce::Image::BitmapData data (fresh, juce::Image::BitmapData::readWrite);
        PathFill().fill (data, { 0, 0, 160, 90 }, wide, {}, juce::Colours::red);
        PathFill().fill (data, { 10, 10, 100, 60 }, dashed, {}, juce::Colours::blue.withAlpha (0.5f));
    }
    int differing = 0, drawn = 0;
    const auto plain = backdrop (160, 90);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
        {
            differing += reused.getPixelAt (x, y) != fresh.getPixelAt (x, y);
            drawn += fresh.getPixelAt (x, y) != plain.getPixelAt (x, y);
        }
    EXPECT_EQ (differing, 0);
    EXPECT_GT (drawn, 0);
}
