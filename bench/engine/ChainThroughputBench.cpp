// The processor's render loop on a song-like programme (quiet and loud sections, kick, snare,
// bright hats, bass and chords) at 48 kHz stereo in 512-frame blocks, for three set-ups:
// 0 the limiter alone (every other module off), 1 the default chain, 2 every module on with
// working settings. x_realtime is seconds of audio per second of CPU on one core.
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
