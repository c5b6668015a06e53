#pragma once

#include "engine/MasterProcessor.h"

#include <benchmark/benchmark.h>

namespace qdbench
{
// Sets a parameter to a plain value, as a host would.
inline void setPlain (MasterProcessor& processor, const char* id, float value)
{
    auto* p = processor.apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Plays the source through the prepared processor in blocks, round and round, one block per
// iteration. Items are frames; x_realtime is seconds of audio per second of CPU on one core,
// ns_per_frame the cost of one stereo frame.
inline void playBlocks (benchmark::State& state, MasterProcessor& processor,
                        const juce::AudioBuffer<float>& source, double rate, int block)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, position, block);
        position = (position + block) % (source.getNumSamples() - block);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * block);
    state.counters["x_realtime"] =
        benchmark::Counter (block / rate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ns_per_frame"] = benchmark::Counter (
        block * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace qdbench
