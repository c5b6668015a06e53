/*
 * Feeds synthetic stereo audio into Analyzer and checks the results against closed-form levels,
 * loudness test cases, a separate meter and a slow reference transform. The generators build a
 * Stereo, feed() alternates push and pump over it, and getResult() is read once the queue is
 * drained. Frames are 4096 samples long and start every 2048, so r.seconds counts hops and
 * framesOf() turns it back into a frame count. An analyzer gets prepare() before audio, and the
 * split frequencies passed to pump apply to the frames finished in that call.
 */
#include "analysis/Analyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Both channels must have the same length: size() looks at the left one only, and push then reads
// that many samples from each.
struct Stereo
{
    std::vector<float> l, r;
    int size() const { return (int) l.size(); }
    void append (const Stereo& other)
    {
        l.insert (l.end(), other.l.begin(), other.l.end());
        r.insert (r.end(), other.r.begin(), other.r.end());
    }
};

// A sine; with frequency j * rate / 4096 it sits on the centre of FFT bin j.
Stereo sine (double rate, double frequency, int samples, float peakL, float peakR)
{
    Stereo s{ std::vector<float> ((size_t) samples), std::vector<float> ((size_t) samples) };
    for (int i = 0; i < samples; ++i)
    {
        const double v = std::sin (twoPi * std::fmod (frequency * i / rate, 1.0));
        s.l[(size_t) i] = (float) (peakL * v);
        s.r[(size_t) i] = (float) (peakR * v);
    }
    return s;
}

// Uniform noise, repeatable for a given seed. The right channel is rightFromLeft times the left
// plus independent noise weighted by 1 - |rightFromLeft|: 1 copies the left, -1 inverts it. The
// two weights add up to one in size, so the right channel also stays within level.
Stereo noise (int samples, float level, unsigned seed, float rightFromLeft = 0.5f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-level, level);
    Stereo s{ std::vector<float> ((size_t) samples), std::vector<float> ((size_t) samples) };
    for (int i = 0; i < samples; ++i)
    {
        s.l[(size_t) i] = dist (rng);
        s.r[(size_t) i] = rightFromLeft * s.l[(size_t) i] + (1.0f - std::abs (rightFromLeft)) * dist (rng);
    }
    return s;
}

// Pushes in audio-callback sized blocks, pumping after each.
void feed (Analyzer& a, const Stereo& s, float splitLow = 150.0f, float splitHigh = 4000.0f, int block = 512)
{
    for (int i = 0; i < s.size(); i += block)
    {
        const int n = std::min (block, s.size() - i);
        a.push (s.l.data() + i, s.r.data() + i, n);
        a.pump (splitLow, splitHigh);
    }
}

int framesOf (const AnalysisResult& r, double rate)
{
    // Seconds are frames * 2048 / rate, so 21 frames at 48 kHz read 0.896; rounding removes the
    // error of the division.
    return (int) std::lround (r.seconds * rate / 2048.0);
}

void expectEmpty (const AnalysisResult& r)
{
    const AnalysisResult empty;
    EXPECT_EQ (r.seconds, 0.0);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (r.bandDb[k], 0.0f);
    EXPECT_EQ (r.integratedLufs, -100.0f);
    EXPECT_EQ (r.lra, 0.0f);
    EXPECT_EQ (r.peakDb, -100.0f);
    EXPECT_EQ (r.sideMidDb, -100.0f);
    EXPECT_EQ (r.lowSideMidDb, -100.0f);
    EXPECT_EQ (r.correlation, 1.0f);
    EXPECT_EQ (r.lowDb, -100.0f);
    EXPECT_EQ (r.midDb, -100.0f);
    EXPECT_EQ (r.highDb, -100.0f);
}

// Compares without tolerance, so the same samples must go through the same arithmetic whatever the
// block sizes and pump times. A new field of AnalysisResult is covered only once it is listed
// here.
void expectSame (const AnalysisResult& a, const AnalysisResult& b)
{
    EXPECT_EQ (a.seconds, b.seconds);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (a.bandDb[k], b.bandDb[k]) << k;
    EXPECT_EQ (a.integratedLufs, b.integratedLufs);
    EXPECT_EQ (a.lra, b.lra);
    EXPECT_EQ (a.peakDb, b.peakDb);
    EXPECT_EQ (a.sideMidDb, b.sideMidDb);
    EXPECT_EQ (a.lowSideMidDb, b.lowSideMidDb);
    EXPECT_EQ (a.correlation, b.correlation);
    EXPECT_EQ (a.lowDb, b.lowDb);
    EXPECT_EQ (a.midDb, b.midDb);
    EXPECT_EQ (a.highDb, b.highDb);
}
} // namespace

