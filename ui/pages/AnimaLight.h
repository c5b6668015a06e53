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
    // line for a line within an area the clip covers (see covers): it is not tested against the
    // clip, a test that costs more than drawing a short line.
    void lineShown (float x0, float y0, float x1, float y1, float r, float g, float b, float a) noexcept;

    // Lines joining points one after another, (xs[i], ys[i]) to (xs[i + 1], ys[i + 1]): for each,
    // the light of line, or of lineShown when covered.
    void strip (const float* xs, const float* ys, int points, float r, float g, float b, float a,
                bool covered) noexcept;

    // Brings the image up to date with the pixels and draws it over the area. The moving lines'
    // pixels it converts are emptied on the way (the next prepare would clear them).
    void render (juce::Graphics& g);
    // render in two steps: the image brought up to date once, then drawn under several clips.
    void convert() { convertRows(); }
    void draw (juce::Graphics& g) const;

    // Held layers: lines that stay put over several frames (a picture's fixed parts, or a slow
    // part redrawn at a lower rate) are drawn into a layer of their own, kept and added to every
    // frame's light; the blocks only held layers light are not converted again while they
    // stand. heldWanted tells whether a layer must be drawn again for a key standing for
    // everything it depends on (it always must after the buffer was made anew, or its base was
    // drawn again); the lines between beginHeld and endHeld replace the layer.
    //
    // A layer may be drawn over another (its base): it starts as the base's light, with its own
    // lines added after it, and the picture shows it in the base's place. While the base stands,
    // drawing it again converts only the blocks its own lines lit, before and now; the light is
    // the same, value for value, as that of one layer holding both.
    static constexpr int heldLayers = 3;
    bool heldWanted (int layer, juce::int64 key) const noexcept
    {
        const auto& h = held[(size_t) layer];
        return !h.valid || key != h.key || (h.base >= 0 && h.baseDrawn != held[(size_t) h.base].drawn);
    }
    void beginHeld (int layer, juce::int64 key, int base = -1);
    void endHeld() noexcept;

    // While not empty, the moving lines (not the held ones) only light what lies within these
    // areas of the buffer, in device pixels, and render converts only the blocks within them: a
    // frame that shows only parts of the picture. The rest catches up at a later render that
    // shows it.
    juce::RectangleList<int> clip;
    // Whether lines within an area (device pixels) would be seen under the clip: callers skip
    // whole groups of lines that would not.
    bool shows (juce::Rectangle<float> box) const
    {
        return clip.isEmpty() || clip.intersectsRectangle (box.expanded (2.0f).getSmallestIntegerContainer());
    }
    // Whether the clip shows all of an area (device pixels), or there is no clip: the lines
    // within it may be drawn with lineShown.
    bool covers (juce::Rectangle<float> area);

    // With an opaque backdrop the image is RGB and holds the light already laid over that
    // colour, pixel for pixel what drawing the ARGB picture over it gives. For a picture whose
    // only underlay is one plain colour; drawing it is a copy instead of a blend per pixel.
    // Transparent (the default): the ARGB picture.
    juce::Colour backdrop;

    std::vector<float> pixels; // r, g, b, a per device pixel, row after row, not clamped
    struct Held
    {
        std::vector<float> pixels;    // laid out as the moving lines' pixels
        std::vector<uint64_t> blocks; // per row, a bit per block of 16 pixels it lights
        std::vector<uint64_t> own;    // the same for its own lines only (not its base's)
        int top = 1, bottom = -1;     // the rows it lights
        int ownTop = 1, ownBottom = -1;
        juce::int64 key = 0;
        int base = -1;                     // the layer it is drawn over
        unsigned drawn = 0, baseDrawn = 0; // times drawn, and its base's when it was last drawn
        bool valid = false;
        bool isBase = false; // shown only through the layer drawn over it
    };
    Held held[heldLayers];
    juce::Image image;
    juce::Rectangle<float> area;
    int width = 1, height = 1;
    int dirtyTop = 1, dirtyBottom = -1;
    int shownTop = 1, shownBottom = -1;

private:
    template <bool testClip>
    void addLine (float x0, float y0, float x1, float y1, float r, float g, float b, float a) noexcept;
    // A line along its major axis u (x, or y when it is steeper than 45 degrees) from u0 to u1,
    // its minor axis v starting at v0 with a slope m; k the length per step of u.
    struct Span
    {
        float u0, v0, u1, m, k;
        bool alongX;
    };
    template <bool testClip>
    void addSpan (float x0, float y0, float x1, float y1, const Span& span, float r, float g, float b,
                  float a) noexcept;
    // Whether a moving line's pixels (within two of its ends' bounds) meet the clip.
    bool lineMeetsClip (float x0, float y0, float x1, float y1);
    // strip's lines one by one.
    void addLines (const float* xs, const float* ys, int points, float r, float g, float b, float a,
                   bool covered) noexcept;
    // strip's lines when every one runs along x rightwards (|dy| <= dx): one pass over their
    // columns, each column lit by its own line with addSpan's steps, so the same light.
    void addRun (const float* xs, const float* ys, int points, float r, float g, float b, float a,
                 bool covered) noexcept;
    // A line of a run: its columns end at end; not shown, it lights nothing.
    struct RunLine
    {
        float u0, v0, m, k;
        int end;
        bool shown;
    };
    void lightColumns (const RunLine* lines, int count, int begin, float r, float g, float b,
                       float a) noexcept;
    void convertRows();
    juce::Colour shownBackdrop; // what the image's pixels without light hold
    int words = 1;              // 64-bit words per row of block bits
    // Per row, a bit per block of 16 pixels: drawn into since prepare / to convert again at
    // the next render (they held light of the moving lines, a held layer changed, or a clipped
    // render left them behind).
    std::vector<uint64_t> touched, shown;
    int into = -1; // the held layer being drawn, -1 for the moving lines
    // Per row, a bit per block of 16 pixels the clip reaches into; made from the clip when first
    // needed after a prepare.
    std::vector<uint64_t> inside;
    bool insideValid = false;
    const uint64_t* clipBlocks();
    // Whether a rectangle of device pixels (within the buffer, right and bottom exclusive) meets
    // a block within the clip.
    bool meetsClip (int left, int top, int right, int bottom);
};
} // namespace quor::anima
