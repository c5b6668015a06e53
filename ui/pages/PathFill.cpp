#include "ui/pages/PathFill.h"

#include <climits>
#include <cstdlib>

namespace quor::master::ui
{
namespace
{
constexpr int scale = 256;

// The coverage a winding stands for, as the framework's non-zero fill counts it.
int levelOf (int winding)
{
    const int a = std::abs (winding);
    return a > 255 ? 255 : a;
}
} // namespace

void PathFill::fill (const juce::Image::BitmapData& picture, juce::Rectangle<int> bounds,
                     const juce::Path& path, const juce::AffineTransform& transform, juce::Colour colour)
{
    jassert (picture.pixelFormat == juce::Image::RGB && picture.pixelStride == 3);
    bounds = bounds.getIntersection ({ picture.width, picture.height });
    if (bounds.isEmpty() || path.isEmpty() ||
        !path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (bounds))
        return;

    const int height = bounds.getHeight();
    if ((int) rows.size() < height)
        rows.resize ((size_t) height);
    const int leftLimit = scale * bounds.getX(), topLimit = scale * bounds.getY();
    const int rightLimit = scale * bounds.getRight(), heightLimit = scale * height;

    // The framework's samples: each line, row by row, in steps short enough that x moves at most
    // a pixel in one, at x halfway down the step.
    int firstRow = height, lastRow = -1;
    juce::PathFlatteningIterator iter (path, transform);
    while (iter.next())
    {
        auto y1 = juce::roundToInt (iter.y1 * 256.0f);
        auto y2 = juce::roundToInt (iter.y2 * 256.0f);
        if (y1 == y2)
            continue;
        y1 -= topLimit;
        y2 -= topLimit;
        const auto startY = y1;
        int direction = -1;
        if (y1 > y2)
        {
            std::swap (y1, y2);
            direction = 1;
        }
        y1 = std::max (y1, 0);
        y2 = std::min (y2, heightLimit);
        if (y1 >= y2)
            continue;
        const double startX = 256.0f * iter.x1;
        const double multiplier = (iter.x2 - iter.x1) / (iter.y2 - iter.y1);
        const auto stepSize = juce::jlimit (1, 256, 256 / (1 + (int) std::abs (multiplier)));
        firstRow = std::min (firstRow, y1 / scale);
        lastRow = std::max (lastRow, (y2 - 1) / scale);
        do
        {
            const auto step = std::min ({ stepSize, y2 - y1, 256 - (y1 & 255) });
            auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY));
            x = x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x);
            rows[(size_t) (y1 / scale)].push_back ({ x, direction * step });
            y1 += step;
        } while (y1 < y2);
    }

    const auto argb = colour.getPixelARGB();
    for (int row = firstRow; row <= lastRow; ++row)
    {
        auto& samples = rows[(size_t) row];
        if (!samples.empty())
            blendRow (picture, bounds.getY() + row, samples, argb);
        samples.clear();
    }
}

void PathFill::blendRow (const juce::Image::BitmapData& picture, int y, std::vector<Sample>& samples,
                         juce::PixelARGB colour)
{
    // The samples by pixel (a counting sort), then by x within each pixel.
    int lo = INT_MAX, hi = INT_MIN;
    for (const auto& s : samples)
    {
        lo = std::min (lo, s.x / scale);
        hi = std::max (hi, s.x / scale);
    }
    const int span = hi - lo + 1;
    ends.assign ((size_t) span, 0);
    for (const auto& s : samples)
        ++ends[(size_t) (s.x / scale - lo)];
    int start = 0;
    for (auto& e : ends)
    {
        const int count = e;
        e = start;
        start += count;
    }
    sorted.resize (samples.size());
    for (const auto& s : samples)
        sorted[(size_t) ends[(size_t) (s.x / scale - lo)]++] = s; // ends[p] becomes the end of pixel p
    for (int p = 0, begin = 0; p < span; begin = ends[(size_t) p++])
        for (int i = begin + 1; i < ends[(size_t) p]; ++i)
            for (int j = i; j > begin && sorted[(size_t) j].x < sorted[(size_t) j - 1].x; --j)
                std::swap (sorted[(size_t) j], sorted[(size_t) j - 1]);

    // As the framework's iteration of a row: a pixel with samples in it is blended with the
    // coverage of its runs, a run of pixels without by the run's level.
    auto* line = reinterpret_cast<juce::PixelRGB*> (picture.getLinePointer (y));
    int winding = 0, begin = 0;
    for (int p = 0; p < span;)
    {
        const int end = ends[(size_t) p];
        if (begin == end)
        {
            int q = p + 1;
            while (q < span && ends[(size_t) q] == begin)
                ++q;
            if (const int level = levelOf (winding); level > 0)
            {
                auto c = colour;
                c.multiplyAlpha (level);
                if (c.getAlpha() >= 0xff)
                    for (int x = lo + p; x < lo + q; ++x)
                        line[x].set (c);
                else
                    for (int x = lo + p; x < lo + q; ++x)
                        line[x].blend (c);
            }
            p = q;
            continue;
        }
        int covered = 0, at = (lo + p) * scale;
        for (int i = begin; i < end; ++i)
        {
            covered += (sorted[(size_t) i].x - at) * levelOf (winding);
            winding += sorted[(size_t) i].level;
            at = sorted[(size_t) i].x;
        }
        // (The row's last level counts as nothing, as the framework forces it.)
        if (p < span - 1)
            covered += ((lo + p + 1) * scale - at) * levelOf (winding);
        covered /= scale;
        if (covered >= 255)
            line[lo + p].blend (colour);
        else if (covered > 0)
            line[lo + p].blend (colour, (juce::uint32) covered);
        begin = end;
        ++p;
    }
}
} // namespace quor::master::ui
