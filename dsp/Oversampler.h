#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace qx
{
// The chain's four-times oversampler on two channels: two half-band equiripple FIR stages of
// factor 2, designed by the framework from the stage parameters below and without integer-
// latency compensation. It computes exactly what juce::dsp::Oversampling computes with the
// same stages (same coefficients, same order of every sum), but block-wise in polyphase form:
// the framework's version shifts its whole filter state on every sample.
class Oversampler
{
public:
    struct StageSpec
    {
        float upTransition, upStopbandDb, downTransition, downStopbandDb;
    };
    // The one place the configuration lives: transition widths (normalised) and stop-band gains.
    static constexpr StageSpec stageSpecs[2] = { { 0.05f, -90.0f, 0.06f, -75.0f },
                                                 { 0.1f, -80.0f, 0.12f, -65.0f } };
    static constexpr int numChannels = 2;

    Oversampler();
    ~Oversampler();

    // Sizes the buffers for blocks of up to maxBlock base-rate samples and clears the state.
    void initProcessing (size_t maxBlock);
    void reset() noexcept;

    size_t getOversamplingFactor() const noexcept { return 4; }
    // Uncompensated latency in base-rate samples (59.5 with this framework's designs).
    float getLatencyInSamples() const noexcept;

    // Up-samples the block; the result (4 x its length, both channels) may be changed in place
    // and is valid until the next call.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;
    // Down-samples that result into the given block of base-rate length.
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    // The framework's oversampler configured from the same table, for comparison.
    static std::unique_ptr<juce::dsp::Oversampling<float>> makeFrameworkEquivalent();

private:
    struct Stage;
    std::vector<std::unique_ptr<Stage>> stages;
    std::vector<float> upBlock[numChannels]; // the up-sampled block handed out
    float* upChannels[numChannels]{};        // the block handed out refers to this array
};
} // namespace qx
