/*
 * Checks that a MasterProcessor can be saved to bytes and restored from them, and that a refused
 * block leaves it as it was. The helpers wrap XML text in the binary layout and unwrap it again,
 * so a test can save a processor, edit the text, load the result and look at the fields, the
 * parameter values or the next saved bytes. Parameters, MIDI links and settings, pad data, preset
 * names and undo history are all covered, along with the MIDI map file that a load may write. The
 * last tests check the user folders and the file names proposed for presets.
 */
#include "engine/MasterProcessor.h"
#include "io/FileName.h"
#include "tests/engine/ProcessorFixture.h"

#include <cmath>
#include <cstring>

namespace
{
juce::MemoryBlock stateOf (MasterProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// State bytes in the framework's layout around the given text.
juce::MemoryBlock bytesOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    // The length counts the text alone, without the closing zero, and is written low byte first.
    // For "<PARAMS/>", 9 bytes of text, the block has 4 + 4 + 9 + 1 = 18 bytes.
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    // Trims the block to the bytes written. The stream grows it in larger steps, so without this
    // the block could end in spare bytes that are not part of the state.
    out.flush();
    return block;
}

// Drops the 8 header bytes and the closing zero, hence size minus 9: a block of 18 bytes holds 9
// bytes of text. The block must have at least 9 bytes.
juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// setStateInformation returns nothing, so a caller learns whether the state was taken by looking
// at the processor afterwards.
void load (MasterProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Channels count from 1 and controllers from 0, giving 16 * 128 = 2048 slots. Channel 2,
// controller 20 is slot 148.
int slotOf (int channel, int cc)
{
    return (channel - 1) * 128 + cc;
}
} // namespace

// The helpers bring the processor into a state where a lost or changed field shows, and record
// that state so it can be compared after a load.
class PluginState : public ProcessorFixture
{
protected:
    // Settings that differ from a fresh processor's in every part of the state.
    void makeDistinct()
    {
        setNonDefaults();
        set ("bypass", 1.0f);
        set ("padX", 0.2f);
        // From here on the values live outside the parameter list, so each needs its own place in
        // the saved state.
        processor->genreIndex = 3;
        processor->factoryIndex = 77;
        processor->currentPresetName = "My Mix";
        processor->midiChannel = 5;
        processor->programChangeOn = false;
        processor->midiThru = true;
        processor->midiOutChannel = 9;
        // A slot holds the parameter index plus one, so parameter 37 is stored as 38.
        processor->midiMap->slots[slotOf (1, 7)] = 37 + 1; // limGain
        // Values of this size name an action instead of a parameter: 100003 is written to the XML
        // as action 2.
        processor->midiMap->slots[slotOf (2, 20)] = 100002 + 1;
        // Other tests search the saved text for size="0.3", so changing this number means changing
        // them too.
        processor->padEngine->set ("size", 0.3);
    }

    // Everything a state load may change, to compare before and after a refused load.
    struct Snapshot
    {
        std::map<juce::String, float> params;
        int genre, factory, channel, outChannel;
        bool programChange, thru;
        juce::String name;
        juce::ValueTree midiMap;
        bool canUndo;
        // Loading a state with a MIDI map also writes the map file, so a refused load must not
        // make one appear.
        bool mapFileExists;

        bool operator== (const Snapshot& o) const
        {
            // ValueTree's own == asks whether two handles share the same data. isEquivalentTo
            // compares the content, which is what matters for two trees built separately.
            return params == o.params && genre == o.genre && factory == o.factory && channel == o.channel &&
                   outChannel == o.outChannel && programChange == o.programChange && thru == o.thru &&
                   name == o.name && midiMap.isEquivalentTo (o.midiMap) && canUndo == o.canUndo &&
                   mapFileExists == o.mapFileExists;
        }
    };

    // The values fill Snapshot in the order of its members. Four of them in a row are ints, so the
    // compiler would not notice two that were swapped.
    Snapshot snapshot() const
    {
        auto& p = *processor;
        return { values(),
                 p.genreIndex.load(),
                 p.factoryIndex.load(),
                 p.midiChannel.load(),
                 p.midiOutChannel.load(),
                 p.programChangeOn.load(),
                 p.midiThru.load(),
                 p.currentPresetName,
                 p.midiMap->toTree(),
                 p.undoManager.canUndo(),
                 quor::MidiMap::defaultFile().existsAsFile() };
    }

