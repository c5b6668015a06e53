#pragma once

// Open LV2 plug-ins in series on stereo blocks, as a host's mixer strip runs them: each reads
// the previous one's output. Each plug-in is set up (controls, activation) before any block.
#include "bench/peers/Lv2Plugin.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <utility>
#include <vector>

class PeerChain
{
public:
    struct Peer
    {
        const char* uri;
        std::vector<std::pair<const char*, float>> controls; // by symbol; the rest at defaults
    };

    PeerChain (Lv2Host& host, const std::vector<Peer>& peers, int maxBlock);

    // Why the chain cannot run (a plug-in absent or refused, a control it lacks), or empty.
    const std::string& error() const { return problem; }
    // Resets every plug-in's state.
    void activate();
    // The input block the first plug-in reads; fill it, then run.
    juce::AudioBuffer<float>& input() { return buffers.front(); }
    // Runs the plug-ins in order on the input's first frames; returns the last one's output.
    const juce::AudioBuffer<float>& run (int frames);

private:
    std::vector<std::unique_ptr<Lv2Plugin>> plugins;
    std::vector<juce::AudioBuffer<float>> buffers; // plug-in k reads k and writes k + 1
    std::string problem;
};
