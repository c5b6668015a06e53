#include "ui/pages/AnimaLight.h"

#include "dsp/Simd.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace quor::anima
{
namespace
{
// The premultiplied ARGB components of one pixel of light, as opaque as its brightest
// channel (channels clamped to 0 .. 1); all zero where the light's alpha or its brightest
// channel is at most 0.002.
struct Argb
{
    juce::uint32 a, r, g, b;
};

inline Argb convertPixel (const float* src) noexcept
{
    auto unit = [] (float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }; // NaN gives 0
    const float r = unit (src[0]), g = unit (src[1]), b = unit (src[2]);
    const float o = std::max (r, std::max (g, b));
    if (!(src[3] > 0.002f) || o <= 0.002f)
        return { 0, 0, 0, 0 };
    return { (juce::uint32) (o * 255.0f), (juce::uint32) (r * 255.0f), (juce::uint32) (g * 255.0f),
             (juce::uint32) (b * 255.0f) };
}

// Adds a colour's light times a weight to a pixel's four floats.
struct AddLight
{
    AddLight (float r, float g, float b, float a) noexcept
#if defined(__SSE2__)
        : colour (_mm_setr_ps (r, g, b, a))
    {
    }
    void operator() (float* p, float w) const noexcept
    {
        _mm_storeu_ps (p, _mm_add_ps (_mm_loadu_ps (p), _mm_mul_ps (_mm_set1_ps (w), colour)));
    }
    __m128 colour;
#else
        : colour{ r, g, b, a }
    {
    }
    void operator() (float* p, float w) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] += w * colour[i];
    }
    float colour[4];
#endif
};

// The row (column) a step's first pixel lies in: floor (v) for -1 <= v < extent, where
// truncation only needs a step down below zero and at fractions; false outside.
inline bool cell (float v, int extent, int& j) noexcept
{
    if (!(v >= -1.0f && v < (float) extent))
        return false;
    j = (int) v;
    j -= (float) j > v ? 1 : 0;
    return true;
}

#if defined(__SSE2__)
// Adds the light of four neighbouring columns, x to x + 3, along x: each column's step v (its row
// and the one below lie within the buffer) of length k, split between the two rows by its
// fraction. The last column's row and fraction are handed back.
QX_INLINE void lightFourColumns (float* base, std::ptrdiff_t rowFloats, int x, __m128 v, __m128 k,
                                 __m128 colour, int& lastRow, float& lastFraction) noexcept
{
    const __m128i rows = _mm_cvttps_epi32 (v);
    const __m128 f = _mm_sub_ps (v, _mm_cvtepi32_ps (rows));
    const __m128 near = _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), f), k), far = _mm_mul_ps (f, k);
    alignas (16) int j[4];
    alignas (16) float fraction[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (j), rows);
    _mm_store_ps (fraction, f);
    auto addWeights = [colour] (float* p, __m128 w) noexcept
    { _mm_storeu_ps (p, _mm_add_ps (_mm_loadu_ps (p), _mm_mul_ps (w, colour))); };
    auto lane = [&] (auto which) noexcept
    {
        constexpr int c = decltype (which)::value;
        float* const p = base + (std::ptrdiff_t) j[c] * rowFloats + (std::ptrdiff_t) (x + c) * 4;
        addWeights (p, _mm_shuffle_ps (near, near, _MM_SHUFFLE (c, c, c, c)));
        if (fraction[c] > 0.0f)
            addWeights (p + rowFloats, _mm_shuffle_ps (far, far, _MM_SHUFFLE (c, c, c, c)));
    };
    lane (std::integral_constant<int, 0>{});
    lane (std::integral_constant<int, 1>{});
    lane (std::integral_constant<int, 2>{});
    lane (std::integral_constant<int, 3>{});
    lastRow = j[3];
    lastFraction = fraction[3];
}
#endif

// What the framework's blend of a premultiplied pixel over an opaque one gives.
inline juce::uint32 over (juce::uint32 c, juce::uint32 a, juce::uint32 under) noexcept
{
    return std::min (c + ((under * (256 - a)) >> 8), (juce::uint32) 255);
}

#if QX_SIMD_DISPATCH
// The opaque RGB writer's steps, eight pixels at a time: the same sums in the same order and the
// same integer steps, so the same bytes.
// Pixel i of eight at x, summed over the pictures, in the low half; pixel i + 4 in the high half.
// With emptied (the first picture's pixels), those two pixels are emptied once read.
QX_TARGET_AVX2_EXACT inline __m256 summedPixels (const float* const* sources, int count, int x,
                                                 float* emptied) noexcept
{
    __m256 v = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (sources[0] + 4 * x)),
                                     _mm_loadu_ps (sources[0] + 4 * (x + 4)), 1);
    if (emptied != nullptr)
    {
        _mm_storeu_ps (emptied + 4 * x, _mm_setzero_ps());
        _mm_storeu_ps (emptied + 4 * (x + 4), _mm_setzero_ps());
    }
    for (int c = 1; c < count; ++c)
        v = _mm256_add_ps (v,
                           _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (sources[c] + 4 * x)),
                                                 _mm_loadu_ps (sources[c] + 4 * (x + 4)), 1));
    return v;
}

// A channel (0 .. 1) as a byte, zero where not lit, laid over the backdrop's channel.
QX_TARGET_AVX2_EXACT inline __m256i laidOver (__m256 channel, __m256i lit, __m256i inverse,
                                              __m256i under) noexcept
{
    const __m256i c =
        _mm256_and_si256 (lit, _mm256_cvttps_epi32 (_mm256_mul_ps (channel, _mm256_set1_ps (255.0f))));
    // The products stay below 65536, so 16-bit multiplies of the low halves are exact.
    const __m256i sum = _mm256_add_epi32 (c, _mm256_srli_epi32 (_mm256_mullo_epi16 (under, inverse), 8));
    return _mm256_min_epi32 (sum, _mm256_set1_epi32 (255));
}

