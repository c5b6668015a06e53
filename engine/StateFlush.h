#pragma once

#include "events/ClockedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quor::master
{
// The parameter state writes parameter changes into its tree, and so into the undo history, on a
// framework timer of its own: every 20 ms while parameters move, backing off to 500 ms at rest.
// While the pad drives its targets that timer fires out of step with the display's frames: more
// wake-ups of the application, 50 a second. Here the same writes ride the shared clock, in the
// same rhythm. The state's own timer stays stopped for the life of this object. Message thread.
class StateFlush : private quor::events::ClockedTimer, private juce::ValueTree::Listener
{
public:
    explicit StateFlush (juce::AudioProcessorValueTreeState& state);
    ~StateFlush() override;

    // The framework's rhythm: the first write 100 ms after construction, then every 20 ms after
    // a write that changed the tree; after one that did not, 20 ms longer, within 50 .. 500 ms.
    static constexpr int firstMs = 100, movingMs = 20, restMinMs = 50, restMaxMs = 500, backOffMs = 20;

private:
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::AudioProcessorValueTreeState& state;
    bool wrote = false;
};
} // namespace quor::master
