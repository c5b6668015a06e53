/*
 * Feeds hand-built MIDI blocks and host positions to MasterProcessor and reads the outcome from
 * its atomics and parameter tree. A test first writes links into the slot table, or arms a learn,
 * and then runs a block, because links are looked up while messages pass. A slot holds its target
 * plus one, so 0 means unlinked. Parameters move within the block, while program changes and
 * actions are left in pending atomics for another thread to collect. Links and controller levels
 * outlive a block, so cases that must not affect each other get a new processor.
 */
#include "engine/MasterProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Sends the messages, one block each, through processBlock; the MIDI buffer must come back empty.
void send (MasterProcessor& p, std::initializer_list<juce::MidiMessage> messages)
{
    // Sample position 3, used for the event below, has to stay inside these 64 samples.
    juce::AudioBuffer<float> buffer (2, 64);
    for (const auto& m : messages)
    {
        // The same buffer serves every message and is processed in place, so it is silenced before
        // each block.
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (m, 3);
        p.processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
    }
}

juce::MidiMessage cc (int channel, int controller, int value)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}

// Channels count from 1 and controllers from 0, giving indices 0 to 2047: channel 2, controller 10
// is 1 * 128 + 10 = 138.
int key (int channel, int controller)
{
    return (channel - 1) * 128 + controller;
}

struct FakePlayHead : juce::AudioPlayHead
{
    // Empty until a test assigns it, which stands for a host that has a play head but reports no
    // position.
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};
} // namespace

TEST (MasterProcessorMidi, ChannelFilterAndProgramChange)
{
    struct Row
    {
        // 0 lets every channel through; 1 to 16 admits that channel alone.
        int midiChannel;
        // Gates program changes only: the last row turns it off and its controller still moves
        // width.
        bool programChangeOn;
        juce::MidiMessage message;
        // -1 means that no program is waiting.
        int expectedProgram;
        float expectedWidth; // width is linked to controller 20 on channels 3 and 4
    };
    const Row rows[] = {
        { 0, true, juce::MidiMessage::programChange (9, 7), 7, 100.0f },
        { 0, false, juce::MidiMessage::programChange (9, 7), -1, 100.0f },
        { 9, true, juce::MidiMessage::programChange (9, 127), 127, 100.0f },
        { 8, true, juce::MidiMessage::programChange (9, 7), -1, 100.0f },
        { 3, true, cc (4, 20, 127), -1, 100.0f },
        { 3, true, cc (3, 20, 127), -1, 200.0f },
        { 0, false, cc (4, 20, 0), -1, 0.0f },
    };
    for (const auto& row : rows)
    {
        MasterProcessor p;
        // Both channels are linked, so when channel 4 leaves width at its default of 100 the
        // channel filter is the cause, not a missing link.
        p.midiMap->slots[key (3, 20)].store (35);
        p.midiMap->slots[key (4, 20)].store (35);
        p.midiChannel = row.midiChannel;
        p.programChangeOn = row.programChangeOn;
        send (p, { row.message });
        EXPECT_EQ (p.midiMap->pendingProgram.load(), row.expectedProgram) << row.message.getDescription();
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("width")->load(), row.expectedWidth)
            << row.message.getDescription() << " on channel setting " << row.midiChannel;
    }
}

TEST (MasterProcessorMidi, LearnCompletesOnTheNextController)
{
    MasterProcessor p;
    auto& map = *p.midiMap;
    map.slots[key (1, 1)].store (6);   // target 5 elsewhere: taken over
    map.slots[key (2, 10)].store (12); // the key was linked to something else: relinked
    const float midFreq = p.apvts.getRawParameterValue ("midFreq")->load();
    map.startLearn (5);
    send (p, { cc (2, 10, 77) });
    // 138 is key (2, 10) written out, which also checks the index formula; the stored 6 is target
    // 5 plus one.
    EXPECT_EQ (map.slots[138].load(), 6);
    // A target keeps a single controller, so learning a new one clears the old slot.
    EXPECT_EQ (map.slots[key (1, 1)].load(), 0);
    // Stored as slot index plus one, here 138 + 1.
    EXPECT_EQ (map.lastLearned.load(), 139);
    EXPECT_EQ (map.learnTarget.load(), -1);
    // Exact comparison works because the value must be untouched: the 77 that completed the learn
    // is consumed by it.
    EXPECT_EQ (p.apvts.getRawParameterValue ("midFreq")->load(), midFreq); // not moved by the learn
    send (p, { cc (2, 10, 127) });
    EXPECT_EQ (p.apvts.getRawParameterValue ("midFreq")->load(), 8000.0f); // linked from now on
}