TEST (Analyzer, FirstFrameAfter4096SamplesThenOneEvery2048)
{
    Analyzer a;
    a.prepare (48000.0);
    // 10000 samples give three frames and leave a part-filled fourth that needs just 240 more. If
    // reset kept it, the 4095 samples below would complete a frame and the result would not be
    // empty.
    feed (a, noise (10000, 0.5f, 1));
    a.reset();

    const Stereo audio = noise (4096 + 2 * 2048, 0.5f, 2);
    a.push (audio.l.data(), audio.r.data(), 4095);
    a.pump (150, 4000);
    expectEmpty (a.getResult());

    const struct
    {
        int from, to, frames;
    } steps[]{ { 4095, 4096, 1 }, { 4096, 6143, 1 }, { 6143, 6144, 2 }, { 6144, 8192, 3 } };
    for (auto s : steps)
    {
        a.push (audio.l.data() + s.from, audio.r.data() + s.from, s.to - s.from);
        a.pump (150, 4000);
        const auto r = a.getResult();
        EXPECT_EQ (r.seconds, s.frames * 2048 / 48000.0) << s.to;
    }
}

TEST (Analyzer, SilenceGateLooksAtTheNewerHalfOnly)
{
    // 3e-6 is the gate on the mean of 0.5 (L² + R²) over the newer 2048 samples.
    const struct
    {
        double power;
        int frames;
    } cases[]{ { 0.999 * 3.0e-6, 0 }, { 1.001 * 3.0e-6, 1 } };
    for (auto c : cases)
    {
        Analyzer a;
        a.prepare (48000.0);
        // Exactly one frame: a loud older half, then a newer half at the level under test. A gate
        // that averaged all 4096 samples would let both cases through.
        Stereo audio = sine (48000.0, 1000.0, 2048, 0.9f, 0.9f);
        const float dc = (float) std::sqrt (c.power);
        // Opposite signs make the mid signal zero while 0.5 (L² + R²) is still dc², so a gate on
        // the mono sum would fail the second case.
        audio.append ({ std::vector<float> (2048, dc), std::vector<float> (2048, -dc) });
        feed (a, audio);
        EXPECT_EQ (framesOf (a.getResult(), 48000.0), c.frames) << c.power;
    }

    Analyzer a;
    a.prepare (48000.0);
    feed (a, sine (48000.0, 1000.0, 48000, 0.0f, 0.0f));
    expectEmpty (a.getResult());
}

TEST (Analyzer, BinCentredSineGivesExactBandAndRegionLevels)
{
    Analyzer a;
    a.prepare (48000.0);
    // Bin 64 at 48 kHz is 750 Hz (Mids, mid region); peak 0.5 spreads a² / 2 = 0.125 over its bins.
    feed (a, sine (48000.0, 750.0, 4096 + 20 * 2048, 0.5f, 0.5f));
    const auto r = a.getResult();

    EXPECT_EQ (framesOf (r, 48000.0), 21);
    // Band levels are mean power per octave: 400 Hz to 1 kHz spans 1.32 octaves, so 0.125 becomes
    // 0.0946, or -10.24 dB.
    EXPECT_NEAR (r.bandDb[3], 10.0 * std::log10 (0.125 / std::log2 (2.5)), 1e-3);
    for (int k : { 0, 1, 2, 4, 5, 6, 7 })
        EXPECT_LT (r.bandDb[k], -100.0f) << k;
    // 10 log10 (0.125) = -9.03 dB lies in the bin centred on -9.25.
    EXPECT_EQ (r.midDb, -9.25f);
    // A region without power still gets an entry per frame in the lowest level bin, whose centre
    // is -99.75; a reading of -100 means no frames at all.
    EXPECT_EQ (r.lowDb, -99.75f);
    EXPECT_EQ (r.highDb, -99.75f);
    EXPECT_EQ (r.peakDb, -6.25f) << "-6.02 dBFS lies in the bin centred on -6.25";
    EXPECT_NEAR (r.correlation, 1.0f, 1e-6);
    EXPECT_LT (r.sideMidDb, -100.0f);
}

