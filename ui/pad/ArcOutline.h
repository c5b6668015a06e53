#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::pad
{
// The stroked outline of a circular arc around the origin, kept while its shape stays: the pad's
// rings are drawn on every move of the dot with the same arcs, and outlining a stroke costs far
// more than filling it. Drawn at the dot, it matches the arc stroked there to within rounding
// (a channel step at most).
class ArcOutline
{
public:
    // Fills the outline of the arc of this radius from start to end (radians, clockwise from
    // twelve o'clock), stroked mitered and butt-ended at this thickness, centred at centre.
    void fill (juce::Graphics& g, juce::Point<float> centre, float radius, float start, float end,
               float thickness);

private:
    juce::Path outline;
    float shape[4]{ -1.0f, 0.0f, 0.0f, 0.0f };
    float scale = 0.0f;
};
} // namespace quor::pad
