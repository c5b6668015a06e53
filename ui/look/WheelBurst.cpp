#include "ui/look/WheelBurst.h"

#include "engine/StepName.h"

namespace quor::master::ui
{
WheelBurst::WheelBurst (juce::UndoManager& um, std::function<void()> flushFn)
    : undoManager (um), flush (std::move (flushFn))
{
}

WheelBurst::~WheelBurst()
{
    end();
}

void WheelBurst::notch (juce::AudioProcessorParameter& p, const std::function<void()>& move, Namer n)
{
    // Another control, or a step that someone else opened since: this notch starts afresh.
    if (parameter != &p || !ownsStep())
    {
        end();
        begin (p, std::move (n));
    }
    move();
    flush();
    rename();
    startTimer (gapMs);
}

void WheelBurst::end()
{
    stopTimer();
    if (parameter == nullptr)
        return;
    flush();
    if (ownsStep())
        rename();
    // Whatever comes next (MIDI, the pad's drive, another notch) starts a step of its own.
    if (ownsStep() || !recorded)
        undoManager.beginNewTransaction();
    parameter = nullptr;
    namer = nullptr;
    recorded = false;
}

void WheelBurst::timerCallback()
{
    end();
}

void WheelBurst::begin (juce::AudioProcessorParameter& p, Namer n)
{
    // Changes made before the first notch are recorded in the step they belong to.
    flush();
    parameter = &p;
    namer = std::move (n);
    start = p.getValue();
    recorded = false;
    stepName = StepName::make (label());
    undoManager.beginNewTransaction (stepName);
}

// The step is ours once a change is recorded in it, while it is the newest, open and still
// carries our name; before that it is only pending (a notch at the end of travel changes nothing).
bool WheelBurst::ownsStep() const
{
    if (parameter == nullptr)
        return false;
    if (!recorded)
        return false;
    return undoManager.getNumActionsInCurrentTransaction() > 0 &&
           undoManager.getCurrentTransactionName() == stepName;
}

juce::String WheelBurst::label() const
{
    const float now = parameter->getValue();
    return namer ? namer (start, now) : StepName::describe (*parameter, start, now);
}

void WheelBurst::rename()
{
    if (undoManager.getNumActionsInCurrentTransaction() == 0 ||
        undoManager.getCurrentTransactionName() != stepName)
        return;
    recorded = true;
    stepName = StepName::make (label());
    undoManager.setCurrentTransactionName (stepName);
}
} // namespace quor::master::ui
