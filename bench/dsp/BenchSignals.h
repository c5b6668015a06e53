#pragma once

// Shared set-up of the DSP block benchmarks: 48 kHz stereo, 512-frame blocks of loud noise,
// reported as nanoseconds per stereo sample (frame) at the device rate.
#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace benchsig
{
constexpr double rate = 48000.0;
constexpr int block = 512;

inline void fillNoise (juce::AudioBuffer<float>& buffer, float peak, int seed = 7)
{
    juce::Random rng (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, peak * (rng.nextFloat() * 2.0f - 1.0f));
}

// items_per_second counts frames; ns_per_sample is the cost of one stereo frame at 48 kHz.
inline void reportFrames (benchmark::State& state, int framesPerIteration)
{
    state.SetItemsProcessed (state.iterations() * framesPerIteration);
    state.counters["ns_per_sample"] =
        benchmark::Counter (framesPerIteration * 1.0e-9,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace benchsig
