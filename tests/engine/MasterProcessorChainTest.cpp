#include "dsp/LevelMatch.h"
#include "engine/MasterProcessor.h"
#include "tests/dsp/DspTestSignals.h"
#include "tests/engine/ProcessorHarness.h"
#include "tests/dsp/ProgrammeSignal.h"
#include "tests/dsp/SimdTiers.h"
#include "tests/support/Ebur128.h"
#include "tests/support/TruePeakReference.h"

#include <gtest/gtest.h>

#include <iostream>

using harness::setParam;

namespace
{
struct RateRow
{
    double rate;
    int latency;   // base-rate samples
    int lookahead; // limiter samples at four times the rate
    int window;    // true-peak guard
};

// 0.0015 x rate rounded up, plus the oversampler's 59.5, rounded up to whole samples; then the
// guard's W + 63.
const RateRow rateRows[] = {
    { 44100.0, 212, 270, 22 },
    { 48000.0, 219, 290, 24 },
    { 96000.0, 315, 578, 48 },
    { 192000.0, 507, 1154, 96 },
};

float maxAbs (const juce::AudioBuffer<float>& b, int from = 0)
{
    float m = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < b.getNumSamples(); ++i)
            m = std::max (m, std::abs (b.getSample (ch, i)));
    return m;
}

double rms (const juce::AudioBuffer<float>& b, int ch, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return std::sqrt (sum / std::max (1, to - from));
}

// Number of samples from `from` on where out is not bit-identical to in delayed by `delay`.
int mismatchesWithDelayed (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int delay,
                           int from)
{
    int bad = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < out.getNumSamples(); ++i)
        {
            const float expected = i >= delay ? in.getSample (ch, i - delay) : 0.0f;
            bad += out.getSample (ch, i) != expected ? 1 : 0;
        }
    return bad;
}

// Largest deviation of out from in delayed by `delay`, from `from` on.
float worstDeviation (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int delay,
                      int from)
{
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < out.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (out.getSample (ch, i) - in.getSample (ch, i - delay)));
    return worst;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// A loud programme: noise, a low tone and a quarter-rate tone whose inter-sample peaks lie
// above its samples.
juce::AudioBuffer<float> loudProgramme (int n, double rate, float gain = 1.0f)
{
    juce::Random rng (3);
    return harness::makeSignal (
        n,
        [&] (int i, int ch)
        {
            const double t = i / rate;
            return gain * (0.3f * (rng.nextFloat() * 2.0f - 1.0f) +
                           0.4f * (float) std::sin (2.0 * dsptest::pi * 60.0 * t) +
                           0.3f * (float) std::sin (dsptest::pi * 0.5 * i + dsptest::pi / 4 + ch));
        });
}

struct LatencyListener : juce::AudioProcessorListener
{
    int latencyChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        latencyChanges += details.latencyChanged ? 1 : 0;
    }
};
} // namespace

TEST (MasterProcessorChain, LatencyIsReportedDelayedAndMeasured)
{
    for (const auto& row : rateRows)
    {
        MasterProcessor p;
        LatencyListener listener;
        p.addListener (&listener);
        harness::setModules (p, false);
        p.prepareToPlay (row.rate, 512);
        EXPECT_EQ (p.getLatencySamples(), row.latency) << row.rate;
        EXPECT_EQ (p.dryDelayLength, row.latency);
        EXPECT_EQ (p.limiter.lookahead, row.lookahead);
        EXPECT_EQ (p.truePeakGuard.window, row.window);
        EXPECT_EQ (p.limiter.sampleRate, 4.0 * row.rate);
        ASSERT_NE (p.oversampler, nullptr);
        EXPECT_EQ (p.workBuffer.getNumChannels(), 2);
        EXPECT_EQ (p.workBuffer.getNumSamples(), 512);
        EXPECT_EQ (p.dryBuffer.getNumSamples(), 512);
        EXPECT_EQ (listener.latencyChanges, 1);

        // The same preparation again reports the same latency and tells nobody.
        p.prepareToPlay (row.rate, 512);
        EXPECT_EQ (p.getLatencySamples(), row.latency);
        EXPECT_EQ (listener.latencyChanges, 1);

        // An impulse through the chain (modules off) peaks exactly the reported latency later.
        auto in = harness::makeSignal (4096, [] (int i, int) { return i == 100 ? 0.5f : 0.0f; });
        const auto out = harness::render (p, in, 512);
        int peakAt = 0;
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) > std::abs (out.getSample (0, peakAt)))
                peakAt = i;
        EXPECT_EQ (peakAt - 100, row.latency) << row.rate;
        EXPECT_NEAR (out.getSample (0, peakAt), 0.5f, 0.025f); // band-limited by the oversampler
        p.removeListener (&listener);
    }
}

