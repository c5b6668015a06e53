/*
 * Holds qx::Oversampler to the framework equivalent it builds itself, bit for bit, then checks
 * without that reference that a sine sent up and down again returns delayed by the reported
 * latency. Wherever audio is processed, initProcessing comes first and each processSamplesUp is
 * followed by processSamplesDown on the same base-rate block, which is overwritten with the
 * result. The smoothing tests check the ramp's length in samples, a change of target halfway, and
 * the block fill against single steps.
 */
#include "dsp/Oversampler.h"
#include "dsp/Smoothing.h"
#include "tests/dsp/DspTestSignals.h"
#include "tests/dsp/SimdTiers.h"

#include <gtest/gtest.h>

TEST (Oversampler, FactorAndLatency)
{
    qx::Oversampler os;
    EXPECT_EQ (os.getOversamplingFactor(), 4u);
    EXPECT_EQ (os.getLatencyInSamples(), 59.5f);
    auto framework = qx::Oversampler::makeFrameworkEquivalent();
    EXPECT_EQ (framework->getOversamplingFactor(), 4u);
    EXPECT_EQ (framework->getLatencyInSamples(), 59.5f);
}

// On every unit this CPU offers: the wider paths add in the same order and do not fuse.
TEST (Oversampler, ComputesExactlyWhatTheFrameworkComputes)
{
    simdtest::forEachTier (
        [] (qx::simd::Tier)
        {
            constexpr int maxBlock = 512;
            // Built after forEachTier has set cpuTier, so the tier under test applies whether it
            // is read at construction, at preparation or per block.
            qx::Oversampler os;
            auto framework = qx::Oversampler::makeFrameworkEquivalent();
            os.initProcessing (maxBlock);
            framework->initProcessing (maxBlock);
            framework->reset();

            juce::Random rng (17);
            juce::AudioBuffer<float> a (2, maxBlock), b (2, maxBlock);
            for (int block = 0; block < 200; ++block)
            {
                // Blocks 0, 7, 14 and so on are full; the others take 1 to 512 samples, as nextInt
                // leaves out its upper bound. Uneven lengths make the filter state carry over at
                // changing positions.
                const int n = block % 7 == 0 ? maxBlock : 1 + rng.nextInt (maxBlock);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        const float x = rng.nextFloat() * 2.0f - 1.0f;
                        a.setSample (ch, i, x);
                        b.setSample (ch, i, x);
                    }
                juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), 2, (size_t) n);
                juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), 2, (size_t) n);
                // The returned block refers to the oversampler's own memory. What is written to it
                // below is what processSamplesDown filters, though that call is handed only the
                // base-rate block.
                auto upA = os.processSamplesUp (blockA);
                auto upB = framework->processSamplesUp (blockB);
                // A failed ASSERT returns from the lambda only, so the remaining tiers are still
                // checked.
                ASSERT_EQ (upA.getNumSamples(), upB.getNumSamples());
                ASSERT_EQ (upA.getNumSamples(), (size_t) n * 4);
                for (int ch = 0; ch < 2; ++ch)
                    for (size_t i = 0; i < upA.getNumSamples(); ++i)
                    {
                        ASSERT_EQ (upA.getSample (ch, (int) i), upB.getSample (ch, (int) i))
                            << "block " << block << " ch " << ch << " i " << i;
                        // Something to carry down: a gentle non-linearity, the same on both.
                        const float y = std::tanh (upA.getSample (ch, (int) i));
                        upA.setSample (ch, (int) i, y);
                        upB.setSample (ch, (int) i, y);
                    }
                os.processSamplesDown (blockA);
                framework->processSamplesDown (blockB);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i))
                            << "block " << block << " sample " << i;
            }

            // Reset clears the state like the framework's.
            os.reset();
            framework->reset();
            a.clear();
            b.clear();
            // With a latency of 59.5 samples the impulse's main response comes out near samples 59
            // and 60, just inside the 64 compared. State that only one of the two kept from the
            // 200 blocks would show up here as a difference.
            a.setSample (0, 0, 1.0f);
            b.setSample (0, 0, 1.0f);
            juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), 2, 64),
                blockB (b.getArrayOfWritePointers(), 2, 64);
            os.processSamplesUp (blockA);
            framework->processSamplesUp (blockB);
            os.processSamplesDown (blockA);
            framework->processSamplesDown (blockB);
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));
        });
}

