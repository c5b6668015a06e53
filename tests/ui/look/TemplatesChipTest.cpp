/*
 * Checks the chip that sets one module from a template: its menu, the application of factory and
 * user templates, the saving of new ones, its mouse handling and its drawing. No menu is opened on
 * screen. The tests read what makeMenu builds and pass item ids straight to chooseMenuItem,
 * together with the file list that makeMenu filled, because a user id is only a position in that
 * list. Results are read from the processor the chips share: parameter values, the status line and
 * the undo history. Saving goes through saveTemplateNamed and leaves real files in the module's
 * folder, which later calls find again.
 */
#include "ui/look/TemplatesChip.h"

#include "tests/engine/ProcessorFixture.h"
#include "tests/support/LookFixture.h"
#include "tests/support/Render.h"
#include "tests/support/SyntheticMouse.h"
#include "ui/look/HistoryPanel.h"
#include "ui/look/LookAndFeel.h"
#include "io/FileName.h"
#include "io/TemplateFile.h"

#include <gtest/gtest.h>

namespace qm = quor::master;
using qm::ui::HistoryPanel;
using qm::ui::TemplateFile;
using qm::ui::TemplatesChip;

namespace
{
struct ChipRow
{
    // The menu's own item id, except that separators are stored as -2 and section headers as -1,
    // so a test can tell the kinds of row apart by this field.
    int id;
    juce::String text;
    bool enabled;
    int subItems; // -1: no submenu
};

// Flattens the top level of a menu into rows that are easy to compare. Submenus are not descended
// into; only their number of items is kept, so 0 means an empty submenu and -1 means none.
std::vector<ChipRow> chipRowsOf (const juce::PopupMenu& menu)
{
    std::vector<ChipRow> rows;
    // The iterator starts before the first item, so next() has to be called before getItem().
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        int sub = -1;
        if (item.subMenu != nullptr)
        {
            sub = 0;
            for (juce::PopupMenu::MenuItemIterator s (*item.subMenu); s.next();)
                ++sub;
        }
        rows.push_back ({ item.isSeparator       ? -2
                          : item.isSectionHeader ? -1
                                                 : item.itemID,
                          item.text, item.isEnabled, sub });
    }
    return rows;
}

// A chip of a module over a processor in a clean user folder, with the look and feel installed
// the way the editor installs it.
class TemplatesChipTest : public qdtest::LookFixture<ProcessorFixture>
{
protected:
    TemplatesChip& chip (qm::Module module)
    {
        // Held by pointer, so a reference handed out earlier stays good when the vector grows:
        // some tests ask for several chips, one for each file or skin.
        chips.push_back (std::make_unique<TemplatesChip> (*processor, module, 120));
        return *chips.back();
    }

    // Only works out the path. Neither the file nor its folder is created, which lets a test name
    // a file that does not exist.
    juce::File userFile (qm::Module module, const juce::String& name)
    {
        return MasterProcessor::getUserTemplateFolder (module).getChildFile (name);
    }

    juce::File writeUserFile (qm::Module module, const juce::String& name, const juce::String& text)
    {
        auto f = userFile (module, name);
        f.getParentDirectory().createDirectory();
        // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    }

    // Item ids are positions in the whole template table plus one, since a popup menu reports 0
    // when it is dismissed. A name that is not found fails the test and gives that 0.
    int itemOf (qm::Module module, const juce::String& name) const
    {
        const auto& all = qm::getModuleTemplates();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].module == module && all[i].name == name)
                return (int) i + 1;
        ADD_FAILURE() << name.toStdString();
        return 0;
    }

    // Newest step first, so [0] is the step that the next undo would take back.
    juce::StringArray undoLabels() const
    {
        juce::StringArray labels;
        for (const auto& d : processor->undoManager.getUndoDescriptions())
            labels.add (HistoryPanel::labelOf (d));
        return labels;
    }

    // A member of the derived class, so it is destroyed before the members of the base fixture,
    // among them the processor the chips refer to.
    std::vector<std::unique_ptr<TemplatesChip>> chips;
};
} // namespace

