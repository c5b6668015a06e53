#include "ui/pages/AreaTint.h"

#include <algorithm>
#include <cmath>

namespace quor::master::ui
{
namespace
{
double clampUnit (double u)
{
    return u <= 0.0 ? 0.0 : (u >= 1.0 ? 1.0 : u);
}

// The integral of clampUnit.
double clampUnitIntegral (double u)
{
    return u <= 0.0 ? 0.0 : (u >= 1.0 ? u - 0.5 : 0.5 * u * u);
}

} // namespace

void AreaTint::update (const juce::Image& plain, const juce::Image& tinted, const juce::Point<float>* points,
                       int count, float floorY, bool restart)
{
    jassert (plain.getFormat() == juce::Image::RGB && tinted.getFormat() == juce::Image::RGB);
    jassert (plain.getBounds() == tinted.getBounds());
    const int width = plain.getWidth(), height = plain.getHeight();
    if (count < 2 || width <= 0 || height <= 0)
        return;

    bool fresh = restart || !picture.isValid() || picture.getBounds() != plain.getBounds() ||
                 floorY != floor || (int) shown.size() != count;
    for (int i = 0; i < count && !fresh; ++i)
        fresh = points[i].x != shown[(size_t) i].x;
    if (fresh)
    {
        picture = plain.createCopy();
        floor = floorY;
        shown.assign (points, points + count);
        // Every row of every column the curve spans is composited again.
        firstRow.assign ((size_t) width, 0);
        fullRow.assign ((size_t) width, height);
    }

    // The columns under the segments that moved.
    const auto columnOf = [width] (float x) { return juce::jlimit (0, width, (int) std::floor (x)); };
    const auto columnAfter = [width] (float x) { return juce::jlimit (0, width, (int) std::ceil (x)); };
    dirty.assign ((size_t) width, 0);
    bool any = false;
    for (int k = 0; k + 1 < count; ++k)
    {
        if (!fresh && points[k].y == shown[(size_t) k].y && points[k + 1].y == shown[(size_t) k + 1].y)
            continue;
        for (int c = columnOf (points[k].x), end = columnAfter (points[k + 1].x); c < end; ++c)
            dirty[(size_t) c] = any = true;
    }
    if (!any)
        return;
    shown.assign (points, points + count);

    const juce::Image::BitmapData plainData (plain, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData tintedData (tinted, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (picture, juce::Image::BitmapData::writeOnly);
    int segment = 0;
    for (int c = 0; c < width; ++c)
    {
        if (!dirty[(size_t) c])
            continue;
        // The parts of the curve over this column.
        const double left = c, right = c + 1.0;
        while (segment + 1 < count && (double) points[segment + 1].x <= left)
            ++segment;
        pieces.clear();
        double top = 1.0e30, lowest = -1.0e30, span = 0.0;
        for (int k = segment; k + 1 < count && (double) points[k].x < right; ++k)
        {
            const double xa = points[k].x, xb = points[k + 1].x, ya = points[k].y, yb = points[k + 1].y;
            if (xb <= left || xb <= xa)
                continue;
            const double x0 = std::max (xa, left), x1 = std::min (xb, right);
            const double slope = (yb - ya) / (xb - xa);
            Piece piece;
            piece.y0 = ya + slope * (x0 - xa);
            piece.y1 = ya + slope * (x1 - xa);
            piece.width = x1 - x0;
            piece.flat = std::abs (piece.y1 - piece.y0) < 1.0e-6;
            piece.perY = piece.flat ? 0.0 : piece.width / (piece.y1 - piece.y0);
            pieces.push_back (piece);
            top = std::min ({ top, piece.y0, piece.y1 });
            lowest = std::max ({ lowest, piece.y0, piece.y1 });
            span += x1 - x0;
        }
        if (pieces.empty())
            continue;
        const int first = juce::jlimit (0, height, (int) std::floor (top));
        // A column the curve crosses only in part is covered in part all the way down.
        const int full = span < 1.0 - 1.0e-9 ? height : juce::jlimit (0, height, (int) std::ceil (lowest));
        compositeColumn (c, std::min (first, firstRow[(size_t) c]), std::max (full, fullRow[(size_t) c]), top,
                         span < 1.0 - 1.0e-9 ? 1.0e30 : lowest, plainData, tintedData, out);
        firstRow[(size_t) c] = first;
        fullRow[(size_t) c] = full;
    }
}

void AreaTint::compositeColumn (int column, int fromRow, int toRow, double top, double lowest,
                                const juce::Image::BitmapData& plainData,
                                const juce::Image::BitmapData& tintedData, juce::Image::BitmapData& out)
{
    const double bottom = floor;
    for (int row = fromRow; row < toRow; ++row)
    {
        int alpha = 0;
        if ((double) row + 1.0 <= top)
            alpha = 0; // wholly above the curve
        else if ((double) row >= lowest && (double) row + 1.0 <= bottom)
            alpha = 255; // wholly under it, in a column it crosses from side to side
        else
        {
            // Under the curve and above the floor (which no point lies below).
            // Each piece covers the row's part under it on average along it: the difference of
            // the integrals of the covered height at its ends, over its rise.
            const double rowEnd = (double) row + 1.0;
            double covered = 0.0, span = 0.0;
            for (const auto& p : pieces)
            {
                covered +=
                    p.flat ? p.width * clampUnit (rowEnd - 0.5 * (p.y0 + p.y1))
                           : p.perY * (clampUnitIntegral (rowEnd - p.y0) - clampUnitIntegral (rowEnd - p.y1));
                span += p.width;
            }
            covered -= span * clampUnit (rowEnd - bottom);
            alpha = juce::jlimit (0, 255, (int) (covered * 255.0 + 0.5));
        }

        auto* dest = reinterpret_cast<juce::PixelRGB*> (out.getPixelPointer (column, row));
        const auto* below = reinterpret_cast<const juce::PixelRGB*> (plainData.getPixelPointer (column, row));
        const auto* above =
            reinterpret_cast<const juce::PixelRGB*> (tintedData.getPixelPointer (column, row));
        if (alpha == 0)
            dest->set (*below);
        else if (alpha == 255)
            dest->set (*above);
        else
        {
            // As the framework blends a layer drawn through a partly covering clip.
            dest->set (*below);
            dest->blend (*above, (juce::uint32) alpha);
        }
    }
}
} // namespace quor::master::ui
