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
    // Copying the state is the one public road to its write; the copy is dropped.
    wrote = false;
    flushing = true;
    (void) state.copyState();
    flushing = false;
    const int next = wrote ? movingMs : juce::jlimit (restMinMs, restMaxMs, getTimerInterval() + backOffMs);
    if (next != getTimerInterval())
        startTimer (next);
}

void StateFlush::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    if (flushing)
        wrote = true;
}
} // namespace quor::master
