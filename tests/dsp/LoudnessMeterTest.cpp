/*
 * Drives the loudness meter with synthetic stereo signals and compares the momentary, short-term
 * and integrated figures it exposes with calculated values and, where libebur128 is available,
 * with that library's results. Signals come either from feedTone, which hands over one long
 * buffer, or from a source object that feed drains chunk by chunk, with a callback reading the
 * meter after each chunk. The meter works in blocks of about 100 ms, so many durations here are
 * chosen to end exactly on, or just short of, a block boundary. Sources keep a read position and
 * can be played only once; the noise is seeded, so two instances give identical samples.
 */
#include "dsp/LoudnessMeter.h"
#include "tests/dsp/ProgrammeSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#if QD_HAVE_EBUR128
#include <ebur128.h>
#endif

namespace
{

struct Segment
{
    double seconds;
    double peakDbfs; // per channel
};

// A sine with the same phase in both channels, its peak level stepping through the segments.
// Phase runs on without a break across segment changes.
class ToneSource
{
public:
    // The whole segment list is played repeats times. At least one segment and one repeat are
    // needed, because total() reads the last entry of ends.
    ToneSource (double sampleRate, double toneHz, std::vector<Segment> segments, int repeats = 1)
        : rate (sampleRate), frequency (toneHz)
    {
        for (int r = 0; r < repeats; ++r)
            for (auto s : segments)
            {
                elapsed += s.seconds;
                // Rounds the running sum, not each length, so rounding errors do not pile up over
                // many segments. Each entry is the index of the first sample after its segment.
                ends.push_back (std::llround (elapsed * rate));
                // -20 dBFS becomes a gain of 0.1; the -200 used for gaps becomes 1e-10, inaudible
                // but not exactly zero.
                gains.push_back (std::pow (10.0, s.peakDbfs / 20.0));
            }
    }

    int64_t total() const { return ends.back(); }

    // Fills up to maxSamples and returns how many were written (0 at the end).
    int next (float* left, float* right, int maxSamples)
    {
        int n = 0;
        for (; n < maxSamples && position < total(); ++n, ++position)
        {
            // A loop, not a single step, so that a segment shorter than one sample is skipped. The
            // position < total() test above keeps the index in range.
            while (position >= ends[segment])
                ++segment;
            // The phase comes from the absolute position and is reduced to a fraction of a cycle,
            // so it neither accumulates error nor depends on how the calls are chunked.
            const double cycles = std::fmod (frequency * (double) position / rate, 1.0);
            left[n] = right[n] =
                (float) (gains[segment] * std::sin (juce::MathConstants<double>::twoPi * cycles));
        }
        return n;
    }

private:
    double rate, frequency, elapsed = 0.0;
    std::vector<int64_t> ends;
    std::vector<double> gains;
    int64_t position = 0;
    size_t segment = 0;
};

// Pink-ish noise (three-pole approximation) in two partly correlated channels. The level drifts
// slowly and twice fades far down and back, so passages fall below both gates.
class ProgrammeSource
{
public:
    explicit ProgrammeSource (double sampleRate) : rate (sampleRate) {}

    // 20 s of material, for example 882000 samples at 44100 Hz.
    int64_t total() const { return (int64_t) (rate * seconds); }

