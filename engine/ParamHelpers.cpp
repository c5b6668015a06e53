/*
 * Builds the plugin's parameter layout: IDs, names, ranges, defaults and the text shown for each
 * value. createLayout adds the parameters in order through addFloat and addBool, with unit and hz
 * supplying the text formatters. Ranges marked geometric get their skew from geometricSkew, which
 * places the geometric mean of the ends at mid-travel. The IDs are the keys under which the
 * parameter tree saves its state, so changing one cuts its link to saved values.
 */
#include "engine/ParamHelpers.h"

#include <cmath>
#include <cstdio>

namespace ParamHelpers
{
namespace
{
// With one or more decimals the count is fixed, so 2 at one decimal reads 2.0. With none, %g
// prints up to six significant digits and drops trailing zeros: 150 reads 150, but 123.456 keeps
// its fraction.
juce::String numberText (float v, int decimals)
{
    if (decimals >= 1)
        return juce::String ((double) v, decimals);

    char text[32];
    std::snprintf (text, sizeof (text), "%g", (double) v);
    return text;
}

juce::String roundedHz (float v)
{
    // In the default rounding mode halves go to the even neighbour: 100.5 gives 100 Hz and 101.5
    // gives 102 Hz.
    return juce::String ((long long) std::nearbyint ((double) v)) + " Hz";
}

using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

void addFloat (Layout& layout, const char* id, const char* name, float start, float end, float step,
               bool geometric, float def, juce::AudioParameterFloatAttributes attributes)
{
    // A step of 0 makes the range continuous, and a skew of 1 makes it linear. The default is
    // given in real units, not normalised.
    juce::NormalisableRange<float> range (start, end, step, geometric ? geometricSkew (start, end) : 1.0f);
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ id, 1 }, name, range, def,
                                                             std::move (attributes)));
}

void addBool (Layout& layout, const char* id, const char* name, bool def)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ id, 1 }, name, def));
}
} // namespace

// The range maps a value to its proportion p of the span raised to the skew, so solving p ^ skew =
// 0.5 gives log 0.5 / log p. For 10 to 1000 the geometric mean is 100, p is 90 / 990 and the skew
// about 0.289. This needs 0 < start < end; a start of 0 would give a skew of 0.
float geometricSkew (float start, float end)
{
    const double s = start, e = end;
    return (float) (std::log (0.5) / std::log ((std::sqrt (s * e) - s) / (e - s)));
}

juce::AudioParameterFloatAttributes unit (const juce::String& label, int decimals)
{
    // An empty label or one starting with a colon follows the number directly, as in 2.0:1; others
    // get a space, as in -18.0 dB. The formatter captures the label by value because it outlives
    // this call.
    const bool tight = label.isEmpty() || label.startsWith (":");
    return juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (
        [label, decimals, tight] (float v, int)
        { return numberText (v, decimals) + (tight ? "" : " ") + label; });
}

juce::AudioParameterFloatAttributes hz()
{
    return juce::AudioParameterFloatAttributes().withLabel ("Hz").withStringFromValueFunction (
        [] (float v, int)
        {
            // The unit is chosen before rounding, so 999.6 reads 1000 Hz while 1000 reads 1.00
            // kHz.
            if (v >= 1000.0f)
                return juce::String ((double) v / 1000.0, 2) + " kHz";
            return roundedHz (v);
        });
}