    // A processor with distinct settings and one undo step, as a user has it mid-session.
    void prepareSession()
    {
        makeDistinct();
        // Opens a transaction so that the next change forms an undo step.
        processor->undoManager.beginNewTransaction ("KNOB");
        // The new value reaches the value tree, and with it the undo history, when copyState
        // flushes the parameters. Without that call canUndo could still be false below.
        set ("satDrive", 7.0f);
        (void) processor->apvts.copyState();
        ASSERT_TRUE (processor->undoManager.canUndo());
    }
};

TEST_F (PluginState, BytesRoundTripExactlyAndLeaveNoUndoHistory)
{
    makeDistinct();
    const auto saved = stateOf (*processor);
    const auto before = values();
    // Copied because a ValueTree is a handle to shared data, which would follow later changes of
    // the processor.
    const auto pad = processor->apvts.state.getChildWithName ("PAD").createCopy();

    MasterProcessor fresh;
    // Gives the new processor an undo step of its own, so the checks below show that loading
    // clears history and not just that none was made.
    fresh.undoManager.beginNewTransaction ("KNOB");
    fresh.apvts.getParameter ("width")->setValueNotifyingHost (0.1f);
    (void) fresh.apvts.copyState();
    load (fresh, saved);

    // Compared for exact equality: a float must survive the way through text without losing a bit.
    for (const auto& [id, v] : before)
        EXPECT_EQ (fresh.apvts.getRawParameterValue (id)->load(), v) << id;
    EXPECT_EQ (fresh.genreIndex.load(), 3);
    EXPECT_EQ (fresh.factoryIndex.load(), 77);
    EXPECT_EQ (fresh.currentPresetName, "My Mix");
    EXPECT_EQ (fresh.midiChannel.load(), 5);
    EXPECT_FALSE (fresh.programChangeOn.load());
    EXPECT_TRUE (fresh.midiThru.load());
    EXPECT_EQ (fresh.midiOutChannel.load(), 9);
    EXPECT_EQ (fresh.midiMap->slots[slotOf (1, 7)].load(), 38);
    EXPECT_EQ (fresh.midiMap->slots[slotOf (2, 20)].load(), 100003);
    EXPECT_EQ (fresh.midiMap->getLinks().size(), 2u);
    EXPECT_TRUE (fresh.apvts.state.getChildWithName ("PAD").isEquivalentTo (pad));
    EXPECT_FALSE (fresh.undoManager.canUndo());
    EXPECT_FALSE (fresh.undoManager.canRedo());

    // The restored processor writes the very same bytes, and the map file holds the map.
    EXPECT_EQ (stateOf (fresh), saved);
    // Loading a state that holds a MIDI map also stores the map in the default file, which must
    // then match the processor that saved it.
    auto file = juce::parseXML (quor::MidiMap::defaultFile());
    ASSERT_NE (file, nullptr);
    EXPECT_TRUE (juce::ValueTree::fromXml (*file).isEquivalentTo (processor->midiMap->toTree()));
}

TEST_F (PluginState, AFullMidiMapStillLoads)
{
    // Fills all 16 * 128 slots with parameter links. The remainder keeps the stored values between
    // 1 and 47; slot 2047 gets 2047 % 47 + 1 = 27.
    for (int key = 0; key < 2048; ++key)
        processor->midiMap->slots[key] = key % 47 + 1;
    const auto saved = stateOf (*processor);

    MasterProcessor fresh;
    load (fresh, saved);
    ASSERT_EQ (fresh.midiMap->getLinks().size(), 2048u);
    EXPECT_EQ (fresh.midiMap->slots[2047].load(), 2047 % 47 + 1);
}

// A state is taken only when what the processor then writes reads back: the writer adds a child
// for every parameter the state lacks and writes its text escaped, so a state within the reader's
// limits may still write one beyond them.
TEST_F (PluginState, AStateIsTakenOnlyWhenItsWrittenFormReadsBack)
{
    prepareSession();
    auto withoutParams = juce::ValueTree::fromXml (xmlTextOf (stateOf (*processor)));
    ASSERT_TRUE (withoutParams.isValid());
    int params = 0;
    // Runs from the last child to the first, because removing one shifts the children after it.
    for (int k = withoutParams.getNumChildren(); --k >= 0;)
        if (withoutParams.getChild (k).hasType ("PARAM"))
        {
            withoutParams.removeChild (k, nullptr);
            ++params;
        }
    // Counts the tree's nodes including the root, each of which becomes one XML element. A work
    // list takes the place of recursion.
    auto elementsOf = [] (const juce::ValueTree& t)
    {
        int n = 0;
        std::vector<juce::ValueTree> work{ t };
        while (!work.empty())
        {
            auto e = work.back();
            work.pop_back();
            ++n;
            for (const auto& c : e)
                work.push_back (c);
        }
        return n;
    };
    // Unknown children are kept and written back.
    auto padded = [&] (int children)
    {
        auto t = withoutParams.createCopy();
        for (int k = 0; k < children; ++k)
            t.appendChild (juce::ValueTree ("X"), nullptr);
        return bytesOf (t.createXml()->toString (juce::XmlElement::TextFormat().singleLine()));
    };
    // Number of elements that can be added to the state without parameters before the reader's
    // limit is reached. A state padded by this much can be read, but saving adds the parameters
    // again and goes over by exactly their number; padding by room - params leaves space for them.
    const int room = quor::XmlLimits{}.maxElements - elementsOf (withoutParams);
    auto withName = [&] (const std::string& name)
    {
        auto text = xmlTextOf (stateOf (*processor));
        const auto at = text.indexOf ("presetName=\"");
        // presetName=" is 12 characters long, so the search for the closing quote starts at the
        // first character of the value.
        const auto end = text.indexOfChar (at + 12, '"');
        // Single quotes around the value let the name hold raw double quotes. Escaped as &quot;
        // each takes six bytes, so a name of 1 MiB is written as 6 MiB, and one of 500 KiB as
        // about 3 MiB.
        return bytesOf (text.substring (0, at) + "presetName='" + juce::String (name) + "'" +
                        text.substring (end + 1));
    };

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool taken;
    } rows[] = {
        { "as many elements as the writer can add to", padded (room - params), true },
        // Read within the element limit, written one child a parameter beyond it.
        { "as many elements as the reader takes", padded (room), false },
        { "a name that grows when escaped", withName (std::string (1024 * 1024, '"')), false },
        { "a name as long once escaped", withName (std::string (500 * 1024, '"')), true },
    };
    for (const auto& row : rows)
    {
        MasterProcessor fresh;
        const auto before = stateOf (fresh);
        // Called directly because it returns whether the state was taken, which
        // setStateInformation does not.
        const bool taken = fresh.restoreStateBytes (row.bytes.getData(), (int) row.bytes.getSize());
        EXPECT_EQ (taken, row.taken) << row.what;
        if (!taken)
        {
            // Comparing the saved bytes covers every saved field at once: a refused state must
            // leave no trace.
            EXPECT_EQ (stateOf (fresh), before) << row.what;
            continue;
        }
        // What was taken must be accepted again in its written form, and saving that once more
        // must give the same bytes, so the state settles after one trip.
        const auto written = stateOf (fresh);
        MasterProcessor again;
        EXPECT_TRUE (again.restoreStateBytes (written.getData(), (int) written.getSize())) << row.what;
        EXPECT_EQ (stateOf (again), written) << row.what;
    }
}

