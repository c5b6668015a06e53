#include "ui/pages/DisplayKey.h"

#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"

namespace quor::master::ui
{
DisplayKey::DisplayKey()
{
    setSize (128, 16);
}

DisplayKey::~DisplayKey() = default;

void DisplayKey::mouseDown (const juce::MouseEvent& e)
{
    // Right or ctrl clicks belong to the editor's MIDI routing.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;
    const int choice = e.position.x >= (float) getWidth() * 0.5f ? 1 : 0;
    if (choice != selected && onChange)
        onChange (choice);
}

void DisplayKey::paint (juce::Graphics& g)
{
    const auto& pal = getPalette (currentSkin());
    const float w = (float) getWidth(), h = (float) getHeight();
    const float half = juce::jmax (w / 2.0f, 0.0f);
    g.setFont (LookAndFeel::font (10.0f));

    const char* labels[2] = { "SPECTRUM", "REVAZAZ" };
    const auto idle = legible::reach (pal.dim.interpolatedWith (pal.panel, 0.35f), pal.panel, 3.0f);
    for (int choice = 0; choice < 2; ++choice)
    {
        const float x = half * (float) choice;
        g.setColour (pal.well.withAlpha ((juce::uint8) 0xbf));
        g.fillRect (x + 1.0f, 0.0f, juce::jmax (half - 2.0f, 0.0f), h);

        const bool on = choice == selected;
        g.setColour (on ? pal.text : idle);
        g.drawText (labels[choice], juce::Rectangle<float> (x, 0.0f, half, h), juce::Justification::centred,
                    true);
        if (on)
            g.fillRect (x + 10.0f, h - 1.0f, half - 20.0f, 1.0f);
    }
}
} // namespace quor::master::ui