TEST (Analyzer, CorrelationOfIdenticalInvertedAndNoInput)
{
    const struct
    {
        float rightFromLeft;
        float correlation;
    } cases[]{ { 1.0f, 1.0f }, { -1.0f, -1.0f } };
    for (auto c : cases)
    {
        Analyzer a;
        a.prepare (48000.0);
        feed (a, noise (48000, 0.5f, 3, c.rightFromLeft));
        EXPECT_NEAR (a.getResult().correlation, c.correlation, 1e-6) << c.rightFromLeft;
    }

    // Mostly independent channels sit in between.
    Analyzer a;
    a.prepare (48000.0);
    // With r = 0.3 l + 0.7 n the expected correlation is 0.3 / sqrt (0.09 + 0.49), about 0.39; the
    // bounds are wide around it.
    feed (a, noise (48000, 0.5f, 3, 0.3f));
    EXPECT_GT (a.getResult().correlation, 0.1f);
    EXPECT_LT (a.getResult().correlation, 0.9f);

    Analyzer empty;
    empty.prepare (48000.0);
    EXPECT_EQ (empty.getResult().correlation, 1.0f);
}

TEST (Analyzer, SideToMidRatiosAboveAndBelow150Hz)
{
    Analyzer a;
    a.prepare (48000.0);
    // 750 Hz: mid only. Bin 8 (93.75 Hz): left only, so side equals mid.
    Stereo audio = sine (48000.0, 750.0, 48000, 0.3f, 0.3f);
    const Stereo low = sine (48000.0, 93.75, 48000, 0.3f, 0.0f);
    for (size_t i = 0; i < audio.l.size(); ++i)
        audio.l[i] += low.l[i];
    feed (a, audio);
    const auto r = a.getResult();
    EXPECT_NEAR (r.lowSideMidDb, 0.0f, 1e-3);
    EXPECT_LT (r.sideMidDb, -40.0f) << "above 150 Hz only the low tone's far leakage is in the side";
}

TEST (Analyzer, SplitChangeMovesOnlyLaterFrames)
{
    Analyzer a;
    a.prepare (48000.0);
    const Stereo tone = sine (48000.0, 750.0, 4096 + 39 * 2048, 0.5f, 0.5f);
    feed (a, tone, 150.0f, 4000.0f);
    auto r = a.getResult();
    ASSERT_EQ (framesOf (r, 48000.0), 40);
    EXPECT_EQ (r.midDb, -9.25f);
    EXPECT_EQ (r.lowDb, -99.75f);

    // With the low split above 750 Hz the tone counts as low from now on; the mid region keeps
    // its 40 earlier frames, so both 90th percentiles read the tone's level.
    Stereo more = sine (48000.0, 750.0, 40 * 2048, 0.5f, 0.5f);
    feed (a, more, 1000.0f, 4000.0f);
    r = a.getResult();
    ASSERT_EQ (framesOf (r, 48000.0), 80);
    // The low region now holds 40 entries at the floor and 40 at the tone's level. The 90th
    // percentile is the 72nd of 80, inside the upper half.
    EXPECT_EQ (r.lowDb, -9.25f);
    EXPECT_EQ (r.midDb, -9.25f);
    EXPECT_EQ (r.highDb, -99.75f);
}

TEST (Analyzer, LowestCountedBinAndBandsAboveNyquist)
{
    const struct
    {
        double rate;
        int bin;
        int band;
        // The window spreads a bin-centred tone's power over three bins as 1 : 4 : 1, hence the
        // sixth for a neighbouring bin.
        double powerShare; // of a² / 2 that lands in counted bins
        double octaves;
    } cases[]{
        // 44.1 kHz: a tone on bin 1 (10.77 Hz) is skipped with it; only its share in bin 2
        // (21.5 Hz, a sixth) is counted.
        { 44100.0, 1, 0, 1.0 / 6.0, std::log2 (3.0) },
        // 48 kHz: bin 1280 is 15 kHz, in the top band of log2 (20000 / 12000) octaves.
        { 48000.0, 1280, 7, 1.0, std::log2 (20000.0 / 12000.0) },
        // 22.05 kHz: bin 1486 is 7999.5 Hz; band 6 is only log2 (11025 / 6000) octaves wide.
        { 22050.0, 1486, 6, 1.0, std::log2 (11025.0 / 6000.0) },
    };
    for (auto c : cases)
    {
        Analyzer a;
        a.prepare (c.rate);
        feed (a, sine (c.rate, c.bin * c.rate / 4096.0, 4096 + 10 * 2048, 0.5f, 0.5f));
        const auto r = a.getResult();
        ASSERT_GT (r.seconds, 0.0);
        EXPECT_NEAR (r.bandDb[c.band], 10.0 * std::log10 (0.125 * c.powerShare / c.octaves), 1e-3) << c.rate;
        if (c.rate < 24000.0)
        {
            EXPECT_EQ (r.bandDb[7], -200.0f) << "12-20 kHz lies above Nyquist";
        }
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (r.bandCovered[k], k < 7 || c.rate > 24000.0) << c.rate << " band " << k;
    }
    // At 24 kHz the top band starts right on the Nyquist frequency: no bin of it but that one.
    Analyzer empty;
    empty.prepare (24000.0);
    EXPECT_FALSE (empty.getResult().bandCovered[7]);
    EXPECT_TRUE (empty.getResult().bandCovered[6]);
}

