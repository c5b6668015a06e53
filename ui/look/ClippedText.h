#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::master::ui
{
// One line of text, drawn as Graphics::drawText draws it but only the glyphs that reach the
// area being painted: the framework copies each glyph's outline before clipping it, so a label
// crossed by a thin repaint (a moving line) costs a glyph or two instead of all of them. The
// layout is kept while the text, font and box stay the same. Message thread only.
class ClippedText
{
public:
    void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipsesIfTooBig);

private:
    juce::Font font;
    juce::String text;
    juce::Rectangle<float> area;
    juce::Justification justification{ 0 };
    bool ellipses = false, laidOut = false;
    juce::GlyphArrangement glyphs;
};
} // namespace quor::master::ui
