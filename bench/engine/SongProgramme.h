#pragma once

// What the chain and its open peers play in the throughput benchmarks, and how their speed is
// reported, so the figures compare like for like.
#include "tests/dsp/ProgrammeSignal.h"

#include <benchmark/benchmark.h>

namespace qdbench
{
constexpr double songRate = 48000.0;
constexpr int songBlock = 512;

// Quiet verse, loud chorus, breakdown: 6 s at 48 kHz stereo, rendered once.
inline const juce::AudioBuffer<float>& songProgramme()
{
    static const auto song = programme::render (songRate,
                                                { { 2.0, -12.0f, programme::chords | programme::hats },
                                                  { 2.0, 0.0f, programme::all },
                                                  { 2.0, -6.0f, programme::kick | programme::bass } },
                                                -6.0f);
    return song;
}

// The next block's start: round and round the source, one block per iteration.
inline int nextBlockStart (int position, const juce::AudioBuffer<float>& source, int block)
{
    return (position + block) % (source.getNumSamples() - block);
}

// Items are frames; x_realtime is seconds of audio per second of CPU on one core, ns_per_frame
// the cost of one stereo frame.
inline void reportRealtime (benchmark::State& state, double rate, int block)
{
    state.SetItemsProcessed (state.iterations() * block);
    state.counters["x_realtime"] =
        benchmark::Counter (block / rate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ns_per_frame"] = benchmark::Counter (
        block * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace qdbench
