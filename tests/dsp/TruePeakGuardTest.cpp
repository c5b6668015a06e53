#include "dsp/TruePeakGuard.h"
#include "tests/dsp/DspTestSignals.h"
#include "tests/dsp/ProgrammeSignal.h"
#include "tests/dsp/SimdTiers.h"
#include "tests/support/Ebur128.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using dsptest::toDb;

// Runs both channels through the guard in chunks; returns the highest estimate it reported.
float run (qx::TruePeakGuard& guard, std::vector<float>& l, std::vector<float>& r, bool on, int chunk = 480,
           size_t reportFrom = 0)
{
    float highest = 0.0f;
    for (size_t i = 0; i < l.size(); i += (size_t) chunk)
    {
        const int n = (int) std::min ((size_t) chunk, l.size() - i);
        const float h = guard.process (l.data() + i, r.data() + i, n, on);
        if (i >= reportFrom)
            highest = std::max (highest, h);
    }
    return highest;
}

using Signal = std::function<float (int n, int channel, double rate)>;

struct Case
{
    const char* name;
    Signal signal;
};

// The signal, then 1000 samples of silence, so every edge passes through the guard and the
// reference meter sees the same output the guard measured.
void fill (const Case& c, double rate, int n, std::vector<float>& l, std::vector<float>& r)
{
    l.assign ((size_t) n, 0.0f);
    r.assign ((size_t) n, 0.0f);
    for (int i = 0; i < n - 1000; ++i)
    {
        l[(size_t) i] = c.signal (i, 0, rate);
        r[(size_t) i] = c.signal (i, 1, rate);
    }
}

std::vector<Case> hostileSignals()
{
    auto spikes = std::make_shared<std::vector<float>> (50000);
    juce::Random rng (11);
    for (auto& s : *spikes)
        s = rng.nextFloat() < 0.005f ? (rng.nextFloat() * 4.0f - 2.0f) : 0.0f;
    return {
        { "single-sample spikes",
          [spikes] (int n, int ch, double) { return (*spikes)[(size_t) (n + 5 * ch) % spikes->size()]; } },
        { "full-scale square", [] (int n, int ch, double) { return ((n / 50 + ch) & 1) ? 1.0f : -1.0f; } },
        { "1 kHz burst +12 dB over the ceiling",
          [] (int n, int, double rate)
          {
              const double t = n / rate;
              return std::fmod (t, 0.05) < 0.01
                         ? (float) (4.0 * 0.5 * std::sin (2.0 * dsptest::pi * 1000.0 * t))
                         : 0.0f;
          } },
        { "fs/4 sine at 45 degrees",
          [] (int n, int, double) { return (float) std::sin (dsptest::pi * 0.5 * n + dsptest::pi / 4); } },
        { "fs/4 sine at 17 degrees", [] (int n, int ch, double)
          { return (float) (1.2 * std::sin (dsptest::pi * 0.5 * n + 0.3 + 0.9 * ch)); } },
        { "two tones near fs/4",
          [] (int n, int, double rate)
          {
              return (float) (0.6 * std::sin (2.0 * dsptest::pi * 0.24 * n) +
                              0.6 * std::sin (2.0 * dsptest::pi * 3000.0 / rate * n));
          } },
    };
}
} // namespace

TEST (TruePeakGuard, WindowAndDelayPerRate)
{
    const std::pair<double, int> rows[] = {
        { 44100.0, 22 }, { 48000.0, 24 }, { 96000.0, 48 }, { 4000.0, 4 }
    };
    for (const auto& [rate, w] : rows)
    {
        qx::TruePeakGuard g;
        g.prepare (rate);
        EXPECT_EQ (g.window, w);
        EXPECT_EQ (g.latency(), w + 63);
        EXPECT_EQ (g.delayL.size(), (size_t) w - 1);
        EXPECT_EQ (g.peakRing.size(), (size_t) w);
        EXPECT_EQ (g.historyL.size(), 256u);
    }
}