    int next (float* left, float* right, int maxSamples)
    {
        int n = 0;
        for (; n < maxSamples && position < total(); ++n, ++position)
        {
            const double t = (double) position / rate;
            const double gain = std::pow (10.0, levelDb (t) / 20.0);
            // Two draws per sample, a before b, from one generator. State advances only per
            // sample, so the signal is the same for any chunk size.
            const double a = pinkA.next (rng), b = pinkB.next (rng);
            left[n] = (float) (gain * a);
            // 0.6² + 0.8² = 1, so the mix of two independent noises keeps the power of one; the
            // factor 0.7 then sets the right channel about 3 dB lower.
            right[n] = (float) (gain * (0.6 * a + 0.8 * b) * 0.7);
        }
        return n;
    }

private:
    static double levelDb (double t)
    {
        // Two slow sines move the level between -17 and -3 dB before the fades are applied.
        double db = -10.0 + 5.0 * std::sin (juce::MathConstants<double>::twoPi * t / 6.5) +
                    2.0 * std::sin (juce::MathConstants<double>::twoPi * t / 1.7);
        for (double dip : { 7.0, 15.0 }) // 40 dB and 70 dB fades of 2 s each
        {
            // Each fade is a triangle in dB: the first takes off 20 dB at 6.5 s, the full 40 dB at
            // 7 s and nothing from 8 s on.
            const double x = std::abs (t - dip);
            if (x < 1.0)
                db -= (dip < 10.0 ? 40.0 : 70.0) * (1.0 - x);
        }
        return db;
    }

    struct Pink
    {
        // One white sample drives three one-pole low-passes with different corner frequencies;
        // their sum approximates the falling pink spectrum.
        double p0 = 0, p1 = 0, p2 = 0;
        double next (std::mt19937& rng)
        {
            const double w = std::uniform_real_distribution<double> (-1.0, 1.0) (rng);
            p0 = 0.99765 * p0 + w * 0.0990460;
            p1 = 0.96300 * p1 + w * 0.2965164;
            p2 = 0.57000 * p2 + w * 1.0526913;
            return 0.25 * (p0 + p1 + p2 + w * 0.1848);
        }
    };

    static constexpr double seconds = 20.0;
    double rate;
    int64_t position = 0;
    std::mt19937 rng{ 1234 };
    Pink pinkA, pinkB;
};

// Feeds a source through the meter in chunks, calling observe after each chunk with the
// time fed so far.
template <typename Source, typename Observe>
void feed (qx::LoudnessMeter& meter, Source& source, int chunk, double rate, Observe&& observe)
{
    std::vector<float> l ((size_t) chunk), r ((size_t) chunk);
    int64_t fed = 0;
    // Ends when the source returns 0, so a chunk of 0 would feed nothing at all. The last chunk
    // may be shorter than the others.
    for (int n; (n = source.next (l.data(), r.data(), chunk)) > 0;)
    {
        meter.process (l.data(), r.data(), n);
        fed += n;
        observe ((double) fed / rate);
    }
}

// Makes a single process call, so the meter has to complete many blocks within it. The phase
// restarts at zero on each call, while the meter carries its state and any partial block over from
// the previous one.
void feedTone (qx::LoudnessMeter& meter, double rate, double seconds, float peakL, float peakR,
               double frequency = 997.0)
{
    const int n = (int) std::lround (seconds * rate);
    std::vector<float> l ((size_t) n), r ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const float s =
            (float) std::sin (juce::MathConstants<double>::twoPi * std::fmod (frequency * i / rate, 1.0));
        l[(size_t) i] = peakL * s;
        r[(size_t) i] = peakR * s;
    }
    meter.process (l.data(), r.data(), n);
}
} // namespace

TEST (LoudnessMeter, BlockSizeIsTheNearestSampleCountToOneTenthOfASecond)
{
    const struct
    {
        // 11025 Hz gives 1102.5, which rounds up to 1103; 0.5 Hz would round to 0 and is held at
        // one sample.
        double rate;
        int blockSize;
    } cases[]{
        { 44100, 4410 }, { 48000, 4800 }, { 96000, 9600 }, { 11025, 1103 }, { 8000, 800 }, { 0.5, 1 }
    };
    for (auto c : cases)
    {
        qx::LoudnessMeter meter;
        meter.prepare (c.rate);
        EXPECT_EQ (meter.getBlockSize(), c.blockSize) << c.rate;
    }
}

