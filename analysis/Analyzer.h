#pragma once

#include "engine/LoudnessMeter.h"

#include <juce_core/juce_core.h>

// Stand-in until the analyzer lands: the interface the processor calls.
struct AnalysisResult
{
    double seconds = 0.0;
    float bandDb[8] { -100, -100, -100, -100, -100, -100, -100, -100 };
    float integratedLufs = -100.0f;
    float correlation = 1.0f;
};

class Analyzer
{
public:
    void prepare (double sampleRate);
    void push (const float* left, const float* right, int numSamples);
    void pump (float splitLow, float splitHigh);
    AnalysisResult getResult() const;
    void reset();

private:
    mutable juce::CriticalSection lock;
    AnalysisResult result;
    double rate = 44100.0;
};
