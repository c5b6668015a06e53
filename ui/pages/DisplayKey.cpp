/*
 * Draws two labelled halves over a display and reports a click on the half not selected. The owner
 * sets the selection, which paint reads; the label layout is cached between paints because only
 * skin, size and font affect it.
 */
#include "ui/pages/DisplayKey.h"

#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"

namespace quor::master::ui
{
DisplayKey::DisplayKey()
{
    // Gives two halves of 64 pixels.
    setSize (128, 16);
}

DisplayKey::~DisplayKey() = default;

void DisplayKey::mouseDown (const juce::MouseEvent& e)
{
    // Right or ctrl clicks belong to the editor's MIDI routing.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;
    // The exact middle counts as the right half: x 64 of 128 gives 1.
    const int choice = e.position.x >= (float) getWidth() * 0.5f ? 1 : 0;
    if (choice != selected && onChange)
        onChange (choice);
}

const DisplayKey::Labels& DisplayKey::labels()
{
    const auto font = LookAndFeel::font (10.0f);
    // These three values are the cache key. Anything else the layout comes to depend on must join
    // the test, or old labels stay on screen.
    if (kept.skin == currentSkin() && kept.size == getLocalBounds() && kept.font == font)
        return kept;
    const auto& pal = getPalette (currentSkin());
    const float w = (float) getWidth(), h = (float) getHeight();
    const float half = juce::jmax (w / 2.0f, 0.0f);
    const char* names[2] = { "SPECTRUM", "REVAZAZ" };
    kept.skin = currentSkin();
    kept.size = getLocalBounds();
    kept.font = font;
    kept.idle = legible::reach (pal.dim.interpolatedWith (pal.panel, 0.35f), pal.panel, 3.0f);
    for (int choice = 0; choice < 2; ++choice)
    {
        // As Graphics::drawText arranges a line: cut to the width with an ellipsis, then centred.
        const juce::Rectangle<float> area (half * (float) choice, 0.0f, half, h);
        auto& text = kept.text[choice];
        // The arrangement is reused, so without clearing it the new glyphs would be added to the
        // old ones.
        text.clear();
        text.addCurtailedLineOfText (font, names[choice], 0.0f, 0.0f, area.getWidth(), true);
        text.justifyGlyphs (0, text.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                            area.getHeight(), juce::Justification::centred);
        kept.area[choice] = area;
    }
    return kept;
}

void DisplayKey::paint (juce::Graphics& g)
{
    const auto& pal = getPalette (currentSkin());
    const auto& l = labels();
    const float w = (float) getWidth(), h = (float) getHeight();
    const float half = juce::jmax (w / 2.0f, 0.0f);
    g.setFont (l.font);

    for (int choice = 0; choice < 2; ++choice)
    {
        const float x = half * (float) choice;
        g.setColour (pal.well.withAlpha ((juce::uint8) 0xbf));
        g.fillRect (x + 1.0f, 0.0f, juce::jmax (half - 2.0f, 0.0f), h);

        const bool on = choice == selected;
        // The colour also serves the underline below. The selected one is read from the palette on
        // each paint, so a click needs no new layout.
        g.setColour (on ? pal.text : l.idle);
        // drawText's own test: a label the clip misses is not drawn.
        if (g.clipRegionIntersects (l.area[choice].getSmallestIntegerContainer()))
            l.text[choice].draw (g);
        // In a half 64 wide the line is 44 long, on the bottom pixel row.
        if (on)
            g.fillRect (x + 10.0f, h - 1.0f, half - 20.0f, 1.0f);
    }
}
} // namespace quor::master::ui
