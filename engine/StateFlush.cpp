#include "engine/StateFlush.h"

namespace quor::master
{
namespace
{
juce::Timer& ownTimerOf (juce::AudioProcessorValueTreeState& state)
{
    // The state keeps its timer a private base and offers no other way to drive it; a C-style
    // cast may name a private base.
    return (juce::Timer&) state;
}
} // namespace

StateFlush::StateFlush (juce::AudioProcessorValueTreeState& s) : state (s)
{
    ownTimerOf (state).stopTimer();
    // On the handle: the listener follows the state when a whole new tree replaces it.
    state.state.addListener (this);
    startTimer (firstMs);
}

StateFlush::~StateFlush()
{
    state.state.removeListener (this);
}

void StateFlush::timerCallback()
{
    // Copying the state is the one public road to its write; the copy is dropped. The listener
    // hears the write's changes while it runs.
    wrote = false;
    (void) state.copyState();
    const int next = wrote ? movingMs : juce::jlimit (restMinMs, restMaxMs, getTimerInterval() + backOffMs);
    if (next != getTimerInterval())
        startTimer (next);
}

void StateFlush::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Changes between writes count for nothing: the next write starts afresh.
    wrote = true;
}
} // namespace quor::master
