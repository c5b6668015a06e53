#include "bench/dsp/BenchSignals.h"
#include "dsp/Saturation.h"

#include <vector>

namespace
{
// The oversampled section's saturation and limiter input gain on one channel of a 512-frame
// chunk (2048 oversampled samples), with moving mix and gain values.
void BM_Saturation (benchmark::State& state)
{
    constexpr int factor = 4;
    juce::AudioBuffer<float> source (1, benchsig::block * factor), buffer (1, benchsig::block * factor);
    benchsig::fillNoise (source, 1.0f);
    std::vector<float> mix ((size_t) benchsig::block), gain ((size_t) benchsig::block);
    for (int i = 0; i < benchsig::block; ++i)
    {
        mix[(size_t) i] = 0.5f + 0.5f * (float) i / benchsig::block;
        gain[(size_t) i] = 1.5f;
    }
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        qx::saturate (buffer.getWritePointer (0), mix.data(), gain.data(), 2.0f, benchsig::block);
        benchmark::ClobberMemory();
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_Saturation);
