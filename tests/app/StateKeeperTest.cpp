// The processor's state reaches the application's settings file a little after the last change,
// whatever changed, and at once on quitting; a saved state the processor refuses is kept aside and
// held in the file until the user changes something; a write that fails is said on the status line.
#include "app/StateKeeper.h"

#include "engine/MasterProcessor.h"
#include "events/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using quor::app::AppSettings;
using quor::app::StateKeeper;
using quor::events::Clock;

namespace
{
double keeperClockNow = 7.0e8; // after any time another test gave the clock
double keeperClock()
{
    return keeperClockNow;
}

class StateKeeperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        keeperClockNow += 1.0e6;
        Clock::useTimeSource (&keeperClock);
        clean();
    }
    void TearDown() override
    {
        close();
        Clock::useTimeSource (nullptr);
        clean();
    }

    static void clean()
    {
        folder().deleteRecursively();
        MasterProcessor::getUserPresetFolder().getParentDirectory().deleteRecursively();
    }
    static juce::File folder() { return AppSettings::defaultFile().getParentDirectory(); }
    static juce::File file() { return AppSettings::defaultFile(); }

    // As the application starts: the settings read, the saved state given to a new processor as
    // the wrapper gives it, then the keeper.
    void open()
    {
        settings = std::make_unique<AppSettings> (file());
        processor = std::make_unique<MasterProcessor>();
        juce::MemoryBlock data;
        if (data.fromBase64Encoding (settings->getValue ("filterState")) && data.getSize() > 0)
            processor->setStateInformation (data.getData(), (int) data.getSize());
        keeper = std::make_unique<StateKeeper> (*settings, [this] { return processor.get(); });
    }
    void close()
    {
        keeper.reset();
        settings.reset();
        processor.reset();
    }

    void set (const juce::String& id, float plain)
    {
        auto* p = processor->apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void pass (double ms)
    {
        for (const double end = keeperClockNow + ms; keeperClockNow < end;)
        {
            keeperClockNow += 20.0;
            Clock::beat();
        }
    }

    juce::String stateNow() const
    {
        juce::MemoryBlock m;
        processor->getStateInformation (m);
        return m.toBase64Encoding();
    }

    // The saved state as the file holds it; "(none)" without a file or a saved state.
    static juce::String stateOnDisk()
    {
        const auto xml = juce::parseXML (file());
        if (xml == nullptr)
            return "(none)";
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            if (e->getStringAttribute ("name") == "filterState")
                return e->getStringAttribute ("val");
        return "(none)";
    }

    static void putSettings (const juce::String& values)
    {
        folder().createDirectory();
        ASSERT_TRUE (file().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" +
                                             values + "</PROPERTIES>\n"));
    }

    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<MasterProcessor> processor;
    std::unique_ptr<StateKeeper> keeper;
};

// The framework's state block of a state text, as the wrapper stores it.
juce::String stateBlock (const juce::String& xml)
{
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), data);
    return data.toBase64Encoding();
}
} // namespace

TEST_F (StateKeeperTest, EveryKindOfChangeIsWrittenOnceItHasSettled)
{
    const struct
    {
        const char* what;
        std::function<void (MasterProcessor&)> change;
    } rows[] = {
        { "parameter",
          [] (MasterProcessor& p) { p.apvts.getParameter ("inputGain")->setValueNotifyingHost (0.9f); } },
        { "factory preset", [] (MasterProcessor& p) { p.loadFactoryPreset (3); } },
        // What a learn on the audio thread does.
        { "MIDI link", [] (MasterProcessor& p) { p.midiMap->slots[7].store (1); } },
        { "MIDI channel", [] (MasterProcessor& p) { p.midiChannel.store (5); } },
    };
    for (const auto& row : rows)
    {
        close();
        clean();
        open();
        pass (3 * StateKeeper::settleMs);
        EXPECT_FALSE (file().exists()) << row.what << ": written with nothing changed";

        row.change (*processor);
        const auto changed = stateNow();
        pass (StateKeeper::settleMs / 2);
        EXPECT_FALSE (file().exists()) << row.what << ": written before the change settled";
        pass (StateKeeper::settleMs / 2 + 2 * StateKeeper::lookMs + 50.0);
        EXPECT_TRUE (stateOnDisk() == changed) << row.what;
        // Written whole through a temporary file that is gone again.
        EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << row.what;
    }
}

TEST_F (StateKeeperTest, ChangesThatKeepComingAreWrittenWhenTheyStopAndAtOnceOnQuitting)
{
    open();
    // A drag: a move every 800 ms for 6 s is one change, written once it stops.
    for (int step = 0; step < 8; ++step)
    {
        set ("inputGain", 0.5f * (float) step);
        pass (800.0);
    }
    EXPECT_FALSE (file().exists()) << "written while the changes kept coming";
    const auto dragged = stateNow();
    pass (StateKeeper::settleMs + 2 * StateKeeper::lookMs);
    EXPECT_TRUE (stateOnDisk() == dragged);

    // Quitting takes the state as it is, with no wait.
    set ("width", 150.0f);
    EXPECT_TRUE (keeper->saveNow());
    EXPECT_TRUE (stateOnDisk() == stateNow());
    close();
    open();
    EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue ("width")->load(), 150.0f);
}

