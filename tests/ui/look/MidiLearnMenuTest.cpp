/*
 * Checks the MIDI learn popup: which rows it shows, what each chosen item id does, and which
 * clicks and components ask for it. Most tests write links straight into the processor's map, call
 * a menu function, then look at the slots, the pending learn target, the status texts and the
 * saved file. Row ids tie building and choosing together: the ids expected from the builders are
 * the ones the choice tests pass back in. The tests at the end need no processor and use bare
 * modifier flags and components.
 */
#include "ui/look/MidiLearnMenu.h"

#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace ui = quor::master::ui;

namespace
{
// Copy of one menu entry, so that a whole menu compares in a single EXPECT_EQ. Only these three
// values take part; a change to another item property, such as enabled or ticked, goes unnoticed.
struct MenuRow
{
    int id;
    juce::String text;
    bool header;
    bool operator== (const MenuRow& o) const { return id == o.id && text == o.text && header == o.header; }
};

// Googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// MenuRow. Without it a failed comparison prints raw bytes.
std::ostream& operator<< (std::ostream& os, const MenuRow& r)
{
    return os << (r.header ? "[header] " : "") << r.id << " \"" << r.text << "\"";
}

std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    // The iterator starts before the first entry, so next() has to succeed before getItem() may be
    // called. It does not descend into submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.itemID, item.text, item.isSectionHeader });
    }
    return rows;
}

// One line per entry, so a failure prints the texts.
juce::String joined (const juce::StringArray& lines)
{
    return lines.joinIntoString ("\n");
}

const juce::String learnHint = "  -  then move a knob or fader on your controller";

class MidiLearnMenu : public ProcessorFixture
{
protected:
    quor::MidiMap& map() { return *processor->midiMap; }
    // A parameter's index doubles as its MIDI target number. An unknown id would dereference null
    // here.
    int index (const juce::String& id) const
    {
        return processor->apvts.getParameter (id)->getParameterIndex();
    }
    // The slot number is (channel - 1) * 128 + cc, with channels counted from 1: channel 3, CC 10
    // gives 2 * 128 + 10 = 266. The target is stored plus one, so that 0 can mean "no link" while
    // parameter 0 stays usable. This changes memory only, not the map file.
    void link (int channel, int cc, int target) { map().slots[(channel - 1) * 128 + cc].store (target + 1); }
    // Returns the raw stored value: target + 1, or 0 when nothing is linked.
    int slot (int channel, int cc) { return map().slots[(channel - 1) * 128 + cc].load(); }

    // Collects what the status callback receives.
    ui::MidiStatus recorder()
    {
        // The lambda captures the fixture, so it must not be kept beyond the test.
        return [this] (const juce::String& text) { statuses.add (text); };
    }

    // The LINK elements of the saved map file as "channel/cc/param-or-action".
    juce::StringArray savedLinks() const
    {
        // Stays empty when the file is absent or cannot be parsed. Entries keep the order of the
        // file, which the tests rely on.
        juce::StringArray links;
        if (auto xml = juce::XmlDocument::parse (quor::MidiMap::defaultFile()))
            for (auto* l : xml->getChildWithTagNameIterator ("LINK"))
                links.add (l->getStringAttribute ("channel") + "/" + l->getStringAttribute ("cc") + "/" +
                           l->getStringAttribute ("param", "action" + l->getStringAttribute ("action")));
        return links;
    }

    juce::StringArray statuses;
};
} // namespace

