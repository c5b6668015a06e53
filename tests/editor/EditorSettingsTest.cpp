/*
 * Checks how EditorSettings reads, refuses and rewrites its file, using real files in one scratch
 * folder. The tests put exact content on disk, open an instance on it and check the reported
 * problem before changing a value. A second instance on the same path then shows what reached the
 * disk.
 */
#include "editor/EditorSettings.h"

#include <gtest/gtest.h>

#include <string>

using quor::master::EditorSettings;

namespace
{
class EditorSettingsFile : public ::testing::Test
{
protected:
    // Leftovers of an aborted run have to go too: a refused copy still lying there would change
    // the number in the next copy's name.
    void SetUp() override { folder().deleteRecursively(); }
    void TearDown() override { folder().deleteRecursively(); }

    static juce::File folder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
            .getChildFile ("editor-settings-test");
    }
    static juce::File file() { return folder().getChildFile ("QUOR DAZURE.settings"); }
    static juce::File refused (const char* name = "QUOR DAZURE.settings.refused")
    {
        return folder().getChildFile (name);
    }

    // Creates the folder first, since SetUp has deleted it. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    static void put (const juce::File& f, const std::string& bytes)
    {
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
    }

    static std::string bytesOf (const juce::File& f)
    {
        juce::MemoryBlock m;
        // The marker keeps a missing file distinct from an empty one in a failed comparison.
        if (!f.loadFileAsData (m))
            return "(none)";
        return { (const char*) m.getData(), m.getSize() };
    }
};

// The values go in verbatim, unescaped, so a row can carry broken bytes. The "skin" entry of 0
// shows whether anything of the file was used.
std::string editorFile (const std::string& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"skin\" val=\"0\"/>\n" +
           values + "</PROPERTIES>\n";
}
} // namespace

// A file not read whole is kept aside before the first changed setting writes over it, never
// over an earlier copy, and the status line names what was wrong with it.
TEST_F (EditorSettingsFile, ARefusedFileIsKeptAsideWhole)
{
    const struct
    {
        const char* what;
        std::string bytes;
        const char* problem;
        bool defaults; // nothing of the file was used
    } rows[] = {
        { "a control byte", editorFile ("  <VALUE name=\"note\" val=\"a\x01z\"/>\n"),
          "NOT READ  |  KEPT AS QUOR DAZURE.settings(2).refused  |  CONTROL CHARACTER", true },
        { "broken UTF-8", editorFile ("  <VALUE name=\"note\" val=\"a\xc3\x28\"/>\n"),
          "NOT READ  |  KEPT AS QUOR DAZURE.settings(2).refused  |  NOT UTF-8 TEXT", true },
        { "a broken number", editorFile ("  <VALUE name=\"scale\" val=\"nan\"/>\n"),
          "BAD VALUE  |  KEPT AS QUOR DAZURE.settings(2).refused  |  SCALE", false },
        // 300 KB read, 1.8 MB once every '"' is written as "&quot;".
        { "a value that grows when escaped",
          editorFile ("  <VALUE name=\"note\" val='" + std::string (300 * 1024, '"') + "'/>\n"),
          "BAD VALUE  |  KEPT AS QUOR DAZURE.settings(2).refused  |  NOTE", false },
    };
    for (const auto& row : rows)
    {
        folder().deleteRecursively();
        // Takes the plain name, so this row's copy must become "(2)".
        put (refused(), "earlier");
        put (file(), row.bytes);
        {
            // The scope ends this instance before the path is opened again below.
            EditorSettings settings (file());
            EXPECT_EQ (settings.readProblem(), row.problem) << row.what;
            // The name of the copy is already known here, before any change; its content is
            // compared only after the save.
            EXPECT_EQ (settings.keptAside(), refused ("QUOR DAZURE.settings(2).refused")) << row.what;
            EXPECT_EQ (settings.getValue ("skin", "default"), row.defaults ? "default" : "0") << row.what;
            EXPECT_FALSE (settings.containsKey ("note")) << row.what;
            settings.setValue ("masterDisplay", 2);
            EXPECT_TRUE (settings.saveIfNeeded()) << row.what;
        }
        EXPECT_EQ (bytesOf (refused ("QUOR DAZURE.settings(2).refused")), row.bytes) << row.what;
        EXPECT_EQ (bytesOf (refused()), "earlier") << row.what;
        EditorSettings again (file());
        EXPECT_EQ (again.readProblem(), "") << row.what;
        EXPECT_EQ (again.getValue ("masterDisplay"), "2") << row.what;
        // A file refused whole leaves no skin in the new one, while a single bad value costs only
        // itself and skin stays 0.
        EXPECT_EQ (again.getValue ("skin", "default"), row.defaults ? "default" : "0") << row.what;
    }
}

// A folder in the file's place is neither moved aside nor written over.
TEST_F (EditorSettingsFile, AFolderInItsPlaceStaysAndNothingIsSaved)
{
    // Creating the child makes its parents too, which turns the settings path into a folder.
    ASSERT_TRUE (file().getChildFile ("inside").create().wasOk());
    EditorSettings settings (file());
    EXPECT_EQ (settings.readProblem(), "NOT READ  |  NOT SAVED  |  FILE NOT READABLE");
    settings.setValue ("skin", 1);
    EXPECT_FALSE (settings.saveIfNeeded());
    EXPECT_TRUE (file().getChildFile ("inside").existsAsFile());
    EXPECT_FALSE (refused().exists());
}

// What was read is what a change writes, and that reads back the same.
TEST_F (EditorSettingsFile, WhatIsKeptReadsBackAfterAChange)
{
    put (file(),
         editorFile (
             "  <VALUE name=\"scale\" val=\" 1.25 \"/>\n  <VALUE name=\"reset\" val=\"+3|EQ&#10;GLUE\"/>\n"
             "  <VALUE name=\"note\" val='\t\"&lt;&#x10FFFF;&#65534;\xc3\xa9'/>\n"));
    juce::StringPairArray kept (false);
    {
        EditorSettings settings (file());
        EXPECT_EQ (settings.readProblem(), "");
        settings.setValue ("skin", 1);
        // Taken after the change, so it holds skin 1. Nothing saves explicitly: the write has to
        // happen by the end of the scope, or the second instance would still read 0.
        kept = settings.getAllProperties();
    }
    EditorSettings again (file());
    EXPECT_EQ (again.readProblem(), "");
    EXPECT_EQ (again.getAllProperties(), kept);
    // &#x10FFFF; comes back as f4 8f bf bf and &#65534; as ef bf be; the raw tab stays a tab.
    EXPECT_EQ (again.getValue ("note"),
               juce::String (juce::CharPointer_UTF8 ("\t\"<\xf4\x8f\xbf\xbf\xef\xbf\xbe\xc3\xa9")));
    EXPECT_FALSE (refused().exists());
}
