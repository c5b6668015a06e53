// User pad templates: the file's format, saving and deleting, and every refusal.
#include "engine/MasterProcessor.h"
#include "io/SafeXml.h"
#include "tests/engine/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
// Runs the engine's user templates against a real file in the product folder: what a save writes,
// which entries it replaces, and when a read or write is refused. The tests put content in place
// through writeUserTemplates or as raw text, act through saveTemplate and deleteTemplate, then
// compare the returned message with the names or text left behind. A refused action must leave
// both the file and the pad's current template name as they were.
class PadTemplates : public ProcessorFixture
{
protected:
    quor::pad::Engine& engine() { return *processor->padEngine; }
    juce::File file() { return engine().setup.userFile; }

    // Names keep the file's order and their duplicates, since several tests check where an entry
    // landed or how many share a name.
    juce::StringArray names()
    {
        juce::StringArray all;
        for (const auto& t : engine().userTemplates())
            all.add (t.name);
        return all;
    }
};
} // namespace

TEST_F (PadTemplates, TheFileRoundTripsInItsFormat)
{
    EXPECT_EQ (file(), productFolder().getChildFile ("Pad Templates.xml"));
    const auto factory = quor::pad::padTemplates();
    ASSERT_TRUE (engine().writeUserTemplates ({ factory[0], factory[10] }));

    const auto text = file().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<PADTEMPLATES>\r\n"));
    // With each CR LF pair taken out, a line feed still found would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // Attributes in slot order: name, corners, then t, c, d of each slot.
    auto squashed = text.replace ("\r\n", " ");
    // One pass only halves a run, four spaces becoming two, so it repeats until single spaces are
    // left. Line breaks and indentation inside an element then don't affect the comparison.
    while (squashed.contains ("  "))
        squashed = squashed.replace ("  ", " ");
    EXPECT_TRUE (
        squashed.contains ("<TEMPLATE name=\"WARMTH AND AIR\" corners=\"0\" t0=\"lowGain\" c0=\"\" "
                           "d0=\"0\" t1=\"highGain\" c1=\"\" d1=\"0\" t2=\"midGain\" c2=\"\" d2=\"0\" "
                           "t3=\"satDrive\" c3=\"\" d3=\"0\"/>"))
        << squashed;

    const auto back = engine().readUserTemplates();
    EXPECT_TRUE (back.readable);
    ASSERT_EQ (back.list.size(), 2u);
    for (size_t k = 0; k < 2; ++k)
    {
        const auto& want = k == 0 ? factory[0] : factory[10];
        EXPECT_EQ (back.list[k].name, want.name);
        EXPECT_EQ (back.list[k].corners, want.corners);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (back.list[k].t[i], want.t[i]);
            EXPECT_EQ (back.list[k].c[i], want.c[i]);
            EXPECT_EQ (back.list[k].d[i], want.d[i]);
        }
    }
}

TEST_F (PadTemplates, SavingNamesThePadAndReplacesTheSameName)
{
    EXPECT_TRUE (engine().readUserTemplates().readable); // no file yet: nothing to refuse
    EXPECT_TRUE (names().isEmpty());

    engine().applyTemplate (quor::pad::padTemplates()[11], false); // LIFT, corners
    // The name is trimmed and upper-cased before it is stored, and the pad takes the stored form
    // as its template name.
    EXPECT_EQ (engine().saveTemplate ("  my pad "), "PAD  |  SAVED AS MY PAD");
    EXPECT_EQ (engine().templateName(), "MY PAD");
    // A different template is applied before MY PAD is saved again, so the checks below can tell
    // the new content (AXES) from the old (corners).
    engine().applyTemplate (quor::pad::padTemplates()[0], false);
    EXPECT_EQ (engine().saveTemplate ("other"), "PAD  |  SAVED AS OTHER");
    EXPECT_EQ (engine().saveTemplate ("My Pad"), "PAD  |  SAVED AS MY PAD");
    // A replaced entry is not rewritten in place: the old one goes and the new one is added at the
    // end, behind OTHER.
    EXPECT_EQ (names(), juce::StringArray ({ "OTHER", "MY PAD" }));

    // Both target sets are kept, whatever the mode.
    const auto saved = engine().userTemplates().back();
    EXPECT_FALSE (saved.corners);
    EXPECT_EQ (saved.t[0], "lowGain");
    EXPECT_TRUE (saved.c[0].isEmpty()); // the AXES template emptied the corners

    // A name of spaces trims to nothing, so nothing is saved and the message is empty.
    EXPECT_EQ (engine().saveTemplate ("   "), "");
    EXPECT_EQ (names().size(), 2);
}

TEST_F (PadTemplates, NamesAreOneEntryInEveryScriptsLetterCase)
{
    const auto u = [] (const char* utf8) { return juce::String::fromUTF8 (utf8); };
    // An entry saved by hand, or before every letter was upper-cased, in other letters.
    quor::pad::Template old;
    old.name = u ("CAF\xc3\xa9");
    // Written directly, because saveTemplate would upper-case the last letter.
    ASSERT_TRUE (engine().writeUserTemplates ({ old }));

    EXPECT_EQ (engine().saveTemplate (u ("caf\xc3\xa9")), u ("PAD  |  SAVED AS CAF\xc3\x89"));
    EXPECT_EQ (engine().saveTemplate (u ("CAF\xc3\x89")), u ("PAD  |  SAVED AS CAF\xc3\x89"));
    EXPECT_EQ (engine().saveTemplate (u ("\xce\xb1\xce\xb2")), u ("PAD  |  SAVED AS \xce\x91\xce\x92"));
    // Three saves and the older entry leave two names: the first save replaced the lower-case
    // form, the second replaced the first.
    EXPECT_EQ (names().joinIntoString ("|"), u ("CAF\xc3\x89|\xce\x91\xce\x92"));

    // A typed name that is no text is saved as valid text.
    EXPECT_EQ (engine().saveTemplate (juce::String (juce::CharPointer_UTF8 ("x\xed\xbf\xbf"))),
               u ("PAD  |  SAVED AS X\xef\xbf\xbd"));
    EXPECT_TRUE (quor::SafeXml::readFile (file()));
}

