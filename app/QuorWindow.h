#pragma once

#include "app/AppSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace quor::app
{
// The framework's stand-alone window kept whole in the work area of its screen (title bar, the
// wrapper's notice and every edge), at start and whenever its size changes, a stored position
// used only where it lies on a screen; and its Options menu opened below its key, never taking
// the press that opened it as a choice.
class QuorWindow : public juce::StandaloneFilterWindow, private juce::AsyncUpdater, private juce::Timer
{
public:
    QuorWindow (const juce::String& title, juce::Colour background, AppSettings& settings);
    ~QuorWindow() override;

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void keepOnScreen();

    bool placing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorWindow)
};
} // namespace quor::app
