#pragma once

#include <juce_core/juce_core.h>

namespace quor
{
// The one format of undo step names: a readable label, the unit separator U+001F and the
// wall-clock time of naming in milliseconds since 1970. Steps named without the separator
// carry no time. Message thread only.
struct StepName
{
    static juce::String make (const juce::String& label);

    // The text before the first separator; "CHANGE" when that text is empty.
    static juce::String labelOf (const juce::String& name);

    // The time part of a step name as a history row shows it ("%H:%M:%S", local time); empty
    // for a name without a separator or without a usable number after it.
    static juce::String timeTextOf (const juce::String& name);
};
} // namespace quor
