#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quor::master::ui
{
// One undo step for a burst of wheel notches on one parameter (notches less than gapMs apart).
// The first notch closes the step before it; every notch renames the burst's step after the
// values it spans, as a drag would be named; the end of the burst closes the step, so nothing
// later joins it. A press elsewhere that takes over the history ends the burst at the next
// notch. Message thread only.
class WheelBurst : private juce::Timer
{
public:
    static constexpr int gapMs = 400;

    // The step's label from the normalised values at the start of the burst and now.
    using Namer = std::function<juce::String (float from, float to)>;

    // flush writes pending parameter changes into the history (they are recorded late).
    WheelBurst (juce::UndoManager& undoManager, std::function<void()> flush);
    ~WheelBurst() override;

    // One notch: move changes the parameter (or finds nothing to change). Without a namer the
    // step is named after the parameter's name and value texts.
    void notch (juce::AudioProcessorParameter& parameter, const std::function<void()>& move,
                Namer namer = {});

    // Ends the burst now; the timer calls it gapMs after the last notch.
    void end();

    bool isRunning() const noexcept { return parameter != nullptr; }
    // The normalised value the running burst started from.
    float startValue() const noexcept { return start; }

private:
    void timerCallback() override;
    void begin (juce::AudioProcessorParameter& p, Namer n);
    bool ownsStep() const;
    juce::String label() const;
    void rename();

    juce::UndoManager& undoManager;
    std::function<void()> flush;
    juce::AudioProcessorParameter* parameter = nullptr;
    Namer namer;
    float start = 0.0f;
    juce::String stepName; // the name the burst's step carries, to know the step again
    bool recorded = false; // the burst's step holds changes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelBurst)
};
} // namespace quor::master::ui