TEST_F (StateKeeperTest, ARefusedStateIsKeptAsideAndHeldUntilTheUserChangesSomething)
{
    // A good saved state to break.
    open();
    set ("lowGain", 4.5f);
    const auto xml = processor->makeStateTree().toXmlString();
    ASSERT_TRUE (xml.contains ("value=\"4.5\"")) << xml;
    close();
    clean();

    const auto goodBlock = stateBlock (xml);
    // One base64 character changed: the first after the size, in the block's "VC2!" head.
    const auto dot = goodBlock.indexOfChar ('.');
    const auto oneCharChanged = goodBlock.substring (0, dot + 1) + (goodBlock[dot + 1] == 'A' ? "B" : "A") +
                                goodBlock.substring (dot + 2);
    const auto brokenNumber = stateBlock (xml.replace ("value=\"4.5\"", "value=\"4.5dB\""));

    const struct
    {
        const char* what;
        juce::String block;
        juce::String otherValues;
        bool earlierCopy;
        const char* problem;
    } rows[] = {
        { "one base64 character changed", oneCharChanged, "", false,
          "BAD VALUE  |  KEPT AS QUOR DAZURE.settings.refused  |  FILTERSTATE" },
        { "a broken number", brokenNumber, "", true,
          "BAD VALUE  |  KEPT AS QUOR DAZURE.settings(2).refused  |  FILTERSTATE" },
        // Kept aside once for both.
        { "with a bad window position", brokenNumber, "  <VALUE name=\"windowX\" val=\"nan\"/>\n", false,
          "BAD VALUE  |  KEPT AS QUOR DAZURE.settings.refused  |  WINDOWX, FILTERSTATE" },
    };
    for (const auto& row : rows)
    {
        close();
        clean();
        if (row.earlierCopy)
        {
            folder().createDirectory();
            ASSERT_TRUE (folder().getChildFile ("QUOR DAZURE.settings.refused").replaceWithText ("earlier"));
        }
        putSettings ("  <VALUE name=\"filterState\" val=\"" + row.block + "\"/>\n" + row.otherValues);
        const auto original = file().loadFileAsString();
        open();
        EXPECT_EQ (settings->readProblem(), row.problem) << row.what;
        EXPECT_EQ (settings->keptAside().loadFileAsString(), original) << row.what;
        if (row.earlierCopy)
        {
            EXPECT_EQ (folder().getChildFile ("QUOR DAZURE.settings.refused").loadFileAsString(), "earlier");
        }
        ASSERT_NE (processor->apvts.getRawParameterValue ("lowGain")->load(), 4.5f)
            << row.what << ": not refused";

        // Nothing the user did: the file keeps the refused state, also through a quit that, as
        // the framework's close button does, stores the state the processor runs on.
        pass (3 * StateKeeper::settleMs);
        settings->setValue ("filterState", stateNow());
        EXPECT_TRUE (keeper->saveNow()) << row.what;
        EXPECT_TRUE (stateOnDisk() == row.block) << row.what;

        // A change of the user's is written.
        set ("highGain", -2.0f);
        pass (StateKeeper::settleMs + 2 * StateKeeper::lookMs);
        EXPECT_TRUE (stateOnDisk() == stateNow()) << row.what;
        EXPECT_EQ (settings->keptAside().loadFileAsString(), original) << row.what;
    }
}

TEST_F (StateKeeperTest, AFailedWriteIsSaidOnTheStatusLine)
{
    const struct
    {
        const char* what;
        std::function<void()> block;
        const char* status;
    } rows[] = {
        { "a folder in its place", [] { file().createDirectory(); },
          "APP SETTINGS  |  NOT SAVED  |  A FOLDER IN ITS PLACE" },
        { "a file in place of its folder", [] { folder().replaceWithText ("x"); },
          "APP SETTINGS  |  NOT SAVED  |  CANNOT MAKE ITS FOLDER" },
    };
    for (const auto& row : rows)
    {
        close();
        clean();
        open();
        row.block();
        set ("inputGain", 2.0f);
        pass (StateKeeper::settleMs + 2 * StateKeeper::lookMs);
        EXPECT_EQ (processor->statusLine, row.status) << row.what;
        EXPECT_EQ ("APP SETTINGS  |  " + settings->writeProblem(), row.status) << row.what;

        // Once the way is free again, the next write goes through and nothing is said.
        clean();
        processor->statusLine = {};
        set ("inputGain", 3.0f);
        pass (StateKeeper::settleMs + 2 * StateKeeper::lookMs);
        EXPECT_EQ (processor->statusLine, "") << row.what;
        EXPECT_EQ (settings->writeProblem(), "") << row.what;
        EXPECT_TRUE (stateOnDisk() == stateNow()) << row.what;
    }
}
