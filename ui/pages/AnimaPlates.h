#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::anima
{
// The plate a line of text sits on and the colour the text should have.
struct Ink
{
    juce::Colour plate;
    juce::Colour text;
};

namespace plates
{
// Writes text on a translucent plate, (x, y) being the text's bottom-left corner, or its
// bottom-right corner when alignRight. The text colour is raised until it stays legible on
// the plate (contrast 5, or 3 for a soft text that leans towards the plate). Nothing for an
// empty text.
void plate (juce::Graphics& g, const juce::String& text, float x, float y, juce::Font font, const Ink& ink,
            bool alignRight, bool soft, bool compact);

// The plate rectangle plate() fills for these arguments.
juce::Rectangle<float> plateArea (const juce::String& text, float x, float y, juce::Font font,
                                  bool alignRight, bool compact);
} // namespace plates
} // namespace quor::anima