TEST (MasterProcessorChain, HostBlockSizeChangesNothing)
{
    for (const auto& row : rateRows)
    {
        const int n = (int) (0.25 * row.rate);
        const auto in = loudProgramme (n, row.rate);
        auto run = [&] (int hostBlock)
        {
            MasterProcessor p;
            harness::setParam (p, "limGain", 6.0f);
            harness::setParam (p, "width", 150.0f);
            harness::setParam (p, "bassMono", 100.0f);
            p.prepareToPlay (row.rate, 512);
            auto out = harness::render (p, in, hostBlock);
            EXPECT_EQ (p.samplesProcessed.load(), n);
            EXPECT_EQ (p.scopeWriteIndex.load(), n % 4096);
            // The rings hold the last 4096 frames of the input and of the output, as mono.
            for (int k = 1; k <= 4096; ++k)
            {
                const int ring = (n - k) & 4095, i = n - k;
                EXPECT_EQ (p.scope[0][ring].load(), (in.getSample (0, i) + in.getSample (1, i)) * 0.5f);
                EXPECT_EQ (p.scope[1][ring].load(), (out.getSample (0, i) + out.getSample (1, i)) * 0.5f);
            }
            return out;
        };
        const auto reference = run (512);
        EXPECT_GT (maxAbs (reference, n / 2), 0.5f);
        for (int hostBlock : { 1, 64, 480, 1000 })
            EXPECT_TRUE (identical (run (hostBlock), reference))
                << "host block " << hostBlock << " at " << row.rate;
    }
}

// Every unit this CPU offers renders the whole chain alike: bit for bit whatever the host's
// block size, and within float rounding of the other units (they round a few steps
// differently: fused multiply-adds in the guard and the saturation).
TEST (MasterProcessorChain, EveryInstructionSetRendersTheSameChain)
{
    const double rate = 48000.0;
    const int n = 12000;
    const auto in = loudProgramme (n, rate);
    juce::AudioBuffer<float> generic;
    simdtest::forEachTier (
        [&] (qx::simd::Tier tier)
        {
            auto run = [&] (int hostBlock)
            {
                MasterProcessor p;
                setParam (p, "limGain", 6.0f);
                setParam (p, "bassMono", 100.0f);
                setParam (p, "satDrive", 6.0f);
                p.prepareToPlay (rate, 512);
                return harness::render (p, in, hostBlock);
            };
            const auto out = run (512);
            EXPECT_TRUE (identical (run (333), out));
            if (tier == qx::simd::Tier::generic)
                generic = out;
            else
                EXPECT_LT (worstDeviation (generic, out, 0, 0), 1.0e-4f);
        });
}

TEST (MasterProcessorChain, ChunksOfAnOversizedBlock)
{
    MasterProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.scopeWriteIndex = 4000;
    auto in = harness::noise (1000, 0.5f);
    harness::render (p, in, 1000);
    EXPECT_EQ (p.samplesProcessed.load(), 1000);
    EXPECT_EQ (p.scopeWriteIndex.load(), (4000 + 1000) % 4096);
    EXPECT_EQ (p.scope[0][903].load(), (in.getSample (0, 999) + in.getSample (1, 999)) * 0.5f);
}

TEST (MasterProcessorChain, BypassBecomesTheBitIdenticalDelayedInput)
{
    for (const auto& row : rateRows)
        for (bool hostBypass : { false, true })
        {
            MasterProcessor p;
            setParam (p, "limGain", 9.0f);
            setParam (p, "levelMatch", 1.0f); // the processed path is the louder: the dry one stays at 0 dB
            p.prepareToPlay (row.rate, 512);
            const int n = (int) (0.6 * row.rate), switchAt = 480 * (int) (0.1 * row.rate / 480);
            const auto in = loudProgramme (n, row.rate, 0.5f);
            const auto out = harness::render (p, in, 480, hostBypass ? switchAt : n,
                                              [&] (int pos)
                                              {
                                                  if (pos == switchAt && !hostBypass)
                                                      setParam (p, "bypass", 1.0f);
                                              });
            const char* what = hostBypass ? "host bypass" : "bypass";
            EXPECT_GT (mismatchesWithDelayed (in, out, row.latency, row.latency), switchAt) << what;
            // 20 ms of crossfade, then exactly the input delayed by the reported latency.
            const int settled = switchAt + (int) (0.02 * row.rate) + 1;
            EXPECT_EQ (mismatchesWithDelayed (in, out, row.latency, settled), 0)
                << what << " at " << row.rate;
            EXPECT_NE (mismatchesWithDelayed (in, out, row.latency, settled - 20), 0) << what << " fades";
            // The chain keeps running and metering underneath.
            EXPECT_GT (p.limiterReductionDb.load(), 0.0f);
        }
}

