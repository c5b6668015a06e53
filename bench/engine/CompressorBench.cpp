/*
 * Times a stereo compressor one frame at a time: the larger magnitude of the two channels sets one
 * gain, which scales both. Each iteration works on a fresh copy of the noise, so the input level
 * stays the same throughout.
 */
#include "bench/engine/BenchSignals.h"
#include "engine/Compressor.h"

#include <cmath>

namespace
{
// Detector, gain computer and the linked gain applied to both channels, in reduction.
void BM_Compressor (benchmark::State& state)
{
    qx::Compressor c;
    c.sampleRate = benchsig::rate;
    c.threshold = -24.0f;
    c.ratio = 4.0f;
    c.setTimes (10.0f, 100.0f);
    juce::AudioBuffer<float> source (2, benchsig::block), buffer (2, benchsig::block);
    benchsig::fillNoise (source, 0.5f);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        auto* l = buffer.getWritePointer (0);
        auto* r = buffer.getWritePointer (1);
        for (int i = 0; i < benchsig::block; ++i)
        {
            // With l = -0.4 and r = 0.3 the level is 0.4; sharing one gain keeps the balance
            // between the channels.
            const float g = c.computeGain (std::max (std::abs (l[i]), std::abs (r[i])));
            l[i] *= g;
            r[i] *= g;
        }
        benchmark::ClobberMemory();
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_Compressor);
