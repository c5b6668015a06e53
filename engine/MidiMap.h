#pragma once

#include "io/SafeXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace quor
{
// Links MIDI controllers to targets: a host parameter (its index, 0 to 46) or an action
// (100000 + 0 next preset, 1 previous preset, 2 A / B). 16 channels x 128 controllers, keyed
// (channel - 1) x 128 + controller; a slot holds target + 1, 0 when empty.
// The audio thread reads slots and completes learns; the message thread edits and saves.
class MidiMap
{
public:
    static constexpr int numKeys = 2048;
    static constexpr int actionBase = 100000;
    static constexpr int numActions = 3;

    struct Link
    {
        int channel = 1, cc = 0, targetId = 0;
    };

    MidiMap (std::vector<juce::RangedAudioParameter*> params, juce::String product);

    // "MIDI Map.xml" in the product's folder of the user's music folder.
    static juce::File defaultFile (const juce::String& product = "QUOR DAZURE");

    std::vector<Link> getLinks() const;
    juce::ValueTree toTree() const;
    // Replaces every link by those of a "MIDI_MAP" tree; any other tree changes nothing.
    void fromTree (const juce::ValueTree& tree, bool save);
    // Whether a tree from outside may be given to fromTree: a "MIDI_MAP" (or no tree at all)
    // whose links carry no broken numbers (plain text in a number field reads as 0).
    static bool isSoundTree (const juce::ValueTree& tree);
    // Reads the map file without rewriting it. A missing, unreadable or unsound file leaves the
    // map as it was; the result says why.
    SafeXml::Status readDefault();
    // Writes the map to its file; false when the folder or the file could not be written.
    bool saveDefault() const;

    // Message thread: learning and forgetting. The forget operations save and report the save.
    void startLearn (int targetId);
    void cancelLearn();
    bool forget (int targetId);
    bool forgetAll();
    bool findLink (int targetId, int& channel, int& cc) const;

    bool isValidTarget (int targetId) const noexcept;

    // Audio thread, for one controller message that passed the input filter: completes an
    // armed learn, or moves the linked parameter / hands the linked action over.
    void handleController (int channel, int controller, int value) noexcept;
    // Audio thread: hands a program change over to the message thread.
    void handleProgramChange (int program) noexcept;

    // Set once before audio runs: a controller move of a continuous parameter that this
    // function takes (returns true) is not applied here. The pad takes its own parameters'
    // moves this way and applies them on the message thread, outside the undo history.
    std::function<bool (int index, float value)> handOver;

    const std::vector<juce::RangedAudioParameter*> parameters;
    const juce::String productName;
    std::atomic<int> slots[numKeys];
    uint8_t lastValue[numKeys]{};
    std::atomic<int> learnTarget{ -1 };
    std::atomic<int> lastLearned{ 0 };
    std::atomic<int> pendingAction{ -1 };
    std::atomic<int> pendingProgram{ -1 };
};
} // namespace quor
