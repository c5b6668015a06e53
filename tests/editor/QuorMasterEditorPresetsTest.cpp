/*
 * Checks how the editor lists, loads, steps through and saves presets, using real files in the
 * user preset folder. makePresetMenu fills a file array along with the menu, and a user item's id
 * minus userBaseId is its index there, so a choice must be passed the array of the menu it was
 * made from. Results are read from the processor: preset name, program index, status line,
 * parameter values and undo history. The last test needs no editor and checks the folder listing
 * alone.
 */
#include "editor/QuorMasterEditor.h"

#include "io/PresetFile.h"
#include "io/SafeXml.h"
#include "presets/MasterPresets.h"
#include "tests/editor/EditorFixture.h"
#include "ui/look/HistoryPanel.h"

namespace
{
using HistoryPanel = quor::master::ui::HistoryPanel;

class EditorPresets : public EditorFixture
{
protected:
    static juce::File folder() { return MasterProcessor::getUserPresetFolder(); }

    // A failed assertion returns from this helper only; the test that called it goes on.
    static void write (const juce::String& fileName, const juce::String& text)
    {
        folder().createDirectory();
        ASSERT_TRUE (folder().getChildFile (fileName).replaceWithText (text));
    }

    // A preset file as a user would have it: two values and the rest left to defaults.
    static juce::String presetText (const juce::String& lowGain, const juce::String& extra = {})
    {
        // lowGain goes in as raw text, so a test can also write something that is no number. After
        // a load, program comes back as genreIndex 2 and factory as current program 7. The
        // presetName differs from the file names used below, which shows whether the file's name
        // or this one wins.
        return "<?xml version=\"1.0\"?>\n<PARAMS program=\"2\" factory=\"7\" presetName=\"Other\"" + extra +
               ">\n  <PARAM id=\"lowGain\" value=\"" + lowGain +
               "\"/>\n  <PARAM id=\"width\" value=\"130\"/>\n</PARAMS>\n";
    }

    // sub is not owned: it points into the menu the item was read from, so that menu has to be
    // kept in a variable for as long as sub is followed.
    struct Item
    {
        juce::String text;
        int id;
        bool enabled, ticked;
        const juce::PopupMenu* sub;
    };

    // Walks one level only and keeps the order, so the position of a category or of USER can be
    // checked; a submenu is opened by calling this again on sub.
    static std::vector<Item> items (const juce::PopupMenu& menu)
    {
        std::vector<Item> all;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                continue;
            all.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked, item.subMenu.get() });
        }
        return all;
    }
};
} // namespace

