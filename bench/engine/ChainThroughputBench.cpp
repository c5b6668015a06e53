// The processor's render loop on a song-like programme (quiet and loud sections, kick, snare,
// bright hats, bass and chords) at 48 kHz stereo in 512-frame blocks, for three set-ups:
// 0 the limiter alone (every other module off), 1 the default chain, 2 every module on with
// working settings. x_realtime is seconds of audio per second of CPU on one core.
// BM_ChainOnSilence: the default chain and every module on, fed exact silence in 256-frame
// periods (a device's) once the chain has come to rest, passed over (1) or run (0).
#include "bench/engine/ProcessorLoop.h"
#include "engine/MasterProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_ChainThroughput (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MasterProcessor processor;
    auto set = [&] (const char* id, float value) { qdbench::setPlain (processor, id, value); };
    const int setUp = (int) state.range (0);
    if (setUp == 0)
        for (const char* id : { "eqOn", "compOn", "mbOn", "satOn", "stereoOn" })
            set (id, 0.0f);
    set ("limGain", 6.0f); // the chorus reaches the ceiling in every set-up
    if (setUp == 2)
    {
        set ("lowGain", 2.0f);
        set ("midGain", -1.5f);
        set ("highGain", 1.0f);
        set ("bassMono", 100.0f);
        set ("width", 120.0f);
        set ("satDrive", 6.0f);
    }
    processor.prepareToPlay (qdbench::songRate, qdbench::songBlock);

    state.SetLabel (setUp == 0 ? "limiter only" : (setUp == 1 ? "default chain" : "every module on"));
    qdbench::playBlocks (state, processor, qdbench::songProgramme(), qdbench::songRate, qdbench::songBlock);
}
} // namespace

BENCHMARK (BM_ChainThroughput)->Arg (0)->Arg (1)->Arg (2);

namespace
{
void BM_ChainOnSilence (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MasterProcessor processor;
    auto set = [&] (const char* id, float value) { qdbench::setPlain (processor, id, value); };
    const bool everyModule = state.range (0) == 2;
    if (everyModule)
    {
        set ("bassMono", 100.0f);
        set ("width", 120.0f);
        set ("satDrive", 6.0f);
        set ("lowGain", 2.0f);
    }
    constexpr int period = 256;
    processor.prepareToPlay (qdbench::songRate, period);
    processor.skipSilentChunks = state.range (1) != 0;

    // A second of the song, then silence until the chain rests (a minute at most).
    const auto& song = qdbench::songProgramme();
    juce::AudioBuffer<float> buffer (2, period);
    juce::MidiBuffer midi;
    for (int start = 0; start + period <= (int) qdbench::songRate; start += period)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, song, ch, start, period);
        processor.processBlock (buffer, midi);
    }
    processor.skipSilentChunks = true;
    int silentPeriods = 0;
    for (; silentPeriods < (int) (60.0 * qdbench::songRate) / period; ++silentPeriods)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        if (processor.silentChunksSkipped.load() > 0)
            break;
    }
    // Seconds of silence before the chain rested.
    state.counters["rest_s"] = silentPeriods * period / qdbench::songRate;
    if (processor.silentChunksSkipped.load() == 0)
        state.SkipWithError ("the chain never came to rest");
    processor.skipSilentChunks = state.range (1) != 0;

    for (auto _ : state)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    qdbench::reportRealtime (state, qdbench::songRate, period);
    state.SetLabel (std::string (everyModule ? "every module on" : "default chain") +
                    (state.range (1) != 0 ? ", passed over" : ", run"));
}
} // namespace

BENCHMARK (BM_ChainOnSilence)->Args ({ 1, 0 })->Args ({ 1, 1 })->Args ({ 2, 0 })->Args ({ 2, 1 });
