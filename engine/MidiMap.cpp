#include "engine/MidiMap.h"

namespace quor
{
MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> params, juce::String product)
    : parameters (std::move (params)), productName (std::move (product))
{
    for (auto& s : slots)
        s.store (0);
}

juce::File MidiMap::defaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Vantrel")
        .getChildFile ("QUOR DAZURE")
        .getChildFile ("MIDI Map.xml");
}

void MidiMap::fromTree (const juce::ValueTree&, bool) {}

std::vector<MidiMap::Link> MidiMap::getLinks() const
{
    std::vector<Link> links;
    for (int key = 0; key < 2048; ++key)
        if (const int v = slots[key].load(); v != 0)
            links.push_back ({ key / 128 + 1, key % 128, v - 1 });
    return links;
}
} // namespace quor