TEST_F (EditorPresets, MenuHoldsTheCategoriesAndASortedUserList)
{
    auto& e = open();
    const auto& current = quor::master::getFactoryPresets()[20];
    processor->loadFactoryPreset (20);
    juce::Array<juce::File> files;
    auto menu = e.makePresetMenu (files);
    auto top = items (menu);
    ASSERT_EQ (top.size(), 15u); // fourteen categories and USER
    EXPECT_TRUE (files.isEmpty());
    EXPECT_EQ (top.back().text, "USER");
    EXPECT_FALSE (top.back().enabled);

    int presets = 0, ticked = 0;
    // USER comes last, so stopping at 14 leaves only the factory categories.
    for (size_t c = 0; c < 14; ++c)
    {
        ASSERT_NE (top[c].sub, nullptr);
        for (const auto& item : items (*top[c].sub))
        {
            ++presets;
            // Factory ids are the preset index plus one: id 1 is preset 0 and id 21 is preset 20.
            // That leaves 0 free for a menu closed without a choice.
            const auto& row = quor::master::getFactoryPresets()[(size_t) item.id - 1];
            EXPECT_EQ (item.text, row.name);
            EXPECT_EQ (top[c].text, row.category);
            if (item.ticked)
            {
                ++ticked;
                EXPECT_EQ (item.text, current.name);
            }
        }
    }
    EXPECT_EQ (presets, 125);
    EXPECT_EQ (ticked, 1);

    // User files: sorted by name whatever the case, no subfolders, other extensions left out.
    for (auto name :
         { "beta.quormaster", "Alpha.quormaster", "gamma.quormaster", "Zed.quormaster", "notes.txt" })
        write (name, presetText ("1"));
    // The folder has to exist before a file can be written into it.
    folder().getChildFile ("sub").createDirectory();
    folder().getChildFile ("sub/deep.quormaster").replaceWithText (presetText ("1"));
    // Replacing the menu leaves the sub pointers in top dangling, so top is read anew before it is
    // used again.
    menu = e.makePresetMenu (files);
    top = items (menu);
    ASSERT_TRUE (top.back().enabled);
    juce::StringArray names;
    for (const auto& item : items (*top.back().sub))
    {
        names.add (item.text);
        // The name has already been added, so size() - 1 is this item's own index: the first item
        // gets userBaseId + 0.
        EXPECT_EQ (item.id, QuorMasterEditor::userBaseId + names.size() - 1);
        EXPECT_FALSE (item.ticked);
    }
    // An order that minds the case would put capitals first and give Alpha,Zed,beta,gamma.
    EXPECT_EQ (names.joinIntoString (","), "Alpha,beta,gamma,Zed");
    EXPECT_EQ (files.size(), 4);
}

// The tick follows the current program by its index: the name at start is no preset's own. A
// user preset of the current name takes it, unless the program carries that name itself.
TEST_F (EditorPresets, TheMenuTicksTheCurrentProgramWhateverItIsCalled)
{
    auto& e = open();
    write ("Warm.quormaster", presetText ("4.5")); // made from factory preset 7
    // Shares its name with factory preset 0, so a tick set by name alone would land on both.
    write ("Flat.quormaster", presetText ("1"));
    const auto& presets = quor::master::getFactoryPresets();
    const auto factory = [&] (int i)
    { return presets[(size_t) i].category + "/" + presets[(size_t) i].name; };
    juce::Array<juce::File> files;
    // Names every ticked item with its category, so a missing tick and a second one both fail the
    // comparison. Each call also refills files to match the menu just built.
    const auto ticks = [&]
    {
        juce::StringArray ticked;
        const auto menu = e.makePresetMenu (files);
        for (const auto& top : items (menu))
            for (const auto& item : items (*top.sub))
                if (item.ticked)
                    ticked.add (top.text + "/" + item.text);
        return ticked.joinIntoString (", ");
    };

    // At start the name matches neither factory preset 0 nor a user file, so only the program
    // index can lead to the tick.
    ASSERT_EQ (processor->currentPresetName, "Default (Flat)");
    ASSERT_EQ (presets[0].name, "Flat");
    EXPECT_EQ (ticks(), factory (0));
    processor->loadFactoryPreset (20);
    EXPECT_EQ (ticks(), factory (20));
    // files still belongs to the menu built by the last ticks(), so the position of Warm in it
    // gives a valid id.
    e.choosePresetMenuItem (
        QuorMasterEditor::userBaseId + files.indexOf (folder().getChildFile ("Warm.quormaster")), files);
    ASSERT_EQ (processor->currentPresetName, "Warm");
    // The index 7 comes from the file's factory attribute. Preset 7 is therefore the current
    // program, yet the tick goes to the user file, whose name is the current one.
    ASSERT_EQ (processor->getCurrentProgram(), 7);
    EXPECT_EQ (ticks(), "USER/Warm");
    // Now the name Flat fits both the program and the user file, and the program wins.
    processor->loadFactoryPreset (0);
    EXPECT_EQ (ticks(), factory (0));
}

