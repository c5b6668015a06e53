// The loudness meter alone on 48 kHz stereo in 512-sample blocks, and the chain's loudness
// weighting: the input and output meters and the block tap (four stereo signals, the output
// counted twice) in one pass. Items are sample frames; "xRealTime" is the multiple of real time,
// "perFrame" the time per stereo sample frame of the chain.
#include "dsp/LoudnessBlockTap.h"
#include "dsp/LoudnessWeighing.h"
#include "dsp/LoudnessMeter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#if QD_HAVE_EBUR128
#include <ebur128.h>
#endif

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int sourceBlocks = 94; // about a second of noise, cycled

struct Source
{
    std::vector<float> left, right, interleaved;

    Source()
    {
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> dist (-0.3f, 0.3f);
        const size_t n = (size_t) block * sourceBlocks;
        left.resize (n);
        right.resize (n);
        interleaved.resize (2 * n);
        for (size_t i = 0; i < n; ++i)
        {
            left[i] = dist (rng);
            right[i] = 0.5f * left[i] + dist (rng);
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
    }
};

void report (benchmark::State& state)
{
    const auto frames = (double) state.iterations() * block;
    state.SetItemsProcessed ((int64_t) frames);
    state.counters["xRealTime"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    state.counters["perFrame"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LoudnessMeter (benchmark::State& state)
{
    const Source source;
    qx::LoudnessMeter meter;
    meter.prepare (rate);
    int b = 0;
    for (auto _ : state)
    {
        const size_t offset = (size_t) b * block;
        meter.process (source.left.data() + offset, source.right.data() + offset, block);
        b = (b + 1) % sourceBlocks;
    }
    benchmark::DoNotOptimize (meter.integrated.load());
    report (state);
}
BENCHMARK (BM_LoudnessMeter);

void BM_ChainLoudnessWeighing (benchmark::State& state)
{
    const Source source;
    qx::LoudnessMeter in, out;
    qx::LoudnessBlockTap tap;
    for (auto* m : { &in, &out })
        m->prepare (rate);
    tap.prepare (rate);
    int b = 0;
    int64_t position = 0;
    for (auto _ : state)
    {
        // The output and the delayed input stand in as other blocks of the source.
        const size_t offset = (size_t) b * block, other = (size_t) ((b + 7) % sourceBlocks) * block;
        const float *dryL = source.left.data() + offset, *dryR = source.right.data() + offset;
        const float *outL = source.left.data() + other, *outR = source.right.data() + other;
        qx::weighLoudness (in, out, tap, { dryL, dryR, dryL, dryR, outL, outR }, block, position, false);
        position += block;
        b = (b + 1) % sourceBlocks;
    }
    benchmark::DoNotOptimize (out.integrated.load());
    report (state);
}
BENCHMARK (BM_ChainLoudnessWeighing);

#if QD_HAVE_EBUR128
// libebur128 fed the same audio, for comparison.
void runReference (benchmark::State& state, int mode)
{
    const Source source;
    ebur128_state* st = ebur128_init (2, (unsigned long) rate, mode);
    int b = 0;
    for (auto _ : state)
    {
        ebur128_add_frames_float (st, source.interleaved.data() + 2 * (size_t) b * block, block);
        b = (b + 1) % sourceBlocks;
    }
    double value = 0.0;
    ebur128_loudness_momentary (st, &value);
    benchmark::DoNotOptimize (value);
    ebur128_destroy (&st);
    report (state);
}

void BM_Libebur128Integrated (benchmark::State& state)
{
    runReference (state, EBUR128_MODE_I);
}
void BM_Libebur128IntegratedHistogram (benchmark::State& state)
{
    runReference (state, EBUR128_MODE_I | EBUR128_MODE_HISTOGRAM);
}
BENCHMARK (BM_Libebur128Integrated);
BENCHMARK (BM_Libebur128IntegratedHistogram);
#endif
} // namespace