TEST_F (TemplatesChipTest, MenuOfEveryModule)
{
    int factoryRows = 0;
    for (int m = 0; m < 6; ++m)
    {
        const auto module = (qm::Module) m;
        juce::Array<juce::File> files;
        const auto rows = chipRowsOf (chip (module).makeMenu (files));
        EXPECT_TRUE (files.isEmpty());

        ASSERT_GE (rows.size(), 5u);
        EXPECT_EQ (rows.front().id, -1);
        EXPECT_EQ (rows.front().text, qm::moduleLabel (module));

        // Factory rows: this module's templates in table order, id = position in the whole table + 1.
        std::vector<ChipRow> expected;
        const auto& all = qm::getModuleTemplates();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].module == module)
                expected.push_back ({ (int) i + 1, all[i].name, true, -1 });
        // The four other rows are the module header, the separator, MY TEMPLATES and the save
        // item. The assertion also keeps the row indexes below in range.
        ASSERT_EQ (rows.size(), expected.size() + 4) << m;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (rows[i + 1].id, expected[i].id);
            EXPECT_EQ (rows[i + 1].text, expected[i].text);
        }
        factoryRows += (int) expected.size();
        EXPECT_GE (expected.size(), 5u) << m;

        const auto n = rows.size();
        EXPECT_EQ (rows[n - 3].id, -2); // separator
        EXPECT_EQ (rows[n - 2].text, "MY TEMPLATES");
        EXPECT_FALSE (rows[n - 2].enabled); // no files yet
        EXPECT_EQ (rows[n - 2].subItems, 0);
        EXPECT_EQ (rows[n - 1].id, TemplatesChip::saveId);
        EXPECT_EQ (rows[n - 1].text, "Save this module as a template...");
    }
    // The sum over the six menus. As each menu matched its own module's entries, this also ties
    // the ids to 1 to 65, which is why 66 serves as an unknown id further down.
    EXPECT_EQ (factoryRows, 65);
}

TEST_F (TemplatesChipTest, MyTemplatesListsTheModulesFiles)
{
    writeUserFile (qm::GLUE, "Soft.quormastertpl", "<T/>");
    writeUserFile (qm::GLUE, "Hard.quormastertpl", "<T/>");
    // Two files that must stay out of the list: this one has another extension, and the next one
    // lies in the folder of another module.
    writeUserFile (qm::GLUE, "notes.txt", "x");
    writeUserFile (qm::EQ, "Other module.quormastertpl", "<T/>");

    juce::Array<juce::File> files;
    const auto menu = chip (qm::GLUE).makeMenu (files);
    ASSERT_EQ (files.size(), 2);

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "MY TEMPLATES")
        {
            EXPECT_TRUE (it.getItem().isEnabled);
            juce::StringArray items;
            int k = 0;
            for (juce::PopupMenu::MenuItemIterator s (*it.getItem().subMenu); s.next(); ++k)
            {
                // Each id names the file at its position in the list kept for the result.
                EXPECT_EQ (s.getItem().itemID, TemplatesChip::userBaseId + k);
                EXPECT_EQ (s.getItem().text, files[k].getFileNameWithoutExtension());
                items.add (s.getItem().text);
            }
            // The order in which the folder yields its files is not part of the check, so the
            // names are sorted before they are compared.
            items.sort (false);
            EXPECT_EQ (items.joinIntoString (","), "Hard,Soft");
        }
}

TEST_F (TemplatesChipTest, FactoryTemplateIsOneNamedUndoStep)
{
    set ("compRatio", 7.0f);
    // Writes the ratio of 7 into the history before the step named "before" opens, so that undoing
    // the template cannot reach it.
    processor->flushParameterState();
    processor->undoManager.beginNewTransaction ("before");
    // Changed just before the template, and not yet written into the history.
    set ("inputGain", 4.0f);
    // Taken after the pending input gain, so the comparison after the undo expects that gain to
    // stay at 4. It has to land in the step before the template, not in the template's own.
    const auto before = values();

    const int id = itemOf (qm::GLUE, "Punch 4:1");
    // A factory id is looked up in the template table, so the file list may be empty.
    chip (qm::GLUE).chooseMenuItem (id, {});

    const auto& row = qm::getModuleTemplates()[(size_t) id - 1];
    for (const auto& [pid, v] : row.params)
        EXPECT_NEAR (value (pid), v, 1.0e-4f) << pid;
    // A fixed number beside the loop over the table: the ratio had been 7, so 4 shows that the
    // template really moved it.
    EXPECT_EQ (value ("compRatio"), 4.0f);
    EXPECT_EQ (value ("inputGain"), 4.0f);
    EXPECT_EQ (processor->statusLine, "GLUE: Punch 4:1");
    EXPECT_EQ (undoLabels()[0], "GLUE: Punch 4:1");
    // The stored description carries the control character 0x1f, while the label taken from it is
    // the plain text compared above.
    EXPECT_TRUE (processor->undoManager.getUndoDescription().contains (juce::String::charToString (0x1f)));

    // One undo takes the whole template back and nothing of the step before it.
    processor->flushParameterState();
    // The flush just before puts the template's values into the history. Without it they could
    // still be pending, and the undo would not cover them.
    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_EQ (values(), before);
    EXPECT_EQ (undoLabels()[0], "before");
}