TEST (Analyzer, AudioAbove20kHzCountsForTheHighRegionButNoBand)
{
    Analyzer a;
    a.prepare (48000.0);
    feed (a, sine (48000.0, 21000.0, 4096 + 10 * 2048, 0.5f, 0.5f)); // bin 1792
    const auto r = a.getResult();
    ASSERT_GT (r.seconds, 0.0);
    for (float db : r.bandDb)
        EXPECT_LT (db, -100.0f);
    EXPECT_EQ (r.highDb, -9.25f);
}

TEST (Analyzer, LevelBinsAndPercentiles)
{
    // Level bins are half a dB wide from -100: the index is (level + 100) * 2 rounded down and
    // held to 0 to 219. -20.04 gives 159.92 and so 159. NaN has to end in a valid bin too, or it
    // would index outside the histogram.
    const struct
    {
        float level;
        int bin;
    } bins[]{ { -100.0f, 0 }, { -99.51f, 0 }, { -99.5f, 1 },  { -20.04f, 159 }, { 9.49f, 218 },
              { 9.5f, 219 },  { 50.0f, 219 }, { -300.0f, 0 }, { NAN, 0 },       { INFINITY, 219 } };
    for (auto b : bins)
        EXPECT_EQ (Analyzer::levelBin (b.level), b.bin) << b.level;

    int64_t hist[Analyzer::histBins]{};
    EXPECT_EQ (Analyzer::percentile (hist, 0.9f), -100.0f);

    hist[0] = 5;
    for (float q : { 0.1f, 0.9f, 0.95f })
        EXPECT_EQ (Analyzer::percentile (hist, q), -99.75f);
    hist[0] = 0;
    hist[219] = 5;
    for (float q : { 0.1f, 0.9f, 0.95f })
        EXPECT_EQ (Analyzer::percentile (hist, q), 9.75f);

    hist[219] = 0;
    for (int i = 100; i < 110; ++i)
        hist[i] = 1;
    // The answer is the centre of the first bin where the running count reaches q times the total.
    // With one count in each of bins 100 to 109, 0.9 needs nine and ends in bin 108, -45.75 dB;
    // 0.95 needs 9.5, so all ten, and ends in bin 109.
    EXPECT_EQ (Analyzer::percentile (hist, 0.9f), -100.0f + 0.5f * 108.5f);
    EXPECT_EQ (Analyzer::percentile (hist, 0.95f), -100.0f + 0.5f * 109.5f);
    // 0.1 as a float is a hair above 0.1, so ten counts need two.
    EXPECT_EQ (Analyzer::percentile (hist, 0.1f), -100.0f + 0.5f * 101.5f);
}

// Loudness range against the EBU test cases: 1 kHz sine, same in both channels, 20 s per level.
namespace
{
// Each level lasts 20 s, in the order given, and lra is the expected range in LU. In case4 the -50
// stretches fall below the relative gate, about -47 there, so only -35 and -20 count and the range
// is 15.
struct LraCase
{
    const char* name;
    std::vector<float> levelsDbfs;
    float lra;
};

const std::vector<LraCase>& lraCases()
{
    static const std::vector<LraCase> cases{
        { "case1", { -20, -30 }, 10 },
        { "case2", { -20, -15 }, 5 },
        // The quiet half sits 20 LU below the integrated level, right on a gate taken from it.
        { "case3", { -40, -20 }, 20 },
        { "case4", { -50, -35, -20, -35, -50 }, 15 },
    };
    return cases;
}

class AnalyzerLra : public ::testing::TestWithParam<size_t>
{
};
} // namespace