TEST (MasterProcessorMidi, ControllersMoveParametersAndActions)
{
    MasterProcessor p;
    auto& map = *p.midiMap;
    auto* lowCut = p.apvts.getParameter ("lowCut");
    map.slots[key (1, 1)].store (3); // lowCut, continuous
    // Controller values scale by 127, not 128, so 127 reaches exactly 1.0 and 64 lands at about
    // 0.504, slightly above the middle.
    for (auto [value, normalised] : { std::pair{ 127, 1.0f }, { 0, 0.0f }, { 64, 64.0f / 127.0f } })
    {
        send (p, { cc (1, 1, value) });
        EXPECT_NEAR (lowCut->getValue(), normalised, 1e-6f) << value;
    }

    // A switch toggles on each rising edge through 64.
    struct SwitchRow
    {
        std::vector<int> values;
        int toggles;
    };
    // In the third row the very first value is already 64 and still toggles, so an unseen
    // controller counts as low. The first row falls back to 0 in between, which re-arms it for a
    // second toggle.
    const SwitchRow switchRows[] = {
        { { 0, 127, 127, 0, 127 }, 2 }, { { 0, 63, 64 }, 1 }, { { 64, 65, 127 }, 1 }, { { 10, 63, 0 }, 0 }
    };
    for (const auto& row : switchRows)
    {
        // A new processor per row, since the last level of one row would otherwise decide whether
        // the next row starts with an edge.
        MasterProcessor q;
        q.midiMap->slots[key (2, 64)].store (2); // eqOn
        auto* eqOn = q.apvts.getParameter ("eqOn");
        int toggles = 0;
        float last = eqOn->getValue();
        for (int v : row.values)
        {
            send (q, { cc (2, 64, v) });
            toggles += eqOn->getValue() != last ? 1 : 0;
            last = eqOn->getValue();
        }
        EXPECT_EQ (toggles, row.toggles);
    }

    // An action fires on rising edges only; the newest value waits for the message thread.
    map.slots[key (16, 127)].store (100003);
    int fired = 0;
    // Fires at the first 100 and at 64. The repeated 100 and the 127 arrive while the controller
    // is already high, and 10 and 63 are falling.
    for (int v : { 0, 100, 100, 10, 64, 127, 63 })
    {
        send (p, { cc (16, 127, v) });
        // Taking the value and putting -1 back in one step keeps an action from being counted
        // again after the next message.
        const int action = map.pendingAction.exchange (-1);
        if (action >= 0)
        {
            // Action slots start at 100001, so 100003 is action 2.
            EXPECT_EQ (action, 2);
            ++fired;
        }
    }
    EXPECT_EQ (fired, 2);

    // Slots that name nothing are ignored.
    map.slots[key (5, 5)].store (48); // beyond the parameter list
    map.slots[key (5, 6)].store (-3);
    // No value is read back: the point is that both messages get through the block and the buffer
    // still ends up empty.
    send (p, { cc (5, 5, 127), cc (5, 6, 127) });
}

