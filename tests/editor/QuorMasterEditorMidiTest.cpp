/*
 * Checks the editor's MIDI links menu without showing it: the tests build the menu, flatten it to
 * plain lines and send item ids straight to chooseMidiLinksItem. Links are written into the slots
 * of the processor's midiMap, so no MIDI message has to arrive. What a choice did is read back
 * from the processor's status line, channel and program change flag, from midiMap, and from the
 * saved map file.
 */
#include "editor/QuorMasterEditor.h"

#include "tests/editor/EditorFixture.h"

namespace
{
class EditorMidi : public EditorFixture
{
protected:
    // Holds copies, so the lines outlive the menu they came from; the tests pass in a temporary
    // menu.
    struct Line
    {
        juce::String text;
        int id;
        bool enabled, ticked;
    };

    // Every line of a menu, submenu items after their submenu's caption.
    static std::vector<Line> lines (const juce::PopupMenu& menu)
    {
        std::vector<Line> all;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                continue;
            all.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked });
            if (item.subMenu != nullptr)
                for (const auto& inner : lines (*item.subMenu))
                    all.push_back (inner);
        }
        return all;
    }

    // Returns the first exact match, or null. The pointer leads into the given vector, so a
    // temporary vector serves only within the same expression.
    static const Line* find (const std::vector<Line>& all, const juce::String& text)
    {
        for (const auto& line : all)
            if (line.text == text)
                return &line;
        return nullptr;
    }

    // Each channel has 128 slots, counted from channel 1, and a slot holds the target plus one:
    // link (16, 127, 100002) puts 100003 in slot 15 * 128 + 127 = 2047.
    void link (int channel, int cc, int target)
    {
        processor->midiMap->slots[(channel - 1) * 128 + cc] = target + 1;
    }
};
} // namespace

TEST_F (EditorMidi, MenuListsTheLinksAndTheSettings)
{
    auto& e = open();
    processor->midiMap->startLearn (4);
    auto all = lines (e.makeMidiLinksMenu());
    ASSERT_NE (find (all, "Nothing learned yet"), nullptr);
    EXPECT_FALSE (find (all, "Nothing learned yet")->enabled);
    ASSERT_NE (find (all, "CANCEL MIDI LEARN"), nullptr);
    EXPECT_TRUE (find (all, "CANCEL MIDI LEARN")->enabled);
    EXPECT_FALSE (find (all, "Forget all MIDI learn")->enabled);
    EXPECT_EQ (all.front().text, "Right-click any knob, switch or button > MIDI LEARN");
    EXPECT_TRUE (find (all, "LISTENS ON:  OMNI") != nullptr);
    EXPECT_TRUE (find (all, "OMNI  (every channel)")->ticked);
    EXPECT_TRUE (find (all, "PROGRAM CHANGE PICKS PRESETS")->ticked);
    EXPECT_EQ (find (all, "PORTS ...  (the standalone's audio and MIDI devices)")->id, 1041);

    // Fifty links: 48 lines, then the count of the rest; ordered by channel, then controller.
    processor->midiMap->cancelLearn();
    link (16, 127, 100002);
    // Controllers 10 to 19 on channels 1 to 5; i = 48 gives channel 5, controller 18. With the
    // link on channel 16 that makes 50, so two are left to the count.
    for (int i = 0; i < 49; ++i)
        link (1 + i / 10, 10 + i % 10, i % 40);
    processor->midiChannel = 3;
    processor->programChangeOn = false;
    all = lines (e.makeMidiLinksMenu());
    int linkLines = 0;
    for (const auto& line : all)
        if (line.text.startsWith ("CC "))
        {
            ++linkLines;
            EXPECT_FALSE (line.enabled);
        }
    EXPECT_EQ (linkLines, 48);
    EXPECT_NE (find (all, "... and 2 more"), nullptr);
    EXPECT_EQ (find (all, "CANCEL MIDI LEARN"), nullptr);
    EXPECT_TRUE (find (all, "Forget all MIDI learn")->enabled);
    EXPECT_NE (find (all, "CC 10  ch 1   >   " + processor->describeMidiTarget (0)), nullptr);
    EXPECT_NE (find (all, "LISTENS ON:  3"), nullptr);
    EXPECT_TRUE (find (all, "CHANNEL 3")->ticked);
    EXPECT_FALSE (find (all, "OMNI  (every channel)")->ticked);
    EXPECT_FALSE (find (all, "PROGRAM CHANGE PICKS PRESETS")->ticked);

    // Channel 16 sorts last and was cut from the 48 lines; alone, its text can be checked.
    processor->midiMap->forgetAll();
    link (16, 127, 100002);
    EXPECT_NE (find (lines (e.makeMidiLinksMenu()), "CC 127  ch 16   >   A / B"), nullptr);
}

TEST_F (EditorMidi, ChoicesReportTheirOutcome)
{
    auto& e = open();
    // The rows build on each other: 1020 flips program change and keeps the channel, 1000 plus n
    // sets channel n, and 1000 itself is OMNI.
    const struct
    {
        int id;
        const char* status;
    } rows[] = {
        { 1003, "MIDI  |  CHANNEL 3  |  PROGRAM CHANGE ON" },
        { 1020, "MIDI  |  CHANNEL 3  |  PROGRAM CHANGE OFF" },
        { 1000, "MIDI  |  CHANNEL OMNI  |  PROGRAM CHANGE OFF" },
        { 1020, "MIDI  |  CHANNEL OMNI  |  PROGRAM CHANGE ON" },
        { 1016, "MIDI  |  CHANNEL 16  |  PROGRAM CHANGE ON" },
        { 1041, "MIDI  |  PORTS" }, // no wrapper here: only the report
    };
    for (const auto& row : rows)
    {
        e.chooseMidiLinksItem (row.id);
        EXPECT_EQ (processor->statusLine, row.status) << row.id;
    }
    EXPECT_EQ (processor->midiChannel.load(), 16);
    EXPECT_TRUE (processor->programChangeOn.load());

    processor->statusLine = "unchanged";
    // 1017 is one past channel 16 and 1040 one below the ports item; 0 is what JUCE gives for a
    // dismissed menu.
    for (int id : { 0, -1, 3, 1017, 1040, 99999 })
        e.chooseMidiLinksItem (id);
    EXPECT_EQ (processor->statusLine, "unchanged");
    EXPECT_EQ (processor->midiChannel.load(), 16);

    processor->midiMap->startLearn (7);
    e.chooseMidiLinksItem (2);
    EXPECT_EQ (processor->midiMap->learnTarget.load(), -1);
    EXPECT_EQ (processor->statusLine, "MIDI LEARN  |  CANCELLED");

    link (2, 74, 5);
    link (9, 1, 100000);
    e.chooseMidiLinksItem (1);
    EXPECT_TRUE (processor->midiMap->getLinks().empty());
    EXPECT_EQ (processor->statusLine, "MIDI LEARN  |  ALL LINKS FORGOTTEN");
    const auto saved = juce::parseXML (quor::MidiMap::defaultFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumChildElements(), 0);
}
