#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::pad
{
// DRIVE tables, indexed by the "rate" and "shape" settings (clamped into 0 to 5).
int driveBeats (int rate);
juce::String driveRateName (int rate);
juce::String driveShapeName (int shape);

// The point of shapes 0 to 4 (CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE; any other value moves
// like CIRCLE) at a phase in turns, around (cx, cy); size is the full width of the shape.
// Each coordinate is clamped into 0 to 1.
juce::Point<float> drivePoint (int shape, double phase, float size, float cx, float cy);
} // namespace quor::pad