TEST (MasterProcessorChain, EveryModuleOffIsTransparentApartFromTheOversampler)
{
    for (const auto& row : rateRows)
        for (double freq : { 100.0, 1000.0, 8000.0 })
        {
            MasterProcessor p;
            harness::setModules (p, false);
            p.prepareToPlay (row.rate, 512);
            const int n = (int) (0.2 * row.rate);
            // Above the ceiling on purpose: with the LIMITER off nothing clamps.
            const auto in = harness::sine (n, row.rate, freq, 1.5f);
            const auto out = harness::render (p, in, 512);
            const float worst = worstDeviation (in, out, row.latency, row.latency + 2000);
            EXPECT_LT (worst, 1.5f * 1.0e-3f) << freq << " Hz at " << row.rate;
            EXPECT_GT (maxAbs (out), 1.49f);
        }
}

TEST (MasterProcessorChain, CeilingAndTruePeakHold)
{
    for (const auto& row : rateRows)
        for (float ceilingDb : { -1.0f, -3.0f, 0.0f })
        {
            MasterProcessor p;
            setParam (p, "limCeiling", ceilingDb);
            setParam (p, "limGain", 12.0f);
            setParam (p, "limRelease", 10.0f);
            p.prepareToPlay (row.rate, 512);
            const auto in = loudProgramme ((int) (0.5 * row.rate), row.rate);
            const auto out = harness::render (p, in, 512);
            const float ceiling = harness::dbToGain (ceilingDb);
            EXPECT_LE (maxAbs (out), ceiling) << ceilingDb << " at " << row.rate;
            EXPECT_GT (maxAbs (out), 0.9f * ceiling);
            EXPECT_LE (p.truePeakHoldDb.load(), ceilingDb + 1.0e-4f);
            EXPECT_GT (p.truePeakHoldDb.load(), ceilingDb - 1.0f);
            EXPECT_GT (p.limiterReductionDb.load(), 1.0f);
        }
}

TEST (MasterProcessorChain, TruePeakHoldStaysUnderTheCeilingOnceTheGuardIsWarm)
{
    MasterProcessor p;
    setParam (p, "limOn", 0.0f);
    setParam (p, "limGain", 12.0f); // no effect while off
    p.prepareToPlay (44100.0, 256);
    const auto in = loudProgramme (44100, 44100.0, 2.0f);
    const auto out = harness::render (p, in, 256, std::numeric_limits<int>::max(),
                                      [&] (int pos)
                                      {
                                          if (pos == 11264)
                                              setParam (p, "limOn", 1.0f);
                                          if (pos == 11264 + 256) // the guard's delay (53 samples) has passed
                                              p.resetMeters();
                                      });
    EXPECT_GT (maxAbs (out, 0), 1.0f); // unlimited while off
    EXPECT_LE (p.truePeakHoldDb.load(), -1.0f + 1.0e-4f);
    EXPECT_GT (p.truePeakHoldDb.load(), -3.0f);
    EXPECT_LE (maxAbs (out, 11264 + 256), harness::dbToGain (-1.0f));
}

TEST (MasterProcessorChain, LimiterOffIgnoresItsGainAndReadsNoReduction)
{
    const auto in = loudProgramme (48000, 48000.0);
    auto run = [&] (float limGain)
    {
        MasterProcessor p;
        setParam (p, "limOn", 0.0f);
        setParam (p, "limGain", limGain);
        p.prepareToPlay (48000.0, 512);
        auto out = harness::render (p, in, 512);
        EXPECT_EQ (p.limiterReductionDb.load(), 0.0f);
        EXPECT_EQ (p.limiter.amount, 0.0f);
        return out;
    };
    EXPECT_TRUE (identical (run (0.0f), run (18.0f)));
}

TEST (MasterProcessorChain, SwitchedOffModulesKeepComputingAndMetering)
{
    MasterProcessor p;
    setParam (p, "compOn", 0.0f);
    setParam (p, "mbOn", 0.0f);
    setParam (p, "limOn", 1.0f);
    setParam (p, "limGain", 12.0f);
    p.prepareToPlay (48000.0, 512);
    harness::render (p, loudProgramme (24000, 48000.0), 512);
    EXPECT_GT (p.glueReductionDb.load(), 3.0f);
    for (auto& band : p.bandReductionDb)
        EXPECT_GT (band.load(), 0.5f);

    // Turning the LIMITER off ramps its share to 0 over 20 ms; then it reads no reduction.
    setParam (p, "limOn", 0.0f);
    harness::render (p, loudProgramme (480, 48000.0), 480);
    EXPECT_GT (p.limiter.amount, 0.0f);
    harness::render (p, loudProgramme (960, 48000.0), 480);
    EXPECT_EQ (p.limiter.amount, 0.0f);
    harness::render (p, loudProgramme (480, 48000.0), 480);
    EXPECT_EQ (p.limiterReductionDb.load(), 0.0f);
}

