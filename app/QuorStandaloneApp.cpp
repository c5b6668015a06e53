#include "app/QuorStandaloneApp.h"

#include "engine/MasterProcessor.h"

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
    // The window stores its position and the device set-up as it goes.
    window = nullptr;
    settings = nullptr;
}

void QuorStandaloneApp::systemRequestedQuit()
{
    if (window != nullptr)
        window->pluginHolder->savePluginState();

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