TEST (TruePeakGuard, InterpolatorTaps)
{
    qx::TruePeakGuard g;
    g.prepare (48000.0);
    for (int p = 0; p < 16; ++p)
    {
        double sum = 0.0;
        for (int k = 0; k < 128; ++k)
            sum += g.taps[k][p];
        EXPECT_NEAR (sum, 1.0, 1e-6) << "phase " << p;
    }
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR (g.taps[k][0], k == 63 ? 1.0f : 0.0f, 1e-7f);
    // Half a sample on: the two neighbours carry the most, symmetric about the half point.
    EXPECT_NEAR (g.taps[63][8], g.taps[64][8], 1e-6f);
    EXPECT_GT (g.taps[63][8], 0.6f);
}

TEST (TruePeakGuard, OffIsAPureDelayAndItsEstimateAgreesWith4xMeasurement)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : hostileSignals())
        {
            qx::TruePeakGuard g;
            g.prepare (rate);
            g.setParameters (0.5f, 100.0f);
            const int n = 12000, delay = g.latency();
            std::vector<float> l, r;
            fill (c, rate, n, l, r);
            const auto inL = l, inR = r;
            const float estimate = run (g, l, r, false);
            bool delayed = true;
            for (int i = 0; i < n && delayed; ++i)
                delayed = l[(size_t) i] == (i < delay ? 0.0f : inL[(size_t) (i - delay)]) &&
                          r[(size_t) i] == (i < delay ? 0.0f : inR[(size_t) (i - delay)]);
            EXPECT_TRUE (delayed) << c.name << " at " << rate;

            // The 4x reference under-reads by up to 1 - cos(pi/8 x f/fs x 8) near fs/4 (0.17 dB);
            // the 16-phase estimate reads within a few hundredths of the real peak.
            const double reference = std::max (dsptest::truePeak4x (l), dsptest::truePeak4x (r));
            EXPECT_GE (toDb (estimate), toDb (reference) - 0.05) << c.name << " at " << rate;
            EXPECT_LE (toDb (estimate), toDb (reference) + 0.2) << c.name << " at " << rate;
        }
}

TEST (TruePeakGuard, QuarterRateSineAt45DegreesReadsFullScale)
{
    qx::TruePeakGuard g;
    g.prepare (44100.0);
    std::vector<float> l (8000), r (8000);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = (float) std::sin (dsptest::pi * 0.5 * (double) i + dsptest::pi / 4);
    EXPECT_NEAR (*std::max_element (l.begin(), l.end()), 0.7071f, 1e-4f);
    EXPECT_NEAR (run (g, l, r, false, 480, 2000), 1.0f, 0.002f);

    // Guarding at 0.89 turns it down until the estimate settles at or below the ceiling.
    g.prepare (44100.0);
    g.setParameters (0.89f, 100.0f);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = (float) std::sin (dsptest::pi * 0.5 * (double) i + dsptest::pi / 4);
    const float settled = run (g, l, r, true, 480, 480);
    EXPECT_LE (settled, 0.89f * (1.0f + 1e-6f));
    EXPECT_GT (settled, 0.88f);
}

TEST (TruePeakGuard, KeepsMeasuredTruePeakAtTheCeilingOnHostileSignals)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : hostileSignals())
            for (float release : { 10.0f, 100.0f })
            {
                qx::TruePeakGuard g;
                g.prepare (rate);
                const float ceiling = 0.5f;
                g.setParameters (ceiling, release);
                std::vector<float> l, r;
                fill (c, rate, 12000, l, r);
                const float estimate = run (g, l, r, true);
                EXPECT_LE (estimate, ceiling * (1.0f + 1e-6f)) << c.name;
                const double measured = std::max (dsptest::truePeak4x (l), dsptest::truePeak4x (r));
                EXPECT_LE (toDb (measured), toDb (ceiling) + 0.1)
                    << c.name << " at " << rate << " release " << release;
            }
}

