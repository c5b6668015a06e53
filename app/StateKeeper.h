#pragma once

#include "app/AppSettings.h"
#include "events/ClockedTimer.h"

#include <functional>

class MasterProcessor;

namespace quor::app
{
// Keeps the processor's state in the application's settings file while the application runs, so
// that a crash or a kill loses at most the last few seconds. It looks at the state on the message
// thread (as a host reads it: the audio thread never waits on it), and writes it once it has
// stayed the same for settleMs after a change: a parameter, a preset, the MIDI links or settings,
// A / B, anything the state holds. A write that fails goes to the status line.
//
// Made once the window has restored the saved state: a state the processor refused is kept aside
// and held in the file until the user changes something (AppSettings::stateRefused).
class StateKeeper : private events::ClockedTimer
{
public:
    // Asked each time: the wrapper may replace its processor (its reset) while the keeper runs.
    using ProcessorSource = std::function<MasterProcessor*()>;

    StateKeeper (AppSettings& settings, ProcessorSource processor);
    ~StateKeeper() override;

    // The state now into the settings, and the settings written (quit). False when a write failed.
    bool saveNow();

    static constexpr int lookMs = 500;
    static constexpr double settleMs = 2000.0;

private:
    void timerCallback() override;
    juce::MemoryBlock stateNow() const;
    bool keep (const juce::MemoryBlock& state);

    AppSettings& settings;
    ProcessorSource processor;
    // The state at the last look, and the one last given to the settings.
    juce::MemoryBlock seen, kept;
    double changedAt = 0.0;
    bool pending = false;
};
} // namespace quor::app
