#include "bench/dsp/BenchSignals.h"
#include "dsp/LookaheadLimiter.h"
#include "dsp/TruePeakGuard.h"
#include "tests/dsp/ProgrammeSignal.h"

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

// Music as the guard meets it in the chain: a song of quiet and loud sections, limited at the
// sample rate to the -1 dB ceiling, so its loud sections sit at the ceiling with inter-sample
// peaks above it.
const juce::AudioBuffer<float>& limitedMusic()
{
    static const auto music = []
    {
        auto song = programme::render (benchsig::rate,
                                       { { 1.0, -12.0f, programme::chords | programme::hats },
                                         { 2.0, 0.0f, programme::all },
                                         { 1.0, -6.0f, programme::kick | programme::bass } },
                                       3.0f);
        qx::LookaheadLimiter limiter;
        limiter.prepare (benchsig::rate, 72);
        limiter.setParameters (std::pow (10.0f, -0.05f), 100.0f);
        limiter.process (song.getWritePointer (0), song.getWritePointer (1), song.getNumSamples(), true);
        return song;
    }();
    return music;
}

void BM_TruePeakGuardMusic (benchmark::State& state)
{
    qx::TruePeakGuard guard;
    guard.prepare (benchsig::rate);
    guard.setParameters (std::pow (10.0f, -0.05f), 100.0f);
    const auto& source = limitedMusic();
    juce::AudioBuffer<float> buffer (2, benchsig::block);
    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, position, benchsig::block);
        position = (position + benchsig::block) % (source.getNumSamples() - benchsig::block);
        benchmark::DoNotOptimize (
            guard.process (buffer.getWritePointer (0), buffer.getWritePointer (1), benchsig::block, true));
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_TruePeakGuard)->Arg (0)->Arg (1);
BENCHMARK (BM_TruePeakGuardMusic);
