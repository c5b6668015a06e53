#include "app/AppSettings.h"

#include "tests/support/BadSettingsFiles.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>

using quor::app::AppSettings;

namespace
{
class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { folder().deleteRecursively(); }
    void TearDown() override { folder().deleteRecursively(); }

    static juce::File folder() { return AppSettings::defaultFile().getParentDirectory(); }
    static juce::File file() { return AppSettings::defaultFile(); }
    static juce::File refused (const char* name = "QUOR DAZURE.settings.refused")
    {
        return folder().getChildFile (name);
    }

    static void put (const juce::File& f, const std::string& bytes)
    {
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
    }

    static std::string bytesOf (const juce::File& f)
    {
        juce::MemoryBlock m;
        if (!f.loadFileAsData (m))
            return "(none)";
        return { (const char*) m.getData(), m.getSize() };
    }

    // The framework's own file of the same name, as its stand-alone application kept it.
    static juce::PropertiesFile::Options frameworkOptions()
    {
        juce::PropertiesFile::Options o;
        o.applicationName = "QUOR DAZURE";
        o.filenameSuffix = ".settings";
        o.folderName = "~/.config";
        return o;
    }
};

const std::string deviceSetup = "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" "
                                "audioInputDeviceName=\"system\" audioDeviceRate=\"48000.0\" "
                                "audioDeviceBufferSize=\"256\"/>";

std::string valueFile (const std::string& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"shouldMuteInput\" "
           "val=\"0\"/>\n" +
           values + "</PROPERTIES>\n";
}
} // namespace

