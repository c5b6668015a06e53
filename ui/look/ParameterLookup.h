#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class MasterProcessor;

namespace quor::master::ui
{
// Finds the parameter a control binds to. A control built for an ID that names no parameter is
// a programming error: it is reported (a debug assertion unless a handler is installed) and the
// control stays inert instead of dereferencing nothing.
class ParameterLookup
{
public:
    using MissingHandler = std::function<void (const juce::String& paramId)>;

    // The parameter of that ID, or null after reporting it.
    static juce::RangedAudioParameter* find (MasterProcessor& processor, const juce::String& paramId);

    // The parameter's MIDI target (its index in the processor's list); -1 for none.
    static int midiTargetOf (const juce::RangedAudioParameter* parameter) noexcept;

    // Replaces the report of a missing parameter for the holder's lifetime (tests use it to
    // see the report without tripping the assertion).
    class ScopedMissingHandler
    {
    public:
        explicit ScopedMissingHandler (MissingHandler handler);
        ~ScopedMissingHandler();

    private:
        MissingHandler previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedMissingHandler)
    };

private:
    static MissingHandler& handler();
};
} // namespace quor::master::ui