TEST (LoudnessMeter, KWeightingAt48kMatchesTheStandardsCoefficients)
{
    qx::LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto& s = meter.getShelf();
    EXPECT_NEAR (s.b0, 1.53512485958697, 1e-12);
    EXPECT_NEAR (s.b1, -2.69169618940638, 1e-12);
    EXPECT_NEAR (s.b2, 1.19839281085285, 1e-12);
    EXPECT_NEAR (s.a1, -1.69065929318241, 1e-12);
    EXPECT_NEAR (s.a2, 0.73248077421585, 1e-12);

    // The high-pass as tabled, feed-forward 1, -2, 1 included: zero at DC, a hair above unity
    // at Nyquist.
    const auto& h = meter.getHighPass();
    EXPECT_NEAR (h.a1, -1.99004745483398, 1e-12);
    EXPECT_NEAR (h.a2, 0.99007225036621, 1e-12);
    EXPECT_EQ (h.b0, 1.0);
    EXPECT_EQ (h.b1, -2.0);
    EXPECT_EQ (h.b2, 1.0);
    // This quotient is the gain at DC. The denominator is only about 2.5e-5, so an error in the
    // numerator would be magnified some 40000 times; 1 - 2 + 1 cancels exactly.
    EXPECT_NEAR ((h.b0 + h.b1 + h.b2) / (1.0 + h.a1 + h.a2), 0.0, 1e-12);
}

TEST (LoudnessMeter, ReferenceSineReadsMinus20AndOneChannelAtFullScaleMinus3)
{
    qx::LoudnessMeter both, leftOnly;
    both.prepare (48000.0);
    leftOnly.prepare (48000.0);
    // 3.5 s is 35 blocks, enough to fill the 3 s short-term window. Two sines of peak 0.1 have a
    // summed mean square of 0.01, which is -20 dB.
    feedTone (both, 48000.0, 3.5, 0.1f, 0.1f);
    // One full-scale sine has a mean square of 0.5, or -3.01 dB, so this also shows that channel
    // powers are summed and not averaged.
    feedTone (leftOnly, 48000.0, 3.5, 1.0f, 0.0f);

    EXPECT_NEAR (both.momentary.load(), -20.0, 0.1);
    EXPECT_NEAR (both.shortTerm.load(), -20.0, 0.1);
    EXPECT_NEAR (both.integrated.load(), -20.0, 0.1);
    // BS.1770: a 0 dBFS 997 Hz sine in one channel reads -3.01.
    EXPECT_NEAR (leftOnly.momentary.load(), -3.01, 0.01);
    EXPECT_NEAR (leftOnly.shortTerm.load(), -3.01, 0.01);
    EXPECT_NEAR (leftOnly.integrated.load(), -3.01, 0.01);
}

TEST (LoudnessMeter, UnpreparedMeterMeasuresWithoutWeightingIn4410SampleBlocks)
{
    qx::LoudnessMeter meter;
    // 13230 samples make three blocks, one short of the four that momentary needs, while
    // short-term already averages what there is.
    feedTone (meter, 44100.0, 0.3, 0.1f, 0.1f);
    EXPECT_EQ (meter.momentary.load(), -100.0f);
    // Unweighted: mean of L² + R² is 0.01, so -0.691 - 20.
    EXPECT_NEAR (meter.shortTerm.load(), -20.691, 0.01);
    feedTone (meter, 44100.0, 0.1, 0.1f, 0.1f);
    EXPECT_NEAR (meter.momentary.load(), -20.691, 0.01);
}

TEST (LoudnessMeter, AfterResetShortTermComesAfterOneBlockMomentaryAndIntegratedAfterFour)
{
    qx::LoudnessMeter meter;
    meter.prepare (48000.0);
    // Peak 0.5 reads about -6, so a block surviving the reset would pull the later figures visibly
    // away from -20.
    feedTone (meter, 48000.0, 2.0, 0.5f, 0.5f);
    meter.reset();
    EXPECT_EQ (meter.momentary.load(), -100.0f);
    EXPECT_EQ (meter.shortTerm.load(), -100.0f);
    EXPECT_EQ (meter.integrated.load(), -100.0f);

    // 4790 samples, ten short of a block, so nothing may be published yet.
    feedTone (meter, 48000.0, 0.0998, 0.1f, 0.1f);
    EXPECT_EQ (meter.shortTerm.load(), -100.0f);
    // 9610 more samples bring the total to 14400, exactly three blocks. The partial block has to
    // carry over between calls for this to work.
    feedTone (meter, 48000.0, 0.2002, 0.1f, 0.1f);
    EXPECT_EQ (meter.momentary.load(), -100.0f);
    EXPECT_EQ (meter.integrated.load(), -100.0f);
    EXPECT_NEAR (meter.shortTerm.load(), -20.0, 0.1);

    feedTone (meter, 48000.0, 0.1, 0.1f, 0.1f);
    EXPECT_NEAR (meter.momentary.load(), -20.0, 0.1);
    EXPECT_NEAR (meter.integrated.load(), -20.0, 0.1);
}