TEST (Oversampler, RoundTripIsASineDelayedByTheReportedLatency)
{
    constexpr int block = 480, blocks = 40;
    // The highest tone scales with the rate, 16800 Hz at 48 kHz for instance, so it sits at the
    // same place in the pass band each time.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double freq : { 100.0, 1000.0, 0.35 * rate })
        {
            auto os = std::make_unique<qx::Oversampler>();
            os->initProcessing (block);
            // The latency has a half sample in it, so the output cannot be compared with a shifted
            // copy of the input; the expected sine is evaluated at the delayed time instead.
            const double latency = os->getLatencyInSamples();
            juce::AudioBuffer<float> buffer (2, block);
            double worst = 0.0;
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < block; ++i)
                {
                    const double t = (b * block + i) / rate;
                    buffer.setSample (0, i, (float) (0.5 * std::sin (2.0 * dsptest::pi * freq * t)));
                    // A cosine on the right makes swapped or mixed channels fail.
                    buffer.setSample (1, i, (float) (0.5 * std::cos (2.0 * dsptest::pi * freq * t)));
                }
                juce::dsp::AudioBlock<float> io (buffer);
                auto up = os->processSamplesUp (io);
                ASSERT_EQ (up.getNumSamples(), (size_t) block * 4);
                os->processSamplesDown (io);
                // Skips only the measuring: the first 960 samples still run through the filters,
                // so the onset of the tones has passed before errors count.
                if (b < 2)
                    continue; // filters settling
                for (int i = 0; i < block; ++i)
                {
                    // Output sample 960, the first one measured, is compared with the sine at
                    // sample position 900.5.
                    const double t = (b * block + i - latency) / rate;
                    worst = std::max (worst, std::abs (buffer.getSample (0, i) -
                                                       0.5 * std::sin (2.0 * dsptest::pi * freq * t)));
                    worst = std::max (worst, std::abs (buffer.getSample (1, i) -
                                                       0.5 * std::cos (2.0 * dsptest::pi * freq * t)));
                }
            }
            // Pass-band ripple and the half-band filters' phase stay below -60 dB of the signal.
            EXPECT_LT (worst, 0.5e-3) << "rate " << rate << " freq " << freq;
        }
}

TEST (Smoothing, LinearRampsOfFloorSecondsTimesRate)
{
    qx::Smoother s;
    qx::prepareSmoother (s, 44100.0, 0.02, 0.0f);
    EXPECT_FALSE (s.isSmoothing());
    s.setTargetValue (1.0f);
    // 0.02 s at 44100 Hz is 882 steps, so the value after step i is i / 882, and step 881 must
    // still be short of the target.
    for (int i = 1; i < 882; ++i)
    {
        const float v = s.getNextValue();
        ASSERT_NEAR (v, i / 882.0f, 1e-5f);
        ASSERT_LT (v, 1.0f);
    }
    EXPECT_EQ (s.getNextValue(), 1.0f); // sample 882 lands exactly on the target
    EXPECT_FALSE (s.isSmoothing());

    // A change during a ramp starts a full-length ramp from where the value is.
    s.setTargetValue (0.0f);
    // 441 of 882 steps bring the value from 1 halfway down to 0.5.
    for (int i = 0; i < 441; ++i)
        s.getNextValue();
    s.setTargetValue (1.0f);
    const float from = s.getCurrentValue();
    EXPECT_NEAR (from, 0.5f, 1e-5f);
    // Only half the distance is left, yet the ramp again takes all 882 steps: 881 stay below the
    // target and the next one lands on it.
    for (int i = 0; i < 881; ++i)
        s.getNextValue();
    EXPECT_LT (s.getCurrentValue(), 1.0f);
    EXPECT_EQ (s.getNextValue(), 1.0f);

    // A ramp of 0 samples jumps.
    qx::prepareSmoother (s, 44100.0, 0.00001, 0.25f);
    // 0.00001 s at 44100 Hz is 0.441 samples, which floors to 0. Preparing again also replaces the
    // old value with the new start value.
    EXPECT_EQ (s.getCurrentValue(), 0.25f);
    s.setTargetValue (0.75f);
    EXPECT_EQ (s.getCurrentValue(), 0.75f);
    EXPECT_EQ (s.getNextValue(), 0.75f);
}

// fillNext writes what as many getNextValue() calls return, a ramp ending inside the block
// included, and leaves the smoother where they would.
TEST (Smoothing, FillNextEqualsSuccessiveValues)
{
    // Against blocks of 512, these give no ramp, one ending on the first sample, one ending inside
    // the first block and one ending inside the second; the third block is steady throughout.
    for (int ramp : { 0, 1, 100, 700 })
    {
        qx::Smoother filled, stepped;
        // Both smoothers get identical arguments, so any rounding in ramp / 48000.0 affects their
        // lengths alike.
        qx::prepareSmoother (filled, 48000.0, ramp / 48000.0, 0.2f);
        qx::prepareSmoother (stepped, 48000.0, ramp / 48000.0, 0.2f);
        filled.setTargetValue (0.9f);
        stepped.setTargetValue (0.9f);
        std::vector<float> values (512);
        for (int block = 0; block < 3; ++block)
        {
            qx::fillNext (filled, values.data(), (int) values.size());
            for (size_t i = 0; i < values.size(); ++i)
                ASSERT_EQ (values[i], stepped.getNextValue())
                    << "ramp " << ramp << " block " << block << " " << i;
            EXPECT_EQ (filled.getCurrentValue(), stepped.getCurrentValue());
            EXPECT_EQ (filled.isSmoothing(), stepped.isSmoothing());
        }
    }
}
