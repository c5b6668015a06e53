#include "engine/StepName.h"

namespace quor
{
namespace
{
const juce::String& separator()
{
    static const juce::String text = juce::String::charToString ((juce::juce_wchar) 0x1f);
    return text;
}

// Later than the end of year 9999: such a number is no time a step was named at, and the
// calendar conversion of the platform is not asked about it.
constexpr juce::int64 latestMillis = 253402300799999;
} // namespace

juce::String StepName::make (const juce::String& label)
{
    return label + separator() + juce::String (juce::Time::currentTimeMillis());
}

juce::String StepName::describe (const juce::AudioProcessorParameter& parameter, float from, float to)
{
    return parameter.getName (40).toUpperCase() + "  " + parameter.getText (from, 24).trim() + " > " +
           parameter.getText (to, 24).trim();
}

juce::String StepName::labelOf (const juce::String& name)
{
    const auto label = name.upToFirstOccurrenceOf (separator(), false, false);
    return label.isEmpty() ? juce::String ("CHANGE") : label;
}

juce::String StepName::timeTextOf (const juce::String& name)
{
    const int at = name.indexOf (separator());
    if (at < 0)
        return {};

    juce::int64 millis = 0;
    for (auto p = name.getCharPointer() + (at + 1); juce::CharacterFunctions::isDigit (*p); ++p)
    {
        millis = millis * 10 + (*p - '0');
        if (millis > latestMillis)
            return {};
    }
    if (millis < 1)
        return {};
    return juce::Time (millis).formatted ("%H:%M:%S");
}
} // namespace quor
