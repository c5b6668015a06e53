#include "dsp/LookaheadLimiter.h"
#include "tests/dsp/DspTestSignals.h"
#include "tests/dsp/SimdTiers.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
float run (qx::LookaheadLimiter& lim, std::vector<float>& l, std::vector<float>& r, bool on, int chunk = 512)
{
    float smallest = 1.0f;
    for (size_t i = 0; i < l.size(); i += (size_t) chunk)
    {
        const int n = (int) std::min ((size_t) chunk, l.size() - i);
        smallest = std::min (smallest, lim.process (l.data() + i, r.data() + i, n, on));
    }
    return smallest;
}
} // namespace

TEST (LookaheadLimiter, PreparedSizes)
{
    qx::LookaheadLimiter lim;
    lim.prepare (192000.0, 288);
    EXPECT_EQ (lim.lookahead, 288);
    EXPECT_EQ (lim.window, 289);
    // The targets of a window's history and of a sub-block, so process never allocates.
    EXPECT_GE (lim.targets.size(), (size_t) (lim.window - 1 + qx::LookaheadLimiter::subBlock));
    EXPECT_EQ (lim.avgRing.size(), 289u);
    EXPECT_EQ (lim.avgSum, 289.0);
    EXPECT_EQ (lim.delayL.size(), 288u);
    lim.prepare (192000.0, 0); // at least one sample of look-ahead
    EXPECT_EQ (lim.lookahead, 1);
    EXPECT_EQ (lim.window, 2);
}

TEST (LookaheadLimiter, SingleSpikeRampsDownInEqualStepsAndArrivesAtTheCeiling)
{
    qx::LookaheadLimiter lim;
    lim.prepare (44100.0, 4);
    lim.ceiling = 0.5f;
    lim.releaseCoef = 0.999f;
    lim.amount = 1.0f;

    // A quiet bed of 0.01 makes the applied gain visible on every sample.
    std::vector<float> l (40, 0.01f), r (40, 0.01f);
    l[8] = 1.0f;
    const auto in = l;
    const float smallest = lim.process (l.data(), r.data(), 40, true);

    std::vector<float> gain;
    for (int t = 4; t < 40; ++t)
        gain.push_back (l[(size_t) t] / in[(size_t) (t - 4)]);
    for (int t = 4; t < 8; ++t)
        EXPECT_FLOAT_EQ (gain[(size_t) (t - 4)], 1.0f);
    const float steps[] = { 0.9f, 0.8f, 0.7f, 0.6f, 0.5f };
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR (gain[(size_t) (4 + k)], steps[k], 1e-5f) << "sample " << 8 + k;
    EXPECT_EQ (l[12], 0.5f); // the spike leaves the delay 4 samples late at exactly the ceiling
    EXPECT_EQ (smallest, 0.5f);
    // Then the release brings the gain back slowly and without a jump.
    for (size_t k = 9; k < gain.size(); ++k)
    {
        EXPECT_GT (gain[k], gain[k - 1]);
        EXPECT_LT (gain[k], 0.52f);
    }
}

TEST (LookaheadLimiter, OffFromTheStartIsAPureDelay)
{
    qx::LookaheadLimiter lim;
    lim.prepare (192000.0, 37);
    lim.setParameters (0.1f, 50.0f);
    lim.amount = 0.0f;
    juce::Random rng (1);
    std::vector<float> l (4000), r (4000);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = rng.nextFloat() * 4.0f - 2.0f;
        r[i] = rng.nextFloat() * 4.0f - 2.0f;
    }
    const auto inL = l, inR = r;
    EXPECT_EQ (run (lim, l, r, false, 333), 1.0f);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ (l[i], i < 37u ? 0.0f : inL[i - 37u]);
        ASSERT_EQ (r[i], i < 37u ? 0.0f : inR[i - 37u]);
    }
}

TEST (LookaheadLimiter, SwitchRampsAmountOver20ms)
{
    qx::LookaheadLimiter lim;
    const double rate = 192000.0; // 3840 samples per 20 ms
    lim.prepare (rate, 288);
    lim.setParameters (0.5f, 100.0f);
    lim.amount = 1.0f;
    std::vector<float> l (1, 0.25f), r (1, 0.25f);
    int toZero = 0;
    while (lim.amount > 0.0f && toZero < 10000)
    {
        lim.process (l.data(), r.data(), 1, false);
        ++toZero;
        if (toZero == 1920)
        {
            EXPECT_NEAR (lim.amount, 0.5f, 1e-3f);
        }
    }
    EXPECT_NEAR (toZero, 3840, 1);
    int toOne = 0;
    while (lim.amount < 1.0f && toOne < 10000)
    {
        lim.process (l.data(), r.data(), 1, true);
        ++toOne;
    }
    EXPECT_NEAR (toOne, 3840, 1);
}

