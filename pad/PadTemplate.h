#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quor::pad
{
// A named set of pad targets: four axis targets or four corner targets with directions.
struct Template
{
    juce::String name;
    bool corners = false;
    juce::String t[4];
    juce::String c[4];
    bool d[4]{ false, false, false, false };
};

// The twelve factory pad templates; the first is the start template.
std::vector<Template> padTemplates();

// The name a typed name is saved under: valid text, trimmed, in upper case in every script.
juce::String templateNameOf (const juce::String& typed);
// Whether two names are one entry, compared as the list shows saved names: in upper case.
bool sameTemplateName (const juce::String& a, const juce::String& b);

// Slot letters: axes X, Y, Z, W and corners W, X, Y, Z (index clamped into 0 to 3).
juce::String axisLetter (int index);
juce::String cornerLetter (int index);
} // namespace quor::pad
