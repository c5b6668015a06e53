#include "ui/look/HistoryPanel.h"

#include <gtest/gtest.h>

using quor::master::ui::HistoryPanel;

TEST (HistoryPanel, NameIsLabelSeparatorAndTheTimeInMilliseconds)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto name = HistoryPanel::name ("PRESET  Warm");
    const auto after = juce::Time::currentTimeMillis();

    const auto separator = juce::String::charToString ((juce::juce_wchar) 0x1f);
    ASSERT_TRUE (name.startsWith ("PRESET  Warm" + separator));
    const auto time = name.fromFirstOccurrenceOf (separator, false, false);
    EXPECT_TRUE (time.containsOnly ("0123456789"));
    EXPECT_NE (time[0], '0');
    EXPECT_GE (time.getLargeIntValue(), before);
    EXPECT_LE (time.getLargeIntValue(), after);

    const auto unnamed = HistoryPanel::name ({});
    EXPECT_TRUE (unnamed.startsWith (separator));
    EXPECT_TRUE (unnamed.substring (1).containsOnly ("0123456789"));
    EXPECT_GT (unnamed.length(), 10);
}

TEST (HistoryPanel, LabelIsTheTextBeforeTheFirstSeparator)
{
    const juce::String us = juce::String::charToString ((juce::juce_wchar) 0x1f);
    const struct
    {
        juce::String name;
        const char* label;
    } cases[] = {
        { "PRESET  Warm" + us + "1700000000000", "PRESET  Warm" },
        { "A" + us + "1" + us + "2", "A" },
        { "LOUDNESS MATCH", "LOUDNESS MATCH" },
        { "", "CHANGE" },
        { us + "1700000000000", "CHANGE" },
        { HistoryPanel::name ("RESET  EQ"), "RESET  EQ" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HistoryPanel::labelOf (c.name), c.label) << c.name;
}
