#pragma once

// Headless rendering helpers for the interface tests: paint into an image, save it for a
// look, and compare pixels.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qdtest
{
inline juce::Image render (juce::Component& c, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

// Renders the area of a component around (x, y, w, h) magnified, so single small shapes
// cover whole pixels.
inline juce::Image renderZoomed (juce::Component& c, juce::Rectangle<float> area, float zoom)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (area.getWidth() * zoom),
                       juce::roundToInt (area.getHeight() * zoom), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (zoom));
    c.paintEntireComponent (g, false);
    return image;
}

// Beside the test binary, found at run time: a path on the compile line would keep the compiler
// cache from sharing objects between checkouts.
inline juce::File outputFolder()
{
    auto folder =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("test-output");
    folder.createDirectory();
    return folder;
}

inline void save (const juce::Image& image, const juce::String& name)
{
    auto file = outputFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Largest channel difference of two colours (alpha ignored).
inline int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

inline juce::String hex (juce::Colour c)
{
    return c.toDisplayString (true);
}

// The pixel in the area closest to a colour, and how close it is.
inline int closest (const juce::Image& image, juce::Rectangle<int> area, juce::Colour wanted)
{
    int best = 256;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmin (best, distance (image.getPixelAt (x, y), wanted));
    return best;
}

// The brightest pixel of the area, as the sum of its red, green and blue.
inline int brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            best = juce::jmax (best, (int) c.getRed() + c.getGreen() + c.getBlue());
        }
    return best;
}

// How many pixels of the area differ between two images of the same size.
inline int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace qdtest

#define EXPECT_COLOUR_NEAR(actual, expected, tolerance)                                                      \
    EXPECT_LE (qdtest::distance ((actual), (expected)), (tolerance))                                         \
        << "got " << qdtest::hex (actual) << ", expected " << qdtest::hex (expected)