TEST_F (EditorPresets, ChoosingFactoryAndUserItems)
{
    auto& e = open();
    // 0 is a menu closed without a choice: nothing may reach the undo history.
    e.choosePresetMenuItem (0, {});
    EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), 0);
    const auto& row = quor::master::getFactoryPresets()[20];
    e.choosePresetMenuItem (21, {});
    EXPECT_EQ (processor->currentPresetName, row.name);
    EXPECT_EQ (processor->statusLine, "PRESET  |  LOADED  |  " + row.name);
    EXPECT_EQ (HistoryPanel::labelOf (processor->undoManager.getUndoDescription()), "PRESET  " + row.name);

    // A user item beyond the list it was shown with loads nothing.
    write ("Warm.quormaster", presetText ("4.5"));
    juce::Array<juce::File> files;
    e.makePresetMenu (files);
    // Only Warm is listed, so index 0 is the only valid one and index 3 lies past the end.
    e.choosePresetMenuItem (QuorMasterEditor::userBaseId + 3, files);
    EXPECT_EQ (processor->statusLine, "PRESET  |  NOT LOADED  |  FILE NOT FOUND");
    EXPECT_EQ (processor->currentPresetName, row.name);

    // The file's name wins over its "presetName"; the factory index comes along.
    e.choosePresetMenuItem (QuorMasterEditor::userBaseId, files);
    EXPECT_EQ (processor->currentPresetName, "Warm");
    EXPECT_FLOAT_EQ (value ("lowGain"), 4.5f);
    EXPECT_FLOAT_EQ (value ("width"), 130.0f);
    EXPECT_EQ (processor->genreIndex.load(), 2);
    EXPECT_EQ (processor->statusLine, "PRESET  |  LOADED  |  Warm");
    // Stepping starts from the factory index the user file brought along: 7 + 1 = 8.
    e.stepPreset (1);
    EXPECT_EQ (processor->getCurrentProgram(), 8);
}

TEST_F (EditorPresets, SteppingWrapsFromAnyStoredIndex)
{
    auto& e = open();
    const int n = processor->getNumPrograms();
    ASSERT_EQ (n, 125);
    // The sum of index and step is brought into 0 to 124 whatever its size or sign: 500 + 1 = 501
    // leaves 1, and -300 + 1 = -299 plus three times 125 gives 76. The % operator alone would not
    // do, since it keeps the sign: -299 % 125 is -49.
    const struct
    {
        int stored, delta, expected;
    } rows[] = { { 124, 1, 0 },   { 0, -1, 124 }, { 7, 1, 8 },     { 7, -1, 6 },    { -2, 1, 124 },
                 { -1, -1, 123 }, { 500, 1, 1 },  { -300, 1, 76 }, { -300, -1, 74 } };
    for (const auto& row : rows)
    {
        // Set directly, because loading a factory preset would not leave an index out of range.
        processor->factoryIndex = row.stored;
        (row.delta > 0 ? e.nextButton : e.prevButton).onClick();
        EXPECT_EQ (processor->getCurrentProgram(), row.expected) << row.stored << " " << row.delta;
        // The name shows that the preset was really loaded and the index not merely moved.
        EXPECT_EQ (processor->currentPresetName,
                   quor::master::getFactoryPresets()[(size_t) row.expected].name);
    }
}

