#include "bench/dsp/BenchSignals.h"
#include "dsp/Biquad.h"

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

// The equaliser's four sections in cascade over the block, both channels, as the chain runs
// them (0: every band working, 2: the default, a low cut and three flat bands); and (1) the
// bass-mono pair on one channel.
void BM_BiquadCascade (benchmark::State& state)
{
    qx::Biquad lowCut, lowShelf, mid, highShelf;
    lowCut.setHighPass (benchsig::rate, 30.0, 0.7071);
    lowShelf.setLowShelf (benchsig::rate, 120.0, 2.0, 0.7071);
    mid.setPeak (benchsig::rate, 1000.0, -1.5, 0.7);
    highShelf.setHighShelf (benchsig::rate, 8000.0, 1.0, 0.7071);
    if (state.range (0) == 2)
    {
        lowShelf.setLowShelf (benchsig::rate, 100.0, 0.0, 0.7071);
        mid.setPeak (benchsig::rate, 1000.0, 0.0, 0.7);
        highShelf.setHighShelf (benchsig::rate, 10000.0, 0.0, 0.7071);
    }
    qx::Biquad* const eq[] = { &lowCut, &lowShelf, &mid, &highShelf };
    qx::Biquad side[2];
    for (auto& s : side)
        s.setHighPass (benchsig::rate, 100.0, 0.7071);
    qx::Biquad* const sides[] = { &side[0], &side[1] };
    juce::AudioBuffer<float> buffer (3, benchsig::block);
    benchsig::fillNoise (buffer, 0.5f);
    for (auto _ : state)
    {
        if (state.range (0) != 1)
            qx::Biquad::processCascade (eq, 4, buffer.getWritePointer (0), buffer.getWritePointer (1),
                                        benchsig::block);
        else
            qx::Biquad::processCascade (sides, 2, buffer.getWritePointer (2), 0, benchsig::block);
        benchmark::ClobberMemory();
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_Biquad);
BENCHMARK (BM_BiquadCascade)->Arg (0)->Arg (1)->Arg (2);
