/*
 * Times an up-and-down oversampling round trip on stereo blocks, once with the project's
 * oversampler and once with JUCE's, so that the two costs can be compared. Both are initialised
 * for the block size before the timed loop.
 */
#include "bench/dsp/BenchSignals.h"
#include "dsp/Oversampler.h"

namespace
{
// Up to 4x and back down, nothing in between.
void BM_Oversampler (benchmark::State& state)
{
    auto os = std::make_unique<qx::Oversampler>();
    os->initProcessing (benchsig::block);
    juce::AudioBuffer<float> buffer (2, benchsig::block);
    benchsig::fillNoise (buffer, 0.5f);
    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> io (buffer);
        auto up = os->processSamplesUp (io);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        // The down step is given only the destination block; the oversampled samples come from the
        // object itself, so it must follow processSamplesUp.
        os->processSamplesDown (io);
        benchmark::ClobberMemory();
    }
    benchsig::reportFrames (state, benchsig::block);
}

// The framework's own implementation of the same configuration, for comparison.
void BM_OversamplerFramework (benchmark::State& state)
{
    auto os = qx::Oversampler::makeFrameworkEquivalent();
    os->initProcessing (benchsig::block);
    // Clears the filter state, so the run starts as if after silence.
    os->reset();
    juce::AudioBuffer<float> buffer (2, benchsig::block);
    benchsig::fillNoise (buffer, 0.5f);
    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> io (buffer);
        auto up = os->processSamplesUp (io);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        os->processSamplesDown (io);
        benchmark::ClobberMemory();
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_Oversampler);
BENCHMARK (BM_OversamplerFramework);