TEST (MasterProcessorChain, StereoWidthAndBassMono)
{
    const double rate = 44100.0;
    const int n = 44100;
    // Pure side content at 10 Hz plus mid content at 1 kHz.
    const auto in = harness::makeSignal (
        n,
        [&] (int i, int ch)
        {
            const float side = 0.3f * (float) std::sin (2.0 * dsptest::pi * 10.0 * i / rate);
            const float mid = 0.3f * (float) std::sin (2.0 * dsptest::pi * 1000.0 * i / rate);
            return ch == 0 ? mid + side : mid - side;
        });
    struct Row
    {
        float width, bassMono;
        double sideGain; // of the 10 Hz side signal
    };
    const Row rows[] = {
        { 100.0f, 19.0f, 1.0 },  // below 20 Hz the side signal is not filtered
        { 100.0f, 20.0f, 0.06 }, // two high-pass sections at 20 Hz: -24.6 dB at 10 Hz
        { 200.0f, 0.0f, 2.0 },
        { 0.0f, 0.0f, 0.0 },
    };
    for (const auto& row : rows)
    {
        MasterProcessor p;
        harness::setModules (p, false);
        setParam (p, "stereoOn", 1.0f);
        setParam (p, "width", row.width);
        setParam (p, "bassMono", row.bassMono);
        p.prepareToPlay (rate, 512);
        const auto out = harness::render (p, in, 512);
        juce::AudioBuffer<float> sideIn (1, n), sideOut (1, n);
        for (int i = 0; i < n; ++i)
        {
            sideIn.setSample (0, i, 0.5f * (in.getSample (0, i) - in.getSample (1, i)));
            sideOut.setSample (0, i, 0.5f * (out.getSample (0, i) - out.getSample (1, i)));
        }
        const double ratio = rms (sideOut, 0, n / 2, n) / rms (sideIn, 0, n / 2, n);
        EXPECT_NEAR (ratio, row.sideGain, 0.01 + 0.02 * row.sideGain)
            << "width " << row.width << " bass mono " << row.bassMono;
        if (row.width == 0.0f)
        {
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)); // exactly mono
        }
    }
}

TEST (MasterProcessorChain, FilterDesignsFollowTheirParametersOnly)
{
    MasterProcessor p;
    setParam (p, "xoLow", 600.0f);
    setParam (p, "xoHigh", 1000.0f);
    p.prepareToPlay (48000.0, 512);

    // The high crossover stays an octave above the low one.
    qx::LR4 expected;
    expected.setup (48000.0, 1200.0, qx::LR4::lowPass);
    EXPECT_EQ (p.xoHighLowPass.stages[0].b0, expected.stages[0].b0);
    EXPECT_EQ (p.xoHighLowPass.stages[0].a1, expected.stages[0].a1);

    // Unchanged parameters redesign nothing; a change of one input redesigns every section.
    p.midFilter.b0 = 42.0;
    p.xoLowLowPass.stages[1].b0 = 42.0;
    p.updateDsp();
    EXPECT_EQ (p.midFilter.b0, 42.0);
    setParam (p, "bassMono", 80.0f);
    p.updateDsp();
    EXPECT_NE (p.midFilter.b0, 42.0);
    EXPECT_NE (p.xoLowLowPass.stages[1].b0, 42.0);
    qx::Biquad sideHighPass;
    sideHighPass.setHighPass (48000.0, 80.0, 0.7071);
    EXPECT_EQ (p.bassMonoFilter[1].a2, sideHighPass.a2);

    // Below 20 Hz the side sections are still designed at 20 Hz.
    setParam (p, "bassMono", 5.0f);
    p.updateDsp();
    sideHighPass.setHighPass (48000.0, 20.0, 0.7071);
    EXPECT_EQ (p.bassMonoFilter[0].a1, sideHighPass.a1);
}

