// The pad panel's drawing: frame, hint, surface, grid, trail, DRIVE path, labels, rings, dot.
#include "ui/pad/PadPanel.h"

#include <cmath>

namespace quor::pad
{
namespace
{
juce::Colour withAlpha (juce::Colour c, float alpha)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f)));
}

juce::Colour withAlphaByte (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) alpha);
}

juce::PathStrokeType stroke (float thickness)
{
    return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
}

// Draws within a box, or not at all when the box is outside the area being painted. The clip is
// cut down to the box first: the framework clips each shape and glyph against every piece of the
// painted area, and a repaint of the pad's moving parts is made of several pieces.
template <typename Draw>
void within (juce::Graphics& g, juce::Rectangle<int> box, Draw&& draw)
{
    if (!g.clipRegionIntersects (box))
        return;
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (box);
    draw();
}

// Named after the key the platform's keyboard carries: the same modifier is Alt off the Mac.
#if JUCE_MAC
const char* const axesHint = "DRAG X / Y   OPTION-DRAG Z   SHIFT-DRAG W   RIGHT-CLICK: MIDI LEARN";
#else
const char* const axesHint = "DRAG X / Y   ALT-DRAG Z   SHIFT-DRAG W   RIGHT-CLICK: MIDI LEARN";
#endif
// Corners have no rings: every drag moves the dot, whatever key is held.
const char* const cornersHint = "DRAG THE DOT TO BLEND THE CORNERS   RIGHT-CLICK: MIDI LEARN";

const char* const offMessage = "PAD OFF  |  press ON";
} // namespace

juce::String Panel::headerLine() const
{
    const auto name = engine.templateName();
    return (name.isNotEmpty() ? name + "   " : juce::String()) +
           (engine.isCorners() ? cornersHint : axesHint);
}

const juce::String& Panel::axisLabelText (int slot)
{
    const int index = engine.axisTarget (slot);
    auto& kept = axisLabelKept[slot];
    if (kept.text.isEmpty() || kept.index != index)
        kept = { juce::String (slot == 0 ? "X  " : "Y  ") + targetName (index), index };
    return kept.text;
}

juce::Point<float> Panel::placeOnPad (float x, float y) const
{
    const auto d = dotArea();
    return { d.getX() + x * d.getWidth(), d.getBottom() - y * d.getHeight() };
}

juce::Point<float> Panel::dotPosition() const
{
    return placeOnPad (padValue (0), padValue (1));
}

juce::Rectangle<int> Panel::readoutArea (juce::Point<float> dot) const
{
    const auto d = dotArea();
    float boxY = dot.y - 34.0f;
    if (boxY < d.getY() + 14.0f)
        boxY = d.getY() + 14.0f;
    else if (boxY > d.getBottom() - 30.0f)
        boxY = d.getBottom() - 30.0f;
    const bool rightHalf = dot.x > d.getCentreX();
    return juce::Rectangle<float> (rightHalf ? dot.x - 262.0f : dot.x + 26.0f, boxY, 236.0f, 12.0f)
        .toNearestInt();
}

juce::Rectangle<int> Panel::offMessageArea() const
{
    return offMessageAreaAt (dotPosition());
}

juce::Rectangle<int> Panel::offMessageAreaAt (juce::Point<float> dot) const
{
    // In the half of the pad away from the dot, clear of the dot, its rings and its readout.
    const bool dotLow = dot.y > (float) padArea.getCentreY();
    const int centreY = padArea.getY() + padArea.getHeight() * (dotLow ? 1 : 3) / 4;
    return juce::Rectangle<int> (padArea.getX(), centreY - 12, padArea.getWidth(), 24)
        .getIntersection (padArea);
}

juce::String Panel::offText()
{
    return offMessage;
}

juce::String Panel::sizeText() const
{
    return "SIZE  " + juce::String (juce::roundToInt (engine.driveSize() * 100.0f)) + "%";
}

juce::Rectangle<int> Panel::headerLineArea() const
{
    return { 64, 12, juce::jmax (0, getWidth() - 150), 24 };
}

std::array<juce::Rectangle<int>, 4> Panel::movingParts (const Shown& picture) const
{
    const auto d = dotArea();
    const auto dot = placeOnPad (picture.pad[0], picture.pad[1]);
    const int top = (int) std::floor (d.getY()) - 1, bottom = (int) std::ceil (d.getBottom()) + 1;
    const int left = (int) std::floor (d.getX()) - 1, right = (int) std::ceil (d.getRight()) + 1;
    // The rings reach 18 units from the dot, their letters 35 and, being wide, a little more.
    return {
        juce::Rectangle<float> (dot.x - 38.0f, dot.y - 22.0f, 76.0f, 44.0f).getSmallestIntegerContainer(),
        picture.corners ? juce::Rectangle<int>() : readoutArea (dot).expanded (2),
        { (int) dot.x - 1, top, 3, bottom - top },
        { left, (int) dot.y - 1, right - left, 3 }
    };
}