TEST (MasterProcessorMidi, OddMessagesChangeNothing)
{
    MasterProcessor p;
    auto& map = *p.midiMap;
    // Linked to the controller that the malformed messages below resemble, so wrongly accepting
    // one would show in the state.
    map.slots[key (1, 7)].store (1); // inputGain
    map.startLearn (3);
    // Taken after the link and the learn are set up, so the later comparison covers only what the
    // block did.
    const auto before = p.apvts.copyState().toXmlString();

    const juce::uint8 sysex[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    // A controller message that ends before its value byte.
    const juce::uint8 shortCc[] = { 0xB0, 0x07 };
    // Data bytes must stay below 0x80. Masking 0x87 to seven bits would give controller 7, the
    // linked one.
    const juce::uint8 badData[] = { 0xB0, 0x87, 0x90 };
    // Masked, this would become program 5, so pendingProgram must still be -1 afterwards.
    const juce::uint8 badProgram[] = { 0xC0, 0x85 };
    const juce::uint8 lonelyData[] = { 0x40, 0x40 };
    juce::MidiBuffer midi;
    midi.addEvent (sysex, (int) sizeof (sysex), 0);
    midi.addEvent (shortCc, (int) sizeof (shortCc), 1);
    midi.addEvent (badData, (int) sizeof (badData), 2);
    midi.addEvent (badProgram, (int) sizeof (badProgram), 3);
    midi.addEvent (lonelyData, (int) sizeof (lonelyData), 4);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 5);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 6);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    p.processBlock (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (map.learnTarget.load(), 3); // still armed: no controller passed
    EXPECT_EQ (map.pendingProgram.load(), -1);
    EXPECT_EQ (map.getLinks().size(), 1u);
    EXPECT_EQ (p.apvts.copyState().toXmlString(), before);
}

TEST (MasterProcessorMidi, HostPositionReachesThePadEngine)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    struct Row
    {
        const char* what;
        bool hasPlayHead, hasPosition;
        // Either can be missing separately from the position itself. They reach the play head only
        // when hasPosition is set.
        juce::Optional<double> bpm, ppq;
        bool playing;
        double expectedBpm, expectedPpq;
        bool expectedPlaying;
    };
    const Row rows[] = {
        { "full position", true, true, 98.0, 12.5, true, 98.0, 12.5, true },
        { "tempo 0", true, true, 0.0, 3.0, false, 120.0, 3.0, false },
        // Playing without a position to follow: the pad's DRIVE runs on its own clock.
        { "no tempo, no position", true, true, {}, {}, true, 120.0, 0.0, false },
        { "no position this block", true, false, 98.0, 12.5, true, 77.0, 4.0, true },
        { "no play head", false, false, 98.0, 12.5, true, 77.0, 4.0, true },
    };
    for (const auto& row : rows)
    {
        MasterProcessor p;
        // Start values that differ from the fallbacks 120 and 0, so a row expecting 77 and 4
        // proves that the engine was left alone, not reset.
        p.padEngine->bpm = 77.0;
        p.padEngine->ppq = 4.0;
        p.padEngine->playing = true;
        FakePlayHead head;
        if (row.hasPosition)
        {
            Info info;
            info.setBpm (row.bpm);
            info.setPpqPosition (row.ppq);
            info.setIsPlaying (row.playing);
            head.position = info;
        }
        p.setPlayHead (row.hasPlayHead ? &head : nullptr);
        send (p, {});
        juce::AudioBuffer<float> buffer (2, 16);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.padEngine->bpm.load(), row.expectedBpm) << row.what;
        EXPECT_EQ (p.padEngine->ppq.load(), row.expectedPpq) << row.what;
        EXPECT_EQ (p.padEngine->playing.load(), row.expectedPlaying) << row.what;
        // The processor keeps a raw pointer and head is destroyed before p, so it is detached
        // first.
        p.setPlayHead (nullptr);
    }
}

TEST (MasterProcessorMidi, MidiPassesAlsoThroughAPreparedChainAndABypassedHost)
{
    MasterProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.midiMap->slots[key (1, 1)].store (38); // limGain
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (cc (1, 1, 127), 100);
    midi.addEvent (juce::MidiMessage::programChange (1, 3), 200);
    // Bypass must still handle MIDI: value 127 drives limGain to its top of 24, and the program
    // change later in the same block is picked up too.
    p.processBlockBypassed (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (p.apvts.getRawParameterValue ("limGain")->load(), 24.0f);
    EXPECT_EQ (p.midiMap->pendingProgram.load(), 3);
}
