// The processor's MIDI side: input filtering and mapping on the audio thread, the host position
// for the pad engine, learn completion on the message thread and the names of MIDI targets.
#include "engine/MasterProcessor.h"

void MasterProcessor::handleMidiInput (const juce::MidiBuffer& midi)
{
    // The filter runs in place: events that do not pass are skipped, the rest are mapped in
    // order. Nothing is copied, so no buffer can grow on the audio thread.
    const int channel = midiChannel.load();
    const bool programChange = programChangeOn.load();
    for (const auto event : midi)
    {
        if (event.numBytes <= 0)
            continue;
        const auto* data = event.data;
        const int status = data[0];
        if (status < 0x80 || status >= 0xF0)
            continue; // not a channel message: passes the filter, but nothing maps it
        const int messageChannel = (status & 0x0F) + 1;
        if (channel != 0 && messageChannel != channel)
            continue;
        const int kind = status & 0xF0;
        if (kind == 0xC0)
        {
            if (programChange && event.numBytes >= 2 && data[1] < 0x80)
                midiMap->handleProgramChange (data[1]);
        }
        else if (kind == 0xB0 && event.numBytes >= 3 && data[1] < 0x80 && data[2] < 0x80)
        {
            midiMap->handleController (messageChannel, data[1], data[2]);
        }
    }
}

void MasterProcessor::updateHostPosition()
{
    auto* head = getPlayHead();
    if (head == nullptr || padEngine == nullptr)
        return;
    const auto position = head->getPosition();
    if (!position.hasValue())
        return;
    const auto bpm = position->getBpm();
    const auto ppq = position->getPpqPosition();
    padEngine->bpm.store (bpm.hasValue() && *bpm > 1.0 ? *bpm : 120.0, std::memory_order_relaxed);
    padEngine->ppq.store (ppq.hasValue() ? *ppq : 0.0, std::memory_order_relaxed);
    // Without a position to follow, DRIVE runs on its own clock.
    padEngine->playing.store (position->getIsPlaying() && ppq.hasValue(), std::memory_order_relaxed);
}

void MasterProcessor::finishMidiLearn()
{
    const int k = midiMap->lastLearned.exchange (0);
    if (k <= 0)
        return;
    const int key = k - 1;
    const int target = midiMap->slots[key].load() - 1;
    const auto link = describeMidiTarget (target) + "  <  CC " + juce::String (key % 128) + ", CHANNEL " +
                      juce::String (key / 128 + 1);
    // The link works from now on either way; only a written file keeps it for the next start.
    statusLine = midiMap->saveDefault() ? "MIDI  |  " + link : "MIDI  |  NOT SAVED  |  " + link;
}

juce::String MasterProcessor::getMidiActionName (int action)
{
    static const char* const names[] = { "NEXT PRESET", "PREVIOUS PRESET", "A / B" };
    return (unsigned) action < std::size (names) ? juce::String (names[action]) : juce::String();
}

juce::String MasterProcessor::describeMidiTarget (int targetId) const
{
    if (targetId >= quor::MidiMap::actionBase)
        return getMidiActionName (targetId - quor::MidiMap::actionBase);
    const auto& params = getParameters();
    if ((unsigned) targetId < (unsigned) params.size())
        return params[targetId]->getName (40).toUpperCase();
    return {};
}
