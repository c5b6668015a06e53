/*
 * Checks a crossover filter by measuring impulse responses: low-pass and high-pass branches must
 * add up to a flat magnitude, as must the all-pass. A second test covers the filter's state: an
 * unconfigured filter passes its input through, a new setup keeps the state, and a reset clears
 * it.
 */
#include "dsp/LR4.h"
#include "tests/dsp/DspTestSignals.h"

#include <gtest/gtest.h>

namespace
{
using dsptest::toDb;

// The filter is taken by value, so the impulse runs through a copy and the caller's state stays as
// it was.
std::vector<float> responseOf (qx::LR4 lr, int channel)
{
    return dsptest::impulseResponse (1 << 16, [&] (float x) { return lr.process (x, channel); });
}

std::vector<double> logProbes()
{
    std::vector<double> f;
    for (double x = 20.0; x <= 20000.0; x *= 1.12)
        f.push_back (x);
    // The steps of 1.12 end near 17950 Hz, so the upper limit is added by hand.
    f.push_back (20000.0);
    return f;
}
} // namespace

TEST (LR4, BranchSumAndAllPassAreFlatAndBranchesMeetAtMinus6dB)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double fc : { 40.0, 150.0, 1200.0, 4000.0, 12000.0 })
        {
            qx::LR4 lp, hp, ap;
            lp.setup (rate, fc, qx::LR4::lowPass);
            hp.setup (rate, fc, qx::LR4::highPass);
            ap.setup (rate, fc, qx::LR4::allPass);
            const auto hl = responseOf (lp, 0), hh = responseOf (hp, 1), ha = responseOf (ap, 0);
            std::vector<float> sum (hl.size());
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] = hl[i] + hh[i];

            for (double f : logProbes())
            {
                EXPECT_NEAR (toDb (dsptest::magnitudeAt (sum, rate, f)), 0.0, 0.01)
                    << "sum, fc " << fc << " rate " << rate << " at " << f;
                EXPECT_NEAR (toDb (dsptest::magnitudeAt (ha, rate, f)), 0.0, 0.01)
                    << "all-pass, fc " << fc << " rate " << rate << " at " << f;
            }
            // Each branch is at half amplitude here, so two in phase add up to 1.
            EXPECT_NEAR (toDb (dsptest::magnitudeAt (hl, rate, fc)), -6.02, 0.01) << fc << " " << rate;
            EXPECT_NEAR (toDb (dsptest::magnitudeAt (hh, rate, fc)), -6.02, 0.01) << fc << " " << rate;
            // Fourth order: 24 dB per octave well inside the stop band.
            if (fc * 8.0 < 0.4 * rate)
            {
                // Three octaves at 24 dB give about 72 dB, just past the limit.
                EXPECT_LT (toDb (dsptest::magnitudeAt (hl, rate, fc * 8.0)), -70.0);
            }
        }
}

TEST (LR4, NewSectionPassesAndSetupKeepsState)
{
    qx::LR4 lr;
    EXPECT_EQ (lr.mode, qx::LR4::lowPass);
    for (float x : { 0.3f, -0.7f, 1.0f })
        EXPECT_FLOAT_EQ (lr.process (x, 1), x);

    lr.setup (48000.0, 500.0, qx::LR4::allPass);
    for (int i = 0; i < 50; ++i)
        lr.process (0.5f, 0);
    const double z = lr.stages[2].z1[0];
    // With a zero state the comparison after the second setup would prove nothing.
    ASSERT_NE (z, 0.0);
    lr.setup (48000.0, 800.0, qx::LR4::allPass);
    EXPECT_EQ (lr.stages[2].z1[0], z);
    lr.reset();
    for (const auto& s : lr.stages)
        EXPECT_EQ (s.z1[0] + s.z2[0] + s.z1[1] + s.z2[1], 0.0);
}