juce::int64 Panel::backdropKey()
{
    // Unsigned: the mixing is meant to wrap.
    auto key = ((juce::uint64) (juce::uint32) padArea.getX() << 48) ^
               ((juce::uint64) (juce::uint32) padArea.getY() << 32) ^
               ((juce::uint64) (juce::uint32) padArea.getWidth() << 16) ^
               (juce::uint64) (juce::uint32) padArea.getHeight();
    if (engine.isDriveOn())
        for (const float v :
             { (float) engine.driveShape(), engine.driveSize(), engine.centre[0], engine.centre[1] })
            key = key * 1000003u ^ (juce::uint64) std::llround ((double) v * 1.0e7);
    return (juce::int64) key;
}

void Panel::paint (juce::Graphics& g)
{
    const auto& s = padStyle;
    // The frame, the page showing faintly through it, the pad's well and grid and DRIVE's path
    // change only with the panel's place and DRIVE's settings: they are kept in a layer, drawn
    // back with one copy.
    backdrop.draw (
        *this, g, [this] (juce::Graphics& lg) { paintBackdrop (lg); }, backdropKey());

    g.setColour (s.dim);
    g.setFont (s.makeFont (11.0f));
    within (g, headerLineArea(),
            [&] { g.drawText (headerLine(), headerLineArea(), juce::Justification::centredLeft, true); });
    const auto slider = sizeSlider.getBounds();
    const juce::Rectangle<int> sizeArea (slider.getX(), slider.getY() - 16, slider.getWidth(), 14);
    within (g, sizeArea, [&] { g.drawText (sizeText(), sizeArea, juce::Justification::centredLeft, true); });

    paintPad (g);
}

void Panel::paintBackdrop (juce::Graphics& g)
{
    paintFrame (g);
    if (engine.isDriveOn())
        paintDrivePath (g);
}

void Panel::paintFrame (juce::Graphics& g)
{
    const auto& s = padStyle;
    const auto bounds = getLocalBounds().toFloat();
    quor::master::ui::StaticLayer::paintBehind (*this, g);
    g.setColour (withAlphaByte (s.bg, 0xF5));
    g.fillRoundedRectangle (bounds, 3.0f);

    if (s.drawPanel != nullptr)
    {
        s.drawPanel (g, bounds, s.title);
    }
    else
    {
        g.setColour (s.edge);
        g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);
        g.setColour (s.text);
        g.setFont (s.makeFont (14.0f));
        g.drawText (s.title, juce::Rectangle<int> (14, 12, 200, 24), juce::Justification::centredLeft, true);
    }

    const auto surface = padArea.toFloat();
    g.setColour (s.well);
    g.fillRoundedRectangle (surface, 3.0f);
    g.setColour (s.edge);
    g.drawRoundedRectangle (surface.reduced (0.5f), 3.0f, 1.0f);

    const auto d = dotArea();
    g.setColour (withAlphaByte (s.edge, 0x80));
    for (int k = 1; k <= 3; ++k)
    {
        if (d.getHeight() > 0.0f)
            g.drawVerticalLine ((int) (d.getX() + d.getWidth() * (float) k / 4.0f), d.getY(), d.getBottom());
        if (d.getWidth() > 0.0f)
            g.drawHorizontalLine ((int) (d.getY() + d.getHeight() * (float) k / 4.0f), d.getX(),
                                  d.getRight());
    }
}