TEST (LookaheadLimiter, NeverExceedsTheCeilingOnHostileSignals)
{
    using Signal = std::function<float (int n, int channel, double rate)>;
    juce::Random rng (42);
    std::vector<float> spikes (60000);
    for (auto& s : spikes)
        s = rng.nextFloat() < 0.01f ? (rng.nextFloat() * 40.0f - 20.0f) : 0.0f;

    struct Case
    {
        const char* name;
        Signal signal;
    };
    const Case cases[] = {
        { "single-sample spikes",
          [&] (int n, int ch, double) { return spikes[(size_t) (n + 7 * ch) % spikes.size()]; } },
        { "full-scale square", [] (int n, int ch, double) { return ((n / 37 + ch) & 1) ? 1.0f : -1.0f; } },
        { "1 kHz burst +12 dB over the ceiling",
          [] (int n, int, double rate)
          {
              const double t = n / rate;
              const bool burst = std::fmod (t, 0.05) < 0.01;
              return burst ? (float) (4.0 * 0.5 * std::sin (2.0 * dsptest::pi * 1000.0 * t)) : 0.0f;
          } },
        { "fs/4 sine at odd phase", [] (int n, int ch, double)
          { return (float) (3.0 * std::sin (dsptest::pi * 0.5 * n + 0.3 + ch)); } },
        { "noise with a 30 dB crest",
          [&] (int n, int ch, double)
          {
              const float s = spikes[(size_t) (n * 3 + ch) % spikes.size()];
              return s != 0.0f ? s : 0.03f * (float) std::sin (n * 0.7 + ch);
          } },
    };
    for (const auto& c : cases)
        for (double rate : { 176400.0, 192000.0, 384000.0 })
            for (float release : { 1.0f, 100.0f, 500.0f })
            {
                qx::LookaheadLimiter lim;
                const int lookahead = (int) std::lround (0.0015 * rate);
                lim.prepare (rate, lookahead);
                const float ceiling = 0.5f;
                lim.setParameters (ceiling, release);
                lim.amount = 1.0f;
                const int n = 60000;
                std::vector<float> l ((size_t) n), r ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    l[(size_t) i] = c.signal (i, 0, rate);
                    r[(size_t) i] = c.signal (i, 1, rate);
                }
                run (lim, l, r, true, 1024);
                float worst = 0.0f;
                for (int i = 0; i < n; ++i)
                    worst = std::max ({ worst, std::abs (l[(size_t) i]), std::abs (r[(size_t) i]) });
                EXPECT_LE (worst, ceiling * (1.0f + 1e-6f))
                    << c.name << " rate " << rate << " release " << release;
                EXPECT_GT (worst, 0.9f * ceiling) << c.name; // and it does not over-limit
            }
}

namespace
{
// What both references below share, one sample at a time: the switch ramp, the target and the
// window minimum by a plain scan, then (apply) the average as a running sum in double and the
// delay. They differ only in how the release moves the gain between the two.
struct ReferenceLimiter
{
    float ceiling, step, gain = 1.0f, amount = 1.0f;
    std::vector<float> targets, gains, delayL, delayR;
    double sum;

    ReferenceLimiter (double rate, int lookahead, float c)
        : ceiling (c), step ((float) (1.0 / std::max (1.0, 0.02 * rate))),
          targets ((size_t) lookahead + 1, 1.0f), gains ((size_t) lookahead + 1, 1.0f),
          delayL ((size_t) lookahead, 0.0f), delayR ((size_t) lookahead, 0.0f), sum (lookahead + 1)
    {
    }

    float windowMinimum (float l, float r, bool on, size_t t)
    {
        amount = on ? std::min (amount + step, 1.0f) : std::max (amount - step, 0.0f);
        const float peak = std::max (std::abs (l), std::abs (r));
        targets[t % targets.size()] = peak > ceiling ? ceiling / peak : 1.0f;
        return *std::min_element (targets.begin(), targets.end());
    }

    float apply (float& l, float& r, size_t t)
    {
        const size_t w = gains.size();
        sum += (double) gain - (double) gains[t % w];
        gains[t % w] = gain;
        const float g = (float) std::min (sum / (double) w, 1.0) * amount + (1.0f - amount);
        const size_t d = t % delayL.size();
        const float inL = l, inR = r;
        l = delayL[d] * g;
        r = delayR[d] * g;
        delayL[d] = inL;
        delayR[d] = inR;
        return amount > 0.0f ? g : 1.0f;
    }
};

// The limiter as its steps read: the release step by step.
struct StepByStepLimiter : ReferenceLimiter
{
    float releaseCoef;

    StepByStepLimiter (double rate, int lookahead, float c, float coef)
        : ReferenceLimiter (rate, lookahead, c), releaseCoef (coef)
    {
    }

