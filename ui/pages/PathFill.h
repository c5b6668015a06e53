#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quor::master::ui
{
// Fills paths into an RGB picture pixel for pixel as the framework's software renderer fills
// them through a clip of one rectangle: the same scan-line samples of the path's lines, the
// same coverage per pixel and the same blends. The framework keeps a table with a fixed number
// of edges per row, grows all rows whenever one fills up and sorts every row; a spectrum's
// flat, jagged curves put hundreds of samples in each row they cross. Here each row keeps its
// own samples, and they are sorted only within the pixel they fall in. Message thread only.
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
        int x, level; // x in 1/256 pixel; level: the signed height of the line in the row, 1/256 pixel
    };
    void blendRow (const juce::Image::BitmapData& picture, int y, std::vector<Sample>& samples,
                   juce::PixelARGB colour);

    std::vector<std::vector<Sample>> rows;
    std::vector<Sample> sorted;
    std::vector<int> ends;
};
} // namespace quor::master::ui
