#pragma once

#include <cstddef>

namespace qx
{
// Stereo-linked feed-forward compressor with a soft knee. The detector is the instantaneous
// peak of the louder channel; the smoothing runs on the gain reduction in dB.
// The owner writes threshold, ratio (>= 1), makeup and sampleRate directly, zeroes envelope
// when it prepares and maxReduction at the start of each block.
struct Compressor
{
    float threshold = -18.0f; // dB
    float ratio = 2.0f;
    float knee = 6.0f;   // dB
    float makeup = 0.0f; // dB
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float envelope = 0.0f; // dB of reduction, never negative
    double sampleRate = 44100.0;
    float maxReduction = 0.0f; // dB

    void setTimes (float attackMs, float releaseMs) noexcept;

    // Static reduction in dB the curve asks for at a detector level in dBFS.
    float requiredReduction (float levelDb) const noexcept;

    // One sample: advances the envelope and returns the linear gain for both channels.
    float computeGain (float peak) noexcept;

    // computeGain over a block, sample by sample in order and with the same results:
    // gains[i] = computeGain (peaks[i]). gains may be peaks.
    void computeGains (const float* peaks, float* gains, int numSamples) noexcept;

    // The same for up to four compressors at once (compressor k reads peaks[k] and writes
    // gains[k]); their envelopes advance side by side.
    static void computeGains (Compressor* const* compressors, const float* const* peaks, float* const* gains,
                              int count, int numSamples) noexcept;

    // computeGains without the gains: the envelopes and maxReduction advance exactly as there,
    // for a module switched off that still meters. work receives values of no further use.
    static void advanceEnvelopes (Compressor* const* compressors, const float* const* peaks,
                                  float* const* work, int count, int numSamples) noexcept;

    // What computeGains or advanceEnvelopes do to the envelope and maxReduction over n samples of
    // silence (every peak 0, below the knee): the release towards 0, step by step as there.
    void releaseOnSilence (int numSamples) noexcept;

private:
    template <size_t N, bool withGains>
    static void run (Compressor* const* compressors, const float* const* peaks, float* const* gains,
                     int numSamples) noexcept;
    template <bool withGains>
    static void runCount (Compressor* const* compressors, const float* const* peaks, float* const* gains,
                          int count, int numSamples) noexcept;
    void updateKnee() noexcept;

    // setTimes runs every chunk; the exponentials only when an input moved.
    float timesFor[2]{ -1.0f, -1.0f };
    double rateFor = 0.0;
    // Peaks below the lower edge of the knee need no reduction and no logarithm.
    float kneeFor[2]{ 1.0f, -1.0f };
    float kneeStartPeak = 0.0f;
};
} // namespace qx
