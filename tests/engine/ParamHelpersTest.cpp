/*
 * Pins down what a host sees of the processor's parameters: order, names, ranges, defaults and
 * displayed text, compared with a table of literal expectations. The tests look parameters up by
 * ID and convert plain values to the 0 to 1 scale that hosts use before asking for text or storing
 * a value. The last test follows the parameters into RawParams, whose slots must point at the
 * parameter state's own atomics and put the multiband controls in a different order.
 */
#include "engine/MasterProcessor.h"
#include "engine/ParamHelpers.h"

#include <gtest/gtest.h>

namespace
{
// One expected parameter. Rows are filled by position, so the field order here must match the
// braces in the table, and a row's place in the table is its host index.
struct ParamRow
{
    const char* id;
    const char* name;
    bool isBool;
    // In plain units, not 0 to 1. A step of 0 means a continuous range; a switch runs from 0 to 1
    // with step 1.
    float start, end, step, skew, def;
    const char* label;
    const char* defaultText;
};

// Host order. Skews are to four digits; the default text is what a user reads at the default.
const ParamRow rows[] = {
    { "inputGain", "Input", false, -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "eqOn", "EQ On", true, 0, 1, 1, 1, 1, "", "On" },
    { "lowCut", "Low Cut", false, 10, 150, 0, 0.4377f, 20, "Hz", "20 Hz" },
    { "lowFreq", "Low Freq", false, 30, 500, 0, 0.4263f, 100, "Hz", "100 Hz" },
    { "lowGain", "Low Gain", false, -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "midFreq", "Mid Freq", false, 150, 8000, 0, 0.3275f, 1000, "Hz", "1.00 kHz" },
    { "midGain", "Mid Gain", false, -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "midQ", "Mid Q", false, 0.3f, 4, 0.01f, 1, 0.7f, "", "0.70" },
    { "highFreq", "High Freq", false, 2000, 18000, 0, 0.5f, 10000, "Hz", "10.00 kHz" },
    { "highGain", "High Gain", false, -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "compOn", "Glue On", true, 0, 1, 1, 1, 1, "", "On" },
    { "compThresh", "Glue Thresh", false, -40, 0, 0.1f, 1, -18, "dB", "-18.0 dB" },
    { "compRatio", "Glue Ratio", false, 1, 10, 0.1f, 1, 2, ":1", "2.0:1" },
    { "compAttack", "Glue Attack", false, 0.1f, 100, 0, 0.1989f, 30, "ms", "30.0 ms" },
    { "compRelease", "Glue Release", false, 10, 1000, 0, 0.2891f, 150, "ms", "150 ms" },
    { "compMakeup", "Glue Makeup", false, 0, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "mbOn", "Multiband On", true, 0, 1, 1, 1, 1, "", "On" },
    { "xoLow", "X-over Low", false, 40, 600, 0, 0.4377f, 150, "Hz", "150 Hz" },
    { "xoHigh", "X-over High", false, 1000, 12000, 0, 0.4633f, 4000, "Hz", "4.00 kHz" },
    { "mbLowThresh", "Low Thresh", false, -40, 0, 0.1f, 1, -20, "dB", "-20.0 dB" },
    { "mbLowRatio", "Low Ratio", false, 1, 10, 0.1f, 1, 2, ":1", "2.0:1" },
    { "mbLowGain", "Low Gain", false, -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "mbMidThresh", "Mid Thresh", false, -40, 0, 0.1f, 1, -20, "dB", "-20.0 dB" },
    { "mbMidRatio", "Mid Ratio", false, 1, 10, 0.1f, 1, 2, ":1", "2.0:1" },
    { "mbMidGain", "Mid Gain", false, -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "mbHighThresh", "High Thresh", false, -40, 0, 0.1f, 1, -20, "dB", "-20.0 dB" },
    { "mbHighRatio", "High Ratio", false, 1, 10, 0.1f, 1, 2, ":1", "2.0:1" },
    { "mbHighGain", "High Gain", false, -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "mbAttack", "MB Attack", false, 0.1f, 100, 0, 0.1989f, 20, "ms", "20.0 ms" },
    { "mbRelease", "MB Release", false, 10, 1000, 0, 0.2891f, 150, "ms", "150 ms" },
    { "satOn", "Saturation On", true, 0, 1, 1, 1, 1, "", "On" },
    { "satDrive", "Drive", false, 0, 18, 0.1f, 1, 3, "dB", "3.0 dB" },
    { "satMix", "Sat Mix", false, 0, 100, 1, 1, 50, "%", "50 %" },
    { "stereoOn", "Stereo On", true, 0, 1, 1, 1, 1, "", "On" },
    { "width", "Width", false, 0, 200, 1, 1, 100, "%", "100 %" },
    { "bassMono", "Bass Mono", false, 0, 300, 1, 1, 0, "Hz", "Off" },
    { "limOn", "Limiter On", true, 0, 1, 1, 1, 1, "", "On" },
    { "limGain", "Limiter Gain", false, 0, 24, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "limCeiling", "Ceiling", false, -3, 0, 0.1f, 1, -1, "dBTP", "-1.0 dBTP" },
    { "limRelease", "Lim Release", false, 10, 500, 0, 0.3319f, 100, "ms", "100 ms" },
    { "targetLufs", "Target", false, -23, -5, 0.5f, 1, -14, "LUFS", "-14.0 LUFS" },
    { "bypass", "Bypass (Delay-Compensated)", true, 0, 1, 1, 1, 0, "", "Off" },
    { "levelMatch", "Level Match", true, 0, 1, 1, 1, 0, "", "Off" },
    { "padX", "PAD X", false, 0, 1, 0, 1, 0.5f, "", nullptr },
    { "padY", "PAD Y", false, 0, 1, 0, 1, 0.5f, "", nullptr },
    { "padZ", "PAD Z", false, 0, 1, 0, 1, 0, "", nullptr },
    { "padW", "PAD W", false, 0, 1, 0, 1, 0, "", nullptr },
};

// GoogleTest builds a new fixture object for each test, so values set in one test don't reach the
// next.
class HostParameters : public ::testing::Test
{
protected:
    MasterProcessor processor;

    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Goes from plain value to 0 to 1 and then to text. convertTo0to1 also snaps to the step and
    // the range ends, so the text belongs to the legal value; 100 is the longest text allowed.
    juce::String textAt (const char* id, float plain)
    {
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (plain), 100);
    }
};
} // namespace

