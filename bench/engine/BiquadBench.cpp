/*
 * Times a stereo peaking filter at 1000 Hz, one frame per call. Its coefficients are set once
 * before the loop, so only the filtering is timed, and the reported cost covers both channels of a
 * frame.
 */
#include "bench/engine/BenchSignals.h"
#include "engine/Biquad.h"

namespace
{
// One bell section on both channels.
void BM_Biquad (benchmark::State& state)
{
    qx::Biquad b;
    b.setPeak (benchsig::rate, 1000.0, 4.0, 0.7);
    juce::AudioBuffer<float> buffer (2, benchsig::block);
    benchsig::fillNoise (buffer, 0.5f);
    for (auto _ : state)
    {
        auto* l = buffer.getWritePointer (0);
        auto* r = buffer.getWritePointer (1);
        for (int i = 0; i < benchsig::block; ++i)
            b.processPair (l[i], r[i]);
        benchmark::ClobberMemory();
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_Biquad);