// Returns how many pixels it wrote: a multiple of eight.
QX_TARGET_AVX2_EXACT int writeOpaqueRgb8 (const float* const* sources, int count, juce::uint8* dst, int width,
                                          const juce::uint32* under, float* emptied) noexcept
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f), least = _mm256_set1_ps (0.002f),
                 full = _mm256_set1_ps (255.0f);
    const __m256i top = _mm256_set1_epi32 (256);
    const __m256i ur = _mm256_set1_epi32 ((int) under[0]), ug = _mm256_set1_epi32 ((int) under[1]),
                  ub = _mm256_set1_epi32 ((int) under[2]);
    // Each half's four 0x00rrggbb words into its first twelve bytes, then the halves side by side.
    const __m256i pack = _mm256_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4,
                                           5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32 (0, 1, 2, 4, 5, 6, 3, 7);
    int x = 0;
    for (; x + 8 <= width; x += 8)
    {
        // Each call reads (and empties) pixels of its own: x + i and x + i + 4.
        const __m256 p0 = summedPixels (sources, count, x, emptied),
                     p1 = summedPixels (sources, count, x + 1, emptied),
                     p2 = summedPixels (sources, count, x + 2, emptied),
                     p3 = summedPixels (sources, count, x + 3, emptied);
        const __m256 t0 = _mm256_unpacklo_ps (p0, p1), t1 = _mm256_unpacklo_ps (p2, p3),
                     t2 = _mm256_unpackhi_ps (p0, p1), t3 = _mm256_unpackhi_ps (p2, p3);
        const __m256 r =
            _mm256_min_ps (_mm256_max_ps (_mm256_shuffle_ps (t0, t1, 0x44), zero), one); // NaN: 0
        const __m256 g = _mm256_min_ps (_mm256_max_ps (_mm256_shuffle_ps (t0, t1, 0xee), zero), one);
        const __m256 b = _mm256_min_ps (_mm256_max_ps (_mm256_shuffle_ps (t2, t3, 0x44), zero), one);
        const __m256 a = _mm256_shuffle_ps (t2, t3, 0xee);
        const __m256 o = _mm256_max_ps (r, _mm256_max_ps (g, b));
        const __m256i lit = _mm256_castps_si256 (
            _mm256_and_ps (_mm256_cmp_ps (a, least, _CMP_GT_OQ), _mm256_cmp_ps (o, least, _CMP_GT_OQ)));
        const __m256i inverse =
            _mm256_sub_epi32 (top, _mm256_and_si256 (lit, _mm256_cvttps_epi32 (_mm256_mul_ps (o, full))));
        const __m256i rgb =
            _mm256_or_si256 (_mm256_or_si256 (_mm256_slli_epi32 (laidOver (r, lit, inverse, ur), 16),
                                              _mm256_slli_epi32 (laidOver (g, lit, inverse, ug), 8)),
                             laidOver (b, lit, inverse, ub));
        const __m256i packed = _mm256_permutevar8x32_epi32 (_mm256_shuffle_epi8 (rgb, pack), join);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + 3 * x), _mm256_castsi256_si128 (packed));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (dst + 3 * x + 16),
                          _mm256_extracti128_si256 (packed, 1));
    }
    return x;
}
#endif

// One row of light into one row of an image: premultiplied ARGB (no backdrop), or laid over
// an opaque backdrop into RGB.
class RowWriter
{
public:
    RowWriter (const juce::Image::BitmapData& data, juce::Colour backdrop)
        : stride (data.pixelStride),
          opaque (backdrop.isOpaque()), under{ backdrop.getRed(), backdrop.getGreen(), backdrop.getBlue() }
    {
    }

    // The sum of count pictures' pixels (count at least 1). emptied, when not null, is the first
    // picture's pixels: each is emptied as it is read, so the row is walked once.
    void write (const float* const* sources, int count, juce::uint8* dst, int width,
                float* emptied = nullptr) const noexcept
    {
        int x = 0;
#if QX_SIMD_DISPATCH
        if (opaque && stride == 3 && qx::simd::cpuTier != qx::simd::Tier::generic)
            x = writeOpaqueRgb8 (sources, count, dst, width, under, emptied);
#endif
        const float* src = sources[0] + 4 * x;
#if defined(__SSE2__) && JUCE_LITTLE_ENDIAN
        static_assert (juce::PixelARGB::indexA == 3 && juce::PixelARGB::indexR == 2 &&
                       juce::PixelARGB::indexB == 0);
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), least = _mm_set1_ps (0.002f),
                     full = _mm_set1_ps (255.0f);
        const __m128i top = _mm_set1_epi32 (256), most = _mm_set1_epi32 (255);
        const __m128i ur = _mm_set1_epi32 ((int) under[0]), ug = _mm_set1_epi32 ((int) under[1]),
                      ub = _mm_set1_epi32 ((int) under[2]);
        // The products stay below 65536, so 16-bit multiplies of the low halves are exact.
        auto laid = [&] (__m128i c, __m128i inverse, __m128i u)
        {
            const __m128i sum = _mm_add_epi32 (c, _mm_srli_epi32 (_mm_mullo_epi16 (u, inverse), 8));
            const __m128i big = _mm_cmpgt_epi32 (sum, most);
            return _mm_or_si128 (_mm_and_si128 (big, most), _mm_andnot_si128 (big, sum));
        };
        for (; x + 4 <= width; x += 4, src += 16)
        {
            __m128 r = _mm_loadu_ps (src), g = _mm_loadu_ps (src + 4), b = _mm_loadu_ps (src + 8),
                   a = _mm_loadu_ps (src + 12);
            if (emptied != nullptr)
                for (int i = 0; i < 16; i += 4)
                    _mm_storeu_ps (emptied + 4 * x + i, zero);
            for (int c = 1; c < count; ++c)
            {
                const float* add = sources[c] + 4 * x;
                r = _mm_add_ps (r, _mm_loadu_ps (add));
                g = _mm_add_ps (g, _mm_loadu_ps (add + 4));
                b = _mm_add_ps (b, _mm_loadu_ps (add + 8));
                a = _mm_add_ps (a, _mm_loadu_ps (add + 12));
            }
            _MM_TRANSPOSE4_PS (r, g, b, a);
            r = _mm_min_ps (_mm_max_ps (r, zero), one); // a NaN becomes 0
            g = _mm_min_ps (_mm_max_ps (g, zero), one);
            b = _mm_min_ps (_mm_max_ps (b, zero), one);
            const __m128 o = _mm_max_ps (r, _mm_max_ps (g, b));
            const __m128i lit =
                _mm_castps_si128 (_mm_and_ps (_mm_cmpgt_ps (a, least), _mm_cmpgt_ps (o, least)));
            const __m128i ai = _mm_and_si128 (lit, _mm_cvttps_epi32 (_mm_mul_ps (o, full)));
            __m128i ri = _mm_and_si128 (lit, _mm_cvttps_epi32 (_mm_mul_ps (r, full)));
            __m128i gi = _mm_and_si128 (lit, _mm_cvttps_epi32 (_mm_mul_ps (g, full)));
            __m128i bi = _mm_and_si128 (lit, _mm_cvttps_epi32 (_mm_mul_ps (b, full)));
            if (!opaque)
            {
                const __m128i argb =
                    _mm_or_si128 (_mm_or_si128 (_mm_slli_epi32 (ai, 24), _mm_slli_epi32 (ri, 16)),
                                  _mm_or_si128 (_mm_slli_epi32 (gi, 8), bi));
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + 4 * x), argb);
                continue;
            }
            const __m128i inverse = _mm_sub_epi32 (top, ai);
            ri = laid (ri, inverse, ur);
            gi = laid (gi, inverse, ug);
            bi = laid (bi, inverse, ub);
            alignas (16) juce::uint32 rgb[4];
            _mm_store_si128 (
                reinterpret_cast<__m128i*> (rgb),
                _mm_or_si128 (_mm_or_si128 (_mm_slli_epi32 (ri, 16), _mm_slli_epi32 (gi, 8)), bi));
            if (stride == 3)
            {
                // Four pixels of blue, green, red in memory: twelve bytes in two stores.
                const uint64_t first =
                    (uint64_t) rgb[0] | ((uint64_t) rgb[1] << 24) | ((uint64_t) rgb[2] << 48);
                const juce::uint32 second = (rgb[2] >> 16) | (rgb[3] << 8);
                std::memcpy (dst + x * 3, &first, 8);
                std::memcpy (dst + x * 3 + 8, &second, 4);
                continue;
            }
            for (int i = 0; i < 4; ++i)
                std::memcpy (dst + (x + i) * stride, rgb + i, 3); // blue, green, red in memory
        }