TEST_F (HostParameters, EveryParameterInHostOrderWithItsRangeDefaultAndText)
{
    const auto& params = processor.getParameters();
    // Fatal, because the loop below indexes both the list and the table up to 46.
    ASSERT_EQ (params.size(), 47);
    for (int i = 0; i < 47; ++i)
    {
        const auto& r = rows[i];
        SCOPED_TRACE (r.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), r.id);
        EXPECT_EQ (p->getName (100), r.name);
        EXPECT_EQ (p->getLabel(), r.label);
        EXPECT_EQ (p->getParameterIndex(), i);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr, r.isBool);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, r.start);
        EXPECT_FLOAT_EQ (range.end, r.end);
        EXPECT_FLOAT_EQ (range.interval, r.step);
        // The table gives four digits, so a skew may be off by half of the last one, 0.00005.
        EXPECT_NEAR (range.skew, r.skew, 5.0e-5);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (p->getDefaultValue()), r.def);
        if (r.defaultText != nullptr)
        {
            EXPECT_EQ (p->getCurrentValueAsText(), r.defaultText);
        }
    }
}

// The middle of the travel, 0.5, must give the square root of start times end: lowCut runs from 10
// to 150, and the root of 1500 is 38.73. The skew that does this is ln 0.5 / ln ((mid - start) /
// (end - start)); for highFreq that is ln 0.5 / ln (4000 / 16000) = 0.5.
TEST_F (HostParameters, SkewsPutTheMiddleOfTheTravelOnTheGeometricMean)
{
    const std::pair<const char*, float> cases[] = {
        { "lowCut", 38.73f },    { "midFreq", 1095.4f },  { "highFreq", 6000.0f },
        { "compAttack", 3.16f }, { "limRelease", 70.7f },
    };
    for (auto [id, expected] : cases)
        EXPECT_NEAR (param (id).convertFrom0to1 (0.5f), expected, expected * 1.0e-3f) << id;
}