TEST_P (AnalyzerLra, MatchesWithinOneLu)
{
    const auto& c = lraCases()[GetParam()];
    Analyzer a;
    a.prepare (48000.0);
    // One analyzer takes all levels in turn with no reset, so they form a single programme. Each
    // stretch is 20000 whole cycles, so the next starts at zero phase and only the level jumps.
    for (float db : c.levelsDbfs)
    {
        const float peak = std::pow (10.0f, db / 20.0f);
        feed (a, sine (48000.0, 1000.0, 20 * 48000, peak, peak), 150.0f, 4000.0f, 4096);
    }
    const auto r = a.getResult();
    EXPECT_NEAR (r.lra, c.lra, 1.0);
    // Puts the measured value in the gtest report, so a drift inside the tolerance can still be
    // seen.
    RecordProperty ("lra", std::to_string (r.lra));
}

// Range excludes its end, so this runs indices 0 to 3; the end has to follow the size of
// lraCases(), or added rows go untested.
INSTANTIATE_TEST_SUITE_P (Tech3342, AnalyzerLra, ::testing::Range<size_t> (0, 4),
                          [] (const auto& param) { return std::string (lraCases()[param.param].name); });

TEST (Analyzer, LoudnessRangeWithNothingAboveTheGateIsZero)
{
    // 5 Hz passes the silence gate but K-weighting puts its short-term loudness below -70.
    Analyzer a;
    a.prepare (48000.0);
    feed (a, sine (48000.0, 5.0, 5 * 48000, 0.01f, 0.01f));
    const auto r = a.getResult();
    // Shows that frames were counted and the readings below are not those of an empty result: 5 s
    // give 116 frames, or 4.95 s. Even the 2048 samples around a zero crossing average about
    // 1.4e-5, above the 3e-6 gate.
    ASSERT_GT (r.seconds, 4.0);
    EXPECT_LT (a.getMeter().shortTerm.load(), -70.0f);
    EXPECT_EQ (r.integratedLufs, -100.0f);
    EXPECT_EQ (r.lra, 0.0f);
}

TEST (Analyzer, IntegratedLoudnessIsItsOwnMetersAndResetClearsBoth)
{
    Analyzer a;
    a.prepare (44100.0);
    qx::LoudnessMeter reference;
    reference.prepare (44100.0);

    Stereo audio = noise (5 * 44100, 0.3f, 9);
    audio.append (noise (3 * 44100, 0.03f, 10));
    feed (a, audio);
    // This meter gets everything in one call, the analyzer's own in blocks of 512. Exact equality
    // needs readings that do not depend on block size and an analyzer that hands over each sample
    // unchanged.
    reference.process (audio.l.data(), audio.r.data(), audio.size());

    const auto r = a.getResult();
    EXPECT_EQ (r.integratedLufs, reference.integrated.load());
    EXPECT_EQ (a.getMeter().shortTerm.load(), reference.shortTerm.load());
    EXPECT_GT (r.integratedLufs, -30.0f);

    a.reset();
    expectEmpty (a.getResult());
    EXPECT_EQ (a.getMeter().integrated.load(), -100.0f);
    EXPECT_EQ (a.getMeter().shortTerm.load(), -100.0f);
}

TEST (Analyzer, FullQueueDropsTheWholeBlockAndTakesTheNextThatFits)
{
    Analyzer a;
    a.prepare (48000.0);
    const Stereo audio = noise (Analyzer::capacity, 0.5f, 4);

    // The queue holds at most 262143 samples, so this push leaves 143 free. Nothing is pumped
    // until the pushes are done, so only push changes the counts below.
    a.push (audio.l.data(), audio.r.data(), 262000);
    EXPECT_EQ (a.getNumQueued(), 262000);
    a.push (audio.l.data(), audio.r.data(), 1000);
    EXPECT_EQ (a.getNumQueued(), 262000) << "143 free: the block is dropped whole";
    a.push (audio.l.data() + 262000, audio.r.data() + 262000, 143);
    EXPECT_EQ (a.getNumQueued(), 262143) << "a block exactly as large as the free space fits";
    a.push (audio.l.data(), audio.r.data(), 1);
    EXPECT_EQ (a.getNumQueued(), 262143);
    a.push (audio.l.data(), audio.r.data(), 0);
    a.push (audio.l.data(), audio.r.data(), -5);

    a.pump (150, 4000);
    EXPECT_EQ (a.getNumQueued(), 0);
    // 258047 / 2048 rounds down to 125, and the first frame makes it 126. One more sample would
    // give 127, so the rejected single sample would show up here.
    EXPECT_EQ (framesOf (a.getResult(), 48000.0), (262143 - 4096) / 2048 + 1);

    // The same audio pushed in small blocks gives the same analysis.
    Analyzer b;
    b.prepare (48000.0);
    feed (b, { std::vector<float> (audio.l.begin(), audio.l.begin() + 262143),
               std::vector<float> (audio.r.begin(), audio.r.begin() + 262143) });
    expectSame (a.getResult(), b.getResult());
}

