#pragma once

#include "app/AppSettings.h"
#include "app/QuorWindow.h"

#include <memory>

namespace quor::app
{
// The stand-alone application: one window holding the processor and its editor, its audio device
// and the processor's state kept in AppSettings (read through the guarded reader) across runs.
// What went wrong reading that file goes to the processor's status line once the editor is open.
class QuorStandaloneApp : public juce::JUCEApplication
{
public:
    QuorStandaloneApp() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    void reportSettingsProblem();
    void reportNoAudioDevice();

    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<QuorWindow> window;
};
} // namespace quor::app
