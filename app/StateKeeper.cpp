/*
 * Polls the processor's state and passes a settled change to the settings. A look that differs
 * from the last one restarts the wait; after it, keep() sets the value if it differs from the one
 * last kept and asks for a write. saveNow() takes the same path without waiting.
 */
#include "app/StateKeeper.h"

#include "engine/MasterProcessor.h"
#include "events/Clock.h"

namespace quor::app
{
StateKeeper::StateKeeper (AppSettings& s, ProcessorSource p) : settings (s), processor (std::move (p))
{
    settings.onWriteFailed = [this] (const juce::String& why)
    {
        if (auto* proc = processor())
            proc->statusLine = "APP SETTINGS  |  " + why;
    };
    // Both start at the state already running, so opening the application without a change sets no
    // new value.
    seen = kept = stateNow();
    if (auto* proc = processor(); proc != nullptr && proc->lastStateRefused())
        settings.stateRefused (seen.toBase64Encoding());
    startTimer (lookMs);
}

StateKeeper::~StateKeeper()
{
    stopTimer();
    settings.onWriteFailed = nullptr;
}

juce::MemoryBlock StateKeeper::stateNow() const
{
    juce::MemoryBlock state;
    if (auto* proc = processor())
        proc->getStateInformation (state);
    return state;
}

bool StateKeeper::keep (const juce::MemoryBlock& state)
{
    pending = false;
    // No processor gives an empty state, which must not replace the stored one; other settings are
    // still written.
    if (state.isEmpty())
        return settings.saveIfNeeded();
    // Unchanged since the settings had it: a state held after a refusal stays as it is.
    if (state != kept)
    {
        settings.setValue ("filterState", state.toBase64Encoding());
        kept = state;
    }
    return settings.saveIfNeeded();
}

bool StateKeeper::saveNow()
{
    seen = stateNow();
    return keep (seen);
}

void StateKeeper::timerCallback()
{
    const double now = events::Clock::now();
    auto state = stateNow();
    // Changes seen at 1000 and 1500 ms are kept at the first look from 3500 ms on.
    if (state != seen)
    {
        seen = std::move (state);
        changedAt = now;
        pending = true;
    }
    else if (pending && now - changedAt >= settleMs)
    {
        keep (seen);
    }
}
} // namespace quor::app
