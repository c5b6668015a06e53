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

juce::ValueTree MidiMap::toTree() const
{
    juce::ValueTree tree ("MIDI_MAP");
    for (const auto& link : getLinks())
    {
        juce::ValueTree child ("LINK");
        child.setProperty ("channel", link.channel, nullptr);
        child.setProperty ("cc", link.cc, nullptr);
        if (link.targetId >= 100000)
            child.setProperty ("action", link.targetId - 100000, nullptr);
        else if ((size_t) link.targetId < parameters.size() && parameters[(size_t) link.targetId] != nullptr)
            child.setProperty ("param", parameters[(size_t) link.targetId]->getParameterID(), nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void MidiMap::fromTree (const juce::ValueTree& tree, bool save)
{
    if (! tree.hasType ("MIDI_MAP"))
        return;
    for (auto& s : slots)
        s.exchange (0);
    for (const auto& child : tree)
    {
        const int channel = juce::jlimit (1, 16, child.hasProperty ("channel") ? (int) child["channel"] : 1);
        const int cc = juce::jlimit (0, 127, (int) child["cc"]);
        int target = 0;
        bool found = child.hasProperty ("action");
        if (found)
            target = (int) child["action"] + 100000;
        else if (child.hasProperty ("param"))
            for (size_t t = 0; t < parameters.size(); ++t)
                if (parameters[t] != nullptr && parameters[t]->getParameterID() == child["param"].toString())
                {
                    target = (int) t;
                    found = true;
                    break;
                }
        if (found)
            slots[(channel - 1) * 128 + cc].exchange (target + 1);
    }
    if (save)
        saveDefault();
}

void MidiMap::saveDefault() const
{
    const auto file = defaultFile();
    if (! file.getParentDirectory().createDirectory())
        return;
    if (auto xml = toTree().createXml())
        xml->writeTo (file);
}

std::vector<MidiMap::Link> MidiMap::getLinks() const
{
    std::vector<Link> links;
    for (int key = 0; key < 2048; ++key)
        if (const int v = slots[key].load(); v != 0)
            links.push_back ({ key / 128 + 1, key % 128, v - 1 });
    return links;
}
} // namespace quor