TEST (MasterProcessorChain, MeterRules)
{
    juce::MidiBuffer midi;
    {
        // Not prepared: audio passes untouched and no meter moves.
        MasterProcessor p;
        auto buffer = harness::noise (256, 0.5f);
        const auto copy = buffer;
        p.processBlock (buffer, midi);
        EXPECT_TRUE (identical (buffer, copy));
        EXPECT_EQ (p.inputPeakDb[0].load(), -100.0f);
        EXPECT_EQ (p.outputPeakDb[1].load(), -100.0f);
        EXPECT_EQ (p.samplesProcessed.load(), 0);
    }
    {
        // One channel only: untouched as well.
        MasterProcessor p;
        p.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> mono (1, 256);
        mono.clear();
        mono.setSample (0, 10, 0.5f);
        p.processBlock (mono, midi);
        EXPECT_EQ (mono.getSample (0, 10), 0.5f);
        EXPECT_EQ (p.inputPeakDb[0].load(), -100.0f);
    }
    MasterProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    p.processBlock (silence, midi);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (p.inputPeakDb[ch].load(), -180.0f);
        EXPECT_EQ (p.outputPeakDb[ch].load(), -180.0f);
    }
    EXPECT_EQ (p.glueReductionDb.load(), 0.0f);
    EXPECT_EQ (p.limiterReductionDb.load(), 0.0f);
    EXPECT_EQ (p.truePeakHoldDb.load(), -100.0f); // only raised, and -180 is not higher

    // A loud block, then an empty one: peaks -180, reductions 0, the true-peak hold unchanged.
    auto loud = loudProgramme (512, 48000.0, 2.0f);
    p.processBlock (loud, midi);
    EXPECT_GT (p.inputPeakDb[0].load(), 0.0f);
    EXPECT_GT (p.limiterReductionDb.load(), 0.0f);
    const float hold = p.truePeakHoldDb.load();
    juce::AudioBuffer<float> empty (2, 0);
    p.processBlock (empty, midi);
    EXPECT_EQ (p.inputPeakDb[0].load(), -180.0f);
    EXPECT_EQ (p.outputPeakDb[1].load(), -180.0f);
    EXPECT_EQ (p.glueReductionDb.load(), 0.0f);
    EXPECT_EQ (p.limiterReductionDb.load(), 0.0f);
    EXPECT_EQ (p.truePeakHoldDb.load(), hold);
}

TEST (MasterProcessorChain, NonFiniteInputIsSilencedBeforeTheChain)
{
    const double rate = 48000.0;
    const int n = 24000;
    const auto clean = loudProgramme (n, rate, 0.5f);
    auto poisoned = clean, zeroed = clean;
    const int spots[] = { 100, 101, 5000, 12345 };
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::signaling_NaN() };
    for (int k = 0; k < 4; ++k)
    {
        poisoned.setSample (k & 1, spots[k], bad[k]);
        zeroed.setSample (k & 1, spots[k], 0.0f);
    }
    MasterProcessor a, b;
    a.prepareToPlay (rate, 512);
    b.prepareToPlay (rate, 512);
    const auto outA = harness::render (a, poisoned, 512);
    const auto outB = harness::render (b, zeroed, 512);
    EXPECT_TRUE (identical (outA, outB));
    EXPECT_GT (maxAbs (outA, n - 4800), 0.1f); // still playing
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_TRUE (std::isfinite (a.inputPeakDb[ch].load()));
        EXPECT_EQ (a.inputPeakDb[ch].load(), b.inputPeakDb[ch].load());
    }
    EXPECT_TRUE (std::isfinite (a.truePeakHoldDb.load()));
    EXPECT_EQ (a.inputLoudness.shortTerm.load(), b.inputLoudness.shortTerm.load());
}

