#include "presets/MasterPresets.h"

namespace quor::master
{
const char* const moduleLabels[6] = { "EQ", "GLUE", "MULTIBAND", "STEREO", "SATURATE", "LIMITER" };

juce::String moduleLabel (int module)
{
    return module >= 0 && module < 6 ? juce::String (moduleLabels[module]) : juce::String();
}

const juce::StringArray& getModuleParams (Module module)
{
    static const juce::StringArray lists[6] = {
        { "eqOn", "lowCut", "lowFreq", "lowGain", "midFreq", "midGain", "midQ", "highFreq", "highGain" },
        { "compOn", "compThresh", "compRatio", "compAttack", "compRelease", "compMakeup" },
        { "mbOn", "xoLow", "xoHigh", "mbLowThresh", "mbLowRatio", "mbLowGain", "mbMidThresh", "mbMidRatio",
          "mbMidGain", "mbHighThresh", "mbHighRatio", "mbHighGain", "mbAttack", "mbRelease" },
        { "stereoOn", "width", "bassMono" },
        { "satOn", "satDrive", "satMix" },
        { "limOn", "limGain", "limCeiling", "limRelease", "targetLufs" },
    };
    return lists[(int) module];
}

const std::vector<FactoryPreset>& getFactoryPresets()
{
    // Stand-in until the factory table lands: the default setting only.
    static const std::vector<FactoryPreset> presets { { "Default (Flat)", "Genre Starters", 0, {} } };
    return presets;
}
} // namespace quor::master
