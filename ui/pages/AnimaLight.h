#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace quor::anima
{
// A float picture at device resolution into which anti-aliased lines of light are added.
// It lives from frame to frame: reallocated only when the size or pixel scale changes, and
// each frame clears and converts only the rows drawn into (plus those to erase); within a
// row, only the blocks of 16 pixels that lines touched.
struct Light
{
    // area in component units; scale is the physical pixel scale (clamped to 1 .. 2 here).
    // Callers multiply their coordinates by the same scale before drawing.
    void prepare (juce::Rectangle<float> area, float scale);

    // Adds a line in device pixels; the colour is already weighted by the line's strength.
    void line (float x0, float y0, float x1, float y1, float r, float g, float b, float a) noexcept;

    // Brings the image up to date with the pixels and draws it over the area.
    void render (juce::Graphics& g);

    // The still layer: lines that stay put from frame to frame (a picture's fixed parts) are
    // drawn once into a layer of their own and added to every frame's light, and the blocks
    // they alone light are not converted again while it stands. stillWanted tells whether the
    // layer must be drawn again for a key standing for everything it depends on (it always is
    // after the buffer was made anew); the lines between beginStill and endStill replace it.
    bool stillWanted (juce::int64 key) const noexcept { return !stillValid || key != stillKey; }
    void beginStill (juce::int64 key);
    void endStill() noexcept { intoStill = false; }

    // With an opaque backdrop the image is RGB and holds the light already laid over that
    // colour, pixel for pixel what drawing the ARGB picture over it gives. For a picture whose
    // only underlay is one plain colour; drawing it is a copy instead of a blend per pixel.
    // Transparent (the default): the ARGB picture.
    juce::Colour backdrop;

    std::vector<float> pixels; // r, g, b, a per device pixel, row after row, not clamped
    std::vector<float> still;  // the still layer, laid out as pixels
    juce::Image image;
    juce::Rectangle<float> area;
    int width = 1, height = 1;
    int dirtyTop = 1, dirtyBottom = -1;
    int shownTop = 1, shownBottom = -1;

private:
    void convertRows();
    juce::Colour shownBackdrop; // what the image's pixels without light hold
    int words = 1;              // 64-bit words per row of block bits
    // Per row, a bit per block of 16 pixels: drawn into since prepare / to convert again at
    // the next render (they held light of the moving lines, or the still layer changed) /
    // lit by the still layer.
    std::vector<uint64_t> touched, shown, stillBlocks;
    int stillTop = 1, stillBottom = -1; // the rows the still layer lights
    juce::int64 stillKey = 0;
    bool stillValid = false, intoStill = false, stillRedrawn = false;
};
} // namespace quor::anima