#endif
        for (; x < width; ++x, src += 4)
        {
            float sum[4] = { src[0], src[1], src[2], src[3] };
            if (emptied != nullptr)
                std::fill_n (emptied + 4 * x, 4, 0.0f);
            for (int c = 1; c < count; ++c)
                for (int i = 0; i < 4; ++i)
                    sum[i] += sources[c][4 * x + i];
            const auto p = convertPixel (sum);
            auto* out = dst + x * stride;
            if (opaque)
                reinterpret_cast<juce::PixelRGB*> (out)->setARGB (
                    255, (juce::uint8) over (p.r, p.a, under[0]), (juce::uint8) over (p.g, p.a, under[1]),
                    (juce::uint8) over (p.b, p.a, under[2]));
            else
                reinterpret_cast<juce::PixelARGB*> (out)->setARGB ((juce::uint8) p.a, (juce::uint8) p.r,
                                                                   (juce::uint8) p.g, (juce::uint8) p.b);
        }
    }

    // A row with no light: transparent, or the backdrop.
    void clear (juce::uint8* dst, int width) const noexcept
    {
        if (!opaque)
        {
            std::fill_n (dst, (size_t) width * (size_t) stride, (juce::uint8) 0);
            return;
        }
        for (int x = 0; x < width; ++x)
            reinterpret_cast<juce::PixelRGB*> (dst + x * stride)
                ->setARGB (255, (juce::uint8) under[0], (juce::uint8) under[1], (juce::uint8) under[2]);
    }

private:
    int stride;
    bool opaque;
    juce::uint32 under[3];
};
// The bits, within word w of a row, of the blocks first to last (numbered along the row), when
// some of them lie in that word.
uint64_t blockBits (int first, int last, int w) noexcept
{
    const int from = std::max (first - (w << 6), 0), to = std::min (last - (w << 6), 63);
    return (~(uint64_t) 0 >> (63 - (to - from))) << from;
}

// Calls fn (x, count) for every block of 16 pixels whose bit is set in a row's words.
template <typename Fn>
void forEachBlock (const uint64_t* row, int words, int width, Fn&& fn)
{
    for (int i = 0; i < words; ++i)
        for (uint64_t bits = row[i]; bits != 0; bits &= bits - 1)
        {
            const int x = ((i << 6) + __builtin_ctzll (bits)) << 4;
            if (x >= width)
                return;
            fn (x, std::min (16, width - x));
        }
}
} // namespace

void Light::prepare (juce::Rectangle<float> newArea, float scale)
{
    scale = juce::jlimit (1.0f, 2.0f, std::isfinite (scale) ? scale : 1.0f);
    area = newArea;
    const int w = juce::jmax (juce::roundToInt (newArea.getWidth() * scale), 1);
    const int h = juce::jmax (juce::roundToInt (newArea.getHeight() * scale), 1);
    const auto count = (size_t) w * (size_t) h * 4;

    const auto format = backdrop.isOpaque() ? juce::Image::RGB : juce::Image::ARGB;
    if (image.isValid() && image.getWidth() == w && image.getHeight() == h && image.getFormat() == format &&
        pixels.size() == count)
    {
        for (int y = std::max (dirtyTop, 0); y <= std::min (dirtyBottom, height - 1); ++y)
            forEachBlock (&touched[(size_t) y * (size_t) words], words, width,
                          [&] (int x, int n) {
                              std::fill_n (&pixels[((size_t) y * (size_t) w + (size_t) x) * 4], n * 4, 0.0f);
                          });
        std::fill (touched.begin(), touched.end(), (uint64_t) 0);
    }
    else
    {
        width = w;
        height = h;
        image = juce::Image (format, w, h, true);
        pixels.assign (count, 0.0f);
        words = (((w + 15) >> 4) + 63) >> 6;
        touched.assign ((size_t) h * (size_t) words, 0);
        shown.assign ((size_t) h * (size_t) words, 0);
        for (auto& layer : held)
        {
            layer.pixels.assign (count, 0.0f);
            layer.blocks.assign ((size_t) h * (size_t) words, 0);
            layer.own.assign ((size_t) h * (size_t) words, 0);
            layer.top = layer.ownTop = height;
            layer.bottom = layer.ownBottom = -1;
            layer.valid = false;
        }
        shownTop = height;
        shownBottom = -1;
        shownBackdrop = {};
    }
    if (backdrop.isOpaque() && backdrop != shownBackdrop)
    {
        // Every pixel shows the new backdrop at the next render.
        shownTop = 0;
        shownBottom = height - 1;
        std::fill (shown.begin(), shown.end(), ~(uint64_t) 0);
        shownBackdrop = backdrop;
    }
    dirtyTop = height;
    dirtyBottom = -1;
    insideValid = false;
}

