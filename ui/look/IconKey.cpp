/*
 * Paints a button as a small line icon chosen by number. paintButton picks one ink colour from the
 * button's state, lays a tint behind a toggled or pressed key, then draws the icon in a 14 by 14
 * box centred in the button, so icon coordinates are offsets from the box corner o or its centre c
 * and do not scale with the button.
 */
#include "ui/look/IconKey.h"

#include "ui/look/Palette.h"

#include <cmath>

namespace quor::master::ui
{
namespace
{
const juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

void fillDot (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

// The curved arrow of UNDO (s = 1) and REDO (s = -1).
void drawTurn (juce::Graphics& g, juce::Point<float> o, float from, float to, float s)
{
    const float cx = o.x + 7.0f, cy = o.y + 8.5f;
    juce::Path bow;
    bow.addCentredArc (cx, cy, 5.5f, 5.0f, 0.0f, from, to, true);
    g.strokePath (bow, roundStroke (1.4f));

    // The arrow head sits where the bow ends, so the radii here must match those of the arc.
    // Angles run clockwise from the top: UNDO ends at -1.9, about 5.2 left of the centre and 1.6
    // below it.
    const juce::Point<float> e (cx + 5.5f * std::sin (to), cy - 5.0f * std::cos (to));
    juce::Path head;
    head.addTriangle (e.x - 3.2f * s, e.y - 2.6f, e.x + 1.2f * s, e.y + 1.4f, e.x - 3.4f * s, e.y + 2.4f);
    g.fillPath (head);
}
} // namespace

IconKey::IconKey (int iconKind, const juce::String& keyText) : juce::Button (keyText), icon (iconKind)
{
    setTooltip (keyText);
}

IconKey::~IconKey() = default;

void IconKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = getPalette (currentSkin());
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool on = getToggleState();

    // The order sets the priority: disabled wins over toggled, and toggled over hovered.
    const auto ink = !isEnabled()  ? p.dim.withAlpha ((juce::uint8) 0x59)
                     : on          ? p.accent
                     : highlighted ? p.text
                                   : p.dim;

    if (on || down)
    {
        g.setColour (p.accent.withAlpha ((juce::uint8) (p.glow ? 0x24 : 0x33)));
        g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f),
                                p.glow ? 3.0f : h / 2.0f);
    }

    const juce::Point<float> o ((w - 14.0f) / 2.0f, (h - 14.0f) / 2.0f);
    const auto c = o + juce::Point<float> (7.0f, 7.0f);
    g.setColour (ink);

    switch (icon)
    {
    case undo:
        drawTurn (g, o, 1.2f, -1.9f, 1.0f);
        break;
    case redo:
        drawTurn (g, o, -1.2f, 1.9f, -1.0f);
        break;
    case history:
        g.drawEllipse (o.x, o.y, 14.0f, 14.0f, 1.3f);
        g.drawLine (c.x, c.y, c.x, o.y + 3.0f, 1.3f);
        g.drawLine (c.x, c.y, c.x + 3.5f, c.y + 1.5f, 1.3f);
        break;
    case reset:
    {
        const float a = -2.4f;
        // A unit vector, so its factors are distances from the centre: the hand stops at 4, inside
        // the circle of radius 5, and the dot at 7.4 lies outside it.
        const juce::Point<float> dir (std::sin (a), -std::cos (a));
        g.drawEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f, 1.3f);
        g.drawLine ({ c, c + dir * 4.0f }, 1.4f);
        fillDot (g, c + dir * 7.4f, 2.2f);
        break;
    }
    case midi:
        g.drawEllipse (o.x, o.y, 14.0f, 14.0f, 1.3f);
        for (int k = -2; k <= 2; ++k)
        {
            // Pi points straight down, and the five dots spread from 0.94 to 5.34 radians, which
            // leaves the top free for the notch drawn below.
            const float a = juce::MathConstants<float>::pi + (float) k * 1.1f;
            fillDot (g, c + juce::Point<float> (4.0f * std::sin (a), -4.0f * std::cos (a)), 2.2f);
        }
        g.fillRect (c.x - 1.3f, o.y + 0.6f, 2.6f, 2.0f);
        break;
    case pad:
    {
        const auto q = o + juce::Point<float> (9.24f, 5.04f);
        g.drawRoundedRectangle (o.x + 0.5f, o.y + 0.5f, 13.0f, 13.0f, 2.0f, 1.3f);
        g.drawLine (o.x + 2.0f, q.y, o.x + 12.0f, q.y, 0.7f);
        g.drawLine (q.x, o.y + 2.0f, q.x, o.y + 12.0f, 0.7f);
        fillDot (g, q, 4.0f);
        break;
    }
    // An unknown number draws no icon, but the tint above still shows.
    default:
        break;
    }
}
} // namespace quor::master::ui
