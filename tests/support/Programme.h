#pragma once

// A music-like test programme played through a processor: shaped noise (bass heavy, falling
// toward the highs) with a kick and a bass line, alternating quiet and loud sections, so meters,
// spectra and loudness views show values that move like a song's.
#include "engine/MasterProcessor.h"

#include <cmath>
#include <functional>

namespace qdtest
{
// The programme itself, block by block: each call continues where the last one ended.
class ProgrammeSource
{
public:
    ProgrammeSource (double sampleRate, unsigned seed, double from = 0.0)
        : rate (sampleRate), start (from), random ((juce::int64) seed)
    {
    }

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++played)
        {
            const double t = start + (double) played / rate;
            const float section = std::fmod (t, 8.0) < 4.0 ? 0.12f : 0.35f; // quiet and loud halves
            const double beat = std::fmod (t, 0.5);
            const float kick =
                (float) (std::exp (-beat * 18.0) *
                         std::sin (2.0 * 3.14159265 * 55.0 * beat * (1.0 + 2.0 * std::exp (-beat * 30.0))));
            const float bass = 0.3f * (float) std::sin (2.0 * 3.14159265 * (t < 0 ? 0 : 82.4) * t);
            const float nL = random.nextFloat() * 2.0f - 1.0f, nR = random.nextFloat() * 2.0f - 1.0f;
            lowL += 0.05f * (nL - lowL);
            lowR += 0.05f * (nR - lowR);
            midL += 0.3f * (nL - midL);
            midR += 0.3f * (nR - midR);
            const float common = 0.8f * kick + bass;
            buffer.setSample (0, i, section * (common + 2.0f * lowL + 0.8f * midL + 0.15f * nL));
            buffer.setSample (1, i, section * (common + 2.0f * lowR + 0.8f * midR + 0.15f * nR));
        }
    }

    // Seconds of programme handed out so far.
    double seconds() const { return (double) played / rate; }

private:
    double rate, start;
    juce::int64 played = 0;
    juce::Random random;
    float lowL = 0, lowR = 0, midL = 0, midR = 0;
};

// afterBlock, when set, runs after every block with the seconds played so far; from is where in
// the programme to start, so it can be played in pieces (quiet and loud halves alternate every
// 4 seconds).
inline void playProgrammeWith (MasterProcessor& processor, double seconds, double rate, int block,
                               unsigned seed, const std::function<void (double)>& afterBlock,
                               double from = 0.0)
{
    if (processor.getSampleRate() != rate)
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
    }
    ProgrammeSource source (rate, seed, from);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto total = (juce::int64) (seconds * rate);
    for (juce::int64 start = 0; start < total; start += block)
    {
        source.fill (buffer);
        processor.processBlock (buffer, midi);
        if (afterBlock)
            afterBlock ((double) (start + block) / rate);
    }
}

inline void playProgramme (MasterProcessor& processor, double seconds, double rate = 48000.0, int block = 512,
                           unsigned seed = 1, double from = 0.0)
{
    playProgrammeWith (processor, seconds, rate, block, seed, {}, from);
}

// As the application plays it: the processor's background tasks run every 50 ms of audio, so
// the analyzers are drained and the loudness passes and assistant runs take place.
inline void playProgrammeLive (MasterProcessor& processor, double seconds, unsigned seed = 1)
{
    double nextTick = 0.05;
    playProgrammeWith (processor, seconds, 48000.0, 512, seed,
                       [&] (double played)
                       {
                           if (played >= nextTick)
                           {
                               nextTick += 0.05;
                               processor.runBackgroundTasks();
                           }
                       });
}
} // namespace qdtest
