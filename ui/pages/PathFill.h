#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quor::master::ui
{
// Fills paths into an RGB picture pixel for pixel as the framework's software renderer fills
// them through a clip of one rectangle: the same scan-line samples of the path's lines, the
// same coverage per pixel and the same blends. The framework keeps a table with a fixed number
// of edges per row, grows all rows whenever one fills up and sorts every row; a spectrum's
// flat, jagged curves put hundreds of samples in each row they cross. Here two counting sorts
// put the samples in order of row and pixel, and only each pixel's few are sorted by x.
// Message thread only.
class PathFill
{
public:
    // Fills the path (non-zero winding), mapped by transform, within bounds (in the picture's
    // pixels, inside it) with colour.
    void fill (const juce::Image::BitmapData& picture, juce::Rectangle<int> bounds, const juce::Path& path,
               const juce::AffineTransform& transform, juce::Colour colour);

private:
    struct Sample
    {
        int x, level, row; // x in 1/256 pixel; level: the signed height of the line in the row, 1/256 pixel
    };
    // One row's samples, in the order of their pixels.
    void blendRow (const juce::Image::BitmapData& picture, int y, Sample* rowSamples, int count,
                   juce::PixelARGB colour);

    std::vector<Sample> samples, byPixel;
    std::vector<int> counts;
};
} // namespace quor::master::ui
