#include "engine/ResetParts.h"

#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"
#include "ui/look/HistoryPanel.h"

using quor::master::resetParts;
using quor::master::ui::HistoryPanel;

namespace
{
class ResetPartsTest : public ProcessorFixture
{
protected:
    float defaultOf (const juce::String& id) const
    {
        auto* p = processor->apvts.getParameter (id);
        return p->convertFrom0to1 (p->getDefaultValue());
    }

    juce::StringArray steps() const { return processor->undoManager.getUndoDescriptions(); }

    void userStep (const juce::String& id, float plain)
    {
        processor->flushParameterState();
        processor->undoManager.beginNewTransaction (HistoryPanel::name (id));
        set (id, plain);
    }
};
} // namespace

TEST_F (ResetPartsTest, OneNamedStepInTableOrderThatUndoRestores)
{
    for (const auto& order :
         { juce::StringArray{ "TARGET", "EQ" }, juce::StringArray{ "EQ", "TARGET", "NOPE" } })
    {
        processor->undoManager.clearUndoHistory();
        userStep ("lowGain", 4.5f);
        set ("midQ", 2.2f);
        userStep ("targetLufs", -9.0f);
        set ("width", 150.0f); // not in a reset part asked for

        processor->flushParameterState();
        const int before = steps().size();
        EXPECT_EQ (resetParts (*processor, order), "RESET  EQ TARGET");
        EXPECT_EQ (processor->statusLine, "RESET  EQ TARGET");
        ASSERT_EQ (steps().size(), before + 1);
        EXPECT_EQ (HistoryPanel::labelOf (processor->undoManager.getUndoDescription()), "RESET  EQ TARGET");
        EXPECT_TRUE (processor->undoManager.getUndoDescription().containsChar ((juce::juce_wchar) 0x1f));
        for (const char* id : { "lowGain", "midQ", "targetLufs" })
            EXPECT_FLOAT_EQ (value (id), defaultOf (id)) << id;
        EXPECT_FLOAT_EQ (value ("width"), 150.0f);

        processor->flushParameterState();
        ASSERT_TRUE (processor->undoManager.undo());
        EXPECT_FLOAT_EQ (value ("lowGain"), 4.5f);
        EXPECT_FLOAT_EQ (value ("midQ"), 2.2f);
        EXPECT_FLOAT_EQ (value ("targetLufs"), -9.0f);
    }
}

TEST_F (ResetPartsTest, UnknownLabelsChangeNothing)
{
    set ("lowGain", 4.0f);
    processor->statusLine = "before";
    const int before = steps().size();
    EXPECT_EQ (resetParts (*processor, { "eq", "RESET", "" }), "");
    EXPECT_EQ (steps().size(), before);
    EXPECT_EQ (processor->statusLine, "before");
    EXPECT_FLOAT_EQ (value ("lowGain"), 4.0f);
}

TEST_F (ResetPartsTest, MonitorLetsGoAndAHeardSuggestionKeepsItsValues)
{
    set ("bypass", 1.0f);
    set ("levelMatch", 1.0f);
    Assistant::Suggestion s;
    s.id = "width";
    s.changes.push_back ({ "width", 100.0f, 130.0f });
    s.trying = true;
    processor->suggestions.push_back (s);
    set ("width", 130.0f);
    const int generation = processor->suggestionGeneration;

    EXPECT_EQ (resetParts (*processor, { "MONITOR" }), "RESET  MONITOR");
    EXPECT_FLOAT_EQ (value ("bypass"), 0.0f);
    EXPECT_FLOAT_EQ (value ("levelMatch"), 0.0f);
    EXPECT_FALSE (processor->suggestions[0].trying);
    EXPECT_GT (processor->suggestionGeneration, generation); // the cards stop showing HEARING
    EXPECT_FLOAT_EQ (value ("width"), 130.0f);
}
