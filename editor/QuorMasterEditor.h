#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class MasterProcessor;

// Stand-in editor until the editor shell lands: title and the status line.
class QuorMasterEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit QuorMasterEditor (MasterProcessor& p);
    ~QuorMasterEditor() override;

    void paint (juce::Graphics& g) override;

    // Writes the state as a "*.quormaster" preset file; an empty choice does nothing.
    void savePreset (const juce::File& chosen);

private:
    void timerCallback() override { repaint(); }

    MasterProcessor& master;
};