TEST_F (PluginState, BytesAreTheFrameworksBinaryXmlWithMidiChildrenLast)
{
    makeDistinct();
    const auto block = stateOf (*processor);
    const auto* b = static_cast<const unsigned char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (b, "VC2!", 4), 0);
    // The length field must leave out the 8 header bytes and the closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (b[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS "))
        << text.substring (0, 80);
    // The whole document is one line, without line breaks between elements.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.0.6");
    EXPECT_EQ (xml->getIntAttribute ("program"), 3);
    EXPECT_EQ (xml->getIntAttribute ("factory"), 77);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "My Mix");

    const int n = xml->getNumChildElements();
    ASSERT_GE (n, 49); // 47 parameters, PAD, the two MIDI children
    // The two MIDI children are looked up by position from the end, since their place after
    // everything else is part of what is checked.
    auto* map = xml->getChildElement (n - 2);
    auto* settings = xml->getChildElement (n - 1);
    EXPECT_TRUE (map->hasTagName ("MIDI_MAP"));
    ASSERT_EQ (map->getNumChildElements(), 2);
    // Links are written in slot order: channel 1, controller 7 is slot 7 and comes before channel
    // 2, controller 20 at slot 148.
    EXPECT_EQ (map->getChildElement (0)->getStringAttribute ("param"), "limGain");
    EXPECT_EQ (map->getChildElement (1)->getIntAttribute ("action"), 2);
    ASSERT_TRUE (settings->hasTagName ("MIDI_SETTINGS"));
    ASSERT_EQ (settings->getNumAttributes(), 4);
    // Attributes are compared by index, so their order counts as well as their values. Booleans
    // are written as 0 and 1.
    const char* order[] = { "channel", "programChange", "thru", "outChannel" };
    const char* written[] = { "5", "0", "1", "9" };
    for (int a = 0; a < 4; ++a)
    {
        EXPECT_EQ (settings->getAttributeName (a), order[a]);
        EXPECT_EQ (settings->getAttributeValue (a), written[a]);
    }
    // getChildByName returns the first match. Getting the last children back proves that there is
    // no earlier copy of either.
    EXPECT_EQ (xml->getChildByName ("MIDI_MAP"), map);
    EXPECT_EQ (xml->getChildByName ("MIDI_SETTINGS"), settings);
}

