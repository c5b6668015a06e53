#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace quor::master
{
// The six modules of the chain; tables are indexed by this order.
enum Module : int
{
    EQ = 0,
    GLUE = 1,
    MULTIBAND = 2,
    STEREO = 3,
    SATURATE = 4,
    LIMITER = 5
};

using PairList = std::vector<std::pair<juce::String, float>>;

extern const char* const moduleLabels[6];

// The module's label, or the empty text for a value outside 0 to 5.
juce::String moduleLabel (int module);

// The module's parameter IDs, its switch first. Callers pass 0 to 5.
const juce::StringArray& getModuleParams (Module module);

struct FactoryPreset
{
    juce::String name;
    juce::String category;
    int genre = 0;
    PairList params;
};

const std::vector<FactoryPreset>& getFactoryPresets();
} // namespace quor::master