TEST (Analyzer, WrappingQueueAndPumpTimingDoNotChangeTheResult)
{
    Stereo audio = noise (8 * 44100, 0.4f, 5, 0.2f);
    audio.append (sine (44100.0, 440.0, 4 * 44100, 0.2f, 0.1f));
    audio.append (noise (8 * 44100, 0.05f, 6, 0.7f));

    // Both get the same samples and splits and differ only in block size. A 200000-sample block
    // fits because the queue is emptied before the next; two at once would not.
    Analyzer often, seldom;
    often.prepare (44100.0);
    seldom.prepare (44100.0);
    feed (often, audio, 200.0f, 3000.0f, 441);
    // Large pushes, pumped rarely: the ring wraps inside the pushed blocks.
    feed (seldom, audio, 200.0f, 3000.0f, 200000);
    expectSame (often.getResult(), seldom.getResult());
    EXPECT_GT (often.getResult().lra, 3.0f);
}

TEST (Analyzer, ProducerThreadAndPumpingConsumerLoseNothing)
{
    const Stereo audio = noise (12 * 48000, 0.4f, 8, 0.4f);
    Analyzer reference;
    reference.prepare (48000.0);
    feed (reference, audio);

    Analyzer a;
    a.prepare (48000.0);
    // Set after the producer's last push. The loop below has to pump until then, or the producer
    // could wait forever on a full queue.
    std::atomic<bool> done{ false };
    std::thread producer (
        [&]
        {
            for (int i = 0; i < audio.size(); i += 480)
            {
                // Never overrun the queue, so nothing is dropped and the result must match.
                while (a.getNumQueued() > Analyzer::capacity - 1000)
                    std::this_thread::yield();
                a.push (audio.l.data() + i, audio.r.data() + i, std::min (480, audio.size() - i));
            }
            done = true;
        });
    while (!done.load())
    {
        a.pump (150, 4000);
        std::this_thread::yield();
    }
    producer.join();
    // Samples pushed after the loop's last pump are still queued; nothing can arrive after the
    // join, so one pump takes the rest. The splits must equal feed()'s defaults, which the
    // reference used.
    a.pump (150, 4000);
    expectSame (a.getResult(), reference.getResult());
}

TEST (Analyzer, NonFiniteSamplesCostTheirTwoFramesOnly)
{
    Stereo audio = noise (4 * 48000, 0.4f, 11);
    Analyzer clean;
    clean.prepare (48000.0);
    feed (clean, audio);

    // Counting from 0, sample 100000 lies in frames 47 and 48 and sample 150000 in frames 72 and
    // 73. The pairs do not overlap, so four frames are lost.
    audio.l[100000] = NAN;
    audio.r[150000] = INFINITY;
    Analyzer a;
    a.prepare (48000.0);
    feed (a, audio);
    const auto r = a.getResult();
    EXPECT_EQ (framesOf (r, 48000.0), framesOf (clean.getResult(), 48000.0) - 4);
    for (float v : r.bandDb)
        EXPECT_TRUE (std::isfinite (v));
    for (float v : { r.integratedLufs, r.lra, r.peakDb, r.sideMidDb, r.lowSideMidDb, r.correlation, r.lowDb,
                     r.midDb, r.highDb })
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_NEAR (r.integratedLufs, clean.getResult().integratedLufs, 0.1);
    EXPECT_NEAR (r.correlation, clean.getResult().correlation, 0.01);
}

