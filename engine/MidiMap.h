#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace quor
{
// Stand-in until the MIDI map lands: holds the parameter list and empty slots.
class MidiMap
{
public:
    struct Link
    {
        int channel = 1, cc = 0, targetId = 0;
    };

    MidiMap (std::vector<juce::RangedAudioParameter*> params, juce::String product);

    static juce::File defaultFile();
    juce::ValueTree toTree() const;
    void fromTree (const juce::ValueTree& tree, bool save);
    void saveDefault() const;
    std::vector<Link> getLinks() const;

    std::vector<juce::RangedAudioParameter*> parameters;
    juce::String productName;
    std::atomic<int> slots[2048];
    std::atomic<int> learnTarget { -1 }, lastLearned { 0 }, pendingAction { -1 }, pendingProgram { -1 };
};
} // namespace quor