    float process (float& l, float& r, bool on, size_t t)
    {
        const float m = windowMinimum (l, r, on, t);
        gain = gain > m ? m : m + (gain - m) * releaseCoef;
        return apply (l, r, t);
    }
};
} // namespace

// The limiter in sub-blocks (window minima found in advance, the release in closed form over
// runs of one minimum) computes what the steps compute within float rounding, on every unit;
// and how the input is split into calls changes no bit.
TEST (LookaheadLimiter, MatchesTheStepsAndIgnoresHowCallsSplitTheInput)
{
    const double rate = 192000.0;
    const int lookahead = 288, n = 30000;
    juce::Random rng (8);
    std::vector<float> inL ((size_t) n), inR ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const float level = (i / 3000) % 2 == 0 ? 1.5f : 0.3f; // loud and quiet stretches
        inL[(size_t) i] = level * (rng.nextFloat() * 2.0f - 1.0f);
        inR[(size_t) i] = level * (float) std::sin (i * 0.01);
    }
    const bool onAt[] = { true, true, false, true }; // switched off and on again by quarters
    for (float release : { 1.0f, 50.0f, 500.0f })
    {
        qx::LookaheadLimiter probe;
        probe.prepare (rate, lookahead);
        probe.setParameters (0.5f, release);
        StepByStepLimiter reference (rate, lookahead, 0.5f, probe.releaseCoef);
        auto expectedL = inL, expectedR = inR;
        float expectedSmallest = 1.0f;
        for (int i = 0; i < n; ++i)
            expectedSmallest =
                std::min (expectedSmallest, reference.process (expectedL[(size_t) i], expectedR[(size_t) i],
                                                               onAt[i * 4 / n], (size_t) i));

        simdtest::forEachTier (
            [&] (qx::simd::Tier)
            {
                std::vector<float> first[2];
                for (int pattern : { 0, 1 })
                {
                    qx::LookaheadLimiter lim;
                    lim.prepare (rate, lookahead);
                    lim.setParameters (0.5f, release);
                    auto l = inL, r = inR;
                    float smallest = 1.0f;
                    for (int start = 0, k = 0; start < n; ++k)
                    {
                        // Calls inside one quarter, of 4096 samples or of varied odd lengths.
                        const int quarterEnd = (start * 4 / n + 1) * n / 4;
                        const int len =
                            std::min (pattern == 0 ? 4096 : 1 + (k * 37) % 700, quarterEnd - start);
                        smallest = std::min (smallest, lim.process (l.data() + start, r.data() + start, len,
                                                                    onAt[start * 4 / n]));
                        start += len;
                    }
                    if (pattern == 0)
                    {
                        first[0] = l;
                        first[1] = r;
                        EXPECT_NEAR (smallest, expectedSmallest, 1.0e-6f) << "release " << release;
                        for (int i = 0; i < n; ++i)
                        {
                            ASSERT_NEAR (l[(size_t) i], expectedL[(size_t) i], 2.0e-6f)
                                << i << " release " << release;
                            ASSERT_NEAR (r[(size_t) i], expectedR[(size_t) i], 2.0e-6f)
                                << i << " release " << release;
                        }
                    }
                    else
                    {
                        EXPECT_EQ (l, first[0]) << "release " << release;
                        EXPECT_EQ (r, first[1]) << "release " << release;
                    }
                }
            });
    }
}

namespace
{
// The limiter as its sub-blocks compute it: the release in closed form over runs of one minimum
// (restarted after numPowers - 1 samples, the powers a running product in double). Every sample
// goes through every step: nothing is passed over where the gain rests.
struct RunByRunLimiter : ReferenceLimiter
{
    static constexpr int numPowers = qx::LookaheadLimiter::numPowers;
    float runMin = -1.0f, runBase = 1.0f;
    int runStep = 0;
    std::vector<float> powers;
    size_t t = 0;

    RunByRunLimiter (double rate, int lookahead, float c, float coef) : ReferenceLimiter (rate, lookahead, c)
    {
        double p = 1.0;
        for (int k = 0; k < numPowers; ++k, p *= (double) coef)
            powers.push_back ((float) p);
    }

    float process (float& l, float& r, bool on)
    {
        const float m = windowMinimum (l, r, on, t);
        if (m != runMin || runStep == numPowers - 1)
        {
            runMin = m;
            runBase = gain;
            runStep = 0;
        }
        ++runStep;
        gain = runBase > m ? m : m + (runBase - m) * powers[(size_t) runStep];
        return apply (l, r, t++);
    }
};
} // namespace

