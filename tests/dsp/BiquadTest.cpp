/*
 * Tests the second-order filter section in two ways. Measured impulse responses are compared with
 * analog formulas that share no coefficient code with the filter, and the faster pair and cascade
 * paths must give exactly the same floats as process() called sample by sample. Since each section
 * keeps separate state for two channels, the comparisons use separate copies and carry state from
 * block to block.
 */
#include "dsp/Biquad.h"
#include "tests/dsp/DspTestSignals.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace
{
using dsptest::toDb;
using Complex = std::complex<double>;

enum class Design
{
    highPass,
    lowPass,
    peak,
    lowShelf,
    highShelf
};

// One filter request and the frequencies at which to check it. gainDb has no effect on the
// high-pass and low-pass designs.
struct DesignCase
{
    Design design;
    double frequency, gainDb, q;
    std::vector<double> probes;
};

// The cookbook designs are bilinear transforms of these analog prototypes, warped so the
// design frequency lands exactly: evaluating them at s = j tan(w/2) / tan(w0/2) gives the
// closed-form response without touching the coefficient formulas.
double closedForm (const DesignCase& c, double rate, double f)
{
    // The same limits as in the filter must apply here, or a request such as 2 Hz would be
    // compared with a curve at a different corner.
    const double f0 = qx::Biquad::limitFrequency (rate, c.frequency);
    // At f = f0 the two tangents cancel and s is exactly j, so the analog curve and the digital
    // filter meet at the design frequency.
    const Complex s (0.0, std::tan (dsptest::pi * f / rate) / std::tan (dsptest::pi * f0 / rate));
    // A is the square root of the linear gain, hence the 40. For +6 dB, A is about 1.413, and the
    // peak formula at s = j gives A * A, about 1.995, which is +6 dB again.
    const double A = std::pow (10.0, c.gainDb / 40.0), q = c.q, rA = std::sqrt (A);
    Complex h;
    switch (c.design)
    {
    case Design::highPass:
        h = s * s / (s * s + s / q + 1.0);
        break;
    case Design::lowPass:
        h = 1.0 / (s * s + s / q + 1.0);
        break;
    case Design::peak:
        h = (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
        break;
    case Design::lowShelf:
        // At s = 0 this gives A * A, the full shelf gain, and for large s it tends to 1. The high
        // shelf below is its mirror image.
        h = A * (s * s + (rA / q) * s + A) / (A * s * s + (rA / q) * s + 1.0);
        break;
    case Design::highShelf:
        h = A * (A * s * s + (rA / q) * s + 1.0) / (s * s + (rA / q) * s + A);
        break;
    }
    return std::abs (h);
}

void design (qx::Biquad& b, const DesignCase& c, double rate)
{
    switch (c.design)
    {
    case Design::highPass:
        b.setHighPass (rate, c.frequency, c.q);
        break;
    case Design::lowPass:
        b.setLowPass (rate, c.frequency, c.q);
        break;
    case Design::peak:
        b.setPeak (rate, c.frequency, c.gainDb, c.q);
        break;
    case Design::lowShelf:
        b.setLowShelf (rate, c.frequency, c.gainDb, c.q);
        break;
    case Design::highShelf:
        b.setHighShelf (rate, c.frequency, c.gainDb, c.q);
        break;
    }
}

// Takes the section by value, so measuring leaves the caller's state alone. The 65536 samples have
// to outlast the slowest decay: at 96 kHz they last 0.68 s, about 15 time constants of a 5 Hz
// high-pass with this Q.
std::vector<float> responseOf (qx::Biquad b, int channel)
{
    return dsptest::impulseResponse (1 << 16, [&] (float x) { return b.process (x, channel); });
}
} // namespace

TEST (Biquad, DesignsMatchTheirClosedFormAtEveryRate)
{
    const std::vector<DesignCase> cases = {
        { Design::highPass, 30.0, 0.0, 0.7071, { 20, 30, 60, 200, 1000 } },
        { Design::highPass, 2.0, 0.0, 0.7071, { 3, 5, 10, 50 } }, // held at the 5 Hz floor
        { Design::lowPass, 5000.0, 0.0, 0.7071, { 100, 2000, 5000, 10000, 18000 } },
        { Design::lowPass, 30000.0, 0.0, 0.7071, { 1000, 10000, 20000 } }, // held at 0.49 x rate
        { Design::peak, 1000.0, 6.0, 1.4, { 200, 700, 1000, 1500, 8000 } },
        { Design::peak, 3000.0, -9.0, 0.5, { 100, 1000, 3000, 9000 } },
        { Design::lowShelf, 100.0, 4.0, 0.7071, { 20, 50, 100, 200, 2000 } },
        { Design::lowShelf, 300.0, -12.0, 0.7071, { 30, 150, 300, 600, 5000 } },
        { Design::highShelf, 10000.0, -5.0, 0.7071, { 1000, 5000, 10000, 15000, 19000 } },
        { Design::highShelf, 2000.0, 12.0, 0.7071, { 200, 1000, 2000, 4000, 12000 } },
    };
    // The 30 kHz low-pass is limited at 44.1 and 48 kHz, to 21609 and 23520 Hz, but designed as
    // asked at 96 kHz. The probes stay below the lowest Nyquist frequency, 22050 Hz.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
            for (int channel : { 0, 1 })
            {
                // A new section for each channel, so the measured response starts from zero state.
                qx::Biquad b;
                design (b, c, rate);
                const auto h = responseOf (b, channel);
                for (double f : c.probes)
                    EXPECT_NEAR (toDb (dsptest::magnitudeAt (h, rate, f)), toDb (closedForm (c, rate, f)),
                                 0.01)
                        << "design " << (int) c.design << " at " << c.frequency << " Hz, rate " << rate
                        << ", probe " << f << " Hz, channel " << channel;
            }
}

TEST (Biquad, FrequencyLimits)
{
    EXPECT_EQ (qx::Biquad::limitFrequency (44100.0, 2.0), 5.0);
    EXPECT_EQ (qx::Biquad::limitFrequency (44100.0, 30000.0), 0.49 * 44100.0);
    EXPECT_NEAR (qx::Biquad::limitFrequency (44100.0, 30000.0), 21609.0, 1e-9);
    EXPECT_EQ (qx::Biquad::limitFrequency (96000.0, 30000.0), 30000.0);

    // Out-of-range requests design exactly what the limits give.
    qx::Biquad low, atFloor, high, atCeiling;
    low.setPeak (44100.0, 2.0, 3.0, 1.0);
    atFloor.setPeak (44100.0, 5.0, 3.0, 1.0);
    // The upper limit is a computed product, which may differ from the literal 21609.0 in its last
    // bits. These coefficients are therefore compared with a tolerance, while the floor of exactly
    // 5 allows equality.
    high.setHighShelf (44100.0, 30000.0, 3.0, 0.7071);
    atCeiling.setHighShelf (44100.0, 21609.0, 3.0, 0.7071);
    EXPECT_EQ (low.b0, atFloor.b0);
    EXPECT_EQ (low.a2, atFloor.a2);
    EXPECT_NEAR (high.b1, atCeiling.b1, 1e-12);
    EXPECT_NEAR (high.a1, atCeiling.a1, 1e-12);
}

TEST (Biquad, PassThroughCases)
{
    // At 0 dB, A is 1 and the numerator equals the denominator. The output may then differ from
    // the input only by rounding.
    std::vector<std::function<void (qx::Biquad&)>> designs = {
        [] (qx::Biquad&) {}, // a new section
        [] (qx::Biquad& b) { b.setPeak (48000.0, 1000.0, 0.0, 0.7); },
        [] (qx::Biquad& b) { b.setLowShelf (48000.0, 100.0, 0.0, 0.7071); },
        [] (qx::Biquad& b) { b.setHighShelf (48000.0, 8000.0, 0.0, 0.7071); },
    };
    juce::Random rng (3);
    for (auto& d : designs)
    {
        qx::Biquad b;
        d (b);
        for (int i = 0; i < 2000; ++i)
        {
            // Successive samples alternate between the channels, so both states are exercised.
            const float x = rng.nextFloat() * 2.0f - 1.0f;
            EXPECT_NEAR (b.process (x, i & 1), x, 1e-6f);
        }
    }
}

TEST (Biquad, RedesignKeepsTheRunningStateAndResetClearsIt)
{
    qx::Biquad b;
    b.setLowPass (48000.0, 500.0, 0.7071);
    // Feeds a different constant to each channel until the outputs have nearly settled: a 500 Hz
    // low-pass has a time constant of about 22 samples here.
    for (int i = 0; i < 100; ++i)
    {
        b.process (0.5f, 0);
        b.process (-0.25f, 1);
    }
    const double z1[2] = { b.z1[0], b.z1[1] }, z2[2] = { b.z2[0], b.z2[1] };
    // With a state of zero, the comparisons after the redesign would prove nothing.
    ASSERT_NE (z1[0], 0.0);

    b.setLowPass (48000.0, 2000.0, 0.7071);
    EXPECT_EQ (b.z1[0], z1[0]);
    EXPECT_EQ (b.z1[1], z1[1]);
    EXPECT_EQ (b.z2[0], z2[0]);
    EXPECT_EQ (b.z2[1], z2[1]);
    // The output continues near the settled DC level instead of restarting from zero.
    EXPECT_NEAR (b.process (0.5f, 0), 0.5f, 0.05f);

    b.reset();
    EXPECT_EQ (b.z1[0], 0.0);
    EXPECT_EQ (b.z2[1], 0.0);
    // The 2000 Hz low-pass must survive the reset; a b0 of 1 would mean that the section had gone
    // back to passing its input through.
    EXPECT_NE (b.b0, 1.0); // coefficients stay
}

TEST (Biquad, PairMatchesTwoSingleChannelCalls)
{
    qx::Biquad a, b;
    a.setPeak (44100.0, 800.0, 5.0, 2.0);
    b = a;
    juce::Random rng (9);
    for (int i = 0; i < 1000; ++i)
    {
        float l = rng.nextFloat() - 0.5f, r = rng.nextFloat() - 0.5f;
        // Must come before processPair, which overwrites l and r with its results.
        const float el = a.process (l, 0), er = a.process (r, 1);
        b.processPair (l, r);
        ASSERT_EQ (l, el);
        ASSERT_EQ (r, er);
    }
}

// A cascade over a block computes exactly what process() computes sample by sample through the
// sections in turn, on both channels or one, and the state carries over between blocks.
TEST (Biquad, CascadeOverABlockEqualsSectionBySection)
{
    const double rate = 48000.0;
    // Five different designs, so a section that is skipped or run with another's coefficients
    // changes the result.
    auto design = [rate] (qx::Biquad* s)
    {
        s[0].setHighPass (rate, 30.0, 0.7071);
        s[1].setLowShelf (rate, 120.0, 3.0, 0.7071);
        s[2].setPeak (rate, 900.0, -4.0, 1.3);
        s[3].setHighShelf (rate, 7000.0, 2.0, 0.7071);
        s[4].setLowPass (rate, 15000.0, 0.7071);
    };
    juce::Random rng (4);
    const int n = 2000;
    std::vector<float> left ((size_t) n), right ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        left[(size_t) i] = rng.nextFloat() * 2.0f - 1.0f;
        right[(size_t) i] = rng.nextFloat() * 2.0f - 1.0f;
    }
    // Covers a single section, even counts and an odd one; sections beyond count must have no
    // influence.
    for (int count : { 1, 2, 4, 5 })
    {
        qx::Biquad reference[5], stereo[5], mono[5];
        design (reference);
        design (stereo);
        design (mono);
        // The one-channel run starts from the right signal and uses channel 1, so it has to match
        // expectedR.
        std::vector<float> expectedL (left), expectedR (right), gotL (left), gotR (right), gotMono (right);
        // Each section's output passes through a float in memory: when the two channels' calls
        // sit side by side, the optimiser may vectorise them and drop the rounding to float.
        for (int ch = 0; ch < 2; ++ch)
            for (float& x : ch == 0 ? expectedL : expectedR)
                for (int k = 0; k < count; ++k)
                {
                    volatile float rounded = reference[k].process (x, ch);
                    x = rounded;
                }
        qx::Biquad* stereoSections[5];
        qx::Biquad* monoSections[5];
        for (int k = 0; k < 5; ++k)
        {
            stereoSections[k] = &stereo[k];
            monoSections[k] = &mono[k];
        }
        // Block lengths grow as 1, 4, 13, 40, 121, 364 and 1093, which makes 1636 samples; the
        // next would be 3280 and is cut to the remaining 364.
        for (int start = 0, len = 1; start < n; start += len, len = len * 3 + 1)
        {
            len = std::min (len, n - start);
            qx::Biquad::processCascade (stereoSections, count, gotL.data() + start, gotR.data() + start, len);
            // The fourth argument selects which channel's state is used, so this also shows that
            // the one-channel path does not fall back on channel 0.
            qx::Biquad::processCascade (monoSections, count, gotMono.data() + start, 1, len);
        }
        EXPECT_EQ (gotL, expectedL) << count << " sections";
        EXPECT_EQ (gotR, expectedR) << count << " sections";
        EXPECT_EQ (gotMono, expectedR) << count << " sections, one channel";
    }
}

