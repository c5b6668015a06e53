/*
 * Covers the map that links MIDI controllers to parameters and actions: its slots in memory, its
 * XML file, learning from incoming controllers and the names shown for targets. The map is a flat
 * array with one slot per channel and controller. A slot holds the target number plus one, so 0
 * means no link; parameters count from 0 and actions from 100000. Slots are filled by fromTree, or
 * by startLearn followed by a controller message, after which runBackgroundTasks saves the link
 * and reports it in the status line. The fixture removes the product folder around each test,
 * since a leftover file would be read by the next processor built.
 */
#include "engine/MasterProcessor.h"
#include "engine/MidiMap.h"

#include <gtest/gtest.h>

namespace
{
// Every test starts and ends without a product folder (HOME is a temporary folder).
class MidiMapFile : public ::testing::Test
{
protected:
    // GoogleTest builds the fixture's members before calling SetUp, so the processor has already
    // looked for its file by then. The clean-up in TearDown is what lets the next test's processor
    // start without one.
    void SetUp() override { vantrel().deleteRecursively(); }
    void TearDown() override { vantrel().deleteRecursively(); }

    static juce::File vantrel()
    {
        // Two levels up from the map file, past the product's own folder, so deleting it removes
        // presets and templates stored there as well.
        return quor::MidiMap::defaultFile().getParentDirectory().getParentDirectory();
    }

    // The key is "param" or "action". The value is a var so that a row can pass a number or text
    // and exercise both ways of reading it.
    static juce::ValueTree link (int channel, int cc, const char* key, const juce::var& value)
    {
        juce::ValueTree t ("LINK");
        t.setProperty ("channel", channel, nullptr);
        t.setProperty ("cc", cc, nullptr);
        t.setProperty (key, value, nullptr);
        return t;
    }

    // Copies of a ValueTree share one node, and a node has a single parent, so pass links that are
    // not already part of another tree.
    static juce::ValueTree mapOf (std::initializer_list<juce::ValueTree> links)
    {
        juce::ValueTree tree ("MIDI_MAP");
        for (auto l : links)
            tree.appendChild (l, nullptr);
        return tree;
    }

    static int slotOf (const quor::MidiMap& map, int channel, int cc)
    {
        // Channels count from 1 and have 128 controllers each: channel 2, cc 20 is slot 148, and
        // channel 16, cc 127 is the last one, 2047.
        return map.slots[(channel - 1) * 128 + cc].load();
    }

    MasterProcessor processor;
    // Refers into the processor, so it must stay declared after it: members are initialised in
    // order of declaration.
    quor::MidiMap& map = *processor.midiMap;
};
} // namespace