TEST_F (PadTemplates, DeletingRemovesEveryEntryOfTheName)
{
    quor::pad::Template a, b, c;
    a.name = "TWIN";
    b.name = "KEEP";
    c.name = "TWIN";
    // The twins differ in content, so the deletion is shown to go by name alone.
    c.t[0] = "width";
    ASSERT_TRUE (engine().writeUserTemplates ({ a, b, c }));
    EXPECT_EQ (names(), juce::StringArray ({ "TWIN", "KEEP", "TWIN" }));
    EXPECT_EQ (engine().deleteTemplate ("TWIN"), "PAD  |  TEMPLATE DELETED");
    EXPECT_EQ (names(), juce::StringArray ("KEEP"));
}

TEST_F (PadTemplates, AFileThatCannotBeReadIsNeverOverwritten)
{
    // Well-formed entries of 20 characters each, about 5 million in all, so size is the only
    // ground for refusing them.
    const auto big = juce::String::repeatedString ("<TEMPLATE name=\"X\"/>", 250000);
    const struct
    {
        const char* what;
        juce::String content;
    } unreadable[] = {
        { "cut short", "<PADTEMPLATES><TEMPLATE name=\"A\"" },
        { "not XML", "just some words" },
        { "a declared entity", "<!DOCTYPE x [<!ENTITY e \"e\">]><PADTEMPLATES/>" },
        { "over the size cap", "<PADTEMPLATES>" + big + "</PADTEMPLATES>" },
    };
    for (const auto& c : unreadable)
    {
        productFolder().createDirectory();
        ASSERT_TRUE (file().replaceWithText (c.content));
        const auto before = file().loadFileAsString();
        // A marker name: a refused save must not rename the pad.
        engine().set ("template", "BEFORE");

        const auto read = engine().readUserTemplates();
        EXPECT_FALSE (read.readable) << c.what;
        EXPECT_TRUE (read.list.empty()) << c.what;
        // Saving and deleting both rewrite the whole list, so going on from an unreadable file
        // would lose the entries in it.
        EXPECT_EQ (engine().saveTemplate ("MINE"), "PAD  |  TEMPLATES FILE NOT READ") << c.what;
        EXPECT_EQ (engine().deleteTemplate ("A"), "PAD  |  TEMPLATES FILE NOT READ") << c.what;
        EXPECT_EQ (file().loadFileAsString(), before) << c.what;
        EXPECT_EQ (engine().templateName(), "BEFORE") << c.what;
    }

    // A folder where the file should be is not a file to write over either.
    file().deleteFile();
    ASSERT_TRUE (file().createDirectory());
    EXPECT_FALSE (engine().readUserTemplates().readable);
    EXPECT_EQ (engine().saveTemplate ("MINE"), "PAD  |  TEMPLATES FILE NOT READ");
    EXPECT_TRUE (file().isDirectory());
}

TEST_F (PadTemplates, AFailedWriteSaysSoAndChangesNothing)
{
    // The product folder is a file: no folder, no file can be made there.
    productFolder().deleteRecursively();
    productFolder().getParentDirectory().createDirectory();
    ASSERT_TRUE (productFolder().replaceWithText ("in the way"));
    engine().set ("template", "BEFORE");

    // The message differs from the unreadable case: no templates file exists at this path, so
    // reading passes and the write is what fails.
    EXPECT_EQ (engine().saveTemplate ("MINE"), "PAD  |  NOT SAVED");
    EXPECT_EQ (engine().templateName(), "BEFORE");
    EXPECT_EQ (engine().deleteTemplate ("MINE"), "PAD  |  TEMPLATE NOT DELETED");
    EXPECT_EQ (productFolder().loadFileAsString(), "in the way");
    // Frees the path so that a folder can be made there again.
    productFolder().deleteFile();
}

TEST_F (PadTemplates, HandEditedEntriesReadAsEmptyAndFalse)
{
    productFolder().createDirectory();
    // Element names don't matter and loose text is skipped. An element without attributes still
    // counts as an entry, with an empty name and false flags.
    ASSERT_TRUE (file().replaceWithText (
        "<ANY><ENTRY name=\"A\" corners=\"1\" c2=\"width\" d2=\"1\"/>text<ENTRY/></ANY>"));
    const auto read = engine().readUserTemplates();
    ASSERT_TRUE (read.readable);
    ASSERT_EQ (read.list.size(), 2u);
    EXPECT_TRUE (read.list[0].corners);
    EXPECT_EQ (read.list[0].c[2], "width");
    EXPECT_TRUE (read.list[0].d[2]);
    EXPECT_FALSE (read.list[0].d[0]);
    EXPECT_TRUE (read.list[1].name.isEmpty());
    EXPECT_FALSE (read.list[1].corners);

    // An empty file holds nothing to lose: saving writes it.
    ASSERT_TRUE (file().replaceWithText (""));
    // Zero bytes count as readable with no entries, unlike the broken contents in the refusal
    // test.
    EXPECT_TRUE (engine().readUserTemplates().readable);
    EXPECT_EQ (engine().saveTemplate ("FIRST"), "PAD  |  SAVED AS FIRST");
    EXPECT_EQ (names(), juce::StringArray ("FIRST"));
}
