#pragma once

// Drives a MasterProcessor the way a host does: real buffers, host blocks of any size.
#include "engine/MasterProcessor.h"

#include <cmath>
#include <functional>
#include <limits>

namespace harness
{
inline void setParam (MasterProcessor& p, const char* id, float plainValue)
{
    auto* param = p.apvts.getParameter (id);
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

inline void setModules (MasterProcessor& p, bool on)
{
    for (const char* id : { "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "limOn" })
        setParam (p, id, on ? 1.0f : 0.0f);
}

// Stereo test signal, n frames.
inline juce::AudioBuffer<float> makeSignal (int n, const std::function<float (int i, int ch)>& f)
{
    juce::AudioBuffer<float> b (2, n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, f (i, ch));
    return b;
}

inline juce::AudioBuffer<float> noise (int n, float peak, int seed = 5)
{
    juce::Random rng (seed);
    return makeSignal (n, [&] (int, int) { return peak * (rng.nextFloat() * 2.0f - 1.0f); });
}

inline juce::AudioBuffer<float> sine (int n, double rate, double freq, float amplitude)
{
    return makeSignal (n,
                       [=] (int i, int ch)
                       {
                           return amplitude *
                                  (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * i / rate +
                                                    ch * 0.5);
                       });
}

// Renders the whole input through processBlock in host blocks of `hostBlock` frames, and
// through processBlockBypassed from frame `hostBypassFrom` on; `beforeBlock` runs before each
// block with the frame position.
inline juce::AudioBuffer<float> render (MasterProcessor& p, const juce::AudioBuffer<float>& input,
                                        int hostBlock, int hostBypassFrom = std::numeric_limits<int>::max(),
                                        const std::function<void (int position)>& beforeBlock = {})
{
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += hostBlock)
    {
        const int n = std::min (hostBlock, input.getNumSamples() - start);
        if (beforeBlock)
            beforeBlock (start);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, n);
        if (start >= hostBypassFrom)
            p.processBlockBypassed (view, midi);
        else
            p.processBlock (view, midi);
    }
    return out;
}

inline float dbToGain (float db)
{
    return std::pow (10.0f, db * 0.05f);
}
} // namespace harness
