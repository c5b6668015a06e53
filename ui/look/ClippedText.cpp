#include "ui/look/ClippedText.h"

namespace quor::master::ui
{
void ClippedText::draw (juce::Graphics& g, const juce::String& newText, juce::Rectangle<float> newArea,
                        juce::Justification newJustification, bool useEllipsesIfTooBig)
{
    auto& context = g.getInternalContext();
    if (newText.isEmpty() || !context.clipRegionIntersects (newArea.getSmallestIntegerContainer()))
        return;
    const auto& newFont = context.getFont();
    if (newFont.isUnderlined())
    {
        g.drawText (newText, newArea, newJustification, useEllipsesIfTooBig); // the line spans every glyph
        return;
    }

    if (!laidOut || newFont != font || newText != text || newArea != area ||
        newJustification.getFlags() != justification.getFlags() || useEllipsesIfTooBig != ellipses)
    {
        // Laid out as drawText lays it out.
        font = newFont;
        text = newText;
        area = newArea;
        justification = newJustification;
        ellipses = useEllipsesIfTooBig;
        laidOut = true;
        glyphs.clear();
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), ellipses);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                              area.getHeight(), justification);
    }

    // A glyph's ink may overhang its box: a font height on each side holds any overhang. Every
    // glyph is in the context's font, so drawing one leaves the context as it was.
    const auto clip = context.getClipBounds().toFloat().expanded (font.getHeight());
    for (const auto& glyph : glyphs)
        if (!glyph.isWhitespace() && glyph.getBounds().intersects (clip))
            glyph.draw (g);
}
} // namespace quor::master::ui