void Panel::paintDrivePath (juce::Graphics& g)
{
    // DRIFT has no fixed path: its reach is shown as a circle.
    const int shape = engine.driveShape() == 5 ? 0 : engine.driveShape();
    juce::Path path;
    for (int i = 0; i <= 96; ++i)
    {
        const auto v = drivePoint (shape, i / 96.0, engine.driveSize(), engine.centre[0], engine.centre[1]);
        const auto p = placeOnPad (v.x, v.y);
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    g.setColour (withAlphaByte (padStyle.accent, 0x40));
    g.strokePath (path, stroke (1.0f));
}

void Panel::paintPad (juce::Graphics& g)
{
    {
        // The rings and their letters reach 35 units from the dot, past the surface's edge when
        // the dot is near it: drawn there they would stand on the frame, outside what a repaint
        // of the pad takes away again. Inside the edge line, which stays whole.
        juce::Graphics::ScopedSaveState onSurface (g);
        if (g.reduceClipRegion (padArea.reduced (1)))
            paintMoving (g);
    }

    if (!engine.isOn())
    {
        const auto& s = padStyle;
        g.setColour (withAlphaByte (s.bg, 0xB2));
        g.fillRoundedRectangle (padArea.toFloat(), 3.0f);
        g.setColour (s.dim);
        g.setFont (s.makeFont (14.0f));
        g.drawText (offMessage, offMessageAreaAt (placeOnPad (shown.pad[0], shown.pad[1])),
                    juce::Justification::centred, true);
    }
}

void Panel::paintMoving (juce::Graphics& g)
{
    // What moves is drawn as last read on the timer (see Shown); what is outside the area being
    // repainted is skipped.
    const auto& s = padStyle;
    const auto d = dotArea();

    for (const auto& t : trail)
    {
        if (t.age >= 1.0f)
            continue;
        const auto c = placeOnPad (t.x, t.y);
        within (g, juce::Rectangle<float> (c.x - 3.0f, c.y - 3.0f, 6.0f, 6.0f).getSmallestIntegerContainer(),
                [&]
                {
                    g.setColour (withAlpha (s.accent, (1.0f - t.age) * 0.35f));
                    fillDisc (g, { c.x - 2.5f, c.y - 2.5f, 5.0f, 5.0f });
                });
    }

    const float x = shown.pad[0], y = shown.pad[1];
    const auto dot = placeOnPad (x, y);
    const auto parts = movingParts (shown);
    const auto labelBox =
        d.reduced (juce::jmin (4.0f, d.getWidth() / 2.0f), juce::jmin (4.0f, d.getHeight() / 2.0f))
            .getSmallestIntegerContainer();
    g.setFont (s.makeFont (10.5f));

    if (engine.isCorners())
    {
        const juce::Point<float> corners[4] = { { d.getX(), d.getY() },
                                                { d.getRight(), d.getY() },
                                                { d.getX(), d.getBottom() },
                                                { d.getRight(), d.getBottom() } };
        const float weight[4] = { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
        const juce::Justification where[4] = { juce::Justification::topLeft, juce::Justification::topRight,
                                               juce::Justification::bottomLeft,
                                               juce::Justification::bottomRight };
        for (int k = 0; k < 4; ++k)
        {
            const float w = weight[k];
            g.setColour (withAlpha (s.accent, 0.6f * w + 0.08f));
            juce::Path line;
            line.startNewSubPath (dot);
            line.lineTo (corners[k]);
            g.strokePath (line, stroke (1.0f + 2.0f * w));

            g.setColour (withAlpha (s.text, 0.6f * w + 0.4f));
            const auto target = engine.cornerTarget (k);
            g.drawText (cornerLetter (k) + (engine.cornerDown (k) ? " - " : " + ") + targetName (target),
                        labelBox, where[k], true);
        }
    }
    else
    {
        g.setColour (withAlphaByte (s.text, 0x2E));
        g.drawVerticalLine ((int) dot.x, d.getY(), d.getBottom());
        g.drawHorizontalLine ((int) dot.y, d.getX(), d.getRight());

        // The axis names stand in the bottom and top lines of the pad.
        g.setColour (s.dim);
        auto lines = labelBox;
        within (g, lines.removeFromBottom (16),
                [&] {
                    axisLabels[0].draw (g, axisLabelText (0), labelBox.toFloat(),
                                        juce::Justification::bottomRight, true);
                });
        within (g, lines.removeFromTop (16),
                [&] {
                    axisLabels[1].draw (g, axisLabelText (1), labelBox.toFloat(),
                                        juce::Justification::topLeft, true);
                });

        within (g, parts[0],
                [&]
                {
                    const float pi = juce::MathConstants<float>::pi;
                    paintRing (g, dot, shown.pad[2], 0.85f * pi, -0.7f * pi, "Z");
                    paintRing (g, dot, shown.pad[3], 1.15f * pi, 0.7f * pi, "W");
                });

        within (g, parts[1],
                [&]
                {
                    const bool rightHalf = dot.x > d.getCentreX();
                    g.setColour (s.text);
                    readoutText.draw (g, shown.readout, readoutArea (dot).toFloat(),
                                      rightHalf ? juce::Justification::centredRight
                                                : juce::Justification::centredLeft,
                                      true);
                });
    }

    within (g,
            juce::Rectangle<float> (dot.x - 7.0f, dot.y - 7.0f, 14.0f, 14.0f).getSmallestIntegerContainer(),
            [&]
            {
                g.setColour (engine.held ? s.accent : s.text);
                fillDisc (g, { dot.x - 6.0f, dot.y - 6.0f, 12.0f, 12.0f });
            });
}

void Panel::paintRing (juce::Graphics& g, juce::Point<float> dot, float value, float start, float sweep,
                       const juce::String& letter)
{
    const auto& s = padStyle;
    constexpr float radius = 16.0f;
    // Z's ring sweeps one way and W's the other: each keeps its own outlines.
    auto& kept = rings[sweep < 0.0f ? 0 : 1];
    g.setColour (withAlphaByte (s.text, 0x4C));
    kept.track.fill (g, dot, radius, start, start + sweep, 2.5f);

    const float v = juce::jlimit (0.0f, 1.0f, value);
    if (v > 0.0f)
    {
        g.setColour (s.text);
        kept.value.fill (g, dot, radius, start, start + v * sweep, 3.5f);
    }
    g.setColour (s.text); // in paintPad's font
    // Centred on the 10-unit letter box; wide letters (W) may spill over it rather than vanish.
    const float cx = sweep < 0.0f ? dot.x + 25.0f : dot.x - 25.0f;
    kept.letter.draw (g, letter, juce::Rectangle<float> (cx - 10.0f, dot.y - 6.0f, 20.0f, 12.0f),
                      juce::Justification::centred, false);
}

void Panel::fillDisc (juce::Graphics& g, juce::Rectangle<float> area)
{
    // As Graphics::fillEllipse fills it.
    disc.clear();
    disc.addEllipse (area);
    g.fillPath (disc);
}
} // namespace quor::pad