TEST_F (MidiLearnMenu, ItemsFollowLinksAndPendingLearn)
{
    const int lowGain = index ("lowGain");
    const int ceiling = index ("limCeiling");
    link (1, 74, lowGain);
    // Slot 266 comes after slot 74, so the forget row below has to name CC 74 on channel 1.
    link (3, 10, lowGain);

    // Unlinked, nothing pending: header and learn only.
    EXPECT_EQ (
        rowsOf (ui::makeMidiMenu (*processor, ceiling)),
        (std::vector<MenuRow>{ { 0, "CEILING  |  MIDI", true }, { 1, "MIDI LEARN" + learnHint, false } }));

    // The first link (lowest key) is shown; a learn pending for another control offers cancel.
    map().startLearn (ceiling);
    EXPECT_EQ (rowsOf (ui::makeMidiMenu (*processor, lowGain)),
               (std::vector<MenuRow>{ { 0, "LOW GAIN  |  MIDI", true },
                                      { 1, "MIDI LEARN" + learnHint, false },
                                      { 2, "FORGET MIDI  (CC 74, channel 1)", false },
                                      { 3, "CANCEL MIDI LEARN", false } }));

    // The highest slot, 15 * 128 + 127 = 2047, linked to an action instead of a parameter. The
    // learn started above is still pending, hence the cancel row again.
    link (16, 127, 100002);
    EXPECT_EQ (rowsOf (ui::makeMidiMenu (*processor, 100002)),
               (std::vector<MenuRow>{ { 0, "A / B  |  MIDI", true },
                                      { 1, "MIDI LEARN" + learnHint, false },
                                      { 2, "FORGET MIDI  (CC 127, channel 16)", false },
                                      { 3, "CANCEL MIDI LEARN", false } }));
}

// Choosing learn while another control is waiting replaces that target instead of being refused. A
// learnTarget of -1 means that nothing is pending.
TEST_F (MidiLearnMenu, LearnMovesThePendingLearnAndCancelClearsIt)
{
    const int lowGain = index ("lowGain");
    map().startLearn (index ("limCeiling"));

    ui::chooseMidiMenuItem (*processor, lowGain, 1, recorder());
    EXPECT_EQ (map().learnTarget.load(), lowGain);

    ui::chooseMidiMenuItem (*processor, lowGain, 3, recorder());
    EXPECT_EQ (map().learnTarget.load(), -1);

    ui::chooseMidiMenuItem (*processor, 100000, 1, recorder());
    EXPECT_EQ (map().learnTarget.load(), 100000);

    EXPECT_EQ (joined (statuses),
               joined ({ "MIDI LEARN  |  LOW GAIN  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER",
                         "MIDI LEARN  |  CANCELLED",
                         "MIDI LEARN  |  NEXT PRESET  |  MOVE A KNOB OR FADER ON YOUR "
                         "CONTROLLER" }));
    EXPECT_FALSE (quor::MidiMap::defaultFile().exists()); // learning alone writes nothing
}

TEST_F (MidiLearnMenu, ForgetRemovesEveryLinkOfTheTargetAndRewritesTheMap)
{
    const int lowGain = index ("lowGain");
    const int width = index ("width");
    link (1, 74, lowGain);
    link (3, 10, lowGain);
    link (2, 20, width);
    // Saving first proves that the forget below rewrites an existing file. The links come out in
    // slot order: 74, then 148 (channel 2, CC 20), then 266.
    ASSERT_TRUE (map().saveDefault());
    ASSERT_EQ (joined (savedLinks()), joined ({ "1/74/lowGain", "2/20/width", "3/10/lowGain" }));

    // The menu row names just the first link, yet item 2 drops both links of this target.
    ui::chooseMidiMenuItem (*processor, lowGain, 2, recorder());

    EXPECT_EQ (slot (1, 74), 0);
    EXPECT_EQ (slot (3, 10), 0);
    EXPECT_EQ (slot (2, 20), width + 1);
    EXPECT_EQ (joined (savedLinks()), joined ({ "2/20/width" }));
    EXPECT_EQ (joined (statuses), joined ({ "MIDI  |  LOW GAIN  |  FORGOTTEN" }));
}

