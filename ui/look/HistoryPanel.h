#pragma once

#include <juce_core/juce_core.h>

namespace quor::master::ui
{
// Undo step names: a readable label, the unit separator U+001F and the wall-clock time of
// naming in milliseconds since 1970. Steps named without the separator carry no time.
class HistoryPanel
{
public:
    static juce::String name (const juce::String& label);

    // The text before the first separator; "CHANGE" when that text is empty.
    static juce::String labelOf (const juce::String& name);
};
} // namespace quor::master::ui