Layout createLayout()
{
    Layout l;
    addFloat (l, "inputGain", "Input", -12, 12, 0.1f, false, 0, unit ("dB", 1));

    addBool (l, "eqOn", "EQ On", true);
    addFloat (l, "lowCut", "Low Cut", 10, 150, 0, true, 20, hz());
    addFloat (l, "lowFreq", "Low Freq", 30, 500, 0, true, 100, hz());
    addFloat (l, "lowGain", "Low Gain", -12, 12, 0.1f, false, 0, unit ("dB", 1));
    addFloat (l, "midFreq", "Mid Freq", 150, 8000, 0, true, 1000, hz());
    addFloat (l, "midGain", "Mid Gain", -12, 12, 0.1f, false, 0, unit ("dB", 1));
    addFloat (l, "midQ", "Mid Q", 0.3f, 4, 0.01f, false, 0.7f, unit ("", 2));
    addFloat (l, "highFreq", "High Freq", 2000, 18000, 0, true, 10000, hz());
    addFloat (l, "highGain", "High Gain", -12, 12, 0.1f, false, 0, unit ("dB", 1));

    addBool (l, "compOn", "Glue On", true);
    addFloat (l, "compThresh", "Glue Thresh", -40, 0, 0.1f, false, -18, unit ("dB", 1));
    addFloat (l, "compRatio", "Glue Ratio", 1, 10, 0.1f, false, 2, unit (":1", 1));
    addFloat (l, "compAttack", "Glue Attack", 0.1f, 100, 0, true, 30, unit ("ms", 1));
    addFloat (l, "compRelease", "Glue Release", 10, 1000, 0, true, 150, unit ("ms", 0));
    addFloat (l, "compMakeup", "Glue Makeup", 0, 12, 0.1f, false, 0, unit ("dB", 1));

    addBool (l, "mbOn", "Multiband On", true);
    // The two crossover ranges do not overlap: the low one ends at 600 Hz and the high one starts
    // at 1000 Hz, so no setting can swap them.
    addFloat (l, "xoLow", "X-over Low", 40, 600, 0, true, 150, hz());
    addFloat (l, "xoHigh", "X-over High", 1000, 12000, 0, true, 4000, hz());
    static const char* const bands[3] = { "Low", "Mid", "High" };
    // These arrays run parallel to the band names, so each must keep the order low, mid, high.
    static const char* const threshIds[3] = { "mbLowThresh", "mbMidThresh", "mbHighThresh" };
    static const char* const ratioIds[3] = { "mbLowRatio", "mbMidRatio", "mbHighRatio" };
    static const char* const gainIds[3] = { "mbLowGain", "mbMidGain", "mbHighGain" };
    for (int b = 0; b < 3; ++b)
    {
        const juce::String band (bands[b]);
        // The joined name is a temporary that lives until the end of this statement, long enough
        // for the parameter to copy its text.
        addFloat (l, threshIds[b], (band + " Thresh").toRawUTF8(), -40, 0, 0.1f, false, -20, unit ("dB", 1));
        addFloat (l, ratioIds[b], (band + " Ratio").toRawUTF8(), 1, 10, 0.1f, false, 2, unit (":1", 1));
        addFloat (l, gainIds[b], (band + " Gain").toRawUTF8(), -12, 12, 0.1f, false, 0, unit ("dB", 1));
    }
    addFloat (l, "mbAttack", "MB Attack", 0.1f, 100, 0, true, 20, unit ("ms", 1));
    addFloat (l, "mbRelease", "MB Release", 10, 1000, 0, true, 150, unit ("ms", 0));

    addBool (l, "satOn", "Saturation On", true);
    addFloat (l, "satDrive", "Drive", 0, 18, 0.1f, false, 3, unit ("dB", 1));
    addFloat (l, "satMix", "Sat Mix", 0, 100, 1, false, 50, unit ("%", 0));

    addBool (l, "stereoOn", "Stereo On", true);
    addFloat (l, "width", "Width", 0, 200, 1, false, 100, unit ("%", 0));
    // The range starts at 0, which rules out a geometric skew, so it is linear. Only the text
    // turns to Off below 20: 19 reads Off and 20 reads 20 Hz, while the parameter keeps its value.
    addFloat (l, "bassMono", "Bass Mono", 0, 300, 1, false, 0,
              juce::AudioParameterFloatAttributes().withLabel ("Hz").withStringFromValueFunction (
                  [] (float v, int) { return v < 20.0f ? juce::String ("Off") : roundedHz (v); }));

    addBool (l, "limOn", "Limiter On", true);
    addFloat (l, "limGain", "Limiter Gain", 0, 24, 0.1f, false, 0, unit ("dB", 1));
    addFloat (l, "limCeiling", "Ceiling", -3, 0, 0.1f, false, -1, unit ("dBTP", 1));
    addFloat (l, "limRelease", "Lim Release", 10, 500, 0, true, 100, unit ("ms", 0));
    // Steps of 0.5 from -23 to -5 give 37 settings.
    addFloat (l, "targetLufs", "Target", -23, -5, 0.5f, false, -14, unit ("LUFS", 1));

    addBool (l, "bypass", "Bypass (Delay-Compensated)", false);
    addBool (l, "levelMatch", "Level Match", false);
    return l;
}
} // namespace ParamHelpers
