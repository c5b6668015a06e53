// The analyzer on 48 kHz stereo. Items are sample frames; "xRealTime" is the multiple of real
// time, "perFrame" the time per stereo sample frame.
#include "analysis/Analyzer.h"
#include "dsp/RealFft.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

struct Source
{
    std::vector<float> left, right;

    explicit Source (int samples)
    {
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> dist (-0.3f, 0.3f);
        left.resize ((size_t) samples);
        right.resize ((size_t) samples);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = dist (rng);
            right[i] = 0.5f * left[i] + dist (rng);
        }
    }
};

void report (benchmark::State& state, int framesPerIteration)
{
    const auto frames = (double) state.iterations() * framesPerIteration;
    state.SetItemsProcessed ((int64_t) frames);
    state.counters["xRealTime"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    state.counters["perFrame"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Message thread: half a second queued, then analysed (meter, two FFTs per 2048 samples).
void BM_AnalyzerPump (benchmark::State& state)
{
    constexpr int chunk = 24000;
    const Source source (chunk);
    Analyzer analyzer;
    analyzer.prepare (rate);
    for (auto _ : state)
    {
        analyzer.push (source.left.data(), source.right.data(), chunk);
        analyzer.pump (150.0f, 4000.0f);
    }
    benchmark::DoNotOptimize (analyzer.getResult().seconds);
    report (state, chunk);
}
BENCHMARK (BM_AnalyzerPump)->Unit (benchmark::kMicrosecond);

// The same half second, analysed after a song of the given minutes: what the analyzer keeps
// (histograms, the loudness gate) must not make a long song's analysis dearer. The Debug smoke
// run plays a few seconds only (its numbers mean nothing).
void BM_AnalyzerPumpAfter (benchmark::State& state)
{
    constexpr int chunk = 24000;
    const Source source (chunk);
    Analyzer analyzer;
    analyzer.prepare (rate);
#ifdef NDEBUG
    const int64_t preRoll = state.range (0) * 60 * (int64_t) rate;
#else
    const int64_t preRoll = state.range (0) > 0 ? 5 * chunk : 0;
#endif
    for (int64_t done = 0; done < preRoll; done += chunk)
    {
        analyzer.push (source.left.data(), source.right.data(), chunk);
        analyzer.pump (150.0f, 4000.0f);
    }
    for (auto _ : state)
    {
        analyzer.push (source.left.data(), source.right.data(), chunk);
        analyzer.pump (150.0f, 4000.0f);
    }
    benchmark::DoNotOptimize (analyzer.getResult().seconds);
    report (state, chunk);
}
BENCHMARK (BM_AnalyzerPumpAfter)->Arg (0)->Arg (10)->Unit (benchmark::kMicrosecond);

// One 4096-point real forward transform of the kind the analyzer runs twice per 2048 samples:
// 0 through the framework's transform (in place, unaligned), 1 through the analyzer's own.
void BM_AnalyzerFft (benchmark::State& state)
{
    const Source source (Analyzer::frameSize);
    if (state.range (0) == 0)
    {
        juce::dsp::FFT fft (12);
        std::vector<float> buffer (2 * (size_t) Analyzer::frameSize);
        for (auto _ : state)
        {
            std::copy (source.left.begin(), source.left.end(), buffer.begin());
            fft.performRealOnlyForwardTransform (buffer.data(), true);
            benchmark::DoNotOptimize (buffer.data());
        }
    }
    else
    {
        qx::RealFft fft (12);
        for (auto _ : state)
        {
            std::copy (source.left.begin(), source.left.end(), fft.getInput());
            benchmark::DoNotOptimize (fft.transform());
        }
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_AnalyzerFft)->ArgName ("own")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// Audio thread: one 512-sample block into the queue; drained outside the timing.
void BM_AnalyzerPush (benchmark::State& state)
{
    constexpr int block = 512;
    const Source source (block);
    Analyzer analyzer;
    analyzer.prepare (rate);
    int pushed = 0;
    for (auto _ : state)
    {
        analyzer.push (source.left.data(), source.right.data(), block);
        if (++pushed == 500)
        {
            state.PauseTiming();
            analyzer.reset();
            pushed = 0;
            state.ResumeTiming();
        }
    }
    report (state, block);
}
BENCHMARK (BM_AnalyzerPush);
} // namespace