const uint64_t* Light::clipBlocks()
{
    if (!insideValid)
    {
        inside.assign ((size_t) height * (size_t) words, 0);
        for (const auto& part : clip)
        {
            const int x0 = std::max (part.getX(), 0), x1 = std::min (part.getRight(), width);
            if (x0 >= x1)
                continue;
            const int first = x0 >> 4, last = (x1 - 1) >> 4; // the blocks it reaches into
            for (int w = first >> 6; w <= last >> 6; ++w)
            {
                const uint64_t bits = blockBits (first, last, w);
                for (int y = std::max (part.getY(), 0); y < std::min (part.getBottom(), height); ++y)
                    inside[(size_t) y * (size_t) words + (size_t) w] |= bits;
            }
        }
        insideValid = true;
    }
    return inside.data();
}

bool Light::meetsClip (int left, int top, int right, int bottom)
{
    const auto* blocks = clipBlocks();
    const int first = left >> 4, last = (right - 1) >> 4;
    // One test per row and word.
    for (int w = first >> 6; w <= last >> 6; ++w)
    {
        const uint64_t bits = blockBits (first, last, w);
        for (int y = top; y < bottom; ++y)
            if ((blocks[(size_t) y * (size_t) words + (size_t) w] & bits) != 0)
                return true;
    }
    return false;
}

void Light::beginHeld (int index, juce::int64 key, int base)
{
    auto& layer = held[index];
    auto redo = [this] (int top, int bottom)
    {
        shownTop = std::min (shownTop, top);
        shownBottom = std::max (shownBottom, bottom);
    };
    auto copyBase = [this, &layer] (const Held& under, int y, int x, int n)
    {
        const size_t at = ((size_t) y * (size_t) width + (size_t) x) * 4;
        std::copy_n (&under.pixels[at], n * 4, &layer.pixels[at]);
    };
    auto empty = [this, &layer] (int y, int x, int n)
    { std::fill_n (&layer.pixels[((size_t) y * (size_t) width + (size_t) x) * 4], n * 4, 0.0f); };
    const bool baseStands =
        base >= 0 && layer.valid && layer.base == base && layer.baseDrawn == held[base].drawn;
    if (baseStands)
    {
        // Only the blocks its own lines lit change: they go back to the base's light.
        const auto& under = held[base];
        for (int y = std::max (layer.ownTop, 0); y <= std::min (layer.ownBottom, height - 1); ++y)
        {
            const size_t row = (size_t) y * (size_t) words;
            forEachBlock (&layer.own[row], words, width,
                          [&] (int x, int n)
                          {
                              if ((under.blocks[row + (size_t) (x >> 10)] >> ((x >> 4) & 63)) & 1)
                                  copyBase (under, y, x, n);
                              else
                                  empty (y, x, n);
                          });
            for (int i = 0; i < words; ++i)
            {
                shown[row + (size_t) i] |= layer.own[row + (size_t) i];
                layer.own[row + (size_t) i] = 0;
                layer.blocks[row + (size_t) i] = under.blocks[row + (size_t) i];
            }
        }
        redo (layer.ownTop, layer.ownBottom);
        layer.top = under.top;
        layer.bottom = under.bottom;
    }
    else
    {
        // What the old layer lit is converted again at the next render, then it is emptied.
        for (int y = std::max (layer.top, 0); y <= std::min (layer.bottom, height - 1); ++y)
        {
            const size_t row = (size_t) y * (size_t) words;
            forEachBlock (&layer.blocks[row], words, width, [&] (int x, int n) { empty (y, x, n); });
            for (int i = 0; i < words; ++i)
            {
                shown[row + (size_t) i] |= layer.blocks[row + (size_t) i];
                layer.blocks[row + (size_t) i] = layer.own[row + (size_t) i] = 0;
            }
        }
        redo (layer.top, layer.bottom);
        layer.top = height;
        layer.bottom = -1;
        if (base >= 0)
        {
            // It starts as its base's light, all of it new here.
            const auto& under = held[base];
            for (int y = std::max (under.top, 0); y <= std::min (under.bottom, height - 1); ++y)
            {
                const size_t row = (size_t) y * (size_t) words;
                forEachBlock (&under.blocks[row], words, width,
                              [&] (int x, int n) { copyBase (under, y, x, n); });
                for (int i = 0; i < words; ++i)
                {
                    layer.blocks[row + (size_t) i] = under.blocks[row + (size_t) i];
                    shown[row + (size_t) i] |= under.blocks[row + (size_t) i];
                }
            }
            redo (under.top, under.bottom);
            layer.top = under.top;
            layer.bottom = under.bottom;
        }
    }
    layer.ownTop = height;
    layer.ownBottom = -1;
    layer.key = key;
    layer.valid = true;
    layer.base = base;
    layer.baseDrawn = base >= 0 ? held[base].drawn : 0;
    ++layer.drawn;
    if (base >= 0)
        held[base].isBase = true;
    into = index;
}

void Light::endHeld() noexcept
{
    if (into >= 0)
    {
        // What its own lines lit now is converted at the next render.
        auto& layer = held[into];
        for (int y = std::max (layer.ownTop, 0); y <= std::min (layer.ownBottom, height - 1); ++y)
            for (size_t i = (size_t) y * (size_t) words, end = i + (size_t) words; i < end; ++i)
            {
                layer.blocks[i] |= layer.own[i];
                shown[i] |= layer.own[i];
            }
        layer.top = std::min (layer.top, layer.ownTop);
        layer.bottom = std::max (layer.bottom, layer.ownBottom);
        shownTop = std::min (shownTop, layer.ownTop);
        shownBottom = std::max (shownBottom, layer.ownBottom);
    }
    into = -1;
}

