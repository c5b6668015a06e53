/*
 * Links plug-ins through a row of stereo buffers, one more than there are plug-ins: with two,
 * buffer 0 is the input, buffer 1 lies between them and buffer 2 is the output. Setting up stops
 * at the first problem, so activate and run need an empty error first.
 */
#include "bench/peers/PeerChain.h"

PeerChain::PeerChain (Lv2Host& host, const std::vector<Peer>& peers, int maxBlock)
{
    buffers.reserve (peers.size() + 1); // the plug-ins hold pointers into them
    for (size_t k = 0; k <= peers.size(); ++k)
    {
        auto& buffer = buffers.emplace_back (2, maxBlock);
        // A new AudioBuffer does not clear its samples, so the first run could otherwise read
        // garbage.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), maxBlock);
    }
    for (size_t k = 0; k < peers.size() && problem.empty(); ++k)
    {
        auto& plugin = plugins.emplace_back (std::make_unique<Lv2Plugin> (host, peers[k].uri));
        problem = plugin->error();
        for (const auto& [symbol, value] : peers[k].controls)
            if (problem.empty() && !plugin->setControl (symbol, value))
                problem = std::string ("has no control ") + symbol + ": " + peers[k].uri;
        if (problem.empty())
            plugin->connectAudio (buffers[k].getArrayOfReadPointers(),
                                  buffers[k + 1].getArrayOfWritePointers());
    }
}

void PeerChain::activate()
{
    for (auto& plugin : plugins)
        plugin->activate();
}

const juce::AudioBuffer<float>& PeerChain::run (int frames)
{
    // Denormals flushed, as a host's audio thread runs its plug-ins and as the chain's own block
    // runs.
    juce::ScopedNoDenormals noDenormals;
    // Order matters: each plug-in reads what the one before it has just written.
    for (auto& plugin : plugins)
        plugin->run (frames);
    return buffers.back();
}