TEST_F (TemplatesChipTest, SavedFileAppliesBackAsItsOwnStep)
{
    setNonDefaults();
    // Not a value that binary floating point holds exactly. The comparison below is exact, so the
    // value has to survive being written to the file and read back without rounding.
    set ("lowGain", -7.3f);
    set ("eqOn", 0.0f);
    const auto saved = values();

    auto& eq = chip (qm::EQ);
    eq.saveTemplateNamed ("My eq");
    EXPECT_EQ (processor->statusLine, "EQ  |  TEMPLATE SAVED  |  My eq");

    // Move the module away, then pick the file from the menu.
    for (const auto& id : qm::getModuleParams (qm::EQ))
        set (id, 0.5f);
    set ("width", 77.0f);
    juce::Array<juce::File> files;
    (void) eq.makeMenu (files);
    ASSERT_EQ (files.size(), 1);
    // The first user id stands for files[0], the one file that makeMenu has just listed.
    eq.chooseMenuItem (TemplatesChip::userBaseId, files);

    for (const auto& id : qm::getModuleParams (qm::EQ))
        EXPECT_EQ (value (id), saved.at (id)) << id;
    // Set after the save and outside the module, so it must keep its new value while the EQ
    // parameters go back.
    EXPECT_EQ (value ("width"), 77.0f); // other modules stay
    EXPECT_EQ (processor->statusLine, "EQ: My eq");
    EXPECT_EQ (undoLabels()[0], "EQ: My eq");
}

TEST_F (TemplatesChipTest, FileGoesToTheModuleOfTheChipThatOpenedIt)
{
    set ("compRatio", 6.0f);
    set ("lowGain", 5.0f);
    set ("midQ", 2.0f);
    // A GLUE template put into the EQ folder by hand.
    userFile (qm::EQ, "x").getParentDirectory().createDirectory();
    // Written through the real writer, so the file is a proper template, just one that holds no EQ
    // parameters.
    ASSERT_TRUE (TemplateFile::write (userFile (qm::EQ, "glue.quormastertpl"), qm::GLUE, processor->apvts));
    // A PARAM without a value leaves its parameter at its default, not at the bottom of its range.
    const auto eqFile =
        writeUserFile (qm::EQ, "partial.quormastertpl",
                       "<QUORMASTER_TEMPLATE module=\"EQ\"><PARAM id=\"midGain\" value=\"-4\"/>"
                       "<PARAM id=\"lowCut\"/><PARAM id=\"midFreq\" value=\"99999\"/>"
                       "</QUORMASTER_TEMPLATE>");

    auto& eq = chip (qm::EQ);
    eq.chooseMenuItem (TemplatesChip::userBaseId, { userFile (qm::EQ, "glue.quormastertpl") });
    for (const auto& id : qm::getModuleParams (qm::EQ))
    {
        // The chip's own module decides what is written, and an EQ parameter the file does not
        // mention goes to its default. That default is stored as 0 to 1, so it is converted to the
        // parameter's real range first.
        auto* p = processor->apvts.getParameter (id);
        EXPECT_EQ (value (id), p->convertFrom0to1 (p->getDefaultValue())) << id;
    }
    EXPECT_EQ (value ("compRatio"), 6.0f);

    // Three cases in one file: a plain value is taken as it is, a missing value becomes the
    // default, and 99999 is limited to the top of the range.
    eq.chooseMenuItem (TemplatesChip::userBaseId, { eqFile });
    EXPECT_EQ (value ("midGain"), -4.0f);
    EXPECT_EQ (value ("lowCut"), 20.0f);    // its default; the bottom of its range is 10
    EXPECT_EQ (value ("midFreq"), 8000.0f); // clamped to the range
    EXPECT_EQ (processor->statusLine, "EQ: partial");
}