TEST_F (AppSettingsTest, GoodFileReadsAsTheFrameworkReadsItAndWritesBackTheSame)
{
    EXPECT_EQ (file(), juce::File ("~/.config/QUOR DAZURE.settings"));

    juce::MemoryBlock state (3001);
    juce::Random random (7);
    for (size_t i = 0; i < state.getSize(); ++i)
        state[i] = (char) random.nextInt (256);
    auto device = juce::parseXML (deviceSetup);
    device->createNewChildElement ("MIDIINPUT")->setAttribute ("name", "Keys & \"Pads\" <1>");
    {
        juce::PropertiesFile written (frameworkOptions());
        written.setValue ("audioSetup", device.get());
        written.setValue ("filterState", state.toBase64Encoding());
        written.setValue ("shouldMuteInput", false);
        written.setValue ("windowX", -12);
        written.setValue ("windowY", 40);
        written.setValue ("lastStateFile", juce::String::fromUTF8 ("/music/Ünïcode & <odd> \"name\".state"));
        ASSERT_TRUE (written.saveIfNeeded());
    }
    const auto onDisk = bytesOf (file());
    juce::PropertiesFile framework (frameworkOptions());

    {
        AppSettings settings (file());
        EXPECT_EQ (settings.readProblem(), "");
        EXPECT_EQ (settings.getAllProperties(), framework.getAllProperties());
        const auto setup = settings.getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_TRUE (setup->isEquivalentTo (device.get(), false));
        juce::MemoryBlock restored;
        EXPECT_TRUE (restored.fromBase64Encoding (settings.getValue ("filterState")));
        EXPECT_EQ (restored, state);
        EXPECT_FALSE (settings.needsToBeSaved());
    }
    EXPECT_EQ (bytesOf (file()), onDisk) << "reading rewrote the file";
    EXPECT_FALSE (refused().exists());

    // A change is written a little later without being asked for, in the framework's layout.
    AppSettings settings (file());
    settings.setValue ("windowX", 300);
    EXPECT_EQ (bytesOf (file()), onDisk);
    EXPECT_TRUE (
        qdtest::waitFor ([&] { return !settings.needsToBeSaved(); }, AppSettings::saveDelayMs + 2000));
    auto expected = framework.getAllProperties();
    expected.set ("windowX", "300");
    EXPECT_EQ (juce::PropertiesFile (frameworkOptions()).getAllProperties(), expected);
    EXPECT_EQ (AppSettings (file()).getAllProperties(), expected);
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (AppSettingsTest, UnreadableFilesGiveTheDefaultsAndAreKeptAside)
{
    using namespace qdtest::badsettings;
    const std::string values =
        "<VALUE name=\"windowX\" val=\"5\"/><VALUE name=\"shouldMuteInput\" val=\"0\"/>";
    const struct
    {
        std::string bytes;
        const char* problem; // after where the file was kept
    } rows[] = {
        // Kept the framework's parser from ever returning: the window never showed.
        { instructionInRoot(), "UNSUPPORTED XML" },
        // Deeper than the framework's recursive parser has stack for.
        { deeplyNested(), "NESTED TOO DEEP" },
        // The framework's header parser reads past the end of its buffer on these 228 bytes.
        { headerOverread(), "NOT UTF-8 TEXT" },
        { "<properties>" + values + "</properties>", "NOT A SETTINGS FILE" },
        { "<SETTINGS>" + values + "</SETTINGS>", "NOT A SETTINGS FILE" },
        // The framework's binary form: never written by this application.
        { std::string ("PORP\x01\0\0\0", 8), "CONTROL CHARACTER" },
        { std::string (AppSettings::maxBytes + 1, ' '), "TOO LARGE" },
    };
    ASSERT_EQ (rows[0].bytes.size(), 34u);
    ASSERT_EQ (rows[2].bytes.size(), 228u);
    for (const auto& row : rows)
    {
        folder().deleteRecursively();
        put (file(), row.bytes);
        const auto context = row.bytes.substr (0, 40);
        {
            AppSettings settings (file());
            EXPECT_EQ (settings.readProblem(),
                       "NOT READ  |  KEPT AS QUOR DAZURE.settings.refused  |  " + juce::String (row.problem))
                << context;
            EXPECT_EQ (settings.getAllProperties().size(), 0) << context;
            EXPECT_EQ (settings.keptAside(), refused()) << context;
            EXPECT_EQ (bytesOf (refused()), row.bytes) << context;
            EXPECT_FALSE (file().exists()) << context;
            settings.setValue ("windowX", 10);
        }
        // What is written in its place is a clean file; the refused one is untouched.
        AppSettings again (file());
        EXPECT_EQ (again.readProblem(), "") << context;
        EXPECT_EQ (again.getValue ("windowX"), "10") << context;
        EXPECT_EQ (bytesOf (refused()), row.bytes) << context;
    }
}

TEST_F (AppSettingsTest, BadValuesAreLeftOutAndTheFileKeptAside)
{
    const struct
    {
        std::string value;
        const char* problem; // after where the file was kept
    } rows[] = {
        // The framework's decoder trusts the size: a negative one asks for all memory.
        { "<VALUE name=\"filterState\" val=\"-1.AAAA\"/>", "FILTERSTATE" },
        { "<VALUE name=\"filterState\" val=\"9.AAAA\"/>", "FILTERSTATE" },
        { "<VALUE name=\"filterState\" val=\"3.AB!D\"/>", "FILTERSTATE" },
        { "<VALUE name=\"filterState\" val=\"99999999.AAAA\"/>", "FILTERSTATE" },
        { "<VALUE name=\"audioSetup\" val=\"JACK\"/>", "AUDIOSETUP" },
        { "<VALUE name=\"audioSetup\"><DEVICESETUP audioDeviceRate=\"nan\"/></VALUE>", "AUDIOSETUP" },
        { "<VALUE name=\"audioSetup\"><DEVICESETUP audioDeviceBufferSize=\"1e999\"/></VALUE>", "AUDIOSETUP" },
        { "<VALUE name=\"audioSetup\"><PROPERTIES/></VALUE>", "AUDIOSETUP" },
        // XML held as text would reach the framework's parser when the device set-up is read.
        { "<VALUE name=\"audioSetup\" val=\"&lt;PROPERTIES&gt;&lt;?xml ?&gt;x&lt;/PROPERTIES&gt;\"/>",
          "AUDIOSETUP" },
        { "<VALUE name=\"other\" val=\"&lt;A&gt;&lt;?xml ?&gt;x&lt;/A&gt;\"/>", "OTHER" },
        { "<VALUE name=\"windowX\" val=\"nan\"/><VALUE name=\"windowY\" val=\"12px\"/>", "WINDOWX, WINDOWY" },
    };
    for (const auto& row : rows)
    {
        folder().deleteRecursively();
        const auto text =
            valueFile ("  <VALUE name=\"lastStateFile\" val=\"/a.state\"/>\n  " + row.value + "\n");
        put (file(), text);
        {
            AppSettings settings (file());
            EXPECT_EQ (settings.readProblem(),
                       "BAD VALUE  |  KEPT AS QUOR DAZURE.settings.refused  |  " + juce::String (row.problem))
                << row.value;
            juce::StringPairArray clean;
            clean.set ("shouldMuteInput", "0");
            clean.set ("lastStateFile", "/a.state");
            EXPECT_EQ (settings.getAllProperties(), clean) << row.value;
            EXPECT_EQ (bytesOf (refused()), text) << row.value;
            EXPECT_EQ (bytesOf (file()), text) << row.value;
            settings.setValue ("windowX", 1);
        }
        EXPECT_EQ (bytesOf (refused()), text) << row.value;
        EXPECT_EQ (AppSettings (file()).readProblem(), "") << row.value;
    }

    // With no device open the framework stores an empty set-up, which is no bad value.
    folder().deleteRecursively();
    put (file(), valueFile ("<VALUE name=\"audioSetup\" val=\"\"/><VALUE name=\"filterState\" val=\"0.\"/>"));
    {
        AppSettings settings (file());
        EXPECT_EQ (settings.readProblem(), "");
        EXPECT_EQ (settings.getValue ("audioSetup", "absent"), "");
        EXPECT_EQ (settings.getValue ("filterState"), "0.");
    }

    // XML held as text that the guarded reader accepts is rebuilt, and written as an element.
    folder().deleteRecursively();
    juce::String escaped =
        juce::String (deviceSetup).replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
    put (file(), valueFile ("<VALUE name=\"audioSetup\" val=\"" + escaped.toStdString() + "\"/>"));
    {
        AppSettings settings (file());
        EXPECT_EQ (settings.readProblem(), "");
        ASSERT_NE (settings.getXmlValue ("audioSetup"), nullptr);
        EXPECT_TRUE (
            settings.getXmlValue ("audioSetup")->isEquivalentTo (juce::parseXML (deviceSetup).get(), false));
        settings.setValue ("windowX", 1);
    }
    EXPECT_NE (bytesOf (file()).find ("<DEVICESETUP"), std::string::npos) << bytesOf (file());
}

TEST_F (AppSettingsTest, AnEarlierRefusedFileIsNeverOverwritten)
{
    put (refused(), "first");
    put (file(), "second");
    {
        AppSettings settings (file());
        EXPECT_EQ (settings.keptAside(), refused ("QUOR DAZURE.settings(2).refused"));
        EXPECT_TRUE (settings.readProblem().contains ("  |  KEPT AS QUOR DAZURE.settings(2).refused  |  "))
            << settings.readProblem();
        settings.setValue ("windowX", 1);
    }
    put (file(), "third");
    AppSettings third (file());
    EXPECT_EQ (bytesOf (refused()), "first");
    EXPECT_EQ (bytesOf (refused ("QUOR DAZURE.settings(2).refused")), "second");
    EXPECT_EQ (bytesOf (third.keptAside()), "third");
    EXPECT_EQ (third.keptAside(), refused ("QUOR DAZURE.settings(3).refused"));
}

// What is kept when the file is read is what the next write writes, and that reads back whole:
// anything the written file could not hold within the reader's limits is left out at once.
TEST_F (AppSettingsTest, WhatIsKeptIsWrittenInAFormThatReadsBack)
{
    auto nested = [] (int depth, const char* open, const char* close)
    {
        std::string s;
        for (int k = 0; k < depth; ++k)
            s += open;
        for (int k = 0; k < depth; ++k)
            s += close;
        return s;
    };
    std::string manyElements;
    for (int k = 0; k < 2100; ++k)
        manyElements += "<VALUE name=\"k" + std::to_string (k) + "\" val=\"&lt;a/&gt;\"/>";

    const struct
    {
        const char* what;
        std::string values;
        const char* problem; // after where the file was kept; empty when read whole
    } rows[] = {
        // Written as the VALUE's child, two levels below the top of the file.
        { "XML text 30 deep",
          "<VALUE name=\"other\" val=\"" + nested (30, "&lt;n&gt;", "&lt;/n&gt;") + "\"/>", "" },
        { "XML text 31 deep",
          "<VALUE name=\"other\" val=\"" + nested (31, "&lt;n&gt;", "&lt;/n&gt;") + "\"/>", "OTHER" },
        { "an element as deep as the file allows",
          "<VALUE name=\"other\">" + nested (30, "<n>", "</n>") + "</VALUE>", "" },
        // Within the file's limit, beyond what a value is read within when it is written.
        { "a 5 MB audio set-up",
          "<VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"" + std::string (5 * 1024 * 1024, 'j') +
              "\"/></VALUE>",
          "AUDIOSETUP" },
        // 2.1 MB read, 8.4 MB once every '>' is written as "&gt;".
        { "a value that grows when escaped",
          "<VALUE name=\"other\" val='" + std::string (2100 * 1024, '>') + "'/>", "OTHER" },
        // Each text that is XML becomes an element when written: the last ones are left out.
        { "more elements when written than read", manyElements, nullptr },
    };
    for (const auto& row : rows)
    {
        folder().deleteRecursively();
        put (file(), valueFile (row.values));
        juce::StringPairArray kept;
        {
            AppSettings settings (file());
            if (row.problem == nullptr)
                EXPECT_TRUE (settings.readProblem().startsWith (
                                 "BAD VALUE  |  KEPT AS QUOR DAZURE.settings.refused  |  ") &&
                             settings.readProblem().endsWith (", K2099"))
                    << row.what << ": " << settings.readProblem().substring (0, 80);
            else if (*row.problem != 0)
                EXPECT_EQ (settings.readProblem(), "BAD VALUE  |  KEPT AS QUOR DAZURE.settings.refused  |  " +
                                                       juce::String (row.problem))
                    << row.what;
            else
                EXPECT_EQ (settings.readProblem(), "") << row.what;
            // A change to a key that is there: the last case fills the file to its limit.
            settings.setValue ("shouldMuteInput", 1);
            kept = settings.getAllProperties();
            if (row.problem != nullptr && *row.problem == 0)
                EXPECT_EQ (kept.size(), 2) << row.what;
        }
        AppSettings again (file());
        EXPECT_EQ (again.readProblem(), "") << row.what;
        EXPECT_EQ (again.getAllProperties(), kept) << row.what;
    }
}
