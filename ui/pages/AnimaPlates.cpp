/*
 * Draws a line of text over a translucent rectangle, and measures that rectangle for callers that
 * need it without drawing. Both paths raise small fonts to the same minimum height before
 * measuring, so the two agree.
 */
#include "ui/pages/AnimaPlates.h"

#include "ui/look/Legible.h"

namespace quor::anima::plates
{
namespace
{
juce::Font plateFont (juce::Font font, bool compact)
{
    // A height of 11 stays 11 when compact and becomes 14 otherwise. Applying this twice changes
    // nothing, which lets plate hand its raised font to plateArea.
    const float least = compact ? 10.0f : 14.0f;
    if (font.getHeight() < least)
        font.setHeight (least);
    return font;
}
} // namespace

juce::Rectangle<float> plateArea (const juce::String& text, float x, float y, juce::Font font,
                                  bool alignRight, bool compact)
{
    font = plateFont (font, compact);
    const float h = font.getHeight();
    const float w = font.getStringWidthFloat (text);
    return { x - (alignRight ? w : 0.0f) - 4.0f, y - h + 1.0f, w + 8.0f, h + 3.0f };
}

void plate (juce::Graphics& g, const juce::String& text, float x, float y, juce::Font font, const Ink& ink,
            bool alignRight, bool soft, bool compact)
{
    if (text.isEmpty())
        return;

    font = plateFont (font, compact);
    const float h = font.getHeight();
    const float w = font.getStringWidthFloat (text);
    const auto area = plateArea (text, x, y, font, alignRight, compact);
    // Sits one unit higher than the plate: with h 14 and y 100 it spans 86 to 103, the plate 87 to
    // 104, so the clip test needs their union.
    const juce::Rectangle<float> textArea (x - (alignRight ? w : 0.0f), y - h, w, h + 3.0f);
    // Laying out the text costs more than the test; a glyph reaches a little past its box.
    if (!g.clipRegionIntersects (area.getUnion (textArea).expanded (3.0f).getSmallestIntegerContainer()))
        return;
    // The caller's plate alpha is dropped: the fill is always 191 of 255, and contrast is judged
    // against the opaque colour.
    const auto plateColour = ink.plate.withAlpha ((juce::uint8) 255);

    g.setColour (plateColour.withAlpha ((juce::uint8) 191));
    g.fillRect (area);

    const auto colour =
        soft ? legible::reach (ink.text.withAlpha ((juce::uint8) 255).interpolatedWith (plateColour, 0.35f),
                               plateColour, 3.0f)
             : legible::reach (ink.text, plateColour, 5.0f);
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, textArea,
                alignRight ? juce::Justification::centredRight : juce::Justification::centredLeft, false);
}
} // namespace quor::anima::plates