TEST_F (PluginState, MalformedInputChangesNothing)
{
    prepareSession();
    const auto valid = xmlTextOf (stateOf (*processor));
    const auto session = snapshot();

    // A valid state with one attribute replaced, or a tag inserted before the root closes.
    auto withAttribute = [&valid] (const juce::String& from, const juce::String& to)
    {
        // If the searched text were missing, the replacement would do nothing and the row would
        // load a valid state. Replacements that end in x=" move the rest of the old value into a
        // harmless attribute: value="142.5" becomes value="nan" x=".5", so the number is the only
        // thing wrong.
        EXPECT_TRUE (valid.contains (from)) << from;
        return bytesOf (valid.replaceFirstOccurrenceOf (from, to));
    };
    // The root's closing tag occurs once, so the child is inserted once, as the last one.
    auto withChild = [&valid] (const juce::String& child)
    { return bytesOf (valid.replace ("</PARAMS>", child + "</PARAMS>")); };
    auto raw = [] (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock block;
        for (int b : bytes)
            block.append (&b, 1);
        return block;
    };
    // Overwrites the four length bytes after the magic and leaves the text alone. Text and closing
    // zero together are one byte longer than the correct length, so a length two too large is the
    // first that runs past the block.
    auto withLength = [&valid] (juce::uint32 length)
    {
        auto block = bytesOf (valid);
        auto* b = static_cast<char*> (block.getData());
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        std::memcpy (b + 4, &le, 4);
        return block;
    };
    // The header keeps claiming the full length while the end of the block is missing.
    auto truncated = [&valid] (size_t cut)
    {
        auto block = bytesOf (valid);
        block.setSize (block.getSize() - cut);
        return block;
    };
    // A hundred thousand open elements: a reader that called itself for each level could run out
    // of stack here.
    const auto deep = juce::String::repeatedString ("<PARAMS>", 100000);
    // A small sound state, loaded after all the broken ones.
    const auto fresh = bytesOf ("<PARAMS program=\"2\"><MIDI_SETTINGS channel=\"3\"/></PARAMS>");

    // Each row is meant to break one rule: the byte header, the text encoding, the XML syntax, the
    // root type, the form of a number or a limit. Several put a valid change beside the broken
    // part, so taking over half of a state would show up in the snapshot.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "nothing", {} },
        { "eight bytes", raw ({ 'V', 'C', '2', '!', 4, 0, 0, 0 }) },
        { "wrong magic",
          [&]
          {
              auto b = bytesOf (valid);
              static_cast<char*> (b.getData())[0] = 'X';
              return b;
          }() },
        { "zero length", withLength (0) },
        { "absurd length", withLength (0xfffffff0u) },
        { "length with the sign bit", withLength (0x80000000u) },
        { "length past the block", withLength ((juce::uint32) valid.getNumBytesAsUTF8() + 2) },
        { "truncated text", truncated (40) },
        { "not XML", bytesOf ("hello, this is not a state") },
        { "empty text", bytesOf (" ") },
        { "unclosed root", bytesOf ("<PARAMS program=\"1\">") },
        { "invalid UTF-8", bytesOf (valid.replace ("My Mix", "My\xc3\x28Mix")) },
        { "zero byte inside",
          [&]
          {
              auto b = bytesOf (valid);
              // Byte 40 is character 32 of the text, after the 8 header bytes, so the text would
              // end early for a reader that stops at a zero.
              static_cast<char*> (b.getData())[40] = 0;
              return b;
          }() },
        { "root of another type with MIDI children",
          bytesOf (
              "<FOO><MIDI_SETTINGS channel=\"3\" programChange=\"0\"/><MIDI_MAP><LINK channel=\"1\" cc=\"1\" "
              "param=\"width\"/></MIDI_MAP></FOO>") },
        { "value nan", withAttribute ("id=\"width\" value=\"142", "id=\"width\" value=\"nan\" x=\"") },
        { "value inf", withAttribute ("id=\"limGain\" value=\"", "id=\"limGain\" value=\"inf\" x=\"") },
        { "value -inf", withAttribute ("id=\"midQ\" value=\"", "id=\"midQ\" value=\"-inf\" x=\"") },
        { "value beyond double",
          withAttribute ("id=\"lowCut\" value=\"", "id=\"lowCut\" value=\"1e999\" x=\"") },
        { "value nan on a child of another type", withChild ("<JUNK id=\"width\" value=\"NaN\"/>") },
        { "program nan", withAttribute ("program=\"3\"", "program=\"nan\"") },
        { "factory inf", withAttribute ("factory=\"77\"", "factory=\"inf\"") },
        { "MIDI channel nan",
          withAttribute ("channel=\"5\" programChange", "channel=\"nan\" programChange") },
        { "MIDI link cc inf", withAttribute ("cc=\"7\"", "cc=\"inf\"") },
        { "pad value nan", withAttribute ("<PAD ", "<PAD size2=\"nan\" ") },
        { "document type with an entity",
          bytesOf ("<!DOCTYPE PARAMS [<!ENTITY x \"y\">]><PARAMS presetName=\"&x;\"/>") },
        { "unknown entity", withAttribute ("My Mix", "My &x; Mix") },
        { "character reference to nothing", withAttribute ("My Mix", "My &#0; Mix") },
        { "element name starting with a digit", withChild ("<1PARAM/>") },
        { "attribute without quotes", withChild ("<PARAM id=width value=1/>") },
        { "nesting without end", bytesOf (deep) },
        { "value with an exponent beyond int",
          withAttribute ("id=\"width\" value=\"142", "id=\"width\" value=\"1e4294967297\" x=\"") },
        { "value with trailing text",
          withAttribute ("id=\"width\" value=\"142", "id=\"width\" value=\"12abc\" x=\"") },
        { "value that is no number",
          withAttribute ("id=\"width\" value=\"142", "id=\"width\" value=\"wide\" x=\"") },
        { "program as a fraction", withAttribute ("program=\"3\"", "program=\"1.5\"") },
        { "MIDI thru as a word", withAttribute ("thru=\"1\"", "thru=\"yes\"") },
        { "MIDI link channel with a huge exponent",
          withAttribute ("channel=\"1\" cc=\"7\"", "channel=\"1e4294967297\" cc=\"7\"") },
        { "pad number with a huge exponent", withAttribute ("size=\"0.3\"", "size=\"1e4294967297\"") },
        { "pad number beyond int", withAttribute ("size=\"0.3\"", "size=\"-2147483648\"") },
        { "duplicate attribute", withAttribute ("program=\"3\"", "program=\"3\" program=\"4\"") },
        { "overlong UTF-8 that reads as markup",
          []
          {
              juce::MemoryOutputStream out;
              juce::Base64::convertFromBase64 (out, "VkMyIREAAAA8cj4gwLw/cGkgPz4tPC9yPgA=");
              return out.getMemoryBlock();
          }() },
        { "65536 root attributes", withAttribute ("<PARAMS ",
                                                  []
                                                  {
                                                      // Takes the place of "<PARAMS ", so the new
                                                      // attributes a0 to a65535 come on top of the root's
                                                      // own. The space added at the end separates them
                                                      // from the next one.
                                                      std::string many ("<PARAMS");
                                                      for (int k = 0; k < 65536; ++k)
                                                          many += " a" + std::to_string (k) + "=\"1\"";
                                                      return juce::String (many + " ");
                                                  }()) },
    };

    // One processor goes through all rows without being reset, so even a change that built up over
    // several refused loads would be found.
    for (const auto& c : cases)
    {
        load (*processor, c.bytes);
        EXPECT_TRUE (snapshot() == session) << c.what;
    }

    // The same processor still takes a sound state afterwards.
    load (*processor, fresh);
    // Shows that the refusals came from the input and that the processor has not simply stopped
    // accepting states.
    EXPECT_EQ (processor->genreIndex.load(), 2);
    EXPECT_EQ (processor->midiChannel.load(), 3);
}