TEST (LoudnessMeter, ResetRequestTakesEffectAtTheStartOfTheNextCall)
{
    qx::LoudnessMeter meter;
    meter.prepare (48000.0);
    feedTone (meter, 48000.0, 1.0, 0.1f, 0.1f);
    const float before = meter.integrated.load();
    ASSERT_NEAR (before, -20.0, 0.1);

    meter.resetRequest.store (true);
    EXPECT_EQ (meter.integrated.load(), before) << "a request alone changes nothing";
    // Two blocks only: had the ten earlier ones survived, momentary and integrated would still
    // show a value instead of -100.
    feedTone (meter, 48000.0, 0.2, 0.1f, 0.1f);
    EXPECT_FALSE (meter.resetRequest.load());
    EXPECT_EQ (meter.momentary.load(), -100.0f);
    EXPECT_EQ (meter.integrated.load(), -100.0f);
    EXPECT_NEAR (meter.shortTerm.load(), -20.0, 0.1);

    // prepare leaves a pending request alone: it is taken by the next process call.
    meter.resetRequest.store (true);
    // Clearing the flag here would lose a request made just before the meter is prepared again.
    meter.prepare (48000.0);
    EXPECT_TRUE (meter.resetRequest.load());
}

TEST (LoudnessMeter, RelativeGateSitsTenLuBelowTheUngatedLevel)
{
    // 10 s at -20 LUFS, then 10 s quieter by the given step.
    const struct
    {
        // A step of -20 puts the ungated mean near -23 and the gate near -33, so the half at -40
        // drops out. With -11 the half at -31 stays above its gate and the result is about -22.7.
        float stepDb;
        bool counted;
    } cases[]{ { -11.0f, true }, { -20.0f, false } };
    for (auto c : cases)
    {
        qx::LoudnessMeter meter;
        meter.prepare (48000.0);
        feedTone (meter, 48000.0, 10.0, 0.1f, 0.1f);
        const float loud = meter.integrated.load();
        ASSERT_NEAR (loud, -20.0, 0.1);
        const float quiet = 0.1f * std::pow (10.0f, c.stepDb / 20.0f);
        feedTone (meter, 48000.0, 10.0, quiet, quiet);
        EXPECT_NEAR (meter.momentary.load(), loud + c.stepDb, 0.1);

        // Both halves count (the gate is near -32.7 for a step of -11); or the quiet half does
        // not, and only the three windows straddling the step pull the value down a little.
        const double expected =
            c.counted ? loud + 10.0 * std::log10 ((1.0 + std::pow (10.0, c.stepDb / 10.0)) / 2.0) : loud;
        // In the excluded case the 97 full windows and three straddling ones, holding 3/4, 1/2 and
        // 1/4 of the energy, average about 0.07 LU below the tone, inside the tolerance.
        EXPECT_NEAR (meter.integrated.load(), expected, 0.1) << c.stepDb;
    }
}

