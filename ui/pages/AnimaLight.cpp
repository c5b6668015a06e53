#include "ui/pages/AnimaLight.h"

#include <algorithm>
#include <cmath>

namespace quor::anima
{
void Light::prepare (juce::Rectangle<float> newArea, float scale)
{
    scale = juce::jlimit (1.0f, 2.0f, std::isfinite (scale) ? scale : 1.0f);
    area = newArea;
    const int w = juce::jmax (juce::roundToInt (newArea.getWidth() * scale), 1);
    const int h = juce::jmax (juce::roundToInt (newArea.getHeight() * scale), 1);
    const auto count = (size_t) w * (size_t) h * 4;

    if (image.isValid() && image.getWidth() == w && image.getHeight() == h && pixels.size() == count)
    {
        if (dirtyTop <= dirtyBottom)
            std::fill (pixels.begin() + (std::ptrdiff_t) dirtyTop * w * 4,
                       pixels.begin() + (std::ptrdiff_t) (dirtyBottom + 1) * w * 4, 0.0f);
    }
    else
    {
        width = w;
        height = h;
        image = juce::Image (juce::Image::ARGB, w, h, true);
        pixels.assign (count, 0.0f);
        shownTop = height;
        shownBottom = -1;
    }
    dirtyTop = height;
    dirtyBottom = -1;
}

void Light::add (int x, int y, float w, float r, float g, float b, float a) noexcept
{
    if (w == 0.0f || x < 0 || y < 0 || x >= width || y >= height)
        return;
    auto* p = pixels.data() + ((size_t) y * (size_t) width + (size_t) x) * 4;
    p[0] += w * r;
    p[1] += w * g;
    p[2] += w * b;
    p[3] += w * a;
    dirtyTop = std::min (dirtyTop, y);
    dirtyBottom = std::max (dirtyBottom, y);
}

void Light::line (float x0, float y0, float x1, float y1, float r, float g, float b, float a) noexcept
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
    const float k = std::sqrt (m * m + 1.0f);
    const int extent = alongX ? width : height;

    // Bounded in float first: far-away coordinates must not overflow the int conversion.
    const float first = std::max (std::ceil (u0), 0.0f);
    const float last = std::min (std::ceil (u1), (float) extent);
    for (int i = (int) first; (float) i < last; ++i)
    {
        const float v = v0 + ((float) i - u0) * m;
        const float j = std::floor (v);
        const float f = v - j;
        if (j < -1.0f || j >= (float) (alongX ? height : width))
            continue;
        const int jj = (int) j;
        if (alongX)
        {
            add (i, jj, (1.0f - f) * k, r, g, b, a);
            add (i, jj + 1, f * k, r, g, b, a);
        }
        else
        {
            add (jj, i, (1.0f - f) * k, r, g, b, a);
            add (jj + 1, i, f * k, r, g, b, a);
        }
    }
}

void Light::convertRows()
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    auto clearRow = [&] (int y)
    { std::fill_n (data.getLinePointer (y), (size_t) width * (size_t) data.pixelStride, (juce::uint8) 0); };
    for (int y = std::max (shownTop, 0); y <= std::min (shownBottom, height - 1); ++y)
        if (y < dirtyTop || y > dirtyBottom)
            clearRow (y);
    shownTop = dirtyTop;
    shownBottom = dirtyBottom;

    for (int y = dirtyTop; y <= dirtyBottom; ++y)
    {
        const float* src = pixels.data() + (size_t) y * (size_t) width * 4;
        auto* dst = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
        for (int x = 0; x < width; ++x, src += 4)
        {
            if (src[3] <= 0.002f)
            {
                dst[x].setARGB (0, 0, 0, 0);
                continue;
            }
            const float r = std::clamp (src[0], 0.0f, 1.0f), g = std::clamp (src[1], 0.0f, 1.0f),
                        b = std::clamp (src[2], 0.0f, 1.0f);
            const float o = std::max (r, std::max (g, b));
            if (o <= 0.002f)
                dst[x].setARGB (0, 0, 0, 0);
            else // premultiplied: as opaque as the brightest channel
                dst[x].setARGB ((juce::uint8) (o * 255.0f), (juce::uint8) (r * 255.0f),
                                (juce::uint8) (g * 255.0f), (juce::uint8) (b * 255.0f));
        }
    }
}

void Light::render (juce::Graphics& g)
{
    convertRows();
    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}
} // namespace quor::anima