// Full-band material and tones up to 0.49 of the rate: by a 16-point reference whose
// interpolator is flat to about 0.485 of the rate, the guarded output stays at or below the
// ceiling at every rate (a 64-tap interpolator reads up to 0.6 dB over it on such material).
TEST (TruePeakGuard, HoldsTheCeilingByAFineReferenceUpToNearTheNyquistFrequency)
{
    struct Row
    {
        const char* name;
        Signal signal;
    };
    auto tones = [] (double top)
    {
        return [top] (int n, int ch, double rate)
        {
            return (float) (0.6 * std::sin (2.0 * dsptest::pi * 997.0 * n / rate) +
                            0.6 * std::sin (2.0 * dsptest::pi * top * n + 0.7 * ch));
        };
    };
    auto noise = std::make_shared<std::vector<float>> (40000);
    juce::Random rng (23);
    for (auto& s : *noise)
        s = rng.nextFloat() * 2.0f - 1.0f;
    const Row rows[] = {
        { "white noise",
          [noise] (int n, int ch, double) { return (*noise)[(size_t) (n + 977 * ch) % noise->size()]; } },
        { "tones at 997 Hz and 0.46 of the rate", tones (0.46) },
        { "tones at 997 Hz and 0.475 of the rate", tones (0.475) },
        { "tones at 997 Hz and 0.485 of the rate", tones (0.485) },
        { "tones at 997 Hz and 0.49 of the rate", tones (0.49) },
    };
    const float ceiling = 0.5f;
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& row : rows)
        {
            qx::TruePeakGuard g;
            g.prepare (rate);
            g.setParameters (ceiling, 100.0f);
            std::vector<float> l, r;
            fill ({ row.name, row.signal }, rate, 12000, l, r);
            EXPECT_LE (run (g, l, r, true), ceiling * (1.0f + 1e-6f)) << row.name << " at " << rate;
            const double fine = std::max (dsptest::truePeak16x (l), dsptest::truePeak16x (r));
            EXPECT_LE (toDb (fine), toDb (ceiling)) << row.name << " at " << rate;
            EXPECT_GT (toDb (fine), toDb (ceiling) - 0.5)
                << row.name << " at " << rate; // guarded, not crushed
        }
}