bool Light::covers (juce::Rectangle<float> within)
{
    if (clip.isEmpty())
        return true;
    const float left = std::max (within.getX() - 2.0f, 0.0f);
    const float right = std::min (within.getRight() + 2.0f, (float) width);
    const float top = std::max (within.getY() - 2.0f, 0.0f);
    const float bottom = std::min (within.getBottom() + 2.0f, (float) height);
    if (!(left < right && top < bottom))
        return true;
    const auto* blocks = clipBlocks();
    const int first = (int) left >> 4, last = ((int) std::ceil (right) - 1) >> 4;
    for (int w = first >> 6; w <= last >> 6; ++w)
    {
        const uint64_t bits = blockBits (first, last, w);
        for (int y = (int) top; y < (int) std::ceil (bottom); ++y)
            if ((blocks[(size_t) y * (size_t) words + (size_t) w] & bits) != bits)
                return false;
    }
    return true;
}

void Light::line (float x0, float y0, float x1, float y1, float r, float g, float b, float a) noexcept
{
    addLine<true> (x0, y0, x1, y1, r, g, b, a);
}

void Light::lineShown (float x0, float y0, float x1, float y1, float r, float g, float b, float a) noexcept
{
    addLine<false> (x0, y0, x1, y1, r, g, b, a);
}

template <bool testClip>
void Light::addLine (float x0, float y0, float x1, float y1, float r, float g, float b, float a) noexcept
{
    if (!(std::isfinite (x0) && std::isfinite (y0) && std::isfinite (x1) && std::isfinite (y1)))
        return;

    const bool alongX = std::abs (x1 - x0) >= std::abs (y1 - y0);
    float u0 = alongX ? x0 : y0, v0 = alongX ? y0 : x0;
    float u1 = alongX ? x1 : y1, v1 = alongX ? y1 : x1;
    if (u1 < u0)
    {
        std::swap (u0, u1);
        std::swap (v0, v1);
    }
    const float m = u1 > u0 ? (v1 - v0) / (u1 - u0) : 0.0f;
    addSpan<testClip> (x0, y0, x1, y1, { u0, v0, u1, m, std::sqrt (m * m + 1.0f), alongX }, r, g, b, a);
}

void Light::strip (const float* xs, const float* ys, int points, float r, float g, float b, float a,
                   bool covered) noexcept
{
    // Runs of lines along x, rightwards, are lit in one pass; the others line by line, in
    // order, so pixels two lines share add up in the same order.
    auto rightwards = [xs, ys] (int i) noexcept
    {
        const float x0 = xs[i], y0 = ys[i], x1 = xs[i + 1], y1 = ys[i + 1];
        return std::isfinite (x0) && std::isfinite (y0) && std::isfinite (x1) && std::isfinite (y1) &&
               x1 >= x0 && x1 - x0 >= std::abs (y1 - y0);
    };
    for (int i = 0; i + 1 < points;)
    {
        const bool run = rightwards (i);
        int j = i + 1;
        while (j + 1 < points && rightwards (j) == run)
            ++j;
        if (run)
            addRun (xs + i, ys + i, j - i + 1, r, g, b, a, covered);
        else
            addLines (xs + i, ys + i, j - i + 1, r, g, b, a, covered);
        i = j;
    }
}

void Light::addLines (const float* xs, const float* ys, int points, float r, float g, float b, float a,
                      bool covered) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Four lines' spans at a time: the same selections and float steps as addLine's, lane by
    // lane, without waiting on each line's division and square root in turn.
    for (; i + 4 < points; i += 4)
    {
        const __m128 x0 = _mm_loadu_ps (xs + i), x1 = _mm_loadu_ps (xs + i + 1);
        const __m128 y0 = _mm_loadu_ps (ys + i), y1 = _mm_loadu_ps (ys + i + 1);
        const __m128 sign = _mm_set1_ps (-0.0f);
        const __m128 alongX = _mm_cmpge_ps (_mm_andnot_ps (sign, _mm_sub_ps (x1, x0)),
                                            _mm_andnot_ps (sign, _mm_sub_ps (y1, y0)));
        auto pick = [] (__m128 mask, __m128 yes, __m128 no)
        { return _mm_or_ps (_mm_and_ps (mask, yes), _mm_andnot_ps (mask, no)); };
        __m128 u0 = pick (alongX, x0, y0), v0 = pick (alongX, y0, x0);
        __m128 u1 = pick (alongX, x1, y1), v1 = pick (alongX, y1, x1);
        const __m128 swap = _mm_cmplt_ps (u1, u0);
        const __m128 su0 = pick (swap, u1, u0), sv0 = pick (swap, v1, v0);
        u1 = pick (swap, u0, u1);
        v1 = pick (swap, v0, v1);
        u0 = su0;
        v0 = sv0;
        const __m128 m =
            _mm_and_ps (_mm_cmpgt_ps (u1, u0), _mm_div_ps (_mm_sub_ps (v1, v0), _mm_sub_ps (u1, u0)));
        const __m128 k = _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (m, m), _mm_set1_ps (1.0f)));
        const int along = _mm_movemask_ps (alongX);
        alignas (16) float spans[5][4];
        _mm_store_ps (spans[0], u0);
        _mm_store_ps (spans[1], v0);
        _mm_store_ps (spans[2], u1);
        _mm_store_ps (spans[3], m);
        _mm_store_ps (spans[4], k);
        for (int l = 0; l < 4; ++l)
        {
            const float lx0 = xs[i + l], ly0 = ys[i + l], lx1 = xs[i + l + 1], ly1 = ys[i + l + 1];
            if (!(std::isfinite (lx0) && std::isfinite (ly0) && std::isfinite (lx1) && std::isfinite (ly1)))
                continue;
            const Span span{ spans[0][l], spans[1][l], spans[2][l],
                             spans[3][l], spans[4][l], ((along >> l) & 1) != 0 };
            if (covered)
                addSpan<false> (lx0, ly0, lx1, ly1, span, r, g, b, a);
            else
                addSpan<true> (lx0, ly0, lx1, ly1, span, r, g, b, a);
        }
    }
