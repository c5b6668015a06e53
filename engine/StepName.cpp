/*
 * Turns a parameter's move into readable text and packs a label and a time into one string. make
 * joins the two around the separator; labelOf and timeTextOf split such a string at its first
 * separator. Nothing is kept between calls, so the string alone carries both.
 */
#include "engine/StepName.h"

#include "presets/MasterPresets.h"

#include <algorithm>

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
    // The label must not hold the separator itself: labelOf would cut it there, and timeTextOf
    // would look for the time at that spot.
    return label + separator() + juce::String (juce::Time::currentTimeMillis());
}

juce::String StepName::describe (const juce::AudioProcessorParameter& parameter, float from, float to)
{
    return describe (parameter.getName (40).toUpperCase(), parameter, from, to);
}

juce::String StepName::describe (const juce::String& name, const juce::AudioProcessorParameter& parameter,
                                 float from, float to)
{
    return name + "  " + parameter.getText (from, 24).trim() + " > " + parameter.getText (to, 24).trim();
}

juce::String StepName::nameOf (const juce::AudioProcessorParameter& parameter,
                               const juce::Array<juce::AudioProcessorParameter*>& all)
{
    const auto name = parameter.getName (40).toUpperCase();
    // Compared in capitals, as the names are shown; the address test keeps the parameter from
    // matching itself.
    const bool shared = std::any_of (all.begin(), all.end(),
                                     [&] (const juce::AudioProcessorParameter* other) {
                                         return other != nullptr && other != &parameter &&
                                                other->getName (40).toUpperCase() == name;
                                     });
    const auto area = shared ? areaOf (parameter) : juce::String();
    // A shared name without an area stays bare.
    return area.isEmpty() ? name : area + " " + name;
}

juce::String StepName::areaOf (const juce::AudioProcessorParameter& parameter)
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);
    if (hosted == nullptr)
        return {};
    const auto id = hosted->getParameterID();
    // The first part that lists the ID wins.
    for (const auto& part : quor::master::getResetParts())
        if (part.params.contains (id))
            return part.label;
    return {};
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
        // Checked after every digit, so the product cannot overflow: millis is at most
        // 253402300799999 before the next step, which makes it about 2.5e15, far below the 64-bit
        // limit of about 9.2e18.
        if (millis > latestMillis)
            return {};
    }
    // With no digit right after the separator millis is still 0, and the name counts as one
    // without a time.
    if (millis < 1)
        return {};
    return juce::Time (millis).formatted ("%H:%M:%S");
}

juce::String StepName::report (const juce::AudioProcessorParameter& parameter,
                               const juce::Array<juce::AudioProcessorParameter*>& all, float from, float to,
                               const juce::String& area)
{
    auto where = areaOf (parameter);
    if (where.isEmpty())
        where = area;
    if (where.isEmpty())
        return describe (nameOf (parameter, all), parameter, from, to);
    // The plain name is enough here, as the area already stands in front.
    return where + "  |  " + describe (parameter, from, to);
}
} // namespace quor
