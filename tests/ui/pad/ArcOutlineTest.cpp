// A kept arc outline filled at a point must look like the arc stroked there, wherever the point
// falls between pixels, and follow a change of the arc's shape.
#include "ui/pad/ArcOutline.h"

#include <gtest/gtest.h>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

struct Arc
{
    float radius, start, end, thickness;
};

juce::Image painted (const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    draw (g);
    return image;
}

// The largest channel difference, and how many pixels differ at all.
std::pair<int, int> compare (const juce::Image& a, const juce::Image& b)
{
    int most = 0, pixels = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d =
                juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getAlpha() - q.getAlpha()));
            most = juce::jmax (most, d);
            pixels += d > 0 ? 1 : 0;
        }
    return { most, pixels };
}
} // namespace

TEST (ArcOutline, FillsWhatTheArcStrokedAtThePointWouldDraw)
{
    // The pad's two ring tracks and a value arc on each, then a change of shape on the same one.
    const Arc arcs[] = { { 16.0f, 0.85f * pi, 0.15f * pi, 2.5f },
                         { 16.0f, 1.15f * pi, 1.85f * pi, 2.5f },
                         { 16.0f, 0.85f * pi, 0.85f * pi - 0.42f * pi, 3.5f },
                         { 16.0f, 1.15f * pi, 1.15f * pi + 0.21f * pi, 3.5f } };
    quor::pad::ArcOutline outline;
    int blank = 0;
    for (const auto& arc : arcs)
        for (const juce::Point<float> centre :
             { juce::Point<float> (32.0f, 32.0f), { 31.37f, 30.81f }, { 32.5f, 33.25f }, { 30.93f, 32.06f } })
        {
            const auto stroked = painted (
                [&] (juce::Graphics& g)
                {
                    juce::Path p;
                    p.addCentredArc (centre.x, centre.y, arc.radius, arc.radius, 0.0f, arc.start, arc.end,
                                     true);
                    g.strokePath (
                        p, { arc.thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
                });
            const auto filled =
                painted ([&] (juce::Graphics& g)
                         { outline.fill (g, centre, arc.radius, arc.start, arc.end, arc.thickness); });
            const auto [most, pixels] = compare (stroked, filled);
            EXPECT_LE (most, 1) << "at " << centre.toString();
            EXPECT_LE (pixels, 4) << "at " << centre.toString();
            blank += compare (stroked, painted ([] (juce::Graphics&) {})).second == 0 ? 1 : 0;
        }
    EXPECT_EQ (blank, 0) << "every arc draws something";
}