TEST_F (PluginState, RestoreFollowsTheFieldRules)
{
    struct Case
    {
        const char* xml;
        int genre, factory;
        const char* name; // null: the factory program's name
    };
    // program is limited to 0 to 5 for the genre, but a missing factory takes the unlimited
    // number: 9 gives genre 5 and factory 9. A factory that is given wins, even when it is 0, and
    // one beyond int ends at 2147483647. Without presetName the name comes from the factory
    // program.
    const Case cases[] = {
        { "<PARAMS program=\"9\"/>", 5, 9, nullptr },
        { "<PARAMS program=\"-2\"/>", 0, -2, "" },
        { "<PARAMS program=\"4\" factory=\"0\"/>", 4, 0, nullptr },
        { "<PARAMS program=\"1\" factory=\"123456789012\" presetName=\"Big\"/>", 1, 2147483647, "Big" },
        { "<PARAMS presetName=\"Plain\"/>", 0, 0, "Plain" },
    };
    for (const auto& c : cases)
    {
        // Values that no row expects, so each result must come from the load and not from the row
        // before.
        processor->currentPresetName = "before";
        processor->factoryIndex = 55;
        load (*processor, bytesOf (c.xml));
        EXPECT_EQ (processor->genreIndex.load(), c.genre) << c.xml;
        EXPECT_EQ (processor->factoryIndex.load(), c.factory) << c.xml;
        const juce::String name =
            c.name != nullptr ? juce::String (c.name) : processor->getProgramName (c.factory);
        EXPECT_EQ (processor->currentPresetName, name) << c.xml;
    }
}

TEST_F (PluginState, MidiSettingsAreClampedAndDefaulted)
{
    struct Case
    {
        const char* settings;
        int channel, outChannel;
        bool programChange, thru;
    };
    // The input channel is limited to 0 to 16 and the output channel to 1 to 16, so 20 becomes 16
    // and an output of 0 becomes 1. A missing attribute, or a missing element as in the last row,
    // gives channel 0, output 1, program change on and thru off.
    const Case cases[] = {
        { "<MIDI_SETTINGS channel=\"20\" outChannel=\"0\" programChange=\"0\" thru=\"1\"/>", 16, 1, false,
          true },
        { "<MIDI_SETTINGS channel=\"-3\" outChannel=\"40\"/>", 0, 16, true, false },
        { "<MIDI_SETTINGS channel=\"7\" outChannel=\"12\" programChange=\"1\" thru=\"0\"/>", 7, 12, true,
          false },
        { "", 0, 1, true, false },
    };
    for (const auto& c : cases)
    {
        // Starts from values that differ from the expected ones, so a field that the load skipped
        // would fail.
        processor->midiChannel = 9;
        processor->midiOutChannel = 9;
        processor->programChangeOn = !c.programChange;
        processor->midiThru = !c.thru;
        load (*processor, bytesOf (juce::String ("<PARAMS>") + c.settings + "</PARAMS>"));
        EXPECT_EQ (processor->midiChannel.load(), c.channel) << c.settings;
        EXPECT_EQ (processor->midiOutChannel.load(), c.outChannel) << c.settings;
        EXPECT_EQ (processor->programChangeOn.load(), c.programChange) << c.settings;
        EXPECT_EQ (processor->midiThru.load(), c.thru) << c.settings;
    }
}

