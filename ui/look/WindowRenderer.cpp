#include "ui/look/WindowRenderer.h"

#include <cstring>

#if JUCE_INTEL && (defined(__GNUC__) || defined(__clang__)) && !JUCE_ANDROID
#include <tmmintrin.h>
#define QUOR_RGB_SHUFFLE 1
#endif

namespace quor::master
{
namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleClip = State::RectangleListRegionType;
using EdgeTableClip = State::EdgeTableRegionType;

// True when no two rectangles of the list overlap within area. The framework fills a clip of
// overlapping rectangles once; a blend per rectangle would blend the overlap twice (a plain
// copy twice is the same).
bool disjointWithin (const juce::RectangleList<int>& list, juce::Rectangle<int> area)
{
    for (int i = 0; i < list.getNumRectangles(); ++i)
    {
        const auto a = list.getRectangle (i).getIntersection (area);
        if (a.isEmpty())
            continue;
        for (int j = i + 1; j < list.getNumRectangles(); ++j)
            if (a.intersects (list.getRectangle (j)))
                return false;
    }
    return true;
}

#if QUOR_RGB_SHUFFLE
// Four pixels per shuffle; returns how many were copied. It reads 16 bytes for 12, so it stops
// while two more pixels remain.
__attribute__ ((target ("ssse3"))) int shuffleRgbOverArgb (juce::uint8* dest, const juce::uint8* src,
                                                           int width)
{
    const auto order = _mm_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const auto alpha = _mm_set1_epi32 ((int) 0xff000000u);
    int x = 0;
    for (; x + 6 <= width; x += 4)
    {
        const auto v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 3 * x));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + 4 * x),
                          _mm_or_si128 (_mm_shuffle_epi8 (v, order), alpha));
    }
    return x;
}

const bool canShuffle = __builtin_cpu_supports ("ssse3");
#endif

// An opaque pixel of three bytes as the framework blends it over one of four: alpha 255.
void rgbOverArgb (juce::uint8* dest, const juce::uint8* src, int width)
{
#if JUCE_LITTLE_ENDIAN && !JUCE_ANDROID
    int x = 0;
#if QUOR_RGB_SHUFFLE
    if (canShuffle)
        x = shuffleRgbOverArgb (dest, src, width);
#endif
    // Four source pixels (blue, green, red) are three words; each target word is blue, green,
    // red, alpha from low byte to high.
    for (; x + 4 <= width; x += 4)
    {
        juce::uint32 w[3], p[4];
        std::memcpy (w, src + 3 * x, sizeof (w));
        p[0] = w[0] | 0xff000000u;
        p[1] = (w[0] >> 24) | (w[1] << 8) | 0xff000000u;
        p[2] = (w[1] >> 16) | (w[2] << 16) | 0xff000000u;
        p[3] = (w[2] >> 8) | 0xff000000u;
        std::memcpy (dest + 4 * x, p, sizeof (p));
    }
    for (; x < width; ++x)
        reinterpret_cast<juce::PixelARGB*> (dest)[x].set (reinterpret_cast<const juce::PixelRGB*> (src)[x]);
#else
    for (int x = 0; x < width; ++x)
        reinterpret_cast<juce::PixelARGB*> (dest)[x].set (reinterpret_cast<const juce::PixelRGB*> (src)[x]);
#endif
}

// Blends as the framework does at full opacity; an opaque source pixel replaces the target and
// an empty one (all four bytes zero) leaves it, exactly as the blend would.
template <typename Dest>
void argbOver (juce::uint8* dest, const juce::uint8* src, int width)
{
    auto* d = reinterpret_cast<Dest*> (dest);
    const auto* s = reinterpret_cast<const juce::PixelARGB*> (src);
    for (int x = 0; x < width; ++x)
    {
        const auto a = s[x].getAlpha();
        if (a == 255)
            d[x].set (s[x]);
        else if (s[x].getNativeARGB() != 0)
            d[x].blend (s[x]);
    }
}

using RowCopy = void (*) (juce::uint8*, const juce::uint8*, int);

// The copy for a pair of formats, for pixels packed at their own size; null for the rest.
RowCopy rowCopyFor (const juce::Image::BitmapData& destData, const juce::Image::BitmapData& srcData)
{
    using F = juce::Image::PixelFormat;
    const auto packed = [] (const juce::Image::BitmapData& d)
    { return d.pixelStride == (d.pixelFormat == F::RGB ? 3 : 4); };
    if (!packed (destData) || !packed (srcData))
        return nullptr;
    const auto dest = destData.pixelFormat, src = srcData.pixelFormat;
    if (dest == F::ARGB && src == F::RGB)
        return rgbOverArgb;
    if (dest == F::RGB && src == F::RGB)
        return [] (juce::uint8* d, const juce::uint8* s, int width)
        { std::memcpy (d, s, (size_t) width * 3); };
    if (dest == F::ARGB && src == F::ARGB)
        return argbOver<juce::PixelARGB>;
    if (dest == F::RGB && src == F::ARGB)
        return argbOver<juce::PixelRGB>;
    return nullptr;
}

// The framework's image fill at full opacity, untiled, with the row copy for the runs it copies
// whole (coverage from 0xfe up): partly covered pixels are blended as it blends them.
template <typename Dest, typename Src>
struct EdgeTableFill
{
    const juce::Image::BitmapData& dest;
    const juce::Image::BitmapData& src;
    int xOffset, yOffset;
    RowCopy copy;
    juce::uint8* line = nullptr;
    const juce::uint8* sourceLine = nullptr;

