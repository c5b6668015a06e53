#include "ui/look/HistoryPanel.h"

namespace quor::master::ui
{
namespace
{
const juce::String& separator()
{
    static const juce::String text = juce::String::charToString ((juce::juce_wchar) 0x1f);
    return text;
}
} // namespace

juce::String HistoryPanel::name (const juce::String& label)
{
    return label + separator() + juce::String (juce::Time::currentTimeMillis());
}

juce::String HistoryPanel::labelOf (const juce::String& name)
{
    const auto label = name.upToFirstOccurrenceOf (separator(), false, false);
    return label.isEmpty() ? juce::String ("CHANGE") : label;
}
} // namespace quor::master::ui
