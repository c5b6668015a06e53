// The pad engine's 16 ms tick on the message thread, and its audio-thread hand-over of a
// controller move. Items are ticks (or hand-overs).
#include "engine/MasterProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// DRIVE running in AXES mode with four targets: each tick moves the dot and the targets
// outside the undo history (a state flush and stored-value writes per tick).
void padTickWithDrive (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MasterProcessor processor;
    auto& pad = *processor.padEngine;
    pad.set ("drive", true);
    pad.playing = true;
    double ppq = 0.0;
    for (auto _ : state)
    {
        ppq += 0.03;
        pad.ppq = ppq;
        pad.timerCallback();
    }
    state.SetItemsProcessed (state.iterations());
}

// An idle pad: nothing moved, nothing to do but look.
void padTickIdle (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MasterProcessor processor;
    auto& pad = *processor.padEngine;
    for (auto _ : state)
        pad.timerCallback();
    state.SetItemsProcessed (state.iterations());
}

void padHandOver (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MasterProcessor processor;
    auto& pad = *processor.padEngine;
    float v = 0.0f;
    for (auto _ : state)
    {
        v = v > 1.0f ? 0.0f : v + 0.01f;
        benchmark::DoNotOptimize (pad.handOver (1, v));
    }
    state.SetItemsProcessed (state.iterations());
}
} // namespace

BENCHMARK (padTickWithDrive)->Unit (benchmark::kMicrosecond);
BENCHMARK (padTickIdle)->Unit (benchmark::kMicrosecond);
BENCHMARK (padHandOver);