    Dest* at (int x) const noexcept { return reinterpret_cast<Dest*> (line + x * dest.pixelStride); }
    const Src* from (int x) const noexcept
    {
        return reinterpret_cast<const Src*> (sourceLine + (x - xOffset) * src.pixelStride);
    }

    void setEdgeTableYPos (int y) noexcept
    {
        line = dest.getLinePointer (y);
        sourceLine = src.getLinePointer (y - yOffset);
    }
    void handleEdgeTablePixel (int x, int level) const noexcept
    {
        at (x)->blend (*from (x), (juce::uint32) level);
    }
    void handleEdgeTablePixelFull (int x) const noexcept { at (x)->blend (*from (x), 256u); }
    void handleEdgeTableLine (int x, int width, int level) const noexcept
    {
        if (level >= 0xfe)
            copy (reinterpret_cast<juce::uint8*> (at (x)), reinterpret_cast<const juce::uint8*> (from (x)),
                  width);
        else
            for (int i = x; i < x + width; ++i)
                at (i)->blend (*from (i), (juce::uint32) level);
    }
    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        copy (reinterpret_cast<juce::uint8*> (at (x)), reinterpret_cast<const juce::uint8*> (from (x)),
              width);
    }
};

template <typename Dest, typename Src>
void fillEdgeTable (const juce::EdgeTable& table, const juce::Image::BitmapData& dest,
                    const juce::Image::BitmapData& src, juce::Point<int> offset, RowCopy copy)
{
    EdgeTableFill<Dest, Src> fill{ dest, src, offset.x, offset.y, copy };
    table.iterate (fill);
}

void fillEdgeTable (const juce::EdgeTable& table, const juce::Image::BitmapData& dest,
                    const juce::Image::BitmapData& src, juce::Point<int> offset, RowCopy copy)
{
    const bool toArgb = dest.pixelFormat == juce::Image::ARGB,
               fromArgb = src.pixelFormat == juce::Image::ARGB;
    if (toArgb && fromArgb)
        fillEdgeTable<juce::PixelARGB, juce::PixelARGB> (table, dest, src, offset, copy);
    else if (toArgb)
        fillEdgeTable<juce::PixelARGB, juce::PixelRGB> (table, dest, src, offset, copy);
    else if (fromArgb)
        fillEdgeTable<juce::PixelRGB, juce::PixelARGB> (table, dest, src, offset, copy);
    else
        fillEdgeTable<juce::PixelRGB, juce::PixelRGB> (table, dest, src, offset, copy);
}
} // namespace

WindowRenderer::WindowRenderer (const juce::Image& target, juce::Point<int> origin,
                                const juce::RectangleList<int>& clip)
    : juce::LowLevelGraphicsSoftwareRenderer (target, origin, clip)
{
}

void WindowRenderer::drawImage (const juce::Image& image, const juce::AffineTransform& transform)
{
    if (copy (image, transform))
        ++copied;
    else
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
}

bool WindowRenderer::copy (const juce::Image& image, const juce::AffineTransform& transform)
{
    auto& state = *stack;
    if (state.clip == nullptr || !state.fillType.isColour() || state.fillType.colour.getAlpha() != 255)
        return false;
    const auto* rectangles = dynamic_cast<const RectangleClip*> (state.clip.get());
    if (rectangles == nullptr && dynamic_cast<const EdgeTableClip*> (state.clip.get()) == nullptr)
        return false;

    // The framework's own test for a plain blit, and its rounding of the offset.
    const auto t = state.transform.getTransformWith (transform);
    if (!State::isOnlyTranslationAllowingError (t, 0.002f))
        return false;
    auto tx = (int) (t.getTranslationX() * 256.0f);
    auto ty = (int) (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;

    const auto area = juce::Rectangle<int> (tx, ty, image.getWidth(), image.getHeight())
                          .getIntersection (state.image.getBounds());
    if (area.isEmpty())
        return true;

    const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    // An image drawn onto itself is left to the framework.
    const auto* destEnd = dest.getLinePointer (dest.height - 1) + dest.width * dest.pixelStride;
    const auto* srcEnd = src.getLinePointer (src.height - 1) + src.width * src.pixelStride;
    const auto rowCopy = rowCopyFor (dest, src);
    if (rowCopy == nullptr || (src.data < destEnd && dest.data < srcEnd))
        return false;

    if (rectangles == nullptr)
    {
        // The clip's shape within the image, as the framework cuts it.
        const auto shape = state.clip->applyClipTo (*new EdgeTableClip (area));
        if (const auto* table = dynamic_cast<const EdgeTableClip*> (shape.get()))
            fillEdgeTable (table->edgeTable, dest, src, { tx, ty }, rowCopy);
        return true;
    }
    if (src.pixelFormat == juce::Image::ARGB && !disjointWithin (rectangles->clip, area))
        return false;

    for (const auto& r : rectangles->clip)
    {
        const auto part = r.getIntersection (area);
        for (int y = part.getY(); y < part.getBottom(); ++y)
            rowCopy (dest.getPixelPointer (part.getX(), y), src.getPixelPointer (part.getX() - tx, y - ty),
                     part.getWidth());
    }
    return true;
}
} // namespace quor::master
