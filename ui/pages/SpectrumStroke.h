#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::master::ui
{
// The outline of an open polyline stroked with round joins and butt ends, to be filled with
// non-zero winding. The framework's round joins place a point every 0.1 radian whatever the
// width, ten or more points on a thin line's every bend, each of which the fill then sorts
// into the scan lines it crosses; here an arc gets only as many points as keep its chords
// within a twentieth of a physical pixel of the circle, so the line looks the same at a
// fraction of the cost. pixelScale: physical pixels per unit of the points.
juce::Path roundJoinedStroke (const juce::Point<float>* points, int count, float thickness, float pixelScale);
} // namespace quor::master::ui