// Loud material fed straight into the guard, where its gain moves from sample to sample: a gain
// falling over the samples before a peak weighs them more than the peak's own gain, and on
// content near the Nyquist frequency their alternating sum adds to the peak (steady noise at
// +40 dBFS read up to 0.1 dB over the ceiling before the targets allowed for it; the abrupt end
// of a loud bright tone 0.44 dB). By the 16-point and the 4-point references and by libebur128,
// the output holds the ceiling at every rate; the level, release and ceiling jump at random
// every block in two rows.
TEST (TruePeakGuard, HoldsTheCeilingOnLoudMaterialFedStraightIn)
{
    struct Row
    {
        const char* name;
        std::function<void (std::vector<float>& l, std::vector<float>& r, double rate)> make;
        bool jumps;
        // The 4-point reference's 255 taps reach further into the ringing after the abrupt end of
        // a tone near the Nyquist frequency than the guard's 128 can (it reads up to 0.04 dB over).
        bool by4x;
    };
    auto noise = [] (float tilt, uint32_t seed)
    {
        return [tilt, seed] (std::vector<float>& l, std::vector<float>& r, double)
        {
            juce::Random rng ((juce::int64) seed);
            float previous[2]{};
            for (size_t i = 0; i < l.size(); ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float w = rng.nextFloat() * 2.0f - 1.0f;
                    (ch == 0 ? l : r)[i] = 100.0f * (w - tilt * previous[ch]) / (1.0f + tilt);
                    previous[ch] = w;
                }
        };
    };
    auto song = [] (std::vector<float>& l, std::vector<float>& r, double rate)
    {
        const double seconds = (double) l.size() / rate;
        const auto b = programme::render (rate,
                                          { { 0.3 * seconds, -12.0f, programme::chords | programme::hats },
                                            { 0.4 * seconds, 0.0f, programme::all | programme::lead },
                                            { 0.3 * seconds, -6.0f, programme::hats | programme::bass } },
                                          12.0f);
        for (size_t i = 0; i < l.size() && (int) i < b.getNumSamples(); ++i)
        {
            l[i] = b.getSample (0, (int) i);
            r[i] = b.getSample (1, (int) i);
        }
    };
    const Row rows[] = {
        { "white noise at +40 dBFS", noise (0.0f, 29), false, true },
        { "bright noise at +40 dBFS", noise (0.8f, 17), false, true },
        { "song pushed 12 dB, quiet and loud sections", song, false, true },
        { "song with jumps", song, true, true },
        { "bright noise with jumps", noise (0.8f, 5), true, true },
        { "tone at 0.49 of the rate, +10 dB, ending abruptly",
          [] (std::vector<float>& l, std::vector<float>& r, double)
          {
              for (size_t i = 0; i < l.size(); ++i)
              {
                  l[i] = 3.0f * (float) std::sin (2.0 * dsptest::pi * 0.49 * (double) i + 1.0);
                  r[i] = 3.0f * (float) std::sin (2.0 * dsptest::pi * 0.49 * (double) i + 2.0);
              }
          },
          false, false },
    };
    const float ceilingDb = -1.0f;
    const float ceiling = std::pow (10.0f, ceilingDb / 20.0f);
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& row : rows)
        {
            const int n = 20000, tail = 1000;
            std::vector<float> l ((size_t) n), r ((size_t) n);
            row.make (l, r, rate);
            std::fill (l.end() - tail, l.end(), 0.0f);
            std::fill (r.end() - tail, r.end(), 0.0f);
            qx::TruePeakGuard g;
            g.prepare (rate);
            g.setParameters (ceiling, 100.0f);
            juce::Random rng (41);
            float highest = 0.0f;
            for (int start = 0; start < n; start += 512)
            {
                const int len = std::min (512, n - start);
                if (row.jumps)
                {
                    // The lower ceiling reaches the output a latency late: checked against the higher.
                    const float level = std::pow (10.0f, (24.0f * rng.nextFloat() - 12.0f) / 20.0f);
                    for (int i = start; i < start + len; ++i)
                    {
                        l[(size_t) i] *= level;
                        r[(size_t) i] *= level;
                    }
                    g.setParameters (rng.nextBool() ? ceiling : 0.5f * ceiling,
                                     10.0f + 490.0f * rng.nextFloat());
                }
                highest = std::max (highest, g.process (l.data() + start, r.data() + start, len, true));
            }
            const std::string what = std::string (row.name) + " at " + std::to_string ((int) rate);
            EXPECT_LE (highest, ceiling * (1.0f + 1e-6f)) << what;
            const float floor = 0.5f * ceiling;
            const double fine = std::max (dsptest::truePeak16x (l, floor), dsptest::truePeak16x (r, floor));
            EXPECT_LE (toDb (fine), ceilingDb) << what;
            EXPECT_GT (toDb (fine), ceilingDb - 0.5) << what; // guarded, not crushed
            if (row.by4x)
            {
                const double coarse =
                    std::max (dsptest::truePeak4x (l, 0, 0, floor), dsptest::truePeak4x (r, 0, 0, floor));
                EXPECT_LE (toDb (coarse), ceilingDb) << what;
            }
#if QD_HAVE_EBUR128
            const double meter = qdtest::ebur128Measure (l.data(), r.data(), l.size(), rate).truePeak;
            EXPECT_LE (toDb (meter), ceilingDb) << what;
#endif
        }
}

namespace
{
// The guard as its steps read, one sample at a time, with the interpolation table itself: 16
// dot products of 128 taps per channel, the target lowered for the ramp before it, the window's
// minimum and sum taken afresh.
struct StepByStepGuard
{
    static constexpr size_t N = qx::TruePeakGuard::numTaps, C = qx::TruePeakGuard::centreTap;
    static constexpr size_t H = 2 * N; // the history also holds the W samples before a window's centre
    const qx::TruePeakGuard& table;
    int W;
    float gain = 1.0f;
    std::vector<float> histL, histR, gains, raws, avgs, peaks, delayL, delayR;

    explicit StepByStepGuard (const qx::TruePeakGuard& prepared)
        : table (prepared), W (prepared.window), histL (H, 0.0f), histR (H, 0.0f), gains ((size_t) W, 1.0f),
          raws ((size_t) W, 1.0f), avgs ((size_t) W, 1.0f), peaks ((size_t) W, 0.0f),
          delayL ((size_t) W - 1, 0.0f), delayR ((size_t) W - 1, 0.0f)
    {
    }

    // Input sample t - back.
    static float at (const std::vector<float>& h, size_t t, size_t back) { return h[(t + H - back) % H]; }

