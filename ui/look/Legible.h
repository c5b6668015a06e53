#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::legible
{
// WCAG 2.0 relative luminance of a colour (alpha ignored).
float luminance (juce::Colour c) noexcept;

// WCAG 2.0 contrast ratio of two luminances, 1 to 21.
float contrast (float l1, float l2) noexcept;
float contrast (juce::Colour a, juce::Colour b) noexcept;

// fg made opaque when it already reaches minContrast against bg; otherwise fg's hue and
// saturation with its lightness walked away from bg in 1 % steps until it does, falling
// back to white (dark bg) or black (light bg). Pure: no allocation, any thread.
juce::Colour reach (juce::Colour fg, juce::Colour bg, float minContrast) noexcept;
} // namespace quor::legible
