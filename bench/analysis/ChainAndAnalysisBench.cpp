// The chain and the output analysis side by side, on the same programme through the same
// processor: every module on, 48 kHz stereo in 512-sample blocks; after each half second of
// blocks the output analyzer drains what the chain handed it, as the processor's timer does.
// Counters: ns per sample of each, and the analysis as a share of the chain.
#include "engine/MasterProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
// Noise shaped like a mix (more low end than top), in 2 s sections alternating between loud
// and 20 dB quieter, so frames, meters and histograms see music-like level changes.
void fillProgramme (juce::AudioBuffer<float>& buffer, double rate)
{
    juce::Random rng (11);
    float lowL = 0.0f, lowR = 0.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const bool loud = (int) (i / (2.0 * rate)) % 2 == 0;
        const float level = loud ? 0.5f : 0.05f;
        const float l = rng.nextFloat() * 2.0f - 1.0f, r = rng.nextFloat() * 2.0f - 1.0f;
        lowL += 0.02f * (l - lowL);
        lowR += 0.02f * (0.7f * l + 0.3f * r - lowR);
        buffer.setSample (0, i, level * (0.3f * l + 4.0f * lowL));
        buffer.setSample (1, i, level * (0.3f * r + 4.0f * lowR));
    }
}

void BM_ChainAndOutputAnalysis (benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    juce::ScopedJuceInitialiser_GUI gui;
    MasterProcessor processor;
    for (const char* id : { "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "limOn" })
        processor.apvts.getParameter (id)->setValueNotifyingHost (1.0f);
    auto set = [&] (const char* id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };
    set ("lowGain", 2.0f);
    set ("highGain", 1.0f);
    set ("width", 120.0f);
    set ("limGain", 4.0f);

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int blocksPerPump = 47; // about half a second
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> source (2, (int) rate * 8), buffer (2, block);
    fillProgramme (source, rate);
    juce::MidiBuffer midi;

    int position = 0;
    double chainSeconds = 0.0, analysisSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = clock::now();
        for (int b = 0; b < blocksPerPump; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, source, ch, position, block);
            position = (position + block) % (source.getNumSamples() - block);
            processor.processBlock (buffer, midi);
        }
        const auto t1 = clock::now();
        processor.outputAnalyzer.pump (150.0f, 4000.0f);
        const auto t2 = clock::now();
        const double chain = std::chrono::duration<double> (t1 - t0).count();
        const double analysis = std::chrono::duration<double> (t2 - t1).count();
        chainSeconds += chain;
        analysisSeconds += analysis;
        state.SetIterationTime (chain + analysis);
    }
    benchmark::DoNotOptimize (processor.outputAnalyzer.getResult().seconds);

    const double samples = (double) state.iterations() * blocksPerPump * block;
    state.counters["chain_ns_per_sample"] = chainSeconds * 1.0e9 / samples;
    state.counters["analysis_ns_per_sample"] = analysisSeconds * 1.0e9 / samples;
    state.counters["analysis_share"] = chainSeconds > 0.0 ? analysisSeconds / chainSeconds : 0.0;
}
BENCHMARK (BM_ChainAndOutputAnalysis)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace
