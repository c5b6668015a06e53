#pragma once

#include "app/AppSettings.h"
#include "app/QuitSignals.h"
#include "app/QuorWindow.h"
#include "app/StateKeeper.h"

#include <memory>

namespace quor::app
{
// The stand-alone application: one window holding the processor and its editor, its audio device
// and the processor's state kept in AppSettings (read through the guarded reader) across runs.
// What went wrong reading that file goes to the processor's status line once the editor is open.
// Every way out (the close button, the system's quit, SIGINT, SIGTERM, SIGHUP) ends in
// shutdown(), which saves the state; while it runs the state is saved a few seconds after each
// change, so a crash loses no more.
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
    std::unique_ptr<StateKeeper> keeper;
    std::unique_ptr<QuitSignals> signals;
};
} // namespace quor::app