TEST_F (PluginState, ParameterChildrenSetDefaultsKeepValuesAndClamp)
{
    set ("width", 150.0f);
    set ("compRatio", 5.0f);
    set ("limGain", 3.0f);
    const auto before = values();

    // One child for each rule: no value, an unknown id, a value below the range, one above it and
    // one inside it. 1e300 is still a finite double, so it is limited to the range, whereas a
    // number beyond double makes the whole state refused.
    load (*processor, bytesOf ("<PARAMS><PARAM id=\"compRatio\"/><PARAM id=\"nothing\" value=\"3\"/>"
                               "<PARAM id=\"lowCut\" value=\"-5\"/><PARAM id=\"highFreq\" value=\"1e300\"/>"
                               "<PARAM id=\"midQ\" value=\"2.5\"/></PARAMS>"));

    EXPECT_EQ (value ("compRatio"), 2.0f); // no value: the default
    EXPECT_EQ (value ("width"), 150.0f);   // no child: kept
    EXPECT_EQ (value ("limGain"), 3.0f);
    EXPECT_EQ (value ("lowCut"), 10.0f); // limited to the range ...
    EXPECT_EQ (value ("highFreq"), 18000.0f);
    EXPECT_EQ (value ("midQ"), 2.5f);
    // Parameters that the state does not name keep what they had before the load.
    for (const auto& id : { "inputGain", "satDrive", "bypass", "padX" })
        EXPECT_EQ (value (id), before.at (id)) << id;

    // ... and the tree says what the parameters hold.
    auto tree = processor->makeStateTree();
    auto child = [&tree] (const char* id) { return tree.getChildWithProperty ("id", id); };
    EXPECT_EQ ((float) child ("lowCut")["value"], 10.0f);
    EXPECT_EQ ((float) child ("highFreq")["value"], 18000.0f);
}

// A damaged state may name a parameter twice: the last child wins and is the only one kept, so
// the value does not drift from save to save.
TEST_F (PluginState, DuplicateParameterChildrenKeepTheLastOnly)
{
    set ("lowCut", 20.0f);
    auto text = xmlTextOf (stateOf (*processor));
    // lowCut now appears three times: the original 20, then 38.3, then 90 on a child of another
    // type. The last PARAM child must win, so 38.3 is expected and 90 must have no effect.
    text = text.replace ("</PARAMS>",
                         "<PARAM id=\"lowCut\" value=\"38.3\"/><JUNK id=\"lowCut\" value=\"90\"/></PARAMS>");
    load (*processor, bytesOf (text));
    EXPECT_NEAR (value ("lowCut"), 38.3f, 1.0e-4f);

    const auto first = stateOf (*processor);
    auto xml = juce::parseXML (xmlTextOf (first));
    ASSERT_NE (xml, nullptr);
    int lowCuts = 0;
    // Counts by id and not by tag, so a JUNK child that was kept would be found too.
    for (auto* e : xml->getChildIterator())
        lowCuts += e->getStringAttribute ("id") == "lowCut" ? 1 : 0;
    EXPECT_EQ (lowCuts, 1);

    // get -> set -> get gives the same bytes, in this processor and in a fresh one.
    for (int round = 0; round < 3; ++round)
    {
        // A new processor in each round shows that the result depends on the bytes alone.
        MasterProcessor fresh;
        load (fresh, first);
        EXPECT_EQ (xmlTextOf (stateOf (fresh)), xmlTextOf (first)) << round;
        // Loads the processor's own state again, so drift would add up from round to round.
        load (*processor, stateOf (*processor));
        EXPECT_EQ (xmlTextOf (stateOf (*processor)), xmlTextOf (first)) << round;
    }
}