TEST_F (MidiLearnMenu, ForgetThatCannotBeSavedSaysSo)
{
    const int lowGain = index ("lowGain");
    link (1, 74, lowGain);
    // A folder with content where the map file belongs: the file cannot be written.
    ASSERT_TRUE (quor::MidiMap::defaultFile().getChildFile ("keep").create().wasOk());

    ui::chooseMidiMenuItem (*processor, lowGain, 2, recorder());

    // A failed write does not bring the link back: memory is already changed, and the status text
    // tells the user about the file.
    EXPECT_EQ (slot (1, 74), 0);
    EXPECT_EQ (joined (statuses), joined ({ "MIDI  |  NOT SAVED  |  LOW GAIN  |  FORGOTTEN" }));
}

TEST_F (MidiLearnMenu, DismissedUnknownChoiceOrTargetChangesNothing)
{
    const int lowGain = index ("lowGain");
    link (1, 74, lowGain);
    map().startLearn (lowGain);

    // A dismissed juce::PopupMenu reports 0. The other ids are not offered by the single-control
    // menu; 3 is left out because it would cancel the pending learn.
    for (int id : { 0, 4, 100, -1 })
        ui::chooseMidiMenuItem (*processor, lowGain, id, recorder());
    // A target that names nothing is neither learned nor forgotten.
    for (int target : { 47, 99999, 100003 })
        for (int id : { 1, 2 })
            ui::chooseMidiMenuItem (*processor, target, id, recorder());

    // The link and the learn from the start have to outlast ten calls: four ids, then three
    // targets with two ids each. Of those targets, 99999 and 100003 lie just outside the actions
    // 100000 and 100002 used in other tests.
    EXPECT_EQ (slot (1, 74), lowGain + 1);
    EXPECT_EQ (map().learnTarget.load(), lowGain);
    EXPECT_TRUE (statuses.isEmpty());
    EXPECT_FALSE (quor::MidiMap::defaultFile().exists());
}

TEST_F (MidiLearnMenu, EmptyStatusCallbackStillActs)
{
    const int lowGain = index ("lowGain");
    link (5, 1, lowGain);

    // An empty std::function throws when called, so each of the three choices has to work without
    // reporting.
    ui::chooseMidiMenuItem (*processor, lowGain, 1, {});
    EXPECT_EQ (map().learnTarget.load(), lowGain);
    ui::chooseMidiMenuItem (*processor, lowGain, 3, {});
    EXPECT_EQ (map().learnTarget.load(), -1);
    ui::chooseMidiMenuItem (*processor, lowGain, 2, {});
    EXPECT_EQ (slot (5, 1), 0);
    EXPECT_TRUE (quor::MidiMap::defaultFile().existsAsFile());
}

// In the list menu, entry i learns with id 100 + 2 * i and forgets with the id after it: PAD Z is
// entry 2, so 104 and 105. A forget row appears only for a linked entry, and the learn ids keep
// their gaps when it is absent.
TEST_F (MidiLearnMenu, ListMenuItemsAndIds)
{
    const std::vector<int> pad = { index ("padX"), index ("padY"), index ("padZ"), index ("padW") };
    link (2, 7, pad[2]);
    // Slot 9 is lower than slot 135 of channel 2, CC 7, so the menu shows this link although it
    // was made second.
    link (1, 9, pad[2]);

    EXPECT_EQ (rowsOf (ui::makeMidiMenuFor (*processor, pad, "PAD")),
               (std::vector<MenuRow>{ { 0, "PAD  |  MIDI", true },
                                      { 100, "MIDI LEARN PAD X" + learnHint, false },
                                      { 102, "MIDI LEARN PAD Y" + learnHint, false },
                                      { 104, "MIDI LEARN PAD Z" + learnHint, false },
                                      { 105, "FORGET MIDI PAD Z  (CC 9, channel 1)", false },
                                      { 106, "MIDI LEARN PAD W" + learnHint, false } }));

    map().startLearn (pad[0]);
    // Cancel keeps id 3 from the single menu and comes last.
    EXPECT_EQ (rowsOf (ui::makeMidiMenuFor (*processor, pad, "PAD")).back(),
               (MenuRow{ 3, "CANCEL MIDI LEARN", false }));
}