// Flat bands (0 dB shelves and peak) at rest pass their input through and a cascade leaves them
// out; a band made flat while it still rings keeps running on its state, as process() would.
TEST (Biquad, FlatSectionsAtRestChangeNothing)
{
    const double rate = 48000.0;
    qx::Biquad designs[4];
    designs[0].setLowShelf (rate, 100.0, 0.0, 0.7071);
    designs[1].setPeak (rate, 1000.0, 0.0, 0.7);
    designs[2].setHighShelf (rate, 10000.0, 0.0, 0.7071);
    designs[3].setPeak (rate, 300.0, 6.0, 2.0);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE (designs[k].passesThrough()) << k;
    EXPECT_FALSE (designs[3].passesThrough());

    // Reference and tested sections are copies of the same designs at rest, so any later
    // difference comes from the processing path alone.
    qx::Biquad reference[4] = { designs[0], designs[1], designs[2], designs[3] };
    qx::Biquad tested[4] = { designs[0], designs[1], designs[2], designs[3] };
    qx::Biquad* sections[4] = { &tested[0], &tested[1], &tested[2], &tested[3] };
    juce::Random rng (9);
    std::vector<float> expectedL, expectedR, gotL, gotR;
    for (int block = 0; block < 12; ++block)
    {
        // Both sets are redesigned at the same block boundary. The new coefficients are flat, but
        // the state still holds the ringing from four blocks of noise, so leaving the section out
        // now would cut off its tail.
        if (block == 4) // the ringing peak goes flat
            for (auto* s : { &reference[3], &tested[3] })
                s->setPeak (rate, 300.0, 0.0, 2.0);
        // Noise plays in blocks 0 to 3 and 9 to 11, with silence between. The silence exposes the
        // tail of the ringing by itself, and the returning noise checks the cascade once the tail
        // has died down.
        const float level = block < 4 || block > 8 ? 1.0f : 0.0f;
        for (int i = 0; i < 4800; ++i)
        {
            float l = level * (rng.nextFloat() * 2.0f - 1.0f), r = level * (rng.nextFloat() * 2.0f - 1.0f);
            // The input is stored before the reference loop below replaces l and r with its
            // output.
            gotL.push_back (l);
            gotR.push_back (r);
            for (auto& s : reference)
            {
                volatile float yl = s.process (l, 0), yr = s.process (r, 1);
                l = yl;
                r = yr;
            }
            expectedL.push_back (l);
            expectedR.push_back (r);
        }
        // Only the block just appended is processed. The data pointers are fetched after the
        // appending, because push_back may have moved the storage.
        const size_t from = gotL.size() - 4800;
        qx::Biquad::processCascade (sections, 4, gotL.data() + from, gotR.data() + from, 4800);
    }
    EXPECT_EQ (gotL, expectedL);
    EXPECT_EQ (gotR, expectedR);
}
