#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quor
{
// The one format of undo step names: a readable label, the unit separator U+001F and the
// wall-clock time of naming in milliseconds since 1970. Steps named without the separator
// carry no time. Message thread only.
struct StepName
{
    static juce::String make (const juce::String& label);

    // The label of a step that moved one parameter: its name in capitals, two blanks, then
    // the old and the new value as the parameter prints them ("MID GAIN  0.0 dB > 1.5 dB").
    static juce::String describe (const juce::AudioProcessorParameter& parameter, float from, float to);
    // The same under a name of the caller's ("EQ LOW GAIN  0.0 dB > 1.5 dB").
    static juce::String describe (const juce::String& name, const juce::AudioProcessorParameter& parameter,
                                  float from, float to);

    // The name a step gives a parameter: its name in capitals, led by its area when another
    // parameter of `all` carries the same name ("EQ LOW GAIN" beside "MULTIBAND LOW GAIN").
    static juce::String nameOf (const juce::AudioProcessorParameter& parameter,
                                const juce::Array<juce::AudioProcessorParameter*>& all);

    // The part of the chain a parameter belongs to, as the reset parts name them ("EQ",
    // "MULTIBAND", "TARGET"); empty for a parameter of none (the pad's).
    static juce::String areaOf (const juce::AudioProcessorParameter& parameter);

    // The status line's report of one parameter's move: its area, "  |  " and the move under the
    // plain name ("EQ  |  LOW GAIN  0.0 dB > 1.5 dB"); a parameter of no area is given `area`.
    static juce::String report (const juce::AudioProcessorParameter& parameter,
                                const juce::Array<juce::AudioProcessorParameter*>& all, float from, float to,
                                const juce::String& area = {});

    // The text before the first separator; "CHANGE" when that text is empty.
    static juce::String labelOf (const juce::String& name);

    // The time part of a step name as a history row shows it ("%H:%M:%S", local time); empty
    // for a name without a separator or without a usable number after it.
    static juce::String timeTextOf (const juce::String& name);
};
} // namespace quor
