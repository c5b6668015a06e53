// The processor at default settings as a live audio thread runs it: one 256-frame period of
// the song, then a 5 ms wait for the next (not timed), in which other work pushes the chain's
// state out of the caches; sleep_us:0 runs the periods back to back. Counters: the mean,
// median and 95th percentile time of one period, in microseconds.
#include "bench/engine/SongProgramme.h"
#include "engine/MasterProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
void BM_LivePeriod (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MasterProcessor processor;
    constexpr int period = 256;
    processor.prepareToPlay (qdbench::songRate, period);
    const auto pause = std::chrono::microseconds (state.range (0));

    const auto& song = qdbench::songProgramme();
    juce::AudioBuffer<float> buffer (2, period);
    juce::MidiBuffer midi;
    std::vector<double> micros;
    micros.reserve ((size_t) state.max_iterations);
    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, song, ch, position, period);
        position = qdbench::nextBlockStart (position, song, period);
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        const double seconds = std::chrono::duration<double> (end - start).count();
        state.SetIterationTime (seconds);
        micros.push_back (seconds * 1.0e6);
        if (pause.count() > 0)
            std::this_thread::sleep_for (pause);
    }

    if (micros.empty())
        return;
    const double mean = std::accumulate (micros.begin(), micros.end(), 0.0) / (double) micros.size();
    std::sort (micros.begin(), micros.end());
    const auto at = [&] (double share) { return micros[(size_t) (share * (double) (micros.size() - 1))]; };
    state.counters["mean_us"] = mean;
    state.counters["p50_us"] = at (0.5);
    state.counters["p95_us"] = at (0.95);
    qdbench::reportRealtime (state, qdbench::songRate, period);
}
} // namespace

BENCHMARK (BM_LivePeriod)->ArgName ("sleep_us")->Arg (5000)->Arg (0)->Iterations (400)->UseManualTime();
