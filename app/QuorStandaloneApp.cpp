#include "app/QuorStandaloneApp.h"

#include "engine/MasterProcessor.h"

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
    settings = std::make_unique<AppSettings> (AppSettings::defaultFile());
    const auto background =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // The window reads the device set-up and the processor's state from the settings and opens
    // the editor before it returns; the settings stay ours, to be written after it is gone.
    window = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, settings.get(),
                                                             false);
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
