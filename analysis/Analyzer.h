#pragma once

#include "analysis/BandInfo.h"
#include "dsp/LoudnessMeter.h"
#include "dsp/RealFft.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

// A snapshot of an analysis; the values below are those of an empty one.
struct AnalysisResult
{
    double seconds = 0.0;               // non-silent audio analysed
    float bandDb[BandInfo::numBands]{}; // dB per octave
    float integratedLufs = -100.0f;
    float lra = 0.0f;             // LU
    float peakDb = -100.0f;       // 90th percentile of the frame peaks, dBFS
    float sideMidDb = -100.0f;    // side/mid energy at or above 150 Hz
    float lowSideMidDb = -100.0f; // side/mid energy from 20 Hz up to 150 Hz
    float correlation = 1.0f;
    float lowDb = -100.0f; // 90th percentiles of the region power per frame
    float midDb = -100.0f;
    float highDb = -100.0f;
    // False for a band that starts at or above the Nyquist frequency of the analysed audio:
    // its level reads no power and takes no part in comparisons.
    bool bandCovered[BandInfo::numBands]{ true, true, true, true, true, true, true, true };
};

// Spectral, loudness and stereo analysis of a whole song. The audio thread hands audio over
// with push (lock-free, single producer); the message thread analyses it in pump and reads
// getResult. Frames of 4096 samples advance by 2048.
class Analyzer
{
public:
    static constexpr int capacity = 262144;
    static constexpr int frameSize = 4096;
    static constexpr int hop = 2048;
    static constexpr int histBins = 220; // 0.5 dB from -100 dB

    Analyzer();
    ~Analyzer();

    // Sizes the buffers and starts an empty analysis; never while push may run.
    void prepare (double newSampleRate);
    // Audio thread: queues the block, or drops it whole when it does not fit. No lock, no allocation.
    void push (const float* left, const float* right, int numSamples);
    // Message thread: analyses everything queued, with the region splits given in Hz.
    void pump (float newSplitLow, float newSplitHigh);
    AnalysisResult getResult() const;
    // Discards the queue and starts an empty analysis; rate and splits stay.
    void reset();

    // Samples waiting in the queue; any thread.
    int getNumQueued() const noexcept;
    // The analyzer's own meter (its values are atomics).
    const qx::LoudnessMeter& getMeter() const noexcept { return meter; }

    // Histogram bin of a level: trunc((x + 100) * 2), limited to 0 ... 219.
    static int levelBin (float level) noexcept;
    // Centre of the first bin at which the running count reaches ceil(N * q); -100 when empty.
    static float percentile (const int64_t (&hist)[histBins], float q) noexcept;

private:
    void analyseFrame();
    void clearAnalysis();
    // First FFT bin at or above `hz` (by the rule !(f < hz), so a split that is not a number
    // behaves as in a per-bin comparison), searching from `from`; numBins when there is none.
    int firstBinFrom (int from, float hz) const noexcept;

    mutable juce::CriticalSection lock;
    double sampleRate = 44100.0;
    std::atomic<int> readPos{ 0 }, writePos{ 0 };
    std::vector<float> fifoL, fifoR;
    std::vector<float> frameL, frameR;
    std::vector<float> window;
    qx::RealFft fftMid{ 12 }, fftSide{ 12 };
    int frameFill = 0;
    float splitLow = 150.0f;
    float splitHigh = 4000.0f;

    // Bin ranges of the spectrum sums, from the rate (prepare) and the splits (pump).
    static constexpr int numBins = frameSize / 2 + 1;
    int firstBin = 1;                        // lowest bin at or above 20 Hz
    int bandStart[BandInfo::numBands + 1]{}; // band k spans bandStart[k] ... bandStart[k + 1] - 1
    int binAt150 = 1;                        // first bin of the side/mid sums above 150 Hz
    int splitLowBin = 1, splitHighBin = 1;   // first bins of the mid and the high region

    int64_t frames = 0;
    double bandPower[BandInfo::numBands]{};
    double sideHi = 0.0, midHi = 0.0;
    double sideLo = 0.0, midLo = 0.0;
    double sumLR = 0.0, sumLL = 0.0, sumRR = 0.0;
    int64_t peakHist[histBins]{};
    int64_t shortTermHist[histBins]{};
    int64_t regionHist[3][histBins]{};

    qx::LoudnessMeter meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Analyzer)
};