TEST (LoudnessMeter, AbsoluteGateCountsOnlyBlocksAboveMinus70)
{
    const struct
    {
        // Half an LU on either side of the gate. If no window passes, integrated stays at its -100
        // floor.
        float lufs;
        float integrated;
    } cases[]{ { -69.5f, -69.5f }, { -70.5f, -100.0f } };
    for (auto c : cases)
    {
        qx::LoudnessMeter meter;
        meter.prepare (48000.0);
        // Peak 0.1 in both channels reads -20.0 LUFS (997 Hz is not quite at the weighting's 0 dB).
        const float peak = 0.1f * std::pow (10.0f, (c.lufs + 20.0f) / 20.0f);
        feedTone (meter, 48000.0, 5.0, peak, peak);
        EXPECT_NEAR (meter.momentary.load(), c.lufs, 0.02);
        EXPECT_NEAR (meter.integrated.load(), c.integrated, 0.1) << c.lufs;
    }
}

TEST (LoudnessMeter, SilenceReadsMinus100AndKeepsTheLastIntegratedFigure)
{
    qx::LoudnessMeter meter;
    meter.prepare (48000.0);
    feedTone (meter, 48000.0, 5.0, 0.0f, 0.0f);
    EXPECT_EQ (meter.momentary.load(), -100.0f);
    EXPECT_EQ (meter.shortTerm.load(), -100.0f);
    EXPECT_EQ (meter.integrated.load(), -100.0f);

    feedTone (meter, 48000.0, 2.0, 0.1f, 0.1f);
    // Five silent blocks push the first one, where the filters ring most, out of the four-block
    // momentary window. What is left is tiny but need not be zero, hence a limit and not an exact
    // -100.
    feedTone (meter, 48000.0, 0.5, 0.0f, 0.0f);
    EXPECT_LT (meter.momentary.load(), -70.0f) << "the momentary window holds only the tail";
    const float integrated = meter.integrated.load();
    // 17 full windows plus six straddling ones, worth three full windows of energy, give 20/23 of
    // the tone's power, or about -20.6.
    EXPECT_NEAR (integrated, -20.0, 1.0) << "windows straddling both edges of the tone count too";
    feedTone (meter, 48000.0, 60.0, 0.0f, 0.0f);
    EXPECT_EQ (meter.momentary.load(), -100.0f);
    EXPECT_EQ (meter.shortTerm.load(), -100.0f);
    // Exact equality holds because windows under the absolute gate add nothing to the integrated
    // figure, however long the silence lasts.
    EXPECT_EQ (meter.integrated.load(), integrated);
}

TEST (LoudnessMeter, ChunkSizesDoNotChangeTheReadings)
{
    qx::LoudnessMeter whole, pieces;
    whole.prepare (44100.0);
    pieces.prepare (44100.0);
    ProgrammeSource a (44100.0), b (44100.0);
    feed (whole, a, 4410, 44100.0, [] (double) {});

    // Random chunk lengths, empty ones included.
    std::mt19937 rng (5);
    std::vector<float> l (3000), r (3000);
    // Written out instead of using feed, which would take an empty chunk for the end of the
    // source.
    for (int64_t fed = 0; fed < b.total();)
    {
        const int n = b.next (l.data(), r.data(), std::uniform_int_distribution<int> (0, 3000) (rng));
        pieces.process (l.data(), r.data(), n);
        fed += n;
    }

    // Compared for exact equality: filtering and summing may depend only on the order of the
    // samples, not on where calls begin and end.
    EXPECT_EQ (whole.momentary.load(), pieces.momentary.load());
    EXPECT_EQ (whole.shortTerm.load(), pieces.shortTerm.load());
    EXPECT_EQ (whole.integrated.load(), pieces.integrated.load());
}

TEST (LoudnessMeter, NonFiniteSamplesCostOneBlockAndTheMeterRecovers)
{
    qx::LoudnessMeter meter;
    meter.prepare (48000.0);
    feedTone (meter, 48000.0, 1.0, 0.1f, 0.1f);

    for (float bad : { std::nanf (""), INFINITY, -INFINITY })
    {
        std::vector<float> l (512, 0.05f), r (512, 0.05f);
        // A non-finite value left in a recursive filter or a running sum would never go away, so
        // both the filter state and the integrated figure have to be kept free of it.
        l[100] = bad;
        meter.process (l.data(), r.data(), 512);
        // The 512 samples above leave a partial block, so the bad block is completed first; 34
        // good ones follow, more than the 30 of the short-term window.
        feedTone (meter, 48000.0, 3.5, 0.1f, 0.1f);
        EXPECT_NEAR (meter.momentary.load(), -20.0, 0.1) << bad;
        EXPECT_NEAR (meter.shortTerm.load(), -20.0, 0.1) << bad;
        EXPECT_NEAR (meter.integrated.load(), -20.0, 0.1) << bad;
    }
}