namespace
{
// In-place radix-2 DFT in double, X[j] = sum x[n] e^(-2 pi i j n / N): the yardstick for the
// analyzer's float FFT.
void referenceDft (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    // The size must be a power of two. This loop sorts the elements into bit-reversed order: j is
    // i with its bits mirrored, so for n = 8 index 1 pairs with 4.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swapping only when i < j exchanges each pair once; a second swap would undo the first.
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                // Computed afresh for each k instead of by repeated multiplication, so rounding
                // does not build up.
                const auto w = std::polar (1.0, -twoPi * (double) k / (double) len);
                const auto u = x[i + k], v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
    }
}
} // namespace

// Band levels and side/mid ratios of music-like material (tones on both sides of the band
// edges and of 150 Hz, noise, a loud and a quiet section) agree with a double-precision DFT of
// the same frames to float rounding: the transform, the scaling and the bin ranges are right.
TEST (Analyzer, SpectrumSumsMatchADoublePrecisionReference)
{
    constexpr double rate = 44100.0;
    const double tones[] = {
        41.0, 59.0, 145.0, 153.0, 405.0, 990.0, 2990.0, 6010.0, 11990.0, 15000.0, 19990.0
    };
    Stereo audio = noise (3 * 44100, 0.05f, 21, 0.3f);
    for (int i = 0; i < audio.size(); ++i)
    {
        const float section = i < 2 * 44100 ? 1.0f : 0.1f;
        double l = 0.0, r = 0.0;
        for (size_t t = 0; t < std::size (tones); ++t)
        {
            const double phase = twoPi * std::fmod (tones[t] * i / rate, 1.0);
            l += 0.04 * std::sin (phase);
            r += 0.03 * std::sin (phase + 0.7 * (double) t);
        }
        audio.l[(size_t) i] = section * (audio.l[(size_t) i] + (float) l);
        audio.r[(size_t) i] = section * (audio.r[(size_t) i] + (float) r);
    }

    Analyzer a;
    a.prepare (rate);
    feed (a, audio);
    const auto r = a.getResult();

    double band[8]{}, sideLo = 0, midLo = 0, sideHi = 0, midHi = 0;
    int frames = 0;
    std::vector<std::complex<double>> mid (4096), side (4096);
    for (int start = 0; start + 4096 <= audio.size(); start += 2048, ++frames)
    {
        for (int i = 0; i < 4096; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (twoPi * i / 4096.0);
            const double l = audio.l[(size_t) (start + i)], rr = audio.r[(size_t) (start + i)];
            // Half sum and half difference, so mid² + side² equals 0.5 (L² + R²), the measure the
            // silence gate uses.
            mid[(size_t) i] = (l + rr) * 0.5 * w;
            side[(size_t) i] = (l - rr) * 0.5 * w;
        }
        referenceDft (mid);
        referenceDft (side);
        for (int j = 1; j <= 2048; ++j)
        {
            const double f = j * rate / 4096.0;
            if (f < 20.0)
                continue;
            const double m2 = std::norm (mid[(size_t) j]), s2 = std::norm (side[(size_t) j]);
            // Bands include their lower edge but not the upper, so no bin counts twice. Bins from
            // 20 kHz up match no band but still enter the high side and mid sums.
            for (int k = 0; k < 8; ++k)
                if (f >= BandInfo::edges[k] && f < BandInfo::edges[k + 1])
                    band[k] += (m2 + s2) / 3145728.0;
            (f < 150.0 ? sideLo : sideHi) += s2;
            (f < 150.0 ? midLo : midHi) += m2;
        }
    }

    // An ASSERT, because the means below divide by the reference's frame count and are comparable
    // only if both averaged the same frames.
    ASSERT_EQ (framesOf (r, rate), frames) << "every frame is above the silence gate";
    for (int k = 0; k < 8; ++k)
    {
        const double octaves = std::log2 ((double) BandInfo::edges[k + 1] / BandInfo::edges[k]);
        EXPECT_NEAR (r.bandDb[k], 10.0 * std::log10 (band[k] / frames / octaves), 1e-3) << "band " << k;
        EXPECT_TRUE (r.bandCovered[k]);
    }
    // A ratio of summed powers, not a mean of per-frame ratios, so loud frames weigh more.
    EXPECT_NEAR (r.sideMidDb, 10.0 * std::log10 (sideHi / midHi), 1e-3);
    EXPECT_NEAR (r.lowSideMidDb, 10.0 * std::log10 (sideLo / midLo), 1e-3);
}