TEST_F (EditorPresets, SavedFileRoundTrip)
{
    auto& e = open();
    setNonDefaults();
    const auto before = values();
    processor->currentPresetName = "../../escape";
    // The proposal never leaves the preset folder.
    EXPECT_EQ (MasterProcessor::getProposedPresetFile (processor->currentPresetName).getParentDirectory(),
               folder());

    // The typed .txt is dropped and the preset extension put in its place.
    e.savePresetNamed ("My Mix.txt");
    const auto file = folder().getChildFile ("My Mix.quormaster");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor->currentPresetName, "My Mix");
    EXPECT_EQ (processor->statusLine, "PRESET  |  SAVED  |  My Mix");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMS"))
        << text.substring (0, 80);
    EXPECT_TRUE (text.endsWith ("</PARAMS>\r\n"));
    EXPECT_TRUE (text.contains ("presetName=\"My Mix\""));
    EXPECT_EQ (quor::master::PresetFile::check (file), "");

    // Default values are normalised to 0 to 1, while set takes the parameter's own units, hence
    // the conversion. bypass, levelMatch and the pad parameters keep their values here, so for
    // them the comparison after loading only shows that they did not change.
    for (const auto& [id, v] : before)
        if (id != "bypass" && id != "levelMatch" && !id.startsWith ("pad"))
            set (id, processor->apvts.getParameter (id)->convertFrom0to1 (
                         processor->apvts.getParameter (id)->getDefaultValue()));
    // Had the reset changed nothing, the comparison after loading would prove nothing.
    ASSERT_NE (values(), before);
    ASSERT_TRUE (e.loadPresetFile (file));
    EXPECT_EQ (values(), before);
    EXPECT_EQ (HistoryPanel::labelOf (processor->undoManager.getUndoDescription()), "PRESET  My Mix");
}

TEST_F (EditorPresets, BadFilesAreRefusedAndChangeNothing)
{
    auto& e = open();
    set ("lowGain", 2.0f);
    // The change to lowGain is flushed before the history is cleared; done later, it could leave
    // an undo entry that the count of 0 below would blame on a refused file.
    processor->flushParameterState();
    processor->undoManager.clearUndoHistory();

    juce::String big = presetText ("1");
    // The filler is an XML comment, so the text stays well-formed and only its size is at fault:
    // the comment alone fills maxBytes and the preset around it goes over.
    big = big.replace ("</PARAMS>",
                       "<!--" + juce::String::repeatedString ("x", (int) quor::master::PresetFile::maxBytes) +
                           "--></PARAMS>");
    // 1e999 is beyond the largest double, about 1.8e308, and turns into infinity. The exponent
    // 4294967297 is 2 to the power 32 plus 1: cut to 32 bits it would be 1, and the value would
    // pass for 10. The template is well-formed and holds a PARAM, but its root is not PARAMS.
    const struct
    {
        const char* file;
        juce::String text;
        const char* reason;
    } rows[] = {
        { "missing.quormaster", {}, "FILE NOT FOUND" },
        { "big.quormaster", big, "FILE TOO LARGE" },
        { "garbage.quormaster", "this is not xml <", "NOT A PRESET FILE" },
        { "template.quormaster",
          "<QUORMASTER_TEMPLATE module=\"EQ\"><PARAM id=\"lowGain\" value=\"3\"/></QUORMASTER_TEMPLATE>",
          "NOT A PRESET FILE" },
        { "nan.quormaster", presetText ("nan"), "BAD VALUE" },
        { "inf.quormaster", presetText ("1e999"), "BAD VALUE" },
        { "program.quormaster", presetText ("1").replace ("program=\"2\"", "program=\"inf\""), "BAD VALUE" },
        // Read strictly: no long exponent reaches the framework's conversion, no trailing text
        // or fraction passes where the loading refuses it.
        { "exponent.quormaster", presetText ("1e4294967297"), "BAD VALUE" },
        { "unit.quormaster", presetText ("3dB"), "BAD VALUE" },
        { "fraction.quormaster", presetText ("1").replace ("factory=\"7\"", "factory=\"7.5\""), "BAD VALUE" },
    };
    for (const auto& row : rows)
    {
        // An empty text stands for a file that is never written.
        if (row.text.isNotEmpty())
            write (row.file, row.text);
        EXPECT_FALSE (e.loadPresetFile (folder().getChildFile (row.file))) << row.file;
        EXPECT_EQ (processor->statusLine, juce::String ("PRESET  |  NOT LOADED  |  ") + row.reason)
            << row.file;
        // No row gives lowGain as 2, so a file applied in part before being refused would show
        // here.
        EXPECT_FLOAT_EQ (value ("lowGain"), 2.0f) << row.file;
        EXPECT_EQ (processor->currentPresetName, "Default (Flat)") << row.file;
        EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), 0) << row.file;
    }
}

