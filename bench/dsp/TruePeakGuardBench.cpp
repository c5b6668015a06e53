#include "bench/dsp/BenchSignals.h"
#include "dsp/TruePeakGuard.h"

namespace
{
void BM_TruePeakGuard (benchmark::State& state)
{
    qx::TruePeakGuard guard;
    guard.coverShortMeters = state.range (0) != 0; // 1: the estimate covers the short 4x meter
    guard.prepare (benchsig::rate);
    guard.setParameters (0.5f, 100.0f);
    juce::AudioBuffer<float> source (2, benchsig::block), buffer (2, benchsig::block);
    benchsig::fillNoise (source, 1.0f);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        benchmark::DoNotOptimize (
            guard.process (buffer.getWritePointer (0), buffer.getWritePointer (1), benchsig::block, true));
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_TruePeakGuard)->Arg (0)->Arg (1);
