/*
 * Draws a lamp that mirrors one parameter and flips that parameter on a click. A click leaves lit
 * alone: it sends the opposite value to the parameter, and the attachment's callback then sets
 * lit, repaints and calls onChange, just as for a change made elsewhere. Without a parameter the
 * attachment stays null, clicks do nothing and the lamp is drawn faded.
 */
#include "ui/look/PowerLed.h"

#include "engine/MasterProcessor.h"
#include "presets/MasterPresets.h"
#include "ui/look/Palette.h"
#include "ui/look/ParameterLookup.h"
#include "ui/look/PopupClick.h"

namespace quor::master::ui
{
PowerLed::PowerLed (MasterProcessor& processor, const juce::String& paramId)
{
    auto* parameter = ParameterLookup::find (processor, paramId);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this] (float plain)
            {
                lit = plain > 0.5f;
                repaint();
                if (onChange)
                    onChange();
            },
            nullptr);

    lit = false;
    setTooltip (master::getHelp (paramId));
    getProperties().set ("quorParam", paramId);
    getProperties().set ("midiTarget", ParameterLookup::midiTargetOf (parameter));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Runs the callback at once, so lit matches the parameter before the first paint; onChange is
    // still empty here, so the owner is not told.
    if (attachment != nullptr)
        attachment->sendInitialUpdate();
}

PowerLed::~PowerLed() = default;

void PowerLed::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PowerLed::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PowerLed::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e) || attachment == nullptr)
        return;
    attachment->setValueAsCompleteGesture (lit ? 0.0f : 1.0f);
}

juce::Rectangle<float> PowerLed::lampArea() const
{
    // In bounds 24 wide the lamp's left edge is at (24 - 10) / 2 = 7.
    return { ((float) getWidth() - 10.0f) / 2.0f, ((float) getHeight() - 10.0f) / 2.0f, 10.0f, 10.0f };
}

void PowerLed::paint (juce::Graphics& g)
{
    const auto& p = getPalette (currentSkin());
    const auto lamp = lampArea();
    const bool enabled = isEnabled() && attachment != nullptr;
    // Halo and lamp fade together as one picture; the layer has to be ended under the same
    // condition.
    if (!enabled)
        g.beginTransparencyLayer (0.45f);

    if (lit)
    {
        g.setColour (p.accent.withAlpha ((juce::uint8) 0x40));
        // The halo is 18 across, so smaller bounds cut it off.
        g.fillEllipse (lamp.expanded (4.0f));
        g.setColour (p.accent);
        g.fillEllipse (lamp);
    }
    else
    {
        g.setColour (p.well);
        g.fillEllipse (lamp);
        g.setColour (hovered && enabled ? p.text.withAlpha ((juce::uint8) 0xb2) : p.dim);
        g.drawEllipse (lamp, 1.2f);
    }

    if (!enabled)
        g.endTransparencyLayer();
}
} // namespace quor::master::ui