TEST_F (EditorPresets, SavingAsksBeforeReplacingAFile)
{
    auto& e = open();
    write ("Keep.quormaster", presetText ("1"));
    const auto file = folder().getChildFile ("Keep.quormaster");
    const auto original = file.loadFileAsString();

    std::vector<juce::File> asked;
    bool answer = false;
    // Replies at once, so the outcome can be checked as soon as savePresetNamed returns. It refers
    // to locals of this test, which must live for as long as the hook is set.
    e.confirmOverwrite = [&] (const juce::File& f, std::function<void (bool)> reply)
    {
        asked.push_back (f);
        reply (answer);
    };

    e.savePresetNamed ("Keep");
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], file);
    EXPECT_EQ (file.loadFileAsString(), original);
    EXPECT_EQ (processor->currentPresetName, "Default (Flat)");
    EXPECT_EQ (processor->statusLine, "PRESET  |  NOT SAVED  |  FILE KEPT");

    answer = true;
    e.savePresetNamed ("Keep");
    EXPECT_NE (file.loadFileAsString(), original);
    EXPECT_EQ (processor->currentPresetName, "Keep");
    EXPECT_EQ (processor->statusLine, "PRESET  |  SAVED  |  Keep");

    // Typed with the extension it is the same file, asked about the same way.
    e.savePresetNamed ("Keep.quormaster");
    // Asked once when refused, once when allowed and once for the name with its extension.
    EXPECT_EQ (asked.size(), 3u);

    // Nobody to ask: the file stays.
    e.confirmOverwrite = nullptr;
    // Without its .txt this is Keep again, which exists by now.
    e.savePresetNamed ("Keep.txt");
    EXPECT_EQ (processor->statusLine, "PRESET  |  NOT SAVED  |  Keep EXISTS");
}

TEST_F (EditorPresets, FailedWriteKeepsTheName)
{
    auto& e = open();
    // A plain file where the preset folder belongs: nothing can be written there.
    folder().getParentDirectory().createDirectory();
    ASSERT_TRUE (folder().replaceWithText ("x"));
    e.savePresetNamed ("Song.quormaster");
    EXPECT_EQ (processor->currentPresetName, "Default (Flat)");
    EXPECT_EQ (processor->statusLine, "PRESET  |  NOT SAVED  |  CANNOT WRITE Song");
    // The file in the way is neither removed nor overwritten to make room for the folder.
    EXPECT_EQ (folder().loadFileAsString(), "x");
}

// The state is written whole as a preset: one the preset reader would refuse (here too large once
// its text is escaped) is not written at all.
TEST_F (EditorPresets, APresetTheReaderWouldRefuseIsNotWritten)
{
    auto& e = open();
    juce::ValueTree extra ("EXTRA");
    // A quote is escaped as an entity of six characters, so 200 * 1024 of them grow from 204800 to
    // 1228800 bytes in the file. The length of the text in memory would not show that.
    extra.setProperty ("text", juce::String::repeatedString ("\"", 200 * 1024), nullptr);
    // A ValueTree is a handle to shared data, so setting the property on extra further down
    // changes the child inside the state as well.
    processor->apvts.state.appendChild (extra, nullptr);
    e.savePresetNamed ("Big");
    EXPECT_EQ (processor->statusLine, "PRESET  |  NOT SAVED  |  CANNOT WRITE Big");
    // Not even a partial file may be left, since the preset menu would list it.
    EXPECT_FALSE (folder().getChildFile ("Big.quormaster").exists());

    // 30 KB of them (180 KB written) make a file that reads back.
    extra.setProperty ("text", juce::String::repeatedString ("\"", 30 * 1024), nullptr);
    e.savePresetNamed ("Big");
    EXPECT_EQ (processor->statusLine, "PRESET  |  SAVED  |  Big");
    EXPECT_EQ (quor::master::PresetFile::check (folder().getChildFile ("Big.quormaster")), "");
}

