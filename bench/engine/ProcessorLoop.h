#pragma once

#include "bench/engine/SongProgramme.h"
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
// iteration, reported as reportRealtime says.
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
        position = nextBlockStart (position, source, block);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealtime (state, rate, block);
}
} // namespace qdbench
