#include "bench/dsp/BenchSignals.h"
#include "dsp/LookaheadLimiter.h"

namespace
{
// At four times 48 kHz with the chain's 1.5 ms look-ahead, limiting loud noise; the cost is
// per base-rate frame (four oversampled frames).
void BM_LookaheadLimiter (benchmark::State& state)
{
    constexpr int factor = 4;
    qx::LookaheadLimiter lim;
    lim.prepare (benchsig::rate * factor, 238);
    lim.setParameters (0.5f, 100.0f);
    juce::AudioBuffer<float> source (2, benchsig::block * factor), buffer (2, benchsig::block * factor);
    benchsig::fillNoise (source, 1.0f);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        benchmark::DoNotOptimize (lim.process (buffer.getWritePointer (0), buffer.getWritePointer (1),
                                               benchsig::block * factor, true));
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_LookaheadLimiter);
