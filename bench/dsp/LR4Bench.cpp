/*
 * Times one crossover section, sample by sample, in the mode passed as the benchmark argument;
 * low-pass and all-pass are registered as separate runs.
 */
#include "bench/dsp/BenchSignals.h"
#include "dsp/LR4.h"

namespace
{
// One section per mode on both channels; the all-pass runs both branches.
void BM_LR4 (benchmark::State& state)
{
    qx::LR4 lr;
    lr.setup (benchsig::rate, 1000.0, (qx::LR4::Mode) state.range (0));
    juce::AudioBuffer<float> buffer (2, benchsig::block);
    benchsig::fillNoise (buffer, 0.5f);
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* x = buffer.getWritePointer (ch);
            for (int i = 0; i < benchsig::block; ++i)
                x[i] = lr.process (x[i], ch);
        }
        benchmark::ClobberMemory();
    }
    // An iteration makes 1024 process calls, 512 per channel, but counts 512 frames, so the
    // reported cost covers both channels.
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_LR4)->Arg (qx::LR4::lowPass)->Arg (qx::LR4::allPass);