TEST_F (TemplatesChipTest, UnreadableFileChangesNothing)
{
    processor->undoManager.beginNewTransaction ("before");
    setNonDefaults();
    // Puts the changed values into the step "before", so the history holds that one step and
    // anything added later would show up in the labels.
    processor->flushParameterState();
    const auto before = values();

    // Well-formed XML of 1024 * 1024 spaces plus 7 characters of tags, so just over 1 MiB.
    const auto big = writeUserFile (qm::EQ, "big.quormastertpl",
                                    "<T>" + juce::String::repeatedString (" ", 1024 * 1024) + "</T>");
    // Four ways to be unreadable: no XML at all, a value that is not a number, a file that is too
    // big, and one that is not there. A number out of range is different: it is limited, as the
    // test above shows, and the file still applies.
    const juce::File files[] = {
        writeUserFile (qm::EQ, "text.quormastertpl", "warm and bright"),
        writeUserFile (qm::EQ, "nan.quormastertpl", "<T><PARAM id=\"lowGain\" value=\"nan\"/></T>"),
        big,
        userFile (qm::EQ, "deleted.quormastertpl"),
    };
    for (const auto& f : files)
    {
        // Set back for each file, so every refusal has to write its own message and cannot pass on
        // the one before.
        processor->statusLine = "unchanged";
        chip (qm::EQ).chooseMenuItem (TemplatesChip::userBaseId, { f });
        EXPECT_EQ (processor->statusLine, "EQ  |  TEMPLATE NOT READ") << f.getFileName();
        EXPECT_EQ (values(), before) << f.getFileName();
        EXPECT_EQ (undoLabels().joinIntoString ("|"), "before") << f.getFileName();
    }
}

