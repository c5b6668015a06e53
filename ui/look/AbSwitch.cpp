/*
 * Draws a two-slot switch and turns a press into a slot choice. No slot is stored here: a press
 * hands the choice to the processor and asks for a repaint, and painting reads the slot back from
 * the processor.
 */
#include "ui/look/AbSwitch.h"

#include "engine/MasterProcessor.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/PopupClick.h"

namespace quor::master::ui
{
AbSwitch::AbSwitch (MasterProcessor& p) : processor (p)
{
    setSize (72, 22);
    getProperties().set ("midiTarget", midiTarget);
}

AbSwitch::~AbSwitch() = default;

void AbSwitch::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
        return;
    processor.selectSlot (slotAt (e.x));
    repaint();
}

void AbSwitch::paint (juce::Graphics& g)
{
    const auto& p = getPalette (currentSkin());
    // A slot outside 0 to 1 is shown as the nearer one, so 5 would light B.
    const int slot = juce::jlimit (0, 1, processor.currentSlot);
    const juce::Rectangle<float> area (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                       juce::jmax (0.0f, (float) getHeight() - 1.0f));
    const float half = area.getWidth() / 2.0f;
    // At the set width of 72 the area is 71 wide and each half 35.5, so slot 1 starts at 0.5 +
    // 35.5 = 36, the same x from which slotAt returns 1.
    const juce::Rectangle<float> current (0.5f + (float) slot * half, area.getY(), half, area.getHeight());
    // Fades the finished switch as one, so overlapping fills don't show through each other; the
    // end call below must keep this same test.
    if (!isEnabled())
        g.beginTransparencyLayer (0.45f);

    if (p.glow)
    {
        LookAndFeel::drawField (g, area, false);
        g.setColour (p.accent.withAlpha ((juce::uint8) 0x2e));
        g.fillRoundedRectangle (current, 3.0f);
        g.setColour (p.accent);
        g.drawRoundedRectangle (current, 3.0f, 1.2f);
    }
    else
    {
        const float radius = area.getHeight() / 2.0f;
        g.setColour (p.face);
        g.fillRoundedRectangle (area, radius);
        g.setColour (p.accent);
        g.fillRoundedRectangle (current, radius);
    }

    const auto quiet = legible::reach (p.dim, p.panel, 5.0f);
    const auto on = p.glow ? p.accent : p.well;
    g.setFont (LookAndFeel::font (12.5f));
    const juce::String letters[2] = { "A", "B" };
    for (int i = 0; i < 2; ++i)
    {
        g.setColour (i == slot ? on : quiet);
        g.drawText (letters[i], area.withX (0.5f + (float) i * half).withWidth (half),
                    juce::Justification::centred, false);
    }

    if (!isEnabled())
        g.endTransparencyLayer();
}
} // namespace quor::master::ui
