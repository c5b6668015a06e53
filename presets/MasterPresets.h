#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// The preset library: factory presets, module templates, the module-to-parameter map, reset parts and
// help texts. Every table is built once on first use and never changes.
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

// Ordered (parameter ID, plain value) pairs.
using PairList = std::vector<std::pair<juce::String, float>>;

extern const char* const moduleLabels[6];

// The module's label, or the empty text for a value outside 0 to 5.
const char* moduleLabel (Module module);

// The module's parameter IDs, its switch first; an empty list for a value outside 0 to 5.
const juce::StringArray& getModuleParams (Module module);

struct FactoryPreset
{
    juce::String name;
    juce::String category;
    int genre = 0;
    PairList params;
};

// The 125 factory presets in program order.
const std::vector<FactoryPreset>& getFactoryPresets();

struct ModuleTemplate
{
    juce::String name;
    Module module = EQ;
    PairList params;
};

// The 65 factory module templates, grouped by module in enumeration order.
const std::vector<ModuleTemplate>& getModuleTemplates();

struct ResetPart
{
    const char* label = "";
    const char* text = "";
    juce::StringArray params;
};

// The nine parts of the chain that can be put back to their defaults.
const std::vector<ResetPart>& getResetParts();

// The one-line help text of a parameter, or the empty string for an unknown ID.
juce::String getHelp (const juce::String& parameterId);
} // namespace quor::master
