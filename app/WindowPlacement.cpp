/*
 * Works out positions in 64-bit rectangles: the frame is added around the window, the area it
 * overlaps most is picked, the outer rectangle is clamped into it, and the frame is taken off
 * again for the result.
 */
#include "app/WindowPlacement.h"

namespace quor::app
{
namespace
{
using Wide = juce::Rectangle<juce::int64>;

Wide wide (juce::Rectangle<int> r)
{
    return { (juce::int64) r.getX(), (juce::int64) r.getY(), (juce::int64) r.getWidth(),
             (juce::int64) r.getHeight() };
}

Wide outerBounds (juce::Rectangle<int> window, juce::BorderSize<int> frame)
{
    // Wide, so a window far off every screen cannot overflow the sums.
    return { (juce::int64) window.getX() - frame.getLeft(), (juce::int64) window.getY() - frame.getTop(),
             (juce::int64) window.getWidth() + frame.getLeftAndRight(),
             (juce::int64) window.getHeight() + frame.getTopAndBottom() };
}

// The index of the work area the outer bounds overlap most; -1 when they overlap none.
int areaIndexFor (const juce::Array<juce::Rectangle<int>>& workAreas, const Wide& outer)
{
    int best = -1;
    juce::int64 bestOverlap = 0;
    for (int i = 0; i < workAreas.size(); ++i)
    {
        const auto overlap = wide (workAreas[i]).getIntersection (outer);
        const auto size = overlap.getWidth() * overlap.getHeight();
        // Strictly greater, so equal overlaps keep the earlier area and a zero overlap leaves -1.
        if (size > bestOverlap)
        {
            best = i;
            bestOverlap = size;
        }
    }
    return best;
}

juce::int64 clampedStart (juce::int64 start, juce::int64 length, juce::int64 areaStart, juce::int64 areaEnd)
{
    // The area's start wins when the length is too great. In an area from 0 to 1000, a length of
    // 300 moves a start of 900 to 700; a length of 1200 gives -200, raised to 0.
    return juce::jmax (areaStart, juce::jmin (start, areaEnd - length));
}
} // namespace

juce::Rectangle<int> WindowPlacement::place (const juce::Array<juce::Rectangle<int>>& workAreas,
                                             juce::Rectangle<int> window, juce::BorderSize<int> frame)
{
    if (workAreas.isEmpty())
        return window;
    const auto outer = outerBounds (window, frame);
    const int index = areaIndexFor (workAreas, outer);
    // An index of -1 falls back to the first area, on which the window is then centred.
    const auto area = wide (workAreas[juce::jmax (0, index)]);

    juce::int64 x = 0, y = 0;
    if (index < 0)
    {
        x = area.getCentreX() - outer.getWidth() / 2;
        y = area.getCentreY() - outer.getHeight() / 2;
    }
    else
    {
        x = outer.getX();
        y = outer.getY();
    }
    x = clampedStart (x, outer.getWidth(), area.getX(), area.getRight());
    y = clampedStart (y, outer.getHeight(), area.getY(), area.getBottom());
    // x and y are the frame's corner; with x at 0 and a left border of 8, the window itself goes
    // to 8.
    return window.withPosition ((int) (x + frame.getLeft()), (int) (y + frame.getTop()));
}

bool WindowPlacement::fits (const juce::Array<juce::Rectangle<int>>& workAreas, juce::Rectangle<int> window,
                            juce::BorderSize<int> frame)
{
    const auto outer = outerBounds (window, frame);
    for (const auto& area : workAreas)
        if (wide (area).contains (outer))
            return true;
    return false;
}

bool WindowPlacement::isOnScreen (const juce::Array<juce::Rectangle<int>>& workAreas, juce::int64 x,
                                  juce::int64 y)
{
    // The right and bottom edges do not count: in an area from 0 to 1920, x 1919 is inside and
    // 1920 is not.
    for (const auto& area : workAreas)
        if (wide (area).contains (juce::Point<juce::int64> (x, y)))
            return true;
    return false;
}
} // namespace quor::app