TEST_F (PluginState, MidiChildrenNeverReachTheLiveState)
{
    processor->midiMap->slots[slotOf (3, 3)] = 5;
    auto text = xmlTextOf (stateOf (*processor));
    // A second copy of each MIDI child, as a damaged state might carry.
    text = text.replace ("</PARAMS>", "<MIDI_SETTINGS channel=\"2\"/><MIDI_MAP/></PARAMS>");
    // The added copies come after the original children. If the later, empty MIDI_MAP were used,
    // the link on channel 3, controller 3 would be gone.
    load (*processor, bytesOf (text));

    // The MIDI children are added when a state is written. If they also stayed in the live tree,
    // each save would carry a second copy.
    EXPECT_FALSE (processor->apvts.state.getChildWithName ("MIDI_MAP").isValid());
    EXPECT_FALSE (processor->apvts.state.getChildWithName ("MIDI_SETTINGS").isValid());
    EXPECT_EQ (processor->midiMap->slots[slotOf (3, 3)].load(), 5); // the first MIDI_MAP counts

    auto xml = juce::parseXML (xmlTextOf (stateOf (*processor)));
    ASSERT_NE (xml, nullptr);
    // Exactly one of each must be written, although the loaded text had two.
    int maps = 0, settings = 0;
    for (auto* e : xml->getChildIterator())
    {
        maps += e->hasTagName ("MIDI_MAP") ? 1 : 0;
        settings += e->hasTagName ("MIDI_SETTINGS") ? 1 : 0;
    }
    EXPECT_EQ (maps, 1);
    EXPECT_EQ (settings, 1);
}

TEST_F (PluginState, StateWithoutMidiMapLeavesMapAndFileAlone)
{
    processor->midiMap->slots[slotOf (1, 1)] = 10;
    load (*processor, bytesOf ("<PARAMS program=\"1\"/>"));
    EXPECT_EQ (processor->genreIndex.load(), 1);
    EXPECT_EQ (processor->midiMap->slots[slotOf (1, 1)].load(), 10);
    // The map file is written for a state that brings a map; this one has none, so neither the
    // link above nor the load may create the file.
    EXPECT_FALSE (quor::MidiMap::defaultFile().exists());
}

TEST_F (PluginState, LoadingLeavesTheSlotsAlone)
{
    processor->selectSlot (1);
    // Copies, because a plain handle would change together with the slot and the comparison below
    // could not fail.
    const auto a = processor->abSlots[0].createCopy();
    const auto b = processor->abSlots[1].createCopy();
    // Gives the live state a value of its own, so writing it into a slot during the load would
    // show.
    set ("width", 20.0f);
    load (*processor, stateOf (*processor));
    EXPECT_EQ (processor->currentSlot, 1);
    EXPECT_TRUE (processor->abSlots[0].isEquivalentTo (a));
    EXPECT_TRUE (processor->abSlots[1].isEquivalentTo (b));
}

TEST_F (PluginState, StateWithoutPadLetsTheEngineSetItUp)
{
    // The state loaded next has no PAD child, so this template must not survive: ensureSetup has
    // to find the pad empty and put the standard one in.
    processor->padEngine->set ("template", "changed");
    load (*processor, bytesOf ("<PARAMS program=\"1\"/>"));
    processor->padEngine->ensureSetup();
    EXPECT_EQ (processor->padEngine->templateName(), "WARMTH AND AIR");
}

// Mutated copies of a valid state never crash, and whatever is taken leaves every value usable.
TEST_F (PluginState, MutatedStatesAreTakenWholeOrNotAtAll)
{
    makeDistinct();
    const auto valid = stateOf (*processor);
    // Starts without undo steps, so the check at the end of each round holds for refused states as
    // well as for taken ones.
    processor->undoManager.clearUndoHistory();
    // The fixed seed gives the same mutations on every run, so a failing round can be repeated by
    // its number.
    juce::Random random (1234);
    // Characters that matter to XML syntax and to numbers, plus letters of the state's own names,
    // so that some edits give text that is wrong in meaning but well formed.
    const char alphabet[] = "<>/=\"'&;#x0123456789.-e naifPARAMSidvlue";

    int taken = 0;
    const int rounds = 400;
    for (int round = 0; round < rounds; ++round)
    {
        juce::MemoryBlock block (valid);
        auto* b = static_cast<char*> (block.getData());
        const int edits = 1 + random.nextInt (4);
        for (int e = 0; e < edits; ++e)
        {
            // Needs a block that is not empty, which the break at the end of the loop ensures.
            const int at = random.nextInt ((int) block.getSize());
            switch (random.nextInt (4))
            {
            case 0:
                b[at] = (char) random.nextInt (256);
                break;
            case 1:
                // The size less one leaves out the zero that ends the string.
                b[at] = alphabet[random.nextInt ((int) sizeof (alphabet) - 1)];
                break;
            case 2:
                // Removes 0 to 15 bytes without correcting the length in the header.
                block.removeSection ((size_t) at, (size_t) random.nextInt (16));
                break;
            default:
                // Cuts the block off at the chosen position; position 0 leaves nothing.
                block.setSize ((size_t) juce::jmax (0, at), false);
                break;
            }
            // Removing or resizing may move the storage, so the pointer is fetched again before
            // the next edit.
            b = static_cast<char*> (block.getData());
            if (block.getSize() == 0)
                break;
        }

        // A marker for the outcome: a state that is taken brings its own preset name or a default
        // one, while a refused load leaves this text in place.
        processor->currentPresetName = "untouched";
        load (*processor, block);
        taken += processor->currentPresetName != "untouched" ? 1 : 0;

        // Checked in every round, taken or not. The processor is not reset in between, so values
        // from earlier rounds are carried along and must still be in range.
        for (auto* p : processor->getParameters())
        {
            auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);
            const float v = value (r->getParameterID());
            ASSERT_TRUE (std::isfinite (v)) << round;
            ASSERT_GE (v, r->getNormalisableRange().start) << round;
            ASSERT_LE (v, r->getNormalisableRange().end) << round;
        }
        ASSERT_GE (processor->genreIndex.load(), 0);
        ASSERT_LE (processor->genreIndex.load(), 5);
        ASSERT_GE (processor->midiChannel.load(), 0);
        ASSERT_LE (processor->midiChannel.load(), 16);
        ASSERT_GE (processor->midiOutChannel.load(), 1);
        ASSERT_LE (processor->midiOutChannel.load(), 16);
        ASSERT_FALSE (processor->undoManager.canUndo());
    }
    // Both outcomes occur, or the loop tests only one path (the reader refuses raw control
    // characters and broken numbers, so most mutations are refused).
    EXPECT_GT (taken, rounds / 40);
    // With 400 rounds the two limits are 10 and 380, so between 11 and 379 states must have been
    // taken.
    EXPECT_LT (taken, rounds - rounds / 20);
}

