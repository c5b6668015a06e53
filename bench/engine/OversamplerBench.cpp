/*
 * Times one round trip through the oversampler, up and back down, over a stereo block that is
 * filled with noise once.
 */
#include "bench/engine/BenchSignals.h"
#include "engine/Oversampler.h"

namespace
{
// Up to 4x and back down, nothing in between.
void BM_Oversampler (benchmark::State& state)
{
    auto os = qx::makeOversampler();
    os->initProcessing (benchsig::block);
    os->reset();
    juce::AudioBuffer<float> buffer (2, benchsig::block);
    benchsig::fillNoise (buffer, 0.5f);
    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> io (buffer);
        auto up = os->processSamplesUp (io);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        // The io block is a view of the buffer, so the result replaces the input of the next
        // iteration.
        os->processSamplesDown (io);
        benchmark::ClobberMemory();
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_Oversampler);