TEST_F (HostParameters, ValueTexts)
{
    // Many cases sit on the edges of the format rules. The change to kHz goes by the value, not by
    // its rounded text, so 999.6 reads 1000 Hz; 20.5 and 21.5 read 20 and 22, as when ties go to
    // the even number; bassMono still reads Off at 19.
    const std::tuple<const char*, float, const char*> cases[] = {
        { "midFreq", 999.6f, "1000 Hz" },
        { "midFreq", 1000.0f, "1.00 kHz" },
        { "highFreq", 18000.0f, "18.00 kHz" },
        { "lowCut", 20.5f, "20 Hz" },
        { "lowCut", 21.5f, "22 Hz" },
        { "bassMono", 0.0f, "Off" },
        { "bassMono", 19.0f, "Off" },
        { "bassMono", 20.0f, "20 Hz" },
        { "bassMono", 300.0f, "300 Hz" },
        { "compRelease", 150.0f, "150 ms" },
        { "midQ", 0.7f, "0.70" },
        { "compRatio", 2.0f, "2.0:1" },
        { "satMix", 50.0f, "50 %" },
        { "limCeiling", -1.0f, "-1.0 dBTP" },
        { "compThresh", -18.0f, "-18.0 dB" },
        { "targetLufs", -14.0f, "-14.0 LUFS" },
    };
    for (auto [id, plain, text] : cases)
        EXPECT_EQ (textAt (id, plain), text) << id << " " << plain;

    // A continuous release shows at most six significant digits.
    auto& release = param ("compRelease");
    // With step 0 nothing snaps first. Three digits stand before the point, so three are left
    // after it and 152.3456 becomes 152.346.
    EXPECT_EQ (release.getText (release.convertTo0to1 (152.3456f), 100), "152.346 ms");
}

TEST_F (HostParameters, StepsSnapStoredValues)
{
    // Snapping counts whole steps from the range's start. For targetLufs, (-14.2 + 23) / 0.5 =
    // 17.6 rounds to 18 steps, and -23 + 18 * 0.5 = -14.
    const std::tuple<const char*, float, float> cases[] = {
        { "targetLufs", -14.2f, -14.0f },
        { "width", 99.6f, 100.0f },
        { "inputGain", 3.04f, 3.0f },
    };
    for (auto [id, value, stored] : cases)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(), stored) << id;
    }
}

TEST_F (HostParameters, RawSlotsFollowHostOrderButGroupTheBandsByKind)
{
    const auto& params = processor.getParameters();
    for (int k = 0; k < RawParams::numSlots; ++k)
    {
        const juce::String id (RawParams::slotIds[k]);
        // Compares addresses, not values: the slot must be the parameter state's own atomic, or
        // later changes would not show through it.
        EXPECT_EQ (processor.rawParams->slots[k], processor.apvts.getRawParameterValue (id)) << k;
        // Both orders agree outside the nine band controls. The host has threshold, ratio and gain
        // for one band and then the next; the slots have three thresholds, three ratios, three
        // gains. So mbMidThresh is host index 22 but slot 20.
        const bool band = k >= 19 && k <= 27;
        if (!band)
        {
            EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[k])->getParameterID(), id) << k;
        }
    }
    EXPECT_STREQ (RawParams::slotIds[35], "bassMono");
    EXPECT_STREQ (RawParams::slotIds[20], "mbMidThresh");
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[20])->getParameterID(), "mbLowRatio");

    const char* const bands[9] = { "mbLowThresh", "mbMidThresh", "mbHighThresh", "mbLowRatio", "mbMidRatio",
                                   "mbHighRatio", "mbLowGain",   "mbMidGain",    "mbHighGain" };
    for (int k = 0; k < 9; ++k)
        EXPECT_STREQ (RawParams::slotIds[19 + k], bands[k]);

    auto& gain = param ("inputGain");
    gain.setValueNotifyingHost (gain.convertTo0to1 (-6.0f));
    // The slot gives plain decibels, not the 0.25 that -6 makes on the 0 to 1 scale of -12 to 12.
    EXPECT_FLOAT_EQ (processor.rawParams->get (RawParams::inputGain), -6.0f);
}
