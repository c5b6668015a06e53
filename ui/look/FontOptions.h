#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::master
{
// What this JUCE lacks: a font described by value (typeface, height, kerning, style) and
// turned into a juce::Font in one place. Without a typeface the font takes the default
// sans-serif face, which the look and feel points at the embedded Saira.
struct FontOptions
{
    juce::Typeface::Ptr typeface;
    float height = 14.0f;
    float kerning = 0.0f;
    int style = juce::Font::plain; // only for the default face

    FontOptions withTypeface (juce::Typeface::Ptr face) const;
    FontOptions withHeight (float newHeight) const;
    FontOptions withKerningFactor (float factor) const;
    FontOptions withStyle (int styleFlags) const;

    juce::Font toFont() const;
    operator juce::Font() const { return toFont(); }
};
} // namespace quor::master