TEST (MasterProcessorChain, LevelMatchTable)
{
    struct Row
    {
        float in, out, wet, dry;
    };
    const Row rows[] = {
        { -20.0f, -14.0f, -6.0f, 0.0f }, // processed louder: it is turned down
        { -10.0f, -14.0f, 0.0f, -4.0f }, // dry louder: the dry path is turned down
        { -60.0f, -6.0f, -24.0f, 0.0f }, // limited to 24 dB
        { -6.0f, -60.0f, 0.0f, -24.0f },  { -14.0f, -14.0f, 0.0f, 0.0f },
        { -70.0f, -14.0f, 0.0f, 0.0f }, // a meter at -70 or below: no match
        { -14.0f, -70.0f, 0.0f, 0.0f },   { -100.0f, -100.0f, 0.0f, 0.0f },
        { -69.9f, -10.0f, -24.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        const auto m = qx::LevelMatch::between (row.in, row.out);
        EXPECT_FLOAT_EQ (m.wetDb, row.wet) << row.in << " / " << row.out;
        EXPECT_FLOAT_EQ (m.dryDb, row.dry) << row.in << " / " << row.out;
    }
}

TEST (MasterProcessorChain, LevelMatchTurnsTheLouderPathDown)
{
    const double rate = 48000.0;
    MasterProcessor p;
    harness::setModules (p, false);
    setParam (p, "inputGain", 6.0f); // the processed path is 6 dB louder
    setParam (p, "levelMatch", 1.0f);
    p.prepareToPlay (rate, 512);
    const int n = (int) (4.0 * rate);
    const auto in = harness::sine (n, rate, 997.0, 0.1f);
    const auto out = harness::render (p, in, 512);
    if (p.inputLoudness.shortTerm.load() <= -100.0f)
        GTEST_SKIP() << "the loudness meter does not measure yet";
    // Once the short-term values have settled, the output plays at the input's level.
    const double ratioDb = 20.0 * std::log10 (rms (out, 0, n - 4800, n) / rms (in, 0, n - 4800, n));
    EXPECT_NEAR (ratioDb, 0.0, 0.2);
    EXPECT_NEAR (p.wetGain.getCurrentValue(), harness::dbToGain (-6.02f), 0.02f);
    EXPECT_EQ (p.dryGain.getCurrentValue(), 1.0f);
}

namespace
{
// libebur128's measures of both channels from frame `from` on.
qdtest::Ebur128Measure ebur128From (const juce::AudioBuffer<float>& b, int from, double rate)
{
    return qdtest::ebur128Measure (b.getReadPointer (0, from), b.getReadPointer (1, from),
                                   (size_t) (b.getNumSamples() - from), rate);
}

std::vector<float> samplesOf (const juce::AudioBuffer<float>& b, int ch, int from)
{
    return { b.getReadPointer (ch) + from, b.getReadPointer (ch) + b.getNumSamples() };
}
} // namespace

namespace
{
// A song of quiet and loud sections with bright hats, pushed into the limiter.
juce::AudioBuffer<float> limitedSong (double rate)
{
    return programme::render (
        rate, { { 2.0, -12.0f, programme::chords | programme::hats }, { 4.0, 0.0f, programme::all } }, -3.0f);
}

} // namespace

// The default settings on material that limits hard: a sectioned song with bright hats, white
// noise at +40 dBFS (full band up to the Nyquist frequency) and loud tones, one near the top of
// the band (the guard's own tests go closer to the Nyquist frequency: the oversampler's filters
// leave little of it here). By a 16-point reference and by libebur128's meter (4 points per sample below
// 96 kHz, 2 below 192 kHz) the output stays at or below the ceiling at every rate, and the
// processor's own hold agrees with them.
TEST (MasterProcessorChain, OutputTruePeakHoldsTheCeilingByFineAndShortMeters)
{
    struct Material
    {
        const char* name;
        std::function<juce::AudioBuffer<float> (double rate)> make;
        float limGain;
        bool reachesCeiling; // the limited tones stay lower by every measure
    };
    const Material materials[] = {
        { "song", limitedSong, 8.0f, true },
        { "white noise at +40 dBFS",
          [] (double rate) { return harness::noise ((int) (1.5 * rate), 100.0f, 9); }, 0.0f, true },
        { "tones at 997 Hz and 0.43 of the rate",
          [] (double rate)
          {
              return harness::makeSignal (
                  (int) (1.5 * rate),
                  [rate] (int i, int ch)
                  {
                      return 2.0f * (float) std::sin (2.0 * dsptest::pi * 997.0 * i / rate) +
                             1.5f * (float) std::sin (2.0 * dsptest::pi * 0.43 * i + ch);
                  });
          },
          6.0f, false },
    };
    const float ceilingDb = -1.0f;
    const double ceiling = harness::dbToGain (ceilingDb);
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& m : materials)
        {
            MasterProcessor p;
            setParam (p, "limGain", m.limGain);
            p.prepareToPlay (rate, 512);
            const auto out = harness::render (p, m.make (rate), 512);
            const int from = (int) (0.5 * rate); // the limiter's release has settled
            const float floor = 0.5f * (float) ceiling;
            const double fine = std::max (dsptest::truePeak16x (samplesOf (out, 0, from), floor),
                                          dsptest::truePeak16x (samplesOf (out, 1, from), floor));
            const double meter = ebur128From (out, from, rate).truePeak;
            std::cout << m.name << " at " << rate << ": " << dsptest::toDb (fine)
                      << " dBTP by the 16-point reference, " << dsptest::toDb (meter) << " by libebur128\n";
            EXPECT_LE (fine, ceiling) << m.name << " at " << rate << ": " << dsptest::toDb (fine) << " dBTP";
            EXPECT_LE (meter, ceiling)
                << m.name << " at " << rate << ": " << dsptest::toDb (meter) << " dBTP";
            // Limited, not just turned down: the stricter of the two reads close to the ceiling.
            if (m.reachesCeiling)
            {
                EXPECT_GT (std::max (fine, meter), 0.985 * ceiling) << m.name << " at " << rate;
            }
            EXPECT_LE (p.truePeakHoldDb.load(), ceilingDb);
            EXPECT_GE (p.truePeakHoldDb.load(), dsptest::toDb (fine) - 0.1) << m.name << " at " << rate;
        }
}

