#include "analysis/Analyzer.h"

void Analyzer::prepare (double sampleRate)
{
    const juce::ScopedLock sl (lock);
    rate = sampleRate;
    result = {};
}

void Analyzer::push (const float*, const float*, int) {}

void Analyzer::pump (float, float) {}

AnalysisResult Analyzer::getResult() const
{
    const juce::ScopedLock sl (lock);
    return result;
}

void Analyzer::reset()
{
    const juce::ScopedLock sl (lock);
    result = {};
}
