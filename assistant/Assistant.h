#pragma once

#include "analysis/Analyzer.h"
#include "analysis/Genres.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Turns an analysis into ranked advice and into a complete one-step master for a genre.
// Stateless: every call reads the tables and the parameter state afresh and changes nothing.
class Assistant
{
public:
    // One proposed parameter move, in plain values.
    struct ParamChange
    {
        juce::String paramId;
        float from = 0.0f; // raw value when proposed, then the value when hearing began;
                           // put back when the user stops hearing it
        float to = 0.0f;   // inside the parameter's range and on its interval
    };

    // One ranked advice card.
    struct Suggestion
    {
        juce::String id; // names the rule; compared with the dismissed identifiers
        juce::String title;
        juce::String detail;
        float score = 0.0f;
        std::vector<ParamChange> changes;
        bool trying = false; // set while the user hears the moves
    };

    struct AutoMasterResult
    {
        std::vector<ParamChange> changes; // every parameter to set, ordered by ID as byte strings
        juce::StringArray notes;          // one line per decision
    };

    static constexpr int maxSuggestions = 5;

    // Mid-bell frequency in Hz used to correct each analysis band.
    static const float bandCentres[BandInfo::numBands];
    // Words for an excess and for a lack in each band.
    static const char* const tooMuch[BandInfo::numBands];
    static const char* const tooLittle[BandInfo::numBands];

    // At most five suggestions, highest score first. Empty when the analysis holds less than 8 s
    // or is silent; a measure that is not a finite number fires no rule that reads it, and a band
    // above the analysed audio's Nyquist frequency takes no part. Moves count from what was
    // heard (a switched-off module as neutral) and bring a switched-off module's switch along.
    static std::vector<Suggestion> computeSuggestions (const AnalysisResult& result, int genre,
                                                       const juce::AudioProcessorValueTreeState& apvts,
                                                       float limiterGrAverage,
                                                       const juce::StringArray& dismissed);

    // The genre's starting preset corrected for the song. An analysis holding a value that is
    // not a finite number, or an unknown genre, gives no changes and a single note saying so.
    static AutoMasterResult computeAutoMaster (const AnalysisResult& result, int genre,
                                               const juce::AudioProcessorValueTreeState& apvts);
};
