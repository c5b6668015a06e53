#include "ui/pages/PathFill.h"

#include <algorithm>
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
    const int leftLimit = scale * bounds.getX(), topLimit = scale * bounds.getY();
    const int rightLimit = scale * bounds.getRight(), heightLimit = scale * height;

    // The framework's samples: each line, row by row, in steps short enough that x moves at most
    // a pixel in one, at x halfway down the step.
    size_t used = 0;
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
        // At most a step per stepSize and one more per row the line ends a step in.
        const auto most = (size_t) ((y2 - y1) / stepSize + (y2 - y1) / scale + 2);
        if (samples.size() < used + most)
            samples.resize (2 * (used + most));
        auto* out = samples.data() + used;
        do
        {
            const auto step = std::min ({ stepSize, y2 - y1, 256 - (y1 & 255) });
            auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY));
            x = x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x);
            *out++ = { x, direction * step, y1 >> 8 };
            y1 += step;
        } while (y1 < y2);
        used = (size_t) (out - samples.data());
    }

    if (used == 0)
        return;

    // Every row's samples in the order of their pixels: counting sorts by pixel, then by row.
    const int left = bounds.getX(), width = bounds.getWidth();
    counts.assign ((size_t) width + 1, 0);
    const auto* const end = samples.data() + used;
    for (const auto* sample = samples.data(); sample != end; ++sample)
        ++counts[(size_t) ((sample->x >> 8) - left + 1)];
    for (int i = 1; i < width; ++i)
        counts[(size_t) i] += counts[(size_t) i - 1];
    if (byPixel.size() < used)
        byPixel.resize (samples.size());
    for (const auto* sample = samples.data(); sample != end; ++sample)
        byPixel[(size_t) counts[(size_t) ((sample->x >> 8) - left)]++] = *sample;
    counts.assign ((size_t) height + 1, 0);
    for (size_t i = 0; i < used; ++i)
        ++counts[(size_t) byPixel[i].row + 1];
    for (int i = 1; i < height; ++i)
        counts[(size_t) i] += counts[(size_t) i - 1];
    for (size_t i = 0; i < used; ++i)
        samples[(size_t) counts[(size_t) byPixel[i].row]++] = byPixel[i];

    // (Each count is now the end of its row.)
    const auto argb = colour.getPixelARGB();
    for (int row = 0, begin = 0; row < height; begin = counts[(size_t) row++])
        if (counts[(size_t) row] > begin)
            blendRow (picture, bounds.getY() + row, samples.data() + begin, counts[(size_t) row] - begin,
                      argb);
}

void PathFill::blendRow (const juce::Image::BitmapData& picture, int y, Sample* rowSamples, int count,
                         juce::PixelARGB colour)
{
    // As the framework's iteration of a row: a pixel with samples in it is blended with the
    // coverage of its runs, a run of pixels between two such by the run's level.
    auto* line = reinterpret_cast<juce::PixelRGB*> (picture.getLinePointer (y));
    int winding = 0;
    for (int i = 0; i < count;)
    {
        // The pixel's samples in the order of x.
        const int pixel = rowSamples[i].x >> 8;
        int end = i + 1;
        for (; end < count && (rowSamples[end].x >> 8) == pixel; ++end)
            for (int j = end; j > i && rowSamples[j].x < rowSamples[j - 1].x; --j)
                std::swap (rowSamples[j], rowSamples[j - 1]);
        int covered = 0, at = pixel * scale;
        for (; i < end; ++i)
        {
            covered += (rowSamples[i].x - at) * levelOf (winding);
            winding += rowSamples[i].level;
            at = rowSamples[i].x;
        }
        if (i == count)
            winding = 0; // the row's last level counts as nothing, as the framework forces it
        covered = (covered + ((pixel + 1) * scale - at) * levelOf (winding)) >> 8;
        if (covered >= 255)
            line[pixel].blend (colour);
        else if (covered > 0)
            line[pixel].blend (colour, (juce::uint32) covered);

        const int level = levelOf (winding);
        if (i == count || level == 0)
            continue;
        const int next = rowSamples[i].x >> 8;
        auto c = colour;
        c.multiplyAlpha (level);
        if (c.getAlpha() >= 0xff)
            for (int x = pixel + 1; x < next; ++x)
                line[x].set (c);
        else
            for (int x = pixel + 1; x < next; ++x)
                line[x].blend (c);
    }
}
} // namespace quor::master::ui