    float truePeakOf (const std::vector<float>& h, size_t t) const
    {
        // The window of taps ends at t; its centre is sample t - (N - 1 - C).
        float tp = std::abs (at (h, t, N - 1 - C));
        for (int p = 1; p < 16; ++p)
        {
            float sum = 0.0f;
            for (size_t k = 0; k < N; ++k)
                sum += table.taps[k][p] * at (h, t, N - 1 - k);
            tp = std::max (tp, std::abs (sum));
        }
        for (int p = 0; p < table.meterPhases; ++p)
        {
            float sum = 0.0f;
            for (int j = 0; j < table.meterTaps; ++j)
                sum += table.meter[p][j] * at (h, t, N - 1 - (size_t) (table.meterFirstTap + j));
            tp = std::max (tp, std::abs (sum));
        }
        return tp;
    }

    // The alternating sum of the W samples before the window's centre.
    float pullOf (const std::vector<float>& h, size_t t) const
    {
        float sum = 0.0f;
        for (int j = 1; j <= W; ++j)
            sum += (j % 2 == 0 ? 1.0f : -1.0f) * at (h, t, N - 1 - C + (size_t) j);
        return std::abs (sum);
    }

    float process (float& l, float& r, bool on, size_t t)
    {
        histL[t % H] = l;
        histR[t % H] = r;
        const float dL = at (histL, t, C + 1), dR = at (histR, t, C + 1);
        const float peak = std::max (truePeakOf (histL, t), truePeakOf (histR, t));
        const size_t i = t % (size_t) W, next = (t + 1) % (size_t) W;
        const float aim = table.ceiling * std::pow (10.0f, -table.headroomDb * 0.05f);
        // The target, lowered where the gain falls towards it over the W samples before.
        const float raw = on && peak > aim ? aim / peak : 1.0f;
        const float before = *std::min_element (raws.begin(), raws.end());
        float target = raw;
        if (raw < 1.0f && before > raw)
        {
            const float pull = std::max (pullOf (histL, t), pullOf (histR, t)) *
                               (qx::TruePeakGuard::rampCover / (3.14159265f * (float) W));
            const float lowered = (aim - before * pull) / std::max (peak - pull, 0.5f * peak);
            target = std::min (raw, std::max (lowered, 0.5f * raw));
        }
        raws[i] = raw;
        gains[i] = target;
        const float m = *std::min_element (gains.begin(), gains.end());
        gain = gain > m ? m : m + (gain - m) * table.releaseCoef;
        avgs[i] = gain;
        double sum = 0.0;
        for (float a : avgs)
            sum += a;
        const float g = (float) std::min (1.0, sum / W);
        const float highest = peaks[next] * g;
        peaks[i] = peak;
        const size_t d = t % delayL.size();
        l = delayL[d] * g;
        r = delayR[d] * g;
        delayL[d] = dL;
        delayR[d] = dR;
        return highest;
    }
};

// What the steps make of a whole input: the output and the highest true peak.
struct Stepped
{
    std::vector<float> l, r;
    float highest = 0.0f;
};
Stepped stepByStep (const qx::TruePeakGuard& prepared, const std::vector<float>& inL,
                    const std::vector<float>& inR, bool on)
{
    StepByStepGuard reference (prepared);
    Stepped out{ inL, inR, 0.0f };
    for (size_t i = 0; i < inL.size(); ++i)
        out.highest = std::max (out.highest, reference.process (out.l[i], out.r[i], on, i));
    return out;
}

// The guard's output and highest true peak against the steps', within float rounding.
void expectAsStepped (const std::vector<float>& l, const std::vector<float>& r, float highest,
                      const Stepped& expected, const std::string& what)
{
    EXPECT_NEAR (highest, expected.highest, 2.0e-6f * expected.highest) << what;
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_NEAR (l[i], expected.l[i], 4.0e-6f) << i << " " << what;
        ASSERT_NEAR (r[i], expected.r[i], 4.0e-6f) << i << " " << what;
    }
}
} // namespace