#endif
    for (; i + 1 < points; ++i)
        if (covered)
            addLine<false> (xs[i], ys[i], xs[i + 1], ys[i + 1], r, g, b, a);
        else
            addLine<true> (xs[i], ys[i], xs[i + 1], ys[i + 1], r, g, b, a);
}

bool Light::lineMeetsClip (float x0, float y0, float x1, float y1)
{
    const float left = std::max (std::min (x0, x1) - 2.0f, 0.0f);
    const float right = std::min (std::max (x0, x1) + 2.0f, (float) width);
    const float top = std::max (std::min (y0, y1) - 2.0f, 0.0f);
    const float bottom = std::min (std::max (y0, y1) + 2.0f, (float) height);
    return left < right && top < bottom &&
           meetsClip ((int) left, (int) top, (int) std::ceil (right), (int) std::ceil (bottom));
}

void Light::addRun (const float* xs, const float* ys, int points, float r, float g, float b, float a,
                    bool covered) noexcept
{
    // addLine's span, along x and not swapped; columns from ceil (x0) up to ceil (x1), within
    // the buffer, so a run's lines share out its columns.
    const bool testClip = !covered && into < 0 && !clip.isEmpty();
    auto column = [this] (float x) noexcept
    { return (int) std::min (std::max (std::ceil (x), 0.0f), (float) width); };
    constexpr int most = 128; // lines set up at a time
    RunLine lines[most];
    for (int from = 0; from + 1 < points; from += most)
    {
        const int count = std::min (most, points - 1 - from);
        for (int l = 0; l < count; ++l)
        {
            const float x0 = xs[from + l], y0 = ys[from + l], x1 = xs[from + l + 1], y1 = ys[from + l + 1];
            const float m = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
            lines[l] = { x0,          y0,
                         m,           std::sqrt (m * m + 1.0f),
                         column (x1), !testClip || lineMeetsClip (x0, y0, x1, y1) };
        }
        lightColumns (lines, count, column (xs[from]), r, g, b, a);
    }
}

void Light::lightColumns (const RunLine* lines, int count, int begin, float r, float g, float b,
                          float a) noexcept
{
    const int end = lines[count - 1].end;
    int low = height, high = -1; // the rows the run touches
    float* const base = into >= 0 ? held[into].pixels.data() : pixels.data();
    uint64_t* const blocks = into >= 0 ? held[into].own.data() : touched.data();
    const std::ptrdiff_t rowWords = words, rowFloats = (std::ptrdiff_t) width * 4;
    const AddLight add (r, g, b, a);
    const float nothing = std::numeric_limits<float>::quiet_NaN(); // a hidden line's columns
    int l = 0;
    for (int i = begin; i < end;)
    {
        // A block of 16 columns: each column's step, taken from the line it belongs to, then lit.
        const int blockEnd = std::min (end, (i | 15) + 1), n = blockEnd - i;
        alignas (16) float vs[16], ks[16];
        for (int q = 0; q < n;)
        {
            while (lines[l].end <= i + q)
                ++l;
            const RunLine& line = lines[l];
            const int stop = std::min (n, line.end - i);
            for (; q < stop; ++q)
            {
                vs[q] = line.shown ? line.v0 + ((float) (i + q) - line.u0) * line.m : nothing;
                ks[q] = line.k;
            }
        }
        int lo = height, hi = -1; // the rows lit in the block
        int q = 0;
#if defined(__SSE2__)
        // Four columns at a time where all their pixels lie within the buffer: addSpan's steps.
        const __m128 zero = _mm_setzero_ps(), lastRow = _mm_set1_ps ((float) (height - 1));
        __m128 least = _mm_set1_ps (std::numeric_limits<float>::infinity()), most = _mm_sub_ps (zero, least);
        for (; q + 4 <= n; q += 4)
        {
            const __m128 v = _mm_load_ps (vs + q);
            if (_mm_movemask_ps (_mm_and_ps (_mm_cmpge_ps (v, zero), _mm_cmplt_ps (v, lastRow))) != 15)
                break;
            int row;
            float fraction;
            lightFourColumns (base, rowFloats, i + q, v, _mm_load_ps (ks + q), add.colour, row, fraction);
            least = _mm_min_ps (least, v);
            most = _mm_max_ps (most, v);
        }
        if (q > 0)
        {
            // The rows lit run from the highest step's row to the row below the lowest's.
            least = _mm_min_ps (least, _mm_shuffle_ps (least, least, _MM_SHUFFLE (1, 0, 3, 2)));
            least = _mm_min_ps (least, _mm_shuffle_ps (least, least, _MM_SHUFFLE (2, 3, 0, 1)));
            most = _mm_max_ps (most, _mm_shuffle_ps (most, most, _MM_SHUFFLE (1, 0, 3, 2)));
            most = _mm_max_ps (most, _mm_shuffle_ps (most, most, _MM_SHUFFLE (2, 3, 0, 1)));
            const float top = _mm_cvtss_f32 (least), bottom = _mm_cvtss_f32 (most);
            lo = (int) top;
            hi = (int) bottom + ((float) (int) bottom < bottom ? 1 : 0);
        }
#endif
        // The rest as addSpan's steps near the edges: floor (v) for -1 <= v < height.
        for (; q < n; ++q)
        {
            const float v = vs[q];
            int j;
            if (!cell (v, height, j))
                continue;
            const float f = v - (float) j, k = ks[q];
            float* const p = base + (std::ptrdiff_t) j * rowFloats + (std::ptrdiff_t) (i + q) * 4;
            if (j >= 0)
            {
                add (p, (1.0f - f) * k);
                lo = std::min (lo, j);
                hi = std::max (hi, j);
            }
            if (f > 0.0f && j + 1 < height)
            {
                add (p + rowFloats, f * k);
                lo = std::min (lo, j + 1);
                hi = std::max (hi, j + 1);
            }
        }
        for (int y = lo; y <= hi; ++y)
            blocks[y * rowWords + ((blockEnd - 1) >> 10)] |= (uint64_t) 1 << (((blockEnd - 1) >> 4) & 63);
        if (lo <= hi)
        {
            low = std::min (low, lo);
            high = std::max (high, hi);
        }
        i = blockEnd;
    }
    auto& top = into >= 0 ? held[into].ownTop : dirtyTop;
    auto& bottom = into >= 0 ? held[into].ownBottom : dirtyBottom;
    top = std::min (top, low);
    bottom = std::max (bottom, high);
}

