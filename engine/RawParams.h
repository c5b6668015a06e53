#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The audio thread's view of the 43 layout parameters: pointers to the parameter state's
// raw (plain-unit) values, resolved once, plus the chain's smoothed values.
struct RawParams
{
    static constexpr int numSlots = 43;

    // Slot k is the parameter of host index k, except 19 to 27 which group the bands by kind.
    static const char* const slotIds[numSlots];

    enum Slot
    {
        inputGain,
        eqOn,
        lowCut,
        lowFreq,
        lowGain,
        midFreq,
        midGain,
        midQ,
        highFreq,
        highGain,
        compOn,
        compThresh,
        compRatio,
        compAttack,
        compRelease,
        compMakeup,
        mbOn,
        xoLow,
        xoHigh,
        mbLowThresh,
        mbMidThresh,
        mbHighThresh,
        mbLowRatio,
        mbMidRatio,
        mbHighRatio,
        mbLowGain,
        mbMidGain,
        mbHighGain,
        mbAttack,
        mbRelease,
        satOn,
        satDrive,
        satMix,
        stereoOn,
        width,
        bassMono,
        limOn,
        limGain,
        limCeiling,
        limRelease,
        targetLufs,
        bypass,
        levelMatch
    };

    explicit RawParams (juce::AudioProcessorValueTreeState& state);

    float get (int slot) const noexcept { return slots[slot]->load (std::memory_order_relaxed); }

    std::atomic<float>* slots[numSlots]{};

    juce::SmoothedValue<float> inputGainSmooth, limGainSmooth, satMixSmooth, widthSmooth;
    juce::SmoothedValue<float> eqFade, compFade, mbFade, satFade, stereoFade, limFade;
    juce::SmoothedValue<float> bandGainSmooth[3];
};