// Where nothing is limited and the gain rests, at 1 or below it, the limiter passes over its
// per-sample work; on material that goes quiet and loud in turn, with the switch moved while it
// is quiet, that changes no bit of the audio or of the smallest gain against every sample's steps.
TEST (LookaheadLimiter, RestingAtUnityChangesNoBit)
{
    const double rate = 192000.0;
    const int lookahead = 288;
    struct Stretch
    {
        float level;
        bool on;
    };
    // Loud peaks reach three times the ceiling; quiet ones stay below it. The switch moves while
    // quiet, and stays where it went into the loud stretch after.
    const Stretch stretches[] = { { 0.3f, true },  { 1.5f, true }, { 0.3f, true }, { 0.3f, false },
                                  { 1.5f, false }, { 0.3f, true }, { 1.5f, true }, { 0.3f, true } };
    const int numStretches = (int) std::size (stretches);
    // Short releases rest at 1. From a longer one (runs of numPowers - 1 samples shorter than
    // about 0.7 time constants) the gain rests a few float steps below 1, where its steps round
    // to nothing; its stretches are long enough to get there.
    const struct
    {
        float release;
        int stretch;
    } cases[] = { { 1.0f, 16000 }, { 2.5f, 16000 }, { 20.0f, 64000 } };
    for (const auto& c : cases)
    {
        // Plain copies: the checks below capture them in a lambda.
        const float release = c.release;
        const int stretch = c.stretch;
        const int n = numStretches * stretch;
        juce::Random rng (11);
        std::vector<float> inL ((size_t) n), inR ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const float level = stretches[i / stretch].level;
            inL[(size_t) i] = level * (rng.nextFloat() * 2.0f - 1.0f);
            inR[(size_t) i] = level * (float) std::sin (i * 0.013);
        }
        qx::LookaheadLimiter probe;
        probe.prepare (rate, lookahead);
        probe.setParameters (0.5f, release);
        RunByRunLimiter reference (rate, lookahead, 0.5f, probe.releaseCoef);
        auto expectedL = inL, expectedR = inR;
        // At the end of each stretch: the smallest gain, the gain, the average's sum, the switch ramp.
        struct End
        {
            float smallest = 1.0f, gain = 1.0f;
            double sum = 0.0;
            float amount = 1.0f;
        };
        std::vector<End> ends ((size_t) numStretches);
        for (int i = 0; i < n; ++i)
        {
            auto& end = ends[(size_t) (i / stretch)];
            end.smallest =
                std::min (end.smallest, reference.process (expectedL[(size_t) i], expectedR[(size_t) i],
                                                           stretches[i / stretch].on));
            end.gain = reference.gain;
            end.sum = reference.sum;
            end.amount = reference.amount;
        }
        // Quiet stretches end at rest: at unity before any limiting or after a short release,
        // below it after a long one.
        for (int s = 0; s < numStretches; ++s)
            if (stretches[s].level < 0.5f)
            {
                if (s == 0 || release < 3.0f)
                {
                    ASSERT_EQ (ends[(size_t) s].gain, 1.0f) << "release " << release << " stretch " << s;
                    ASSERT_EQ (ends[(size_t) s].sum, lookahead + 1.0)
                        << "release " << release << " stretch " << s;
                }
                else
                    ASSERT_LT (ends[(size_t) s].gain, 1.0f) << "release " << release << " stretch " << s;
            }

        simdtest::forEachTier (
            [&] (qx::simd::Tier)
            {
                for (int pattern : { 0, 1 })
                {
                    qx::LookaheadLimiter lim;
                    lim.prepare (rate, lookahead);
                    lim.setParameters (0.5f, release);
                    auto l = inL, r = inR;
                    for (int s = 0, k = 0; s < numStretches; ++s)
                    {
                        float smallest = 1.0f;
                        for (int start = s * stretch; start < (s + 1) * stretch; ++k)
                        {
                            // Calls of 4096 samples or of varied odd lengths, inside one stretch.
                            const int len = std::min (pattern == 0 ? 4096 : 1 + (k * 37) % 700,
                                                      (s + 1) * stretch - start);
                            smallest = std::min (smallest, lim.process (l.data() + start, r.data() + start,
                                                                        len, stretches[s].on));
                            start += len;
                        }
                        const auto& end = ends[(size_t) s];
                        EXPECT_EQ (smallest, end.smallest) << "stretch " << s;
                        EXPECT_EQ (lim.gain, end.gain) << "stretch " << s;
                        EXPECT_EQ (lim.avgSum, end.sum) << "stretch " << s;
                        EXPECT_EQ (lim.amount, end.amount) << "stretch " << s;
                        // So the limiter meets its shortcut there.
                        if (stretches[s].level < 0.5f)
                        {
                            EXPECT_TRUE (lim.restsOnSilence (stretches[s].on)) << "stretch " << s;
                        }
                    }
                    EXPECT_EQ (l, expectedL) << "release " << release << " pattern " << pattern;
                    EXPECT_EQ (r, expectedR) << "release " << release << " pattern " << pattern;
                }
            });
    }
}