TEST_F (PluginState, UserFoldersLieUnderTheMusicFolder)
{
    const auto product = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                             .getChildFile ("Vantrel")
                             .getChildFile ("QUOR DAZURE");
    EXPECT_EQ (MasterProcessor::getUserPresetFolder(), product.getChildFile ("Presets"));
    EXPECT_EQ (MasterProcessor::getUserTemplateFolder (0), product.getChildFile ("Templates/EQ"));
    EXPECT_EQ (MasterProcessor::getUserTemplateFolder (2), product.getChildFile ("Templates/MULTIBAND"));
    EXPECT_EQ (MasterProcessor::getUserTemplateFolder (5), product.getChildFile ("Templates/LIMITER"));
    // An index outside the modules, on either side, gives the common parent folder instead of
    // failing.
    EXPECT_EQ (MasterProcessor::getUserTemplateFolder (6), product.getChildFile ("Templates"));
    EXPECT_EQ (MasterProcessor::getUserTemplateFolder (-1), product.getChildFile ("Templates"));
    // Asking for the paths must not create any folder.
    EXPECT_FALSE (product.exists());
}

TEST_F (PluginState, ProposedPresetFileIsAlwaysInsideThePresetFolder)
{
    const auto folder = MasterProcessor::getUserPresetFolder();
    // A separator is written as %XX wherever it stands, a dot or tilde when it leads the name:
    // ".hidden" becomes "%2Ehidden", while later dots stay. A name of two dots has both replaced.
    // Blanks at the end are dropped, and a name with nothing left becomes "Preset".
    const struct
    {
        juce::String name;
        const char* file;
    } cases[] = {
        { "My Mix", "My Mix.quormaster" },
        // The name is kept; what a file name cannot hold (or would make it another folder, a
        // hidden file or a home path) is written as %XX.
        { "../../../etc/passwd", "%2E.%2F..%2F..%2Fetc%2Fpasswd.quormaster" },
        { "a/b\\c:d", "a%2Fb%5Cc%3Ad.quormaster" },
        { juce::String ("Bell\x07 and\nline\t"), "Bell%07 and%0Aline.quormaster" },
        { "..", "%2E%2E.quormaster" },
        { "", "Preset.quormaster" },
        { "   ", "Preset.quormaster" },
        { ".hidden", "%2Ehidden.quormaster" },
        { "~", "%7E.quormaster" },
        { "~root/x", "%7Eroot%2Fx.quormaster" },
        { "....//....//x", "%2E...%2F%2F....%2F%2Fx.quormaster" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x80\x94 2"), "Caf\xc3\xa9 \xe2\x80\x94 2.quormaster" },
    };
    for (const auto& c : cases)
    {
        const auto file = MasterProcessor::getProposedPresetFile (c.name);
        // The parent must be the preset folder itself, so no name can lead into a folder below or
        // above it.
        EXPECT_EQ (file.getParentDirectory(), folder) << c.name;
        // The expected names are UTF-8 literals and are decoded as such, or the accented letter
        // and the dash would not match.
        EXPECT_EQ (file.getFileName(), juce::String::fromUTF8 (c.file)) << c.name;
    }
    // The limit applies to the UTF-8 bytes of the whole file name including its extension, so
    // bytes are measured and not characters.
    const auto longName = MasterProcessor::getProposedPresetFile (juce::String::repeatedString ("x", 5000));
    EXPECT_EQ (longName.getParentDirectory(), folder);
    EXPECT_LE ((int) longName.getFileName().getNumBytesAsUTF8(), quor::FileName::maxBytes);
    // Proposing a file touches nothing on disk, not even the folder it would go into.
    EXPECT_FALSE (folder.exists());
}
