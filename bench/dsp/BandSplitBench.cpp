/*
 * Times the three-band split of a stereo block. Five filter sections are set up once at 200 and
 * 3000 Hz and handed to the split by pointer, then the same noise block is split on each
 * iteration.
 */
#include "bench/dsp/BenchSignals.h"
#include "dsp/BandSplit.h"

namespace
{
// The MULTIBAND module's crossover: five LR4 sections, three bands of both channels.
void BM_BandSplit (benchmark::State& state)
{
    qx::LR4 lowLow, lowHigh, highLow, highHigh, highAll;
    lowLow.setup (benchsig::rate, 200.0, qx::LR4::lowPass);
    lowHigh.setup (benchsig::rate, 200.0, qx::LR4::highPass);
    highLow.setup (benchsig::rate, 3000.0, qx::LR4::lowPass);
    highHigh.setup (benchsig::rate, 3000.0, qx::LR4::highPass);
    highAll.setup (benchsig::rate, 3000.0, qx::LR4::allPass);
    const qx::BandSplit split{ &lowLow, &lowHigh, &highLow, &highHigh, &highAll };
    // Six output channels hold three bands times two channels; the input is only read, so it needs
    // no refill between iterations.
    juce::AudioBuffer<float> input (2, benchsig::block), bands (6, benchsig::block);
    benchsig::fillNoise (input, 0.5f);
    for (auto _ : state)
    {
        split.process (input.getReadPointer (0), input.getReadPointer (1), bands.getArrayOfWritePointers(),
                       benchsig::block);
        benchmark::ClobberMemory();
    }
    benchsig::reportFrames (state, benchsig::block);
}
} // namespace

BENCHMARK (BM_BandSplit);
