/*
 * Times the same stereo compression in two ways: one gain per frame computed and applied at once,
 * or a whole block of levels turned into gains and then applied. makeCompressor gives both the
 * same settings and both use the same noise, so their figures can be compared.
 */
#include "bench/dsp/BenchSignals.h"
#include "dsp/Compressor.h"

#include <cmath>
#include <vector>

namespace
{
qx::Compressor makeCompressor()
{
    qx::Compressor c;
    c.sampleRate = benchsig::rate;
    // Noise peaks of 0.5 are about -6 dB, 18 dB over this threshold; at 4:1 a steady level there
    // would be cut by 13.5 dB.
    c.threshold = -24.0f;
    c.ratio = 4.0f;
    c.setTimes (10.0f, 100.0f);
    return c;
}

// Detector, gain computer and the linked gain applied to both channels, in reduction, one
// sample at a time.
void BM_Compressor (benchmark::State& state)
{
    auto c = makeCompressor();
    juce::AudioBuffer<float> source (2, benchsig::block), buffer (2, benchsig::block);
    benchsig::fillNoise (source, 0.5f);
    for (auto _ : state)
    {
        // The gain is applied in place, so the block is restored first; otherwise each iteration
        // would compress an already quieter signal and drift out of reduction. The copy is part of
        // the measured time.
        buffer.makeCopyOf (source, true);
        auto* l = buffer.getWritePointer (0);
        auto* r = buffer.getWritePointer (1);
        for (int i = 0; i < benchsig::block; ++i)
        {
            const float g = c.computeGain (std::max (std::abs (l[i]), std::abs (r[i])));
            l[i] *= g;
            r[i] *= g;
        }
        benchmark::ClobberMemory();
    }
    benchsig::reportFrames (state, benchsig::block);
}

// The same over the block, as the chain runs it.
void BM_CompressorBlock (benchmark::State& state)
{
    auto c = makeCompressor();
    juce::AudioBuffer<float> source (2, benchsig::block), buffer (2, benchsig::block);
    benchsig::fillNoise (source, 0.5f);
    std::vector<float> gains ((size_t) benchsig::block);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        auto* l = buffer.getWritePointer (0);
        auto* r = buffer.getWritePointer (1);
        for (int i = 0; i < benchsig::block; ++i)
            gains[(size_t) i] = std::max (std::abs (l[i]), std::abs (r[i]));
        // Input and output are the same array: each linked peak level is overwritten by its gain,
        // so the levels are gone after this call.
        c.computeGains (gains.data(), gains.data(), benchsig::block);
        for (int i = 0; i < benchsig::block; ++i)
        {
            l[i] *= gains[(size_t) i];
            r[i] *= gains[(size_t) i];
        }
        benchmark::ClobberMemory();
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_Compressor);
BENCHMARK (BM_CompressorBlock);