// Minimum requirements of the EBU loudness meter test set that a stereo signal can express:
// 1 kHz, same phase in both channels, level given as peak dBFS per channel.
namespace
{
// Separate bits, so that one case can ask for several readings.
enum Measure
{
    M = 1,
    S = 2,
    I = 4
};

struct EbuCase
{
    const char* name;
    std::vector<Segment> segments;
    int repeats;
    int measures;
    double expected;  // LUFS
    double checkFrom; // seconds; each 100 ms update from then on is checked. < 0: at the end only
};

// Test parameters hold only an index into this table. A function-local static is built on first
// use, so it is ready whenever the test body or the name generator asks for it.
const std::vector<EbuCase>& ebuCases()
{
    // In case3 the ungated mean is about -24.2 and the gate -34.2, so the parts at -36 drop out
    // and -23 remains. Case5 averages its levels: 40 s at -26 and 20.1 s at -20 give -23.0. In
    // case9 the pattern lasts 3 s and in case12 0.4 s, the length of the window under test, so
    // each full window holds one whole period and the reading stays constant.
    static const std::vector<EbuCase> cases{
        { "case1", { { 20.0, -23.0 } }, 1, M | S | I, -23.0, 3.0 },
        { "case2", { { 20.0, -33.0 } }, 1, M | S | I, -33.0, 3.0 },
        { "case3", { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } }, 1, I, -23.0, -1.0 },
        { "case4",
          { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } },
          1,
          I,
          -23.0,
          -1.0 },
        { "case5", { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } }, 1, I, -23.0, -1.0 },
        { "case9", { { 1.34, -20.0 }, { 1.66, -30.0 } }, 5, S, -23.0, 3.0 },
        { "case12", { { 0.18, -20.0 }, { 0.22, -30.0 } }, 25, M, -23.0, 1.0 },
    };
    return cases;
}

class LoudnessMeterEbu : public ::testing::TestWithParam<std::tuple<size_t, double>>
{
};
} // namespace

TEST_P (LoudnessMeterEbu, ReadsTheExpectedLoudnessWithinATenthOfALu)
{
    const auto& c = ebuCases()[std::get<0> (GetParam())];
    const double rate = std::get<1> (GetParam());
    qx::LoudnessMeter meter;
    meter.prepare (rate);
    ToneSource tone (rate, 1000.0, c.segments, c.repeats);

    auto check = [&] (double t)
    {
        if (c.measures & M)
        {
            EXPECT_NEAR (meter.momentary.load(), c.expected, 0.1) << "M at " << t;
        }
        if (c.measures & S)
        {
            EXPECT_NEAR (meter.shortTerm.load(), c.expected, 0.1) << "S at " << t;
        }
        if (c.measures & I)
        {
            EXPECT_NEAR (meter.integrated.load(), c.expected, 0.1) << "I at " << t;
        }
    };
    int checks = 0;
    // Block-sized chunks make every callback coincide with one update of the meter.
    feed (meter, tone, meter.getBlockSize(), rate,
          [&] (double t)
          {
              // The small margin keeps rounding in t from skipping the update that falls exactly
              // on checkFrom.
              if (c.checkFrom >= 0.0 && t >= c.checkFrom - 1e-9)
              {
                  check (t);
                  ++checks;
              }
          });
    if (c.checkFrom < 0.0)
    {
        check ((double) tone.total() / rate);
        ++checks;
    }
    // Without this, a checkFrom beyond the end of the signal would let the test pass with nothing
    // compared.
    EXPECT_GT (checks, 0);
}