TEST_F (TemplatesChipTest, ChoicesWithoutAnItemDoNothing)
{
    processor->statusLine = "unchanged";
    const auto before = values();
    auto& eq = chip (qm::EQ);
    const juce::Array<juce::File> files{ writeUserFile (qm::EQ, "a.quormastertpl", "<T/>") };

    // None of these stands for an item: 0 is a dismissed menu, 66 is one past the 65 factory
    // templates, and with one file in the list userBaseId + 1 is already past its end.
    for (int id : { 0, -5, 66, 9999, TemplatesChip::userBaseId + 1, TemplatesChip::userBaseId + 499 })
        eq.chooseMenuItem (id, files);

    EXPECT_EQ (values(), before);
    EXPECT_EQ (processor->statusLine, "unchanged");
    // The history must stay empty as well: an id without an item may not even open a step.
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (TemplatesChipTest, SavingForcesTheExtensionAndAsksBeforeReplacingAFile)
{
    set ("satDrive", 9.0f);
    auto& sat = chip (qm::SATURATE);
    juce::Array<juce::File> asked;
    bool answer = false;
    // Answers at once with the current value of answer, which is captured by reference, so the
    // test can switch from no to yes without a new callback.
    sat.confirmOverwrite = [&] (const juce::File& f, std::function<void (bool)> reply)
    {
        asked.add (f);
        reply (answer);
    };

    const auto warm = userFile (qm::SATURATE, "warm.quormastertpl");
    // The typed .txt gives way to the template extension, so this name, "warm" and
    // "warm.quormastertpl" all lead to the same file.
    sat.saveTemplateNamed ("warm.txt");
    EXPECT_TRUE (warm.existsAsFile());
    EXPECT_FALSE (userFile (qm::SATURATE, "warm.txt").exists());
    EXPECT_TRUE (asked.isEmpty()); // nothing there to replace
    EXPECT_EQ (processor->statusLine, "SATURATE  |  TEMPLATE SAVED  |  warm");
    const auto first = warm.loadFileAsString();

    // An existing file: ask; no keeps it.
    set ("satDrive", 3.0f);
    // The drive has changed since the first save, so a file written in spite of the "no" would
    // differ from the text kept in first.
    sat.saveTemplateNamed ("warm.txt");
    ASSERT_EQ (asked.size(), 1);
    EXPECT_EQ (asked[0], warm);
    EXPECT_EQ (warm.loadFileAsString(), first);
    EXPECT_EQ (processor->statusLine, "SATURATE  |  TEMPLATE NOT SAVED  |  FILE KEPT");

    answer = true;
    sat.saveTemplateNamed ("warm");
    EXPECT_EQ (asked.size(), 2);
    EXPECT_NE (warm.loadFileAsString(), first);
    // Reads the replaced file back: its second entry holds the 3.0 set before the refused save, so
    // the "yes" stored the current value.
    EXPECT_EQ ((*TemplateFile::read (warm))[1].second, 3.0f);
    EXPECT_EQ (processor->statusLine, "SATURATE  |  TEMPLATE SAVED  |  warm");

    // With nobody to ask, the file is kept.
    sat.confirmOverwrite = nullptr;
    // A value that is not in the file yet, so an overwrite without asking would change its text.
    set ("satDrive", 7.0f);
    const auto kept = warm.loadFileAsString();
    sat.saveTemplateNamed ("warm.quormastertpl");
    EXPECT_EQ (warm.loadFileAsString(), kept);
    EXPECT_EQ (processor->statusLine, "SATURATE  |  TEMPLATE NOT SAVED  |  warm EXISTS");
}

TEST_F (TemplatesChipTest, TypedNamesAreKeptAndTheFileLandsInTheModulesFolder)
{
    set ("lowGain", 4.0f);
    auto& eq = chip (qm::EQ);
    const auto folder = MasterProcessor::getUserTemplateFolder (qm::EQ);
    // Names that a file system would take as paths or special folders, or whose last part looks
    // like an extension. "a%2Fb" and "a/b" are both here because they must not end up as the same
    // file.
    for (const juce::String typed : { "Low/High v2.1", "~", "..", ".", "Air v1.5", "a%2Fb", "a/b" })
    {
        eq.saveTemplateNamed (typed);
        EXPECT_EQ (processor->statusLine, "EQ  |  TEMPLATE SAVED  |  " + typed) << typed;
    }
    // Searched through subfolders and counting folders too. Seven entries for seven names means
    // that none replaced another and that the slash in "a/b" made no folder.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 7);

    juce::Array<juce::File> files;
    (void) eq.makeMenu (files);
    juce::StringArray names;
    // The name on disk may differ from what was typed, so nameOf is used to get the typed form
    // back.
    for (const auto& f : files)
        names.add (quor::FileName::nameOf (f));
    // Sorted with regard to case, which puts the capitals of Air and Low before the small a.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), juce::String (".|..|Air v1.5|Low/High v2.1|a%2Fb|a/b|~"));

    set ("lowGain", 0.0f);
    // The folder's order is not known here, so the file is looked up by name and its position
    // gives the menu id.
    const int at = [&]
    {
        for (int i = 0; i < files.size(); ++i)
            if (quor::FileName::nameOf (files[i]) == "Low/High v2.1")
                return i;
        return -1;
    }();
    // A position of -1 would turn into an id just below the user range, so the test stops before
    // using it.
    ASSERT_GE (at, 0);
    eq.chooseMenuItem (TemplatesChip::userBaseId + at, files);
    EXPECT_EQ (value ("lowGain"), 4.0f);
    EXPECT_EQ (processor->statusLine, "EQ: Low/High v2.1");

    // Taking the extension off leaves nothing, and an empty name is refused with its own message.
    eq.saveTemplateNamed (".quormastertpl");
    EXPECT_EQ (processor->statusLine, "EQ  |  TEMPLATE NOT SAVED  |  NO NAME GIVEN");

    // A name longer than a file name takes is cut, and the status line says so.
    eq.saveTemplateNamed (juce::String::repeatedString ("t", 300));
    EXPECT_EQ (processor->statusLine, "EQ  |  TEMPLATE SAVED  |  NAME SHORTENED TO FIT A FILE NAME  |  " +
                                          juce::String::repeatedString ("t", 225));
}

TEST_F (TemplatesChipTest, FailedSaveIsReported)
{
    // A file where the module's folder belongs: the folder cannot be made.
    const auto folder = MasterProcessor::getUserTemplateFolder (qm::LIMITER);
    // Only the parent is created, so that a plain text file can take the very path where the
    // module's folder should be.
    folder.getParentDirectory().createDirectory();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    chip (qm::LIMITER).saveTemplateNamed ("x");
    EXPECT_EQ (processor->statusLine, "LIMITER  |  TEMPLATE NOT SAVED  |  CANNOT WRITE x");
    // The blocking file must come through untouched: a failed save may not clear the way by
    // replacing it.
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
}

TEST_F (TemplatesChipTest, PlainClickRunsTheChipMidiClicksDoNot)
{
    auto& c = chip (qm::EQ);
    EXPECT_EQ (c.getWidth(), 120);
    EXPECT_EQ (c.getHeight(), 22);
    EXPECT_EQ (c.caption, "TEMPLATES");
    EXPECT_EQ (c.getTooltip(), "Set this module only: factory templates, yours, or save the current one");

    int clicks = 0;
    c.onClick = [&] { ++clicks; };
    using M = juce::ModifierKeys;
    // A right click and a left click with Ctrl must both leave the count at 0. The plain left
    // press after them counts at once, with no release needed.
    c.mouseDown (qdtest::mouseEvent (c, { 30, 10 }, M (M::rightButtonModifier)));
    c.mouseDown (qdtest::mouseEvent (c, { 30, 10 }, M (M::leftButtonModifier | M::ctrlModifier)));
    EXPECT_EQ (clicks, 0);
    c.mouseDown (qdtest::mouseEvent (c, { 30, 10 }, M (M::leftButtonModifier)));
    EXPECT_EQ (clicks, 1);

    c.onClick = nullptr;
    c.mouseDown (qdtest::mouseEvent (c, { 30, 10 }, M (M::leftButtonModifier))); // no handler: nothing

    c.mouseEnter (qdtest::mouseEvent (c, { 30, 10 }, {}));
    EXPECT_TRUE (c.isHot());
    // x = 130 lies outside the chip's width of 120, as it would when the mouse really leaves.
    c.mouseExit (qdtest::mouseEvent (c, { 130, 10 }, {}));
    EXPECT_FALSE (c.isHot());
}

TEST_F (TemplatesChipTest, DrawingInBothSkins)
{
    for (auto skin : { qm::Skin::quor, qm::Skin::space })
    {
        useSkin (skin);
        const auto& pal = qm::getPalette (skin);
        const juce::String skinName = skin == qm::Skin::quor ? "quor" : "space";

        auto& c = chip (qm::EQ);
        const auto normal = qdtest::render (c, 3.0f);
        c.mouseEnter (qdtest::mouseEvent (c, { 30, 10 }, {}));
        const auto hot = qdtest::render (c, 3.0f);
        // The mouse leaves before the chip is disabled, so the disabled picture is not mixed with
        // the hot one.
        c.mouseExit (qdtest::mouseEvent (c, { 130, 10 }, {}));
        c.setEnabled (false);
        const auto disabled = qdtest::render (c, 3.0f);
        c.setEnabled (true);
        // At width 24 the caption's span from 10 to width - 20 = 4 is empty, while the arrow still
        // has its place at 24 - 13 = 11.
        TemplatesChip narrow (*processor, qm::EQ, 24);
        const auto small = qdtest::render (narrow, 3.0f);

        // One sheet with the four states for looking at. A chip at scale 3 is 360 by 66 pixels, so
        // it fits the width of 400 with its 20 inset and the 80 pixel steps.
        juce::Image sheet (juce::Image::ARGB, 400, 4 * 80, true);
        {
            juce::Graphics g (sheet);
            g.fillAll (pal.panel);
            const juce::Image* shots[] = { &normal, &hot, &disabled, &small };
            for (int i = 0; i < 4; ++i)
                g.drawImageAt (*shots[i], 20, 10 + 80 * i);
        }
        qdtest::save (sheet, "templates_chip_" + skinName);

        // The arrow: its centre line at width - 13, the palette's dim, a little below the middle.
        EXPECT_COLOUR_NEAR (normal.getPixelAt (3 * (120 - 13), 3 * 11), pal.dim, 24) << skinName;
        EXPECT_COLOUR_NEAR (small.getPixelAt (3 * (24 - 13), 3 * 11), pal.dim, 24) << skinName;
        // The caption in the text colour, centred in x 10 .. width - 20.
        EXPECT_LE (qdtest::closest (normal, { 3 * 30, 3 * 5, 3 * 60, 3 * 12 }, pal.text), 40) << skinName;
        // Same region as the line above with the opposite expectation: on a disabled chip no pixel
        // may come near the full text colour.
        EXPECT_GT (qdtest::closest (disabled, { 3 * 30, 3 * 5, 3 * 60, 3 * 12 }, pal.text), 40) << skinName;
        // No caption room on a narrow chip: nothing in the text colour.
        EXPECT_GT (qdtest::closest (small, { 0, 0, small.getWidth(), small.getHeight() }, pal.text), 40)
            << skinName;
        // Hot changes the field.
        EXPECT_NE (normal.getPixelAt (3 * 6, 3 * 11), hot.getPixelAt (3 * 6, 3 * 11)) << skinName;
    }
}
