#pragma once

// An editor built the way the wrapper builds it (createEditor) over a processor in a clean user
// folder, with the editor settings file removed before and after; the skin is put back.
#include "editor/QuorMasterEditor.h"

#include "tests/engine/ProcessorFixture.h"
#include "tests/support/MessageLoop.h"

#include <functional>
#include <memory>

class EditorFixture : public ProcessorFixture
{
protected:
    static juce::File settingsFile() { return QuorMasterEditor::settingsOptions().getDefaultFile(); }

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        savedSkin = quor::master::currentSkin();
        deleteSettingsFiles();
    }

    // The settings file and any copies of it kept aside.
    static void deleteSettingsFiles()
    {
        settingsFile().deleteFile();
        if (settingsFile().getParentDirectory().isDirectory())
            for (const auto& f : settingsFile().getParentDirectory().findChildFiles (
                     juce::File::findFiles, false, settingsFile().getFileName() + "*.refused"))
                f.deleteFile();
    }

    void TearDown() override
    {
        editor.reset();
        // Deferred closes and the 300 ms second naming pass run now, against nothing, so no
        // delayed call is left pending (and reported as a leak) when the test process ends. A
        // call of the same delay posted now runs after every earlier one: waiting for it, and
        // not for a fixed time, holds on a machine too busy to keep the timers' time.
        const auto passed = std::make_shared<bool> (false);
        juce::Timer::callAfterDelay (300, [passed] { *passed = true; });
        EXPECT_TRUE (qdtest::waitFor ([passed] { return *passed; }, 10000));
        deleteSettingsFiles();
        quor::master::currentSkin() = savedSkin;
        ProcessorFixture::TearDown();
    }

    QuorMasterEditor& open()
    {
        editor.reset (dynamic_cast<QuorMasterEditor*> (processor->createEditor()));
        return *editor;
    }

    static juce::var stored (const juce::String& key)
    {
        juce::PropertiesFile file (QuorMasterEditor::settingsOptions());
        return file.getAllProperties()[key];
    }

    static void store (const juce::String& key, const juce::var& value)
    {
        juce::PropertiesFile file (QuorMasterEditor::settingsOptions());
        file.setValue (key, value);
        EXPECT_TRUE (file.saveIfNeeded()) << key;
    }

    static bool pump (const std::function<bool()>& done, int timeoutMs = 2000)
    {
        return qdtest::waitFor (done, timeoutMs);
    }

    int savedSkin = 1;
    std::unique_ptr<QuorMasterEditor> editor;
};