// Seven cases at three rates. The range has to grow with the table, or added cases will not run.
// Names come out as case1_44100.
INSTANTIATE_TEST_SUITE_P (Tech3341, LoudnessMeterEbu,
                          ::testing::Combine (::testing::Range<size_t> (0, 7),
                                              ::testing::Values (44100.0, 48000.0, 96000.0)),
                          [] (const auto& param)
                          {
                              return std::string (ebuCases()[std::get<0> (param.param)].name) + "_" +
                                     std::to_string ((int) std::get<1> (param.param));
                          });

// The short-term maximum of tone bursts, read at the meter's 100 ms updates, wherever a burst
// falls against them: twenty onsets 5 ms apart at -23 LUFS, and one signal of twenty bursts
// from -38 to -19 LUFS, each burst's maximum read on its own. The bursts last 3.1 s, so one
// update window lies wholly inside each.
TEST (LoudnessMeter, ShortTermMaximumOfBurstsAtEveryOffsetAndLevel)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int k = 0; k < 20; ++k)
        {
            qx::LoudnessMeter meter;
            meter.prepare (rate);
            // Twenty onsets 5 ms apart cover one full 100 ms update period.
            ToneSource tone (rate, 1000.0, { { 0.005 * k + 0.5, -200.0 }, { 3.1, -23.0 }, { 1.0, -200.0 } });
            float maximum = -100.0f;
            // Chunks shorter than a block cannot step over an update; reading the same value more
            // than once does not affect a maximum.
            feed (meter, tone, meter.getBlockSize() / 4, rate,
                  [&] (double) { maximum = std::max (maximum, meter.shortTerm.load()); });
            EXPECT_NEAR (maximum, -23.0f, 0.1f) << rate << " Hz, onset " << k;
        }

        qx::LoudnessMeter meter;
        meter.prepare (rate);
        std::vector<Segment> segments;
        for (int b = 0; b < 20; ++b)
        {
            // Each gap outlasts the 3 s window, so one burst has left it before the next begins.
            // The extra 13 ms per burst shifts the onsets against the update grid.
            segments.push_back ({ 3.3 + 0.013 * b, -200.0 });
            segments.push_back ({ 3.1, -38.0 + b });
        }
        // Lets the observation span of the last burst run its full length.
        segments.push_back ({ 3.3, -200.0 });
        ToneSource tone (rate, 1000.0, segments);
        std::vector<float> maxima (20, -100.0f);
        double t0 = 0.0;
        std::vector<std::pair<double, double>> bursts;
        for (const auto& s : segments)
        {
            // Silence is at -200 and the quietest burst at -38, so -100 separates them. The span
            // runs 3 s past the burst, while its energy is leaving the window, and ends before the
            // next burst at least 3.3 s after it.
            if (s.peakDbfs > -100.0)
                bursts.push_back ({ t0, t0 + s.seconds + 3.0 });
            t0 += s.seconds;
        }
        feed (meter, tone, 1000, rate,
              [&] (double t)
              {
                  for (size_t b = 0; b < bursts.size(); ++b)
                      if (t > bursts[b].first && t <= bursts[b].second)
                          maxima[b] = std::max (maxima[b], meter.shortTerm.load());
              });
        for (int b = 0; b < 20; ++b)
            EXPECT_NEAR (maxima[(size_t) b], -38.0f + b, 0.1f) << rate << " Hz, burst " << b;
    }
}

#if QD_HAVE_EBUR128
namespace
{
// Two kinds of material: noise whose level drifts and twice fades far down, and a generated
// song of sections 6 LU and more apart.
juce::AudioBuffer<float> referenceMaterial (int kind, double rate)
{
    if (kind == 1)
        return programme::render (rate, programme::song(), -8.0f);
    ProgrammeSource source (rate);
    juce::AudioBuffer<float> b (2, (int) source.total());
    // One call fills the whole buffer, since its length is the source's total.
    source.next (b.getWritePointer (0), b.getWritePointer (1), b.getNumSamples());
    return b;
}

class LoudnessMeterReference : public ::testing::TestWithParam<std::tuple<int, double>>
{
};
} // namespace

