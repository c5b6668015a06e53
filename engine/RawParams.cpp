/*
 * Resolves the raw value pointer of each parameter once, on construction, so that later reads
 * through get need no lookup by name.
 */
#include "engine/RawParams.h"

// The order must follow enum Slot: a name out of place makes get return another parameter's value
// without any error.
const char* const RawParams::slotIds[RawParams::numSlots] = {
    "inputGain",    "eqOn",       "lowCut",     "lowFreq",     "lowGain",    "midFreq",     "midGain",
    "midQ",         "highFreq",   "highGain",   "compOn",      "compThresh", "compRatio",   "compAttack",
    "compRelease",  "compMakeup", "mbOn",       "xoLow",       "xoHigh",     "mbLowThresh", "mbMidThresh",
    "mbHighThresh", "mbLowRatio", "mbMidRatio", "mbHighRatio", "mbLowGain",  "mbMidGain",   "mbHighGain",
    "mbAttack",     "mbRelease",  "satOn",      "satDrive",    "satMix",     "stereoOn",    "width",
    "bassMono",     "limOn",      "limGain",    "limCeiling",  "limRelease", "targetLufs",  "bypass",
    "levelMatch"
};

RawParams::RawParams (juce::AudioProcessorValueTreeState& state)
{
    for (int k = 0; k < numSlots; ++k)
    {
        slots[k] = state.getRawParameterValue (slotIds[k]);
        jassert (slots[k] != nullptr);
    }
}