template <bool testClip>
void Light::addSpan (float x0, float y0, float x1, float y1, const Span& span, float r, float g, float b,
                     float a) noexcept
{
    const float u0 = span.u0, v0 = span.v0, u1 = span.u1, m = span.m, k = span.k;
    const bool alongX = span.alongX;
    const int majorExtent = alongX ? width : height;

    // Bounded in float first: far-away coordinates must not overflow the int conversion.
    const float first = std::max (std::ceil (u0), 0.0f);
    const float last = std::min (std::ceil (u1), (float) majorExtent);
    if (!(first < last))
        return;
    // A moving line wholly outside the area shown this time adds nothing anyone sees.
    if (testClip && into < 0 && !clip.isEmpty() && !lineMeetsClip (x0, y0, x1, y1))
        return;
    const int begin = (int) first, end = (int) last;
    int low = height, high = -1; // the rows this line touches
    // Locals, so the stores into the pixels need not reload them.
    float* const base = into >= 0 ? held[into].pixels.data() : pixels.data();
    uint64_t* const blocks = into >= 0 ? held[into].own.data() : touched.data();
    const std::ptrdiff_t rowWords = words, rowFloats = (std::ptrdiff_t) width * 4;
    auto touch = [blocks, rowWords] (int x, int y) noexcept
    { blocks[y * rowWords + (x >> 10)] |= (uint64_t) 1 << ((x >> 4) & 63); };
    const AddLight add (r, g, b, a);
    // Along x the two pixels of a step share a column, along y a row.
    if (alongX)
    {
        // The rows lit within each block's 16 columns are marked once per block, not per pixel:
        // a long slanting line (a floodlight's beam) marks the blocks it crosses, not its bounds.
        // The row only moves one way along a line (by at most one a column), so the block's
        // end columns give the rows it lit: from the row of the end that lies higher to the row
        // of the end that lies lower, and the row below that when its step has a fraction.
        auto lowest = [this] (int j, float f) { return f > 0.0f && j + 1 < height ? j + 1 : j; };
        // v moves one way along the line, so when both ends' steps and the rows below them lie
        // within the buffer, all do: the steps need no tests.
        auto at = [&] (int i) { return v0 + ((float) i - u0) * m; };
        const float ends[2] = { at (begin), at (end - 1) };
        const bool within =
            std::min (ends[0], ends[1]) >= 0.0f && std::max (ends[0], ends[1]) < (float) (height - 1);
#if defined(__SSE2__)
        const __m128 startU = _mm_set1_ps (u0), startV = _mm_set1_ps (v0), slope = _mm_set1_ps (m),
                     length = _mm_set1_ps (k);
        const __m128i lanes = _mm_setr_epi32 (0, 1, 2, 3);
#endif
        for (int i = begin; i < end;)
        {
            const int blockEnd = std::min (end, (i | 15) + 1);
            int firstRow = -2, lastRow = -2;
            float firstFraction = 0.0f, lastFraction = 0.0f;
            if (within)
            {
                firstRow = (int) at (i); // at least 0: truncation is the floor
                firstFraction = at (i) - (float) firstRow;
#if defined(__SSE2__)
                // Four steps at a time: the same float steps as at (i) and the weights below,
                // lane by lane, so the same light.
                for (; i + 4 <= blockEnd; i += 4)
                {
                    const __m128 v = _mm_add_ps (
                        startV,
                        _mm_mul_ps (
                            _mm_sub_ps (_mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (i), lanes)), startU),
                            slope));
                    lightFourColumns (base, rowFloats, i, v, length, add.colour, lastRow, lastFraction);
                }
#endif
                for (; i < blockEnd; ++i)
                {
                    const float v = at (i);
                    const int j = (int) v;
                    const float f = v - (float) j;
                    float* const p = base + (std::ptrdiff_t) j * rowFloats + (std::ptrdiff_t) i * 4;
                    add (p, (1.0f - f) * k);
                    if (f > 0.0f)
                        add (p + rowFloats, f * k);
                    lastRow = j;
                    lastFraction = f;
                }
            }
            for (; i < blockEnd; ++i)
            {
                const float v = at (i);
                int j;
                if (!cell (v, height, j))
                    continue;
                const float f = v - (float) j;
                float* const p = base + (std::ptrdiff_t) j * rowFloats + (std::ptrdiff_t) i * 4;
                if (j >= 0)
                    add (p, (1.0f - f) * k);
                if (f > 0.0f && j + 1 < height)
                    add (p + rowFloats, f * k);
                if (firstRow == -2)
                {
                    firstRow = j;
                    firstFraction = f;
                }
                lastRow = j;
                lastFraction = f;
            }
            if (firstRow == -2)
                continue;
            const bool down = m >= 0.0f; // rows grow along the line
            const int blockHigh = down ? lowest (lastRow, lastFraction) : lowest (firstRow, firstFraction);
            if (blockHigh < 0)
                continue; // it ran along the top edge of the buffer, lighting nothing
            const int blockLow = std::max (down ? firstRow : lastRow, 0);
            for (int y = blockLow; y <= blockHigh; ++y)
                touch (blockEnd - 1, y);
            low = std::min (low, blockLow);
            high = std::max (high, blockHigh);
        }
    }
    else
    {
        auto at = [&] (int i) { return v0 + ((float) i - u0) * m; };
        const float ends[2] = { at (begin), at (end - 1) };
        const bool within =
            std::min (ends[0], ends[1]) >= 0.0f && std::max (ends[0], ends[1]) < (float) (width - 1);
        if (within)
        {
            // As along x: every step and the column right of it lie within the buffer.
            for (int i = begin; i < end; ++i)
            {
                const float v = at (i);
                const int j = (int) v;
                const float f = v - (float) j;
                float* const p = base + (std::ptrdiff_t) i * rowFloats + (std::ptrdiff_t) j * 4;
                add (p, (1.0f - f) * k);
                touch (j, i);
                if (f > 0.0f)
                {
                    add (p + 4, f * k);
                    touch (j + 1, i);
                }
            }
            low = std::min (low, begin);
            high = end - 1;
        }
        for (int i = within ? end : begin; i < end; ++i)
        {
            const float v = at (i);
            int j;
            if (!cell (v, width, j))
                continue;
            const float f = v - (float) j;
            float* const p = base + (std::ptrdiff_t) i * rowFloats + (std::ptrdiff_t) j * 4;
            bool lit = false;
            if (j >= 0)
            {
                add (p, (1.0f - f) * k);
                touch (j, i);
                lit = true;
            }
            if (f > 0.0f && j + 1 < width)
            {
                add (p + 4, f * k);
                touch (j + 1, i);
                lit = true;
            }
            if (lit)
            {
                low = std::min (low, i);
                high = i; // the rows grow
            }
        }
    }
    auto& top = into >= 0 ? held[into].ownTop : dirtyTop;
    auto& bottom = into >= 0 ? held[into].ownBottom : dirtyBottom;
    top = std::min (top, low);
    bottom = std::max (bottom, high);
}

