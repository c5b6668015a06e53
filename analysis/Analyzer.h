#pragma once

#include "engine/LoudnessMeter.h"

#include <juce_core/juce_core.h>

// Stand-in until the analyzer lands: the interface the processor calls.
// One snapshot of an analysis; the initial values are those of an empty analysis.
struct AnalysisResult
{
    double seconds = 0.0;                      // analysed non-silent audio, s
    float bandDb[8]{ 0, 0, 0, 0, 0, 0, 0, 0 }; // level per octave of each BandInfo band, dB
    float integratedLufs = -100.0f;
    float lra = 0.0f;             // loudness range, LU
    float peakDb = -100.0f;       // 90th percentile of the per-frame sample peak, dBFS
    float sideMidDb = -100.0f;    // side-to-mid energy at or above 150 Hz, dB
    float lowSideMidDb = -100.0f; // side-to-mid energy from 20 Hz up to 150 Hz, dB
    float correlation = 1.0f;     // left/right, -1 ... 1
    float lowDb = -100.0f;        // 90th percentiles of the region power per frame, dB
    float midDb = -100.0f;
    float highDb = -100.0f;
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