TEST_F (MidiMapFile, PlaceAndFormatByteForByte)
{
    EXPECT_EQ (quor::MidiMap::defaultFile(), juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                                                 .getChildFile ("Vantrel/QUOR DAZURE/MIDI Map.xml"));
    EXPECT_EQ (map.productName, "QUOR DAZURE");

    // Empty map: the single empty element.
    ASSERT_TRUE (map.saveDefault());
    EXPECT_EQ (quor::MidiMap::defaultFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MIDI_MAP/>\r\n");

    // Passed out of order on purpose of the check: the file lists links by slot, here 7, 148 and
    // 2047. Actions are written as their bare number, 2, and not as 100002.
    map.fromTree (mapOf ({ link (2, 20, "action", 2), link (1, 7, "param", "limGain"),
                           link (16, 127, "param", "mbHighThresh") }),
                  true);
    EXPECT_EQ (quor::MidiMap::defaultFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<MIDI_MAP>\r\n"
               "  <LINK channel=\"1\" cc=\"7\" param=\"limGain\"/>\r\n"
               "  <LINK channel=\"2\" cc=\"20\" action=\"2\"/>\r\n"
               "  <LINK channel=\"16\" cc=\"127\" param=\"mbHighThresh\"/>\r\n"
               "</MIDI_MAP>\r\n");

    // A new processor reads it back without rewriting it (a rewrite would bring back CR LF).
    const auto handWritten = quor::MidiMap::defaultFile().loadFileAsString().replace ("\r\n", "\n");
    // The last argument keeps the bare LF endings; the default would write CR LF and the
    // comparison at the end could no longer reveal a rewrite.
    ASSERT_TRUE (quor::MidiMap::defaultFile().replaceWithText (handWritten, false, false, "\n"));
    MasterProcessor again;
    const auto links = again.midiMap->getLinks();
    ASSERT_EQ (links.size(), 3u);
    EXPECT_EQ (links[0].targetId, 37); // limGain
    EXPECT_EQ (links[1].targetId, 100002);
    EXPECT_EQ (links[2].targetId, 25); // mbHighThresh
    EXPECT_EQ (quor::MidiMap::defaultFile().loadFileAsString(), handWritten);
}

// The file is read once at start-up and never rewritten there; one that cannot be used leaves
// the map empty.
TEST_F (MidiMapFile, StartUpTakesOnlySoundFiles)
{
    std::string many ("<MIDI_MAP");
    // The names a0 to a65535 all differ, since repeated attribute names would not be well-formed
    // XML.
    for (int k = 0; k < 65536; ++k)
        many += " a" + std::to_string (k) + "=\"1\"";
    const juce::String manyAttributes (many + "/>");
    // Takes Base64 because these bytes are not valid UTF-8 and have to reach the file unchanged.
    auto fromBase64 = [] (const char* text)
    {
        juce::MemoryOutputStream out;
        juce::Base64::convertFromBase64 (out, text);
        return out.getMemoryBlock();
    };
    auto textOf = [] (const juce::String& text)
    { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        int links;
    } cases[] = {
        { "overlong UTF-8 that reads as markup", fromBase64 ("PHI+IMC8P3BpID8+LTwvcj4="), 0 },
        { "channel with a huge exponent",
          textOf ("<MIDI_MAP><LINK channel=\"1e4294967297\" cc=\"7\" param=\"limGain\"/></MIDI_MAP>"), 0 },
        { "controller as a fraction",
          textOf ("<MIDI_MAP><LINK channel=\"1\" cc=\"7.5\" param=\"limGain\"/></MIDI_MAP>"), 0 },
        { "65536 root attributes", textOf (manyAttributes), 0 },
        { "root of another type", textOf ("<MAP><LINK channel=\"1\" cc=\"7\" param=\"limGain\"/></MAP>"), 0 },
        { "plain text reads as 0",
          textOf ("<MIDI_MAP><LINK channel=\"abc\" cc=\"7\" param=\"limGain\"/>"
                  "<LINK channel=\"2\" cc=\"99999999999\" action=\"1\"/></MIDI_MAP>"),
          2 },
    };
    const auto file = quor::MidiMap::defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // A number with an exponent or a fraction yields no link, whereas plain text counts as 0 and
    // is then limited to the valid range. The row with two links must stay last, because the
    // checks after the loop read the file it leaves behind.
    for (const auto& c : cases)
    {
        // Written and compared as raw bytes, because going through a string could alter line
        // endings or malformed characters and blur whether start-up touched the file.
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        MasterProcessor fresh;
        EXPECT_EQ ((int) fresh.midiMap->getLinks().size(), c.links) << c.what;
        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (after, c.bytes) << c.what;
    }
    MasterProcessor last;
    // limGain is parameter 37, so its slot holds 38.
    EXPECT_EQ (slotOf (*last.midiMap, 1, 7), 38);       // channel "abc": 1
    EXPECT_EQ (slotOf (*last.midiMap, 2, 127), 100002); // cc saturates, then is limited
}

TEST_F (MidiMapFile, FromTreeTable)
{
    struct Row
    {
        const char* what;
        juce::ValueTree tree;
        // The complete list of filled slots for the row; the loop below counts the whole array, so
        // a stray link fails too.
        std::vector<std::pair<int, int>> slots; // key, slot value
    };
    juce::ValueTree bare ("LINK"); // no property at all: channel 1, cc 0, but no target
    // Text is converted: "abc" becomes 0 and is raised to channel 1, and "12" becomes controller
    // 12. With width as parameter 34, slot 12 holds 35.
    juce::ValueTree textual ("LINK");
    textual.setProperty ("channel", "abc", nullptr);
    textual.setProperty ("cc", "12", nullptr);
    textual.setProperty ("param", "width", nullptr);
    // The child's type name is not checked. Channel 3, cc 4 gives slot 2 * 128 + 4 = 260.
    juce::ValueTree otherType ("SOMETHING");
    otherType.setProperty ("channel", 3, nullptr);
    otherType.setProperty ("cc", 4, nullptr);
    otherType.setProperty ("param", "inputGain", nullptr);

    // Channel and controller are limited, so 0 and -5 become channel 1, cc 0 (slot 0), and 20 and
    // 300 become channel 16, cc 127 (slot 2047). Actions are never limited: anything but a whole
    // number from 0 to 2 drops the link, though spaces around it, a plus sign or 1.0 are accepted.
    // Action 2 is target 100002 and is stored as 100003.
    const Row rows[] = {
        { "last child on a key wins",
          mapOf ({ link (1, 7, "param", "lowGain"), link (1, 7, "param", "highGain") }),
          { { 7, 10 } } },
        { "channels and controllers are limited",
          mapOf ({ link (0, -5, "param", "inputGain"), link (20, 300, "param", "eqOn") }),
          { { 0, 1 }, { 2047, 2 } } },
        { "action 2 on channel 16 cc 127", mapOf ({ link (16, 127, "action", 2) }), { { 2047, 100003 } } },
        { "actions outside 0 to 2 are skipped",
          mapOf ({ link (1, 1, "action", 7), link (1, 2, "action", -1), link (1, 3, "action", 2147483647),
                   link (1, 4, "action", 0) }),
          { { 4, 100001 } } },
        { "an action that is not a whole number is skipped, not read as 0",
          mapOf ({ link (1, 1, "action", "abc"), link (1, 2, "action", ""), link (1, 3, "action", "2x"),
                   link (1, 4, "action", "1.5"), link (1, 5, "action", 0.5),
                   link (1, 6, "action", "99999999999"), link (1, 7, "action", " 1 "),
                   link (1, 8, "action", "+2"), link (1, 9, "action", 1.0) }),
          { { 7, 100002 }, { 8, 100003 }, { 9, 100002 } } },
        { "unknown parameter and no target are skipped", mapOf ({ link (1, 5, "param", "nope"), bare }), {} },
        { "non-numeric channel reads as 1, any child type counts",
          mapOf ({ textual, otherType }),
          { { 12, 35 }, { 260, 1 } } },
        { "action wins over param",
          mapOf ({ []
                   {
                       // One link carrying both keys. Action 1 becomes target 100001, stored as
                       // 100002; had width won, the slot would hold 35.
                       auto t = link (1, 9, "param", "width");
                       t.setProperty ("action", 1, nullptr);
                       return t;
                   }() }),
          { { 9, 100002 } } },
    };
    for (const auto& row : rows)
    {
        // Puts a link in slot 517 first. If fromTree merged instead of replacing, the count below
        // would be one too high.
        map.fromTree (mapOf ({ link (5, 5, "param", "limOn") }), false); // something to replace
        map.fromTree (row.tree, false);
        int filled = 0;
        for (int key = 0; key < quor::MidiMap::numKeys; ++key)
            filled += map.slots[key].load() != 0 ? 1 : 0;
        EXPECT_EQ (filled, (int) row.slots.size()) << row.what;
        for (auto [key, value] : row.slots)
            EXPECT_EQ (map.slots[key].load(), value) << row.what << ", key " << key;
    }
    EXPECT_FALSE (quor::MidiMap::defaultFile().exists()); // save false writes nothing
}

TEST_F (MidiMapFile, ATreeOfAnotherTypeChangesNothing)
{
    map.fromTree (mapOf ({ link (1, 7, "param", "limGain") }), false);
    // A different type and an invalid tree are ignored, even with saving requested. This differs
    // from a MIDI_MAP tree without usable links, which empties the map.
    for (const auto& tree : { juce::ValueTree ("PARAMS"), juce::ValueTree() })
    {
        map.fromTree (tree, true);
        EXPECT_EQ (slotOf (map, 1, 7), 38);
        EXPECT_EQ (map.getLinks().size(), 1u);
        EXPECT_FALSE (quor::MidiMap::defaultFile().exists());
    }
}

TEST_F (MidiMapFile, LinksOrderAndFind)
{
    map.slots[300].store (11); // target 10 on channel 3, cc 44
    map.slots[5].store (11);
    map.slots[127].store (1);
    map.slots[128].store (2);
    const auto links = map.getLinks();
    ASSERT_EQ (links.size(), 4u);
    EXPECT_EQ (links[0].channel, 1);
    EXPECT_EQ (links[0].cc, 5);
    EXPECT_EQ (links[1].cc, 127); // channel 1 cc 127 before channel 2 cc 0
    EXPECT_EQ (links[2].channel, 2);
    EXPECT_EQ (links[2].cc, 0);
    EXPECT_EQ (links[3].targetId, 10);

    int channel = 0, cc = 0;
    // Target 10 sits in slots 5 and 300; the lowest slot is the one reported.
    ASSERT_TRUE (map.findLink (10, channel, cc));
    EXPECT_EQ (channel, 1);
    EXPECT_EQ (cc, 5);
    // Slots 5 and 300 hold the value 11, but that stands for target 10. Comparing without the
    // offset would find a link here.
    EXPECT_FALSE (map.findLink (11, channel, cc));
    EXPECT_FALSE (map.findLink (-1, channel, cc)); // an empty slot is not a link of target -1
}

TEST_F (MidiMapFile, LearnForgetAndForgetAll)
{
    map.fromTree (mapOf ({ link (1, 1, "param", "limGain"), link (1, 2, "param", "limGain"),
                           link (1, 9, "action", 0) }),
                  false);
    EXPECT_EQ (map.getLinks().size(), 3u); // one target may hold two controllers from a file

    map.startLearn (37);
    EXPECT_EQ (map.learnTarget.load(), 37);
    // Controller value 0 completes the learn as well. The target's earlier controllers, 1 and 2,
    // are released, so a learned target ends up with a single controller.
    map.handleController (1, 3, 0);
    EXPECT_EQ (slotOf (map, 1, 1), 0);
    EXPECT_EQ (slotOf (map, 1, 2), 0);
    EXPECT_EQ (slotOf (map, 1, 3), 38);
    // Also stored plus one: slot 3 gives 4, leaving 0 to mean that nothing was learned.
    EXPECT_EQ (map.lastLearned.load(), 4);
    EXPECT_EQ (map.learnTarget.load(), -1);

    // Invalid targets cannot be armed; cancel disarms.
    for (int bad : { -1, 47, 99999, 100003, std::numeric_limits<int>::max() })
    {
        map.startLearn (bad);
        EXPECT_EQ (map.learnTarget.load(), -1) << bad;
    }
    map.startLearn (100002);
    map.cancelLearn();
    EXPECT_EQ (map.learnTarget.load(), -1);

    // Clears the target's link and writes the file straight away; the action on cc 9 has to
    // survive in both places.
    EXPECT_TRUE (map.forget (37));
    EXPECT_EQ (slotOf (map, 1, 3), 0);
    EXPECT_EQ (slotOf (map, 1, 9), 100001);
    ASSERT_TRUE (quor::MidiMap::defaultFile().existsAsFile());
    EXPECT_TRUE (quor::MidiMap::defaultFile().loadFileAsString().contains ("action=\"0\""));

    // Writes an empty map instead of deleting the file.
    EXPECT_TRUE (map.forgetAll());
    EXPECT_TRUE (map.getLinks().empty());
    EXPECT_TRUE (quor::MidiMap::defaultFile().loadFileAsString().contains ("<MIDI_MAP/>"));
}

TEST_F (MidiMapFile, AFailedWriteIsReportedAsSuch)
{
    // A file where the product folder should be: the folder cannot be made.
    ASSERT_TRUE (vantrel().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (vantrel().replaceWithText ("in the way"));
    map.fromTree (mapOf ({ link (1, 7, "param", "lowGain") }), true);
    EXPECT_FALSE (map.saveDefault());
    // Target 3 has no link here (lowGain is 4), so the map in memory stays as it was.
    EXPECT_FALSE (map.forget (3));
    EXPECT_FALSE (quor::MidiMap::defaultFile().exists());
    EXPECT_EQ (slotOf (map, 1, 7), 5); // the links stay in memory

    // A completed learn is then not reported as a saved link.
    map.startLearn (4);
    // Learns the same target on the same controller, so the slot keeps its value and the failed
    // save is what changes the message.
    map.handleController (1, 7, 100);
    processor.runBackgroundTasks();
    EXPECT_EQ (processor.statusLine, "MIDI  |  NOT SAVED  |  LOW GAIN  <  CC 7, CHANNEL 1");
    vantrel().deleteFile();
}

TEST_F (MidiMapFile, CompletedLearnIsSavedAndReported)
{
    map.startLearn (4); // lowGain
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 0);
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    processor.processBlock (buffer, midi);
    // processBlock just records the learn, as slot 7 plus one. File access and text building wait
    // for runBackgroundTasks, since they do not belong in audio processing.
    EXPECT_EQ (processor.statusLine, "");
    processor.runBackgroundTasks();
    EXPECT_EQ (processor.statusLine, "MIDI  |  LOW GAIN  <  CC 7, CHANNEL 1");
    EXPECT_EQ (map.lastLearned.load(), 0); // taken once
    EXPECT_TRUE (quor::MidiMap::defaultFile().loadFileAsString().contains ("param=\"lowGain\""));

    // A marker text: a second run without a new learn must not report the old link again.
    processor.statusLine = "other";
    processor.runBackgroundTasks();
    EXPECT_EQ (processor.statusLine, "other");
}

TEST_F (MidiMapFile, TargetNames)
{
    // Parameter and action names at the edges of both ranges; numbers in between give an empty
    // name. Taking 100000 from the smallest int would overflow, so the range has to be checked
    // before subtracting.
    const std::pair<int, const char*> rows[] = {
        { 100000, "NEXT PRESET" },
        { 100001, "PREVIOUS PRESET" },
        { 100002, "A / B" },
        { 100003, "" },
        { 47, "" },
        { -1, "" },
        { 40, "TARGET" },
        { 2, "LOW CUT" },
        { 41, "BYPASS (DELAY-COMPENSATED)" },
        { 43, "PAD X" },
        { std::numeric_limits<int>::min(), "" },
    };
    for (auto [target, name] : rows)
        EXPECT_EQ (processor.describeMidiTarget (target), name) << target;
    // Takes the bare action number, 0 to 2, without the 100000 offset.
    EXPECT_EQ (MasterProcessor::getMidiActionName (3), "");
    EXPECT_EQ (MasterProcessor::getMidiActionName (-1), "");
}