void Light::convertRows()
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const RowWriter writer (data, backdrop.isOpaque() ? backdrop : juce::Colour());
    const int stride = data.pixelStride;

    // Blocks the moving lines drew into, or drew into last time, are converted (with the held
    // layers that light them added), and so are those held layers changed in; blocks left with
    // no light are erased. Blocks lit only by standing layers already show them, and the rest of
    // the image holds no light. Outside the clip, blocks wait for a render that shows them.
    int first = std::min (shownTop, dirtyTop), last = std::max (shownBottom, dirtyBottom);
    first = std::max (first, 0);
    last = std::min (last, height - 1);

    insideValid = false; // the clip may have changed since the lines
    const uint64_t* const shownBlocks = clip.isEmpty() ? nullptr : clipBlocks();

    int newTop = height, newBottom = -1;
    for (int y = first; y <= last; ++y)
    {
        const size_t row = (size_t) y * (size_t) words;
        auto* now = &touched[row];
        auto* before = &shown[row];
        float* const rowPixels = pixels.data() + (size_t) y * (size_t) width * 4;
        const float* rowHeld[heldLayers];
        for (int l = 0; l < heldLayers; ++l)
            rowHeld[l] = held[l].pixels.data() + (size_t) y * (size_t) width * 4;
        auto* dst = data.getLinePointer (y);
        for (int i = 0; i < words; ++i)
        {
            const uint64_t all = now[i] | before[i];
            const uint64_t mask = shownBlocks != nullptr ? shownBlocks[row + (size_t) i] : ~(uint64_t) 0;
            uint64_t bits = all & mask;
            before[i] = (all & ~mask) | (now[i] & mask);
            if (before[i] != 0)
            {
                newTop = std::min (newTop, y);
                newBottom = y;
            }
            // The pictures lighting each block: bit 0 the moving lines', bit 1 + l held layer l's.
            // Neighbouring blocks lit by the same ones are converted as one run.
            uint64_t lights[1 + heldLayers];
            lights[0] = now[i];
            for (int l = 0; l < heldLayers; ++l)
                lights[1 + l] = held[l].isBase ? 0 : held[l].blocks[row + (size_t) i];
            auto litBy = [&lights] (int bit) noexcept
            {
                unsigned which = 0;
                for (int l = 0; l < 1 + heldLayers; ++l)
                    which |= (unsigned) ((lights[l] >> bit) & 1) << l;
                return which;
            };
            while (bits != 0)
            {
                const int bit = __builtin_ctzll (bits);
                const int x = ((i << 6) + bit) << 4;
                if (x >= width)
                    break;
                const unsigned which = litBy (bit);
                int next = bit + 1;
                while (next < 64 && ((bits >> next) & 1) != 0 && litBy (next) == which)
                    ++next;
                bits &= next < 64 ? ~(uint64_t) 0 << next : 0;
                const int n = std::min (((i << 6) + next) << 4, width) - x;
                const size_t at = (size_t) x * 4;
                const float* sources[1 + heldLayers];
                int count = 0;
                if ((which & 1) != 0)
                    sources[count++] = rowPixels + at;
                for (int l = 0; l < heldLayers; ++l)
                    if (((which >> (1 + l)) & 1) != 0)
                        sources[count++] = rowHeld[l] + at;
                // The moving lines' pixels are emptied for the next frame as they are read.
                if (count > 0)
                    writer.write (sources, count, dst + x * stride, n,
                                  (which & 1) != 0 ? rowPixels + at : nullptr);
                else
                    writer.clear (dst + x * stride, n);
            }
            now[i] &= ~mask; // what is left waits for the next prepare
        }
    }
    shownTop = newTop;
    shownBottom = newBottom;
}

void Light::render (juce::Graphics& g)
{
    convertRows();
    draw (g);
}

void Light::draw (juce::Graphics& g) const
{
    // Drawn one to one on the device, the image is a plain blit also at a fractional offset.
    juce::Graphics::ScopedSaveState saved (g);
    const float device = g.getInternalContext().getPhysicalPixelScaleFactor();
    const bool oneToOne =
        area.getWidth() > 0.0f && std::abs (device * area.getWidth() / (float) width - 1.0f) < 0.002f;
    if (oneToOne)
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                            .getTransformToFit (image.getBounds().toFloat(), area);
    // The framework clips an image by cutting every hole of the clip out of all the rows the
    // image covers; an opaque picture shown in parts is drawn part by part instead. The parts
    // may overlap, and an opaque copy drawn twice is the same.
    if (oneToOne && !image.hasAlphaChannel() && !clip.isEmpty())
    {
        for (const auto& part : clip)
            g.drawImageTransformed (
                image.getClippedImage (part),
                juce::AffineTransform::translation ((float) part.getX(), (float) part.getY())
                    .followedBy (placed));
        return;
    }
    g.drawImageTransformed (image, placed);
}
} // namespace quor::anima
