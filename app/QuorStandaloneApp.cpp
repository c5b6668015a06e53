#include "app/QuorStandaloneApp.h"

#include "engine/MasterProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace quor::app
{
const juce::String QuorStandaloneApp::getApplicationName()
{
    return juce::CharPointer_UTF8 (JucePlugin_Name);
}

const juce::String QuorStandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void QuorStandaloneApp::initialise (const juce::String&)
{
    // The framework's windows need a screen to open on: without one it would fail deep inside.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << getApplicationName() << " needs a display: start it from a desktop session"
                  << " (DISPLAY is "
                  << (std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "not set") << ")."
                  << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }
    settings = std::make_unique<AppSettings> (AppSettings::defaultFile());
    const auto background =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // The window reads the device set-up and the processor's state from the settings and opens
    // the editor before it returns; the settings stay ours, to be written after it is gone.
    window = std::make_unique<QuorWindow> (getApplicationName(), background, *settings);
    keeper = std::make_unique<StateKeeper> (
        *settings,
        [this] {
            return window != nullptr ? dynamic_cast<MasterProcessor*> (window->getAudioProcessor()) : nullptr;
        });
    signals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
    reportNoAudioDevice();
    reportSettingsProblem();
    window->setVisible (true);
}

void QuorStandaloneApp::reportSettingsProblem()
{
    if (settings->readProblem().isEmpty())
        return;
    // After the editor opened, so its start-up does not replace the message.
    if (auto* processor = dynamic_cast<MasterProcessor*> (window->getAudioProcessor()))
        processor->statusLine = "APP SETTINGS  |  " + settings->readProblem();
}

void QuorStandaloneApp::reportNoAudioDevice()
{
    if (window->getDeviceManager().getCurrentAudioDevice() != nullptr)
        return;
    // A settings problem (the editor's, or the application's reported next) says more.
    if (auto* processor = dynamic_cast<MasterProcessor*> (window->getAudioProcessor());
        processor != nullptr && processor->statusLine.isEmpty())
        processor->statusLine =
            "AUDIO  |  NO AUDIO DEVICE FOUND  |  CHOOSE ONE UNDER OPTIONS > AUDIO/MIDI SETTINGS";
}

void QuorStandaloneApp::shutdown()
{
    // Every way out ends here. The state first: it is the user's work.
    if (keeper != nullptr)
        keeper->saveNow();
    keeper = nullptr;
    // The window stores its position and the device set-up as it goes.
    window = nullptr;
    if (settings != nullptr && !settings->saveIfNeeded() && settings->writeProblem().isNotEmpty())
        std::fprintf (stderr, "%s: settings  |  %s\n", getApplicationName().toRawUTF8(),
                      settings->writeProblem().toRawUTF8());
    settings = nullptr;
    // Last: a second signal while this runs ends the process.
    signals = nullptr;
}

void QuorStandaloneApp::systemRequestedQuit()
{
    // An open dialog or menu goes first; asked again once it has had time to close.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
        return;
    }
    quit();
}
} // namespace quor::app

JUCE_CREATE_APPLICATION_DEFINE (quor::app::QuorStandaloneApp)