// The guard in sub-blocks (mirrored phases sharing one pass, everything that depends on the
// input alone vectorised over time) computes what the steps compute within float rounding, on
// every unit; and how the input is split into calls changes no bit.
TEST (TruePeakGuard, MatchesTheStepsAndIgnoresHowCallsSplitTheInput)
{
    for (double rate : { 48000.0, 96000.0 })
    {
        const int n = 6000;
        std::vector<float> inL ((size_t) n), inR ((size_t) n);
        const auto signals = hostileSignals();
        for (int i = 0; i < n; ++i)
        {
            inL[(size_t) i] = signals[(size_t) (i / 1000) % signals.size()].signal (i, 0, rate);
            inR[(size_t) i] = signals[(size_t) (i / 1000 + 3) % signals.size()].signal (i, 1, rate);
        }
        for (bool on : { true, false })
        {
            qx::TruePeakGuard prepared;
            prepared.prepare (rate);
            prepared.setParameters (0.5f, 20.0f);
            const auto expected = stepByStep (prepared, inL, inR, on);
            simdtest::forEachTier (
                [&] (qx::simd::Tier)
                {
                    std::vector<float> first[2];
                    for (int pattern : { 0, 1 })
                    {
                        qx::TruePeakGuard g;
                        g.prepare (rate);
                        g.setParameters (0.5f, 20.0f);
                        auto l = inL, r = inR;
                        float highest = 0.0f;
                        for (int start = 0, k = 0; start < n; ++k)
                        {
                            const int len = std::min (pattern == 0 ? 512 : 1 + (k * 29) % 150, n - start);
                            highest =
                                std::max (highest, g.process (l.data() + start, r.data() + start, len, on));
                            start += len;
                        }
                        if (pattern == 0)
                        {
                            first[0] = l;
                            first[1] = r;
                            expectAsStepped (l, r, highest, expected, "at " + std::to_string (rate));
                        }
                        else
                        {
                            EXPECT_EQ (l, first[0]) << rate;
                            EXPECT_EQ (r, first[1]) << rate;
                        }
                    }
                });
        }
    }
}

// Most samples skip the fine interpolator on a cheap estimate. Signals built from the signs of
// the interpolator's own taps put their peak far from any sample and build it from the distant
// taps the estimate takes in only as one shape; quiet stretches and a level below the ceiling
// leave every sample to the estimate. The guard must still compute what the steps compute.
TEST (TruePeakGuard, PeaksBuiltFromDistantTapsAreFoundAsTheStepsFindThem)
{
    constexpr int n = 5000;
    qx::TruePeakGuard prepared;
    prepared.prepare (48000.0);
    std::vector<float> inL ((size_t) n), inR ((size_t) n);
    juce::Random rng (5);
    for (int i = 0; i < n; ++i)
    {
        // Sections of 1000 samples: tap signs at phases 8 and 3 (a true peak of about 3.5 and
        // 2.5 times the samples), the same below the ceiling, then noise well below it.
        const int section = i / 1000, k = i % 128;
        const float level = section == 2 ? 0.1f : (section == 4 ? 0.05f : 0.3f);
        const int phase = section == 1 ? 3 : 8;
        const float sign = prepared.taps[k][phase] < 0.0f ? -1.0f : 1.0f;
        inL[(size_t) i] = section == 3 ? 0.2f * (rng.nextFloat() * 2.0f - 1.0f) : level * sign;
        inR[(size_t) i] = section == 3 ? 0.0f : -0.5f * inL[(size_t) i];
    }
    for (bool on : { true, false })
    {
        prepared.prepare (48000.0);
        prepared.setParameters (0.5f, 20.0f);
        const auto expected = stepByStep (prepared, inL, inR, on);
        EXPECT_GT (expected.highest, 0.5f * (on ? 0.95f : 2.0f)); // the signal does reach past the ceiling
        simdtest::forEachTier (
            [&] (qx::simd::Tier)
            {
                qx::TruePeakGuard g;
                g.prepare (48000.0);
                g.setParameters (0.5f, 20.0f);
                auto l = inL, r = inR;
                float highest = 0.0f;
                for (int start = 0; start < n; start += 333)
                {
                    const int len = std::min (333, n - start);
                    const float h = g.process (l.data() + start, r.data() + start, len, on);
                    highest = std::max (highest, h);
                }
                expectAsStepped (l, r, highest, expected, on ? "on" : "off");
            });
    }
}