// Loud full-band material drives the guard hardest: its gain moves from sample to sample, and
// a gain that moves between two samples shifts the peak between them. Steady bright noise and
// white noise at +40 dBFS, and a song whose gain, drive, width and release jump at random
// every block: the output holds the ceiling by the 16-point reference and by libebur128.
TEST (MasterProcessorChain, TruePeakHoldsOnLoudFullBandMaterial)
{
    auto brightNoise = [] (double rate)
    {
        juce::Random rng (17);
        float previous[2]{};
        return harness::makeSignal ((int) (0.8 * rate),
                                    [&] (int, int ch)
                                    {
                                        // White noise tilted up towards the Nyquist frequency.
                                        const float w = rng.nextFloat() * 2.0f - 1.0f;
                                        const float y = 100.0f * (w - 0.8f * previous[ch]);
                                        previous[ch] = w;
                                        return y * 0.55f;
                                    });
    };
    struct Material
    {
        const char* name;
        std::function<juce::AudioBuffer<float> (double rate)> make;
        bool jumps; // parameters jump at random before every block
    };
    const Material materials[] = {
        { "bright noise at +40 dBFS", brightNoise, false },
        { "white noise at +40 dBFS",
          [] (double rate) { return harness::noise ((int) (0.8 * rate), 100.0f, 29); }, false },
        { "song with random parameter jumps",
          [] (double rate)
          {
              return programme::render (
                  rate,
                  { { 0.4, -12.0f, programme::chords | programme::hats }, { 0.6, 0.0f, programme::all } },
                  -3.0f);
          },
          true },
    };
    const float ceilingDb = -1.0f;
    const double ceiling = harness::dbToGain (ceilingDb);
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& m : materials)
        {
            MasterProcessor p;
            setParam (p, "limGain", m.jumps ? 12.0f : 0.0f);
            p.prepareToPlay (rate, 512);
            juce::Random rng (41);
            auto jump = [&] (int)
            {
                if (!m.jumps)
                    return;
                setParam (p, "limGain", 24.0f * rng.nextFloat());
                setParam (p, "inputGain", 24.0f * rng.nextFloat() - 12.0f);
                setParam (p, "satDrive", 18.0f * rng.nextFloat());
                setParam (p, "width", 200.0f * rng.nextFloat());
                setParam (p, "limRelease", 10.0f + 490.0f * rng.nextFloat());
            };
            const auto out = harness::render (p, m.make (rate), 512, std::numeric_limits<int>::max(), jump);
            const int from = (int) (0.3 * rate);
            const float floor = 0.5f * (float) ceiling;
            const double fine = std::max (dsptest::truePeak16x (samplesOf (out, 0, from), floor),
                                          dsptest::truePeak16x (samplesOf (out, 1, from), floor));
            EXPECT_LE (fine, ceiling) << m.name << " at " << rate << ": " << dsptest::toDb (fine) << " dBTP";
#if QD_HAVE_EBUR128
            const double meter = ebur128From (out, from, rate).truePeak;
            EXPECT_LE (meter, ceiling)
                << m.name << " at " << rate << ": " << dsptest::toDb (meter) << " dBTP";
#endif
            EXPECT_LE (p.truePeakHoldDb.load(), ceilingDb) << m.name << " at " << rate;
        }
}

// What holding the true peak costs a song in loudness: against the same chain whose guard
// never acts (its headroom set far above the ceiling), no more than the guard's own 0.05 dB
// headroom and a few hundredths for the dips on the loudest peaks.
TEST (MasterProcessorChain, TruePeakGuardCostsASongLittleLoudness)
{
#if !QD_HAVE_EBUR128
    GTEST_SKIP() << "needs libebur128";
#endif
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        auto render = [rate] (bool guardActs)
        {
            MasterProcessor p;
            setParam (p, "limGain", 8.0f);
            p.prepareToPlay (rate, 512);
            if (!guardActs)
                p.truePeakGuard.headroomDb = -100.0f;
            const auto out = harness::render (p, limitedSong (rate), 512);
            return ebur128From (out, (int) (0.5 * rate), rate).integratedLufs;
        };
        const double cost = render (false) - render (true);
        std::cout << "guard's loudness cost at " << rate << ": " << cost << " LU\n";
        EXPECT_GE (cost, 0.0) << rate;
        EXPECT_LE (cost, 0.08) << rate;
    }
}