TEST_F (EditorPresets, TypedNamesAreKeptAndTheFileLandsInThePresetFolder)
{
    auto& e = open();
    // One character beyond the 16-bit range, four bytes in UTF-8. The limit below counts bytes,
    // not characters: 57 clefs and 228 letters are both 228 bytes, and the 11 of the extension
    // make 239, within the 255 that common file systems allow.
    const auto clef = juce::String::fromUTF8 ("\xf0\x9d\x84\x9e");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // a/b and a%2Fb would meet in one file if a slash became %2F while a typed percent sign were
    // left as it is.
    const struct
    {
        juce::String typed, name;
        bool shortened = false;
    } rows[] = {
        { "Mix A/B v1.2", "Mix A/B v1.2" },
        { "Mix v1.2", "Mix v1.2" },
        { "~", "~" },
        { "~Warm", "~Warm" },
        { "..", ".." },
        // Paths are names like any other: nothing typed points at a folder or file elsewhere.
        { ".", "." },
        { "~/x", "~/x" },
        { home.getChildFile ("path").getFullPathName(), home.getChildFile ("path").getFullPathName() },
        // Two names, two files.
        { "a/b", "a/b" },
        { "a%2Fb", "a%2Fb" },
        // Cut to what a file name takes, at a character boundary, and said.
        { juce::String::repeatedString (clef, 120), juce::String::repeatedString (clef, 57), true },
        { juce::String::repeatedString ("n", 300), juce::String::repeatedString ("n", 228), true },
    };
    // Each row must add exactly one file, so two names that end up in the same file break the
    // count.
    int saved = 0;
    for (const auto& row : rows)
    {
        e.savePresetNamed (row.typed);
        ++saved;
        EXPECT_EQ (processor->currentPresetName, row.name) << row.typed;
        EXPECT_EQ (processor->statusLine,
                   juce::String ("PRESET  |  SAVED  |  ") +
                       (row.shortened ? "NAME SHORTENED TO FIT A FILE NAME  |  " : "") + row.name)
            << row.typed;

        // One more file, directly in the folder, listed under the name as typed, holding it.
        const auto files = folder().findChildFiles (juce::File::findFilesAndDirectories, true, "*");
        // The search goes into subfolders and counts folders too, so a slash taken as a path
        // separator would show up as extra entries.
        ASSERT_EQ (files.size(), saved) << row.typed;
        juce::Array<juce::File> listed;
        auto menu = e.makePresetMenu (listed);
        ASSERT_EQ (listed.size(), saved);
        juce::StringArray shown;
        for (const auto& item : items (*items (menu).back().sub))
            shown.add (item.text);
        // Menu items and listed files are in the same order, so this one index serves for the file
        // and for the item id.
        const int at = shown.indexOf (row.name);
        ASSERT_GE (at, 0) << row.typed;
        EXPECT_EQ (listed[at].getParentDirectory(), folder());
        // The name as typed is kept inside the file; the file's own name need not spell it the
        // same way.
        EXPECT_EQ (quor::SafeXml::readTreeFile (listed[at]).tree["presetName"].toString(), row.name);

        // Loaded again under the same name.
        processor->loadFactoryPreset (3);
        e.choosePresetMenuItem (QuorMasterEditor::userBaseId + at, listed);
        EXPECT_EQ (processor->currentPresetName, row.name) << row.typed;
    }
    // On macOS and Linux juce::File expands a leading ~ to the home folder, so these are places a
    // typed path could have reached.
    EXPECT_FALSE (home.getChildFile ("path.quormaster").exists());
    EXPECT_FALSE (home.getChildFile ("x.quormaster").exists());
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                      .getChildFile ("~.quormaster")
                      .exists());

    // Nothing to name the file after: refused, nothing written.
    for (const char* typed : { "   ", ".quormaster" })
    {
        e.savePresetNamed (typed);
        EXPECT_EQ (processor->statusLine, "PRESET  |  NOT SAVED  |  NO NAME GIVEN") << typed;
        EXPECT_EQ (folder().findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), saved);
    }
    // The proposal for a name the dialog cannot hold as typed stays in the folder.
    EXPECT_EQ (MasterProcessor::getProposedPresetFile ("~").getParentDirectory(), folder());
}

