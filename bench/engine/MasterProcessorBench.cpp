// The whole processor, every module on, on 48 kHz stereo in 512-sample blocks. Items are
// frames; x_realtime is seconds of audio per second of CPU (the multiple of real time on one
// core). Programme and digital silence should cost about the same: denormals are flushed.
#include "bench/engine/ProcessorLoop.h"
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
    for (const char* id : { "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "limOn" })
        processor.apvts.getParameter (id)->setValueNotifyingHost (1.0f);
    auto set = [&] (const char* id, float value) { qdbench::setPlain (processor, id, value); };
    set ("lowGain", 2.0f); // working settings: every section does something
    set ("midGain", -1.5f);
    set ("highGain", 1.0f);
    set ("bassMono", 100.0f);
    set ("width", 120.0f);
    set ("limGain", 4.0f);

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor.prepareToPlay (rate, block);
    constexpr int seconds = 2;
    juce::AudioBuffer<float> source (2, (int) rate * seconds);
    fillProgramme (source, silent);
    qdbench::playBlocks (state, processor, source, rate, block);
}

void BM_ProcessorProgramme (benchmark::State& state)
{
    runProcessor (state, false);
}
void BM_ProcessorSilence (benchmark::State& state)
{
    runProcessor (state, true);
}
} // namespace

BENCHMARK (BM_ProcessorProgramme);
BENCHMARK (BM_ProcessorSilence);