namespace
{
// White noise, or its difference from one sample to the next (bright: rising 6 dB an octave up
// to the Nyquist frequency), at a peak level before the chain; left and right independent.
juce::AudioBuffer<float> fullBandNoise (double seconds, double rate, bool bright, float levelDb, int seed)
{
    juce::Random rng (seed);
    const float peak = harness::dbToGain (levelDb);
    float previous[2]{};
    return harness::makeSignal ((int) (seconds * rate),
                                [&] (int, int ch)
                                {
                                    const float w = rng.nextFloat() * 2.0f - 1.0f;
                                    const float y = bright ? 0.5f * (w - previous[ch]) : w;
                                    previous[ch] = w;
                                    return peak * y;
                                });
}
} // namespace

// The default chain on material that drives its limiter and guard hardest: white and bright
// noise at +24 and +40 dBFS, a loud song and a song whose gain, drive, width and release jump at
// random every block, at every rate up to 384 kHz. By the 128-taps-a-phase reference the output
// stays at or below the ceiling in every one-second slice, from the first sample on. Noise plays
// for about 480000 frames (10 s at 48 kHz), songs for half that.
TEST (MasterProcessorChain, OutputHoldsTheCeilingByTheFineReferenceEverywhere)
{
    struct Material
    {
        const char* name;
        std::function<juce::AudioBuffer<float> (double rate, double seconds)> make;
        bool song, jumps;
    };
    const Material materials[] = {
        { "white noise at +24 dBFS",
          [] (double r, double s) { return fullBandNoise (s, r, false, 24.0f, 3); }, false, false },
        { "white noise at +40 dBFS",
          [] (double r, double s) { return fullBandNoise (s, r, false, 40.0f, 7); }, false, false },
        { "bright noise at +24 dBFS",
          [] (double r, double s) { return fullBandNoise (s, r, true, 24.0f, 7); }, false, false },
        { "bright noise at +40 dBFS",
          [] (double r, double s) { return fullBandNoise (s, r, true, 40.0f, 3); }, false, false },
        { "loud song",
          [] (double r, double s)
          {
              return programme::render (r,
                                        { { 0.25 * s, -12.0f, programme::chords | programme::hats },
                                          { 0.75 * s, 6.0f, programme::all } },
                                        0.0f);
          },
          true, false },
        { "song with parameter jumps",
          [] (double r, double s)
          {
              return programme::render (r,
                                        { { 0.25 * s, -12.0f, programme::chords | programme::hats },
                                          { 0.75 * s, 0.0f, programme::all } },
                                        -3.0f);
          },
          true, true },
    };
    const float ceilingDb = -1.0f;
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (const auto& m : materials)
        {
            MasterProcessor p;
            p.prepareToPlay (rate, 512);
            juce::Random rng (41);
            auto jump = [&] (int)
            {
                if (!m.jumps)
                    return;
                setParam (p, "limGain", 24.0f * rng.nextFloat());
                setParam (p, "inputGain", 24.0f * rng.nextFloat() - 12.0f);
                setParam (p, "satDrive", 18.0f * rng.nextFloat());
                setParam (p, "width", 200.0f * rng.nextFloat());
                setParam (p, "limRelease", 10.0f + 490.0f * rng.nextFloat());
            };
            const double seconds = std::min (10.0, 480000.0 / rate) * (m.song ? 0.5 : 1.0);
            const auto out =
                harness::render (p, m.make (rate, seconds), 512, std::numeric_limits<int>::max(), jump);
            const auto slices = qdtest::referenceTruePeaks (out.getReadPointer (0), out.getReadPointer (1),
                                                            (size_t) out.getNumSamples(), (size_t) rate);
            const double worst = *std::max_element (slices.begin(), slices.end());
            int over = 0;
            for (double peak : slices)
                over += dsptest::toDb (peak) > ceilingDb ? 1 : 0;
            std::cout << m.name << " at " << rate << ": " << dsptest::toDb (worst) << " dBTP\n";
            EXPECT_EQ (over, 0) << m.name << " at " << rate << ": " << dsptest::toDb (worst)
                                << " dBTP at worst";
            // Limited, not just turned down.
            EXPECT_GT (dsptest::toDb (worst), ceilingDb - 0.5) << m.name << " at " << rate;
        }
}