TEST_F (EditorPresets, AFileNameThatIsNoTextGivesAValidName)
{
    auto& e = open();
    // Bytes a folder lists as they are: a lone surrogate (ED BF BF) and a stray byte.
    const char* const raw[] = { "\xed\xbf\xbf", "Mix \xff" };
    // U+FFFD, the replacement character, appears in place of the bytes that are no text; the valid
    // part, "Mix ", is kept.
    const juce::String shown[] = { juce::String::fromUTF8 ("\xef\xbf\xbd"),
                                   juce::String::fromUTF8 ("Mix \xef\xbf\xbd") };
    for (int i = 0; i < 2; ++i)
    {
        // Joined as bytes, because the name has to reach the file system unchanged although it is
        // not valid UTF-8.
        const std::string path = folder().getFullPathName().toStdString() + "/" + raw[i] + ".quormaster";
        folder().createDirectory();
        ASSERT_TRUE (juce::File (juce::CharPointer_UTF8 (path.c_str())).replaceWithText (presetText ("2")));

        juce::Array<juce::File> listed;
        auto menu = e.makePresetMenu (listed);
        juce::StringArray names;
        for (const auto& item : items (*items (menu).back().sub))
            names.add (item.text);
        // The folder still holds the files of the first pass in the second one, so the item is
        // looked up by name, not taken by position.
        const int at = names.indexOf (shown[i]);
        ASSERT_GE (at, 0) << names.joinIntoString ("|");

        e.choosePresetMenuItem (QuorMasterEditor::userBaseId + at, listed);
        EXPECT_EQ (processor->currentPresetName, shown[i]);

        // The state taken now is taken back whole, under the same name.
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        // Another preset goes in between, so the name checked next can only come from the state.
        processor->loadFactoryPreset (3);
        processor->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (processor->currentPresetName, shown[i]);

        // Saved again, it is a file the editor reads.
        e.savePresetNamed (processor->currentPresetName);
        // Named with the replacement character, this is a new file beside the raw one, so no
        // question about overwriting comes up.
        const auto again = folder().getChildFile (shown[i] + ".quormaster");
        EXPECT_EQ (quor::master::PresetFile::check (again), "");
        EXPECT_TRUE (e.loadPresetFile (again)) << processor->statusLine;
        EXPECT_EQ (processor->currentPresetName, shown[i]);
    }
}

TEST (PresetFile, ListIsCappedSoIdsStayInTheirRange)
{
    const auto dir =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("qd-preset-list");
    // Files left by an interrupted run would upset the count.
    dir.deleteRecursively();
    dir.createDirectory();
    // Three files more than the list takes. The padding makes the order of names that of the
    // numbers: without it p10 would sort before p2.
    for (int i = 0; i < quor::master::PresetFile::maxListed + 3; ++i)
        dir.getChildFile ("p" + juce::String (i).paddedLeft ('0', 4) + ".quormaster").create();
    const auto files = quor::master::PresetFile::list (dir);
    EXPECT_EQ (files.size(), quor::master::PresetFile::maxListed);
    // The cut falls on the end of the sorted list, so the first name is still there.
    EXPECT_EQ (files.getFirst().getFileName(), "p0000.quormaster");
    // User ids run from userBaseId up to userBaseId + size - 1 and have to stay below twice that
    // base.
    EXPECT_LT (QuorMasterEditor::userBaseId + files.size(), 2 * QuorMasterEditor::userBaseId);
    dir.deleteRecursively();
}
