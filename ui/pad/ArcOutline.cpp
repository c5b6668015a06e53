/*
 * Draws an arc by filling a cached stroke outline, which is rebuilt only when the arc's shape or
 * the device scale changes.
 */
#include "ui/pad/ArcOutline.h"

#include <algorithm>
#include <iterator>

namespace quor::pad
{
void ArcOutline::fill (juce::Graphics& g, juce::Point<float> centre, float radius, float start, float end,
                       float thickness)
{
    // The stroke is flattened for the device's pixel scale, as Graphics::strokePath flattens it.
    const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float wanted[4] = { radius, start, end, thickness };
    // The centre is left out of the comparison because the outline is built around the origin and
    // moved when filled. The initial radius of -1 matches no real arc, so the first call builds
    // one.
    if (!std::equal (std::begin (wanted), std::end (wanted), std::begin (shape)) || deviceScale != scale)
    {
        std::copy (std::begin (wanted), std::end (wanted), std::begin (shape));
        scale = deviceScale;
        juce::Path arc;
        arc.addCentredArc (0.0f, 0.0f, radius, radius, 0.0f, start, end, true);
        outline.clear();
        juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (outline, arc, {}, deviceScale);
    }
    g.fillPath (outline, juce::AffineTransform::translation (centre));
}
} // namespace quor::pad