TEST_F (MidiLearnMenu, ListMenuChoicesActOnTheRightTarget)
{
    const std::vector<int> pad = { index ("padX"), index ("padY"), index ("padZ"), index ("padW") };
    link (2, 7, pad[2]);
    link (1, 9, pad[2]);
    link (4, 4, pad[3]);

    // Ids outside the list, and low ids other than cancel, do nothing.
    for (int id : { 0, 1, 2, 50, 99, 108, 109 })
        ui::chooseMidiMenuForItem (*processor, pad, id, recorder());
    // Ids 1 and 2 mean learn and forget in the single menu but nothing here. With four entries the
    // last valid id is 107, so 108 is the first one past the end.
    EXPECT_TRUE (statuses.isEmpty());
    EXPECT_EQ (map().learnTarget.load(), -1);
    EXPECT_EQ (map().getLinks().size(), 3u);

    // 105 - 100 = 5: entry 2, and odd, so forget PAD Z. Both of its links go.
    ui::chooseMidiMenuForItem (*processor, pad, 105, recorder());
    EXPECT_EQ (slot (2, 7), 0);
    EXPECT_EQ (slot (1, 9), 0);
    EXPECT_EQ (slot (4, 4), pad[3] + 1);
    // Nothing was saved before, so the forget itself wrote this file, including the PAD W link
    // that had existed only in memory.
    EXPECT_EQ (joined (savedLinks()), joined ({ "4/4/padW" }));

    ui::chooseMidiMenuForItem (*processor, pad, 106, recorder());
    EXPECT_EQ (map().learnTarget.load(), pad[3]);
    ui::chooseMidiMenuForItem (*processor, pad, 3, recorder());
    EXPECT_EQ (map().learnTarget.load(), -1);

    EXPECT_EQ (joined (statuses),
               joined ({ "MIDI  |  PAD Z  |  FORGOTTEN",
                         "MIDI LEARN  |  PAD W  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER",
                         "MIDI LEARN  |  CANCELLED" }));
}

// Ctrl counts with the left and the middle button alike, while shift and alt leave a left click
// ordinary.
TEST (MidiMenuClick, RightButtonOrCtrlAsksForTheMenu)
{
    using M = juce::ModifierKeys;
    const struct
    {
        int flags;
        bool menu;
    } cases[] = {
        { M::leftButtonModifier, false },
        { M::leftButtonModifier | M::shiftModifier, false },
        { M::leftButtonModifier | M::altModifier, false },
        { M::rightButtonModifier, true },
        { M::leftButtonModifier | M::ctrlModifier, true },
        { M::middleButtonModifier | M::ctrlModifier, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::isMidiMenuClick (M (c.flags)), c.menu) << c.flags;
}

// The search starts at the component itself and climbs through its parents. Target 0 is valid, but
// an absent property also converts to 0, so presence has to be tested as well: face has no
// property and must yield control.
TEST (MidiMenuClick, NearestControlWithATargetOfZeroOrMore)
{
    juce::Component outer, control, face, unlearnable;
    outer.addChildComponent (control);
    control.addChildComponent (face);
    outer.addChildComponent (unlearnable);
    outer.getProperties().set ("midiTarget", 7);
    control.getProperties().set ("midiTarget", 0);
    unlearnable.getProperties().set ("midiTarget", -1);

    EXPECT_EQ (ui::findMidiControl (&face), &control);
    EXPECT_EQ (ui::findMidiControl (&control), &control);
    EXPECT_EQ (ui::findMidiControl (&unlearnable), &outer);
    // An absent property must not pass for target 0, so the climb now ends with nothing found.
    outer.getProperties().remove ("midiTarget");
    EXPECT_EQ (ui::findMidiControl (&unlearnable), nullptr);
    EXPECT_EQ (ui::findMidiControl (nullptr), nullptr);
}