// An independent implementation as reference, at every 100 ms step: momentary once 400 ms
// have passed, short-term once 3 s have, integrated once 100 gating blocks are in (before that
// a single block that the 0.1 LU gating bins place on the other side of the relative gate than
// exact gating would moves the value by more than 1/100 of the energy).
TEST_P (LoudnessMeterReference, AgreesWithLibebur128WithinOneHundredthOfALu)
{
    const int kind = std::get<0> (GetParam());
    const double rate = std::get<1> (GetParam());
    const auto material = referenceMaterial (kind, rate);
    qx::LoudnessMeter meter;
    meter.prepare (rate);
    ebur128_state* ref =
        ebur128_init (2, (unsigned long) rate, EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I);
    ASSERT_NE (ref, nullptr);

    // With whole blocks, both implementations have seen the same samples and completed the same
    // 100 ms steps at each comparison.
    const int chunk = meter.getBlockSize();
    // The library takes interleaved frames, the meter separate channels.
    std::vector<float> interleaved (2 * (size_t) chunk);
    int compared = 0;
    double worst[3]{};
    // A remainder shorter than one block is left out, as it would complete no step.
    for (int start = 0; start + chunk <= material.getNumSamples(); start += chunk)
    {
        const float* l = material.getReadPointer (0, start);
        const float* r = material.getReadPointer (1, start);
        for (int i = 0; i < chunk; ++i)
        {
            interleaved[2 * (size_t) i] = l[i];
            interleaved[2 * (size_t) i + 1] = r[i];
        }
        meter.process (l, r, chunk);
        ASSERT_EQ (ebur128_add_frames_float (ref, interleaved.data(), (size_t) chunk), EBUR128_SUCCESS);
        const double t = (double) (start + chunk) / rate;

        double values[3]{};
        ASSERT_EQ (ebur128_loudness_momentary (ref, &values[0]), EBUR128_SUCCESS);
        ASSERT_EQ (ebur128_loudness_shortterm (ref, &values[1]), EBUR128_SUCCESS);
        ASSERT_EQ (ebur128_loudness_global (ref, &values[2]), EBUR128_SUCCESS);
        const float ours[3] = { meter.momentary.load(), meter.shortTerm.load(), meter.integrated.load() };
        const double from[3] = { 0.4, 3.0, 10.0 };
        for (int m = 0; m < 3; ++m)
        {
            // The library reports minus infinity where it has no loudness to give, while this
            // meter stops at -100, so such values and those at or below -70 are not compared.
            if (t < from[m] - 1e-9 || !std::isfinite (values[m]) || values[m] <= -70.0)
                continue;
            EXPECT_NEAR (ours[m], values[m], 0.01) << "measure " << m << " at " << t << " s";
            worst[m] = std::max (worst[m], std::abs (ours[m] - values[m]));
            ++compared;
        }
    }
    ebur128_destroy (&ref);
    // The 20 s noise offers at most 197 momentary, 171 short-term and 101 integrated comparisons,
    // 469 in all; the limit leaves room for those skipped in the fades.
    EXPECT_GT (compared, 300);
    // Writes the largest deviations to the test report, so that a shrinking margin shows even
    // while the test passes.
    RecordProperty ("worstMomentaryLu", std::to_string (worst[0]));
    RecordProperty ("worstShortTermLu", std::to_string (worst[1]));
    RecordProperty ("worstIntegratedLu", std::to_string (worst[2]));
}

INSTANTIATE_TEST_SUITE_P (Rates, LoudnessMeterReference,
                          ::testing::Combine (::testing::Values (0, 1),
                                              ::testing::Values (44100.0, 48000.0, 96000.0)),
                          [] (const auto& param)
                          {
                              return std::string (std::get<0> (param.param) == 0 ? "drift_" : "song_") +
                                     std::to_string ((int) std::get<1> (param.param));
                          });
#endif
