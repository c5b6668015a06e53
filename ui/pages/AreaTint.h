#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quor::master::ui
{
// A backdrop with the area under a curve tinted, composited from two pictures of the same size:
// the plain one and the tinted one. The curve is a function of x, so each column is a few
// partly covered pixels over a run of fully covered ones; each pixel is covered by the exact
// area under the curve, so the picture is the same whatever clip it is later drawn through,
// and only the columns whose part of the curve moved are composited again.
class AreaTint
{
public:
    // Makes the picture that of the area between the polyline (x non-decreasing, in the
    // pictures' pixels) and floorY, from the first point's x to the last's. restart: the plain
    // or the tinted picture changed since the last update.
    void update (const juce::Image& plain, const juce::Image& tinted, const juce::Point<float>* points,
                 int count, float floorY, bool restart);

    const juce::Image& getImage() const noexcept { return picture; }

private:
    // Rows [fromRow, toRow) of a column from the pieces of the curve over it, whose y run from
    // top to lowest (lowest: infinite where the curve crosses only part of the column).
    void compositeColumn (int column, int fromRow, int toRow, double top, double lowest,
                          const juce::Image::BitmapData& plainData, const juce::Image::BitmapData& tintedData,
                          juce::Image::BitmapData& out);

    juce::Image picture;
    float floor = 0.0f;
    std::vector<juce::Point<float>> shown;
    // Per column, the rows [first, full) it covers in part, as last composited.
    std::vector<int> firstRow, fullRow;
    // The parts of the curve over the column being composited: y at either end, width, and
    // width per unit of rise (unless flat).
    struct Piece
    {
        double y0, y1, width, perY;
        bool flat;
    };
    std::vector<Piece> pieces;
    std::vector<char> dirty; // the columns to composite again
};
} // namespace quor::master::ui
