/*
 * Draws a captioned chip with a down arrow and runs onClick on a plain press. Hovering only flips
 * hot and asks for a repaint; the kept picture's key carries that flag in its lowest bit and the
 * enabled state in the next, so an enabled, hovered chip adds 3 to four times the caption's hash.
 */
#include "ui/look/MenuChip.h"

#include "ui/look/CachedPicture.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/PopupClick.h"

namespace quor::master::ui
{
MenuChip::MenuChip (const juce::String& text, int width) : caption (text)
{
    setSize (width, 22);
    // Drawn from a kept picture, as the views around it repaint many times a second. The caption
    // can be set from outside, so it is part of the picture's key with the states it shows.
    setCachedComponentImage (new CachedPicture (
        *this,
        [this] { return (juce::int64) caption.hashCode64() * 4 + (isEnabled() ? 2 : 0) + (hot ? 1 : 0); }));
}

MenuChip::~MenuChip() = default;

void MenuChip::mouseEnter (const juce::MouseEvent&)
{
    hot = true;
    repaint();
}

void MenuChip::mouseExit (const juce::MouseEvent&)
{
    hot = false;
    repaint();
}

void MenuChip::mouseDown (const juce::MouseEvent& e)
{
    // Runs on the press, not the release, so a menu asked for here is requested while the button
    // is still down.
    if (onClick && !isPopupClick (e))
        onClick();
}

juce::Rectangle<int> MenuChip::captionArea() const
{
    // Leaves 10 pixels on the left and 20 on the right for the arrow: at width 100 the caption
    // spans 10 to 80 and the arrow 83.5 to 90.5.
    return { 10, 0, juce::jmax (getWidth() - 30, 0), getHeight() };
}

void MenuChip::paint (juce::Graphics& g)
{
    const auto& p = getPalette (currentSkin());
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool fade = !isEnabled() && disabledLook == DisabledLook::faded;
    if (fade)
        g.beginTransparencyLayer (0.45f);

    LookAndFeel::drawField (g, { 0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) },
                            hot && isEnabled());

    g.setFont (LookAndFeel::font (13.0f));
    const bool dimCaption = !isEnabled() && disabledLook == DisabledLook::dimCaption;
    g.setColour (dimCaption ? quor::legible::reach (p.dim, p.panel, 3.0f) : p.text);
    g.drawText (caption, captionArea(), juce::Justification::centred, true);

    const float cx = w - 13.0f, mid = h / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - 3.5f, mid - 1.5f, cx + 3.5f, mid - 1.5f, cx, mid + 2.5f);
    g.setColour (p.dim);
    g.fillPath (arrow);

    // Must test the same flag as the begin above, since each layer needs exactly one end.
    if (fade)
        g.endTransparencyLayer();
}
} // namespace quor::master::ui
