/*
 * Holds font settings as a plain value: each with function changes one field in a copy and leaves
 * the original alone, so calls can be chained, and toFont builds the juce::Font at the end.
 */
#include "ui/look/FontOptions.h"

namespace quor::master
{
FontOptions FontOptions::withTypeface (juce::Typeface::Ptr face) const
{
    auto copy = *this;
    copy.typeface = std::move (face);
    return copy;
}

FontOptions FontOptions::withHeight (float newHeight) const
{
    auto copy = *this;
    copy.height = newHeight;
    return copy;
}

FontOptions FontOptions::withKerningFactor (float factor) const
{
    auto copy = *this;
    copy.kerning = factor;
    return copy;
}

FontOptions FontOptions::withStyle (int styleFlags) const
{
    auto copy = *this;
    copy.style = styleFlags;
    return copy;
}

juce::Font FontOptions::toFont() const
{
    // A given typeface carries its own style; setting style flags would drop it.
    juce::Font font = typeface != nullptr ? juce::Font (typeface) : juce::Font (height, style);
    // A font made from a typeface has not been given the height yet, so it is set here for both
    // cases.
    font.setHeight (height);
    font.setExtraKerningFactor (kerning);
    return font;
}
} // namespace quor::master
