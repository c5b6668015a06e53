// The whole processor on 48 kHz stereo in 512-sample blocks. Items are sample frames, so
// items_per_second / 48000 is the multiple of real time.
#include "engine/MasterProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void fillProgramme (juce::AudioBuffer<float>& buffer, bool silent)
{
    juce::Random rng (7);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, silent ? 0.0f : 0.5f * (rng.nextFloat() * 2.0f - 1.0f));
}

void runProcessor (benchmark::State& state, bool silent)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MasterProcessor processor;
    constexpr int block = 512;
    processor.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> source (2, block), buffer (2, block);
    fillProgramme (source, silent);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * block);
}

void BM_ProcessorProgramme (benchmark::State& state) { runProcessor (state, false); }
void BM_ProcessorSilence (benchmark::State& state) { runProcessor (state, true); }
} // namespace

BENCHMARK (BM_ProcessorProgramme);
BENCHMARK (BM_ProcessorSilence);
