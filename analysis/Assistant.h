#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Stand-in until the assistant lands: the suggestion records the processor holds and the
// pages show.
class Assistant
{
public:
    // One proposed parameter move, in plain values.
    struct ParamChange
    {
        juce::String paramId;
        float from = 0.0f;
        float to = 0.0f;
    };

    // One ranked advice card; `trying` is set while the user hears its moves.
    struct Suggestion
    {
        juce::String id;
        juce::String title;
        juce::String detail;
        float score = 0.0f;
        std::vector<ParamChange> changes;
        bool trying = false;
    };
};
