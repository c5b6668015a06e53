#pragma once

#include "events/ClockedTimer.h"
#include "analysis/Analyzer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class MasterProcessor;

namespace quor::master::ui
{
// Per analysis band, how far the song lies above or below the genre's typical shape once the
// overall level is taken out (median of the eight deviations). Input while listening, output
// otherwise. Read-only; clicks pass through.
class TonalBalance : public juce::Component, private quor::events::ClockedTimer
{
public:
    explicit TonalBalance (MasterProcessor& processor);
    ~TonalBalance() override;

    void paint (juce::Graphics& g) override;

    // Deviations in dB with the median removed; false when the analysis is too short or quiet
    // or the genre index names no row.
    static bool deviations (const AnalysisResult& result, int genre, float out[8]);
    // The analysis shown: the input while listening, else the output.
    AnalysisResult shownResult() const;

    MasterProcessor& processor;

    // Repaints only when the caption or the bars would change.
    void timerCallback() override;

private:
    std::array<float, 11> shownPicture() const;

    std::array<float, 11> drawn{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonalBalance)
};
} // namespace quor::master::ui
