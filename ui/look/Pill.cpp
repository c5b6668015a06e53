/*
 * Sets up a toggle button and ties it to a parameter through a ButtonAttachment, which carries
 * changes both ways.
 */
#include "ui/look/Pill.h"

#include "engine/MasterProcessor.h"
#include "presets/MasterPresets.h"
#include "ui/look/ParameterLookup.h"

namespace quor::master::ui
{
Pill::Pill (MasterProcessor& processor, const juce::String& paramId, const juce::String& buttonText,
            bool acid)
    : LearnableButton (buttonText)
{
    auto* parameter = ParameterLookup::find (processor, paramId);
    getProperties().set ("midiTarget", ParameterLookup::midiTargetOf (parameter));
    // The attachment writes the button's toggle state to the parameter on a click, so the click
    // itself has to flip that state.
    setClickingTogglesState (true);
    getProperties().set ("style", acid ? "acid" : "pill");
    getProperties().set ("quorParam", paramId);
    if (parameter == nullptr)
    {
        setEnabled (false);
        return;
    }
    // A member of Pill, so it is destroyed before the button base it listens to.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts,
                                                                                         paramId, *this);
    setTooltip (master::getHelp (paramId));
}

Pill::~Pill() = default;
} // namespace quor::master::ui
