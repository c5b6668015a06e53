/*
 * Resolves a parameter ID through the processor's value tree and sends a miss to one process-wide
 * handler, or to a debug assertion when none is set.
 */
#include "ui/look/ParameterLookup.h"

#include "engine/MasterProcessor.h"

namespace quor::master::ui
{
juce::RangedAudioParameter* ParameterLookup::find (MasterProcessor& processor, const juce::String& paramId)
{
    if (auto* parameter = processor.apvts.getParameter (paramId))
        return parameter;

    if (auto& report = handler())
        report (paramId);
    else
        jassertfalse; // a control was built for an ID that names no parameter
    return nullptr;
}

int ParameterLookup::midiTargetOf (const juce::RangedAudioParameter* parameter) noexcept
{
    // findMidiControl looks for 0 or more, so a control marked -1 is passed over.
    return parameter != nullptr ? parameter->getParameterIndex() : -1;
}

ParameterLookup::MissingHandler& ParameterLookup::handler()
{
    static MissingHandler current;
    return current;
}

// Nested holders restore correctly only when destroyed in reverse order of creation.
ParameterLookup::ScopedMissingHandler::ScopedMissingHandler (MissingHandler h)
    : previous (std::move (handler()))
{
    handler() = std::move (h);
}

ParameterLookup::ScopedMissingHandler::~ScopedMissingHandler()
{
    handler() = std::move (previous);
}
} // namespace quor::master::ui
