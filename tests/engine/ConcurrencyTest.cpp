// The audio thread renders while the message thread does everything a session does to the whole
// state: saves and restores, A / B switches, factory and user presets, module templates and the
// background tasks, with the framework's timers running. Under ThreadSanitizer (build/tsan) this
// shows any race; in the other builds it checks that the render stays sound meanwhile.
#include "tests/engine/ProcessorFixture.h"
#include "tests/engine/ProcessorHarness.h"

#include <atomic>
#include <cmath>
#include <thread>

TEST_F (ProcessorFixture, ConcurrencyAudioAndMessageThreadsSideBySide)
{
    auto& p = *processor;
    harness::setModules (p, true);
    p.listening = true;
    p.midiMap->slots[7].store (37 + 1);      // cc 7 -> limGain
    p.midiMap->slots[20].store (100002 + 1); // cc 20 -> A / B
    p.prepareToPlay (48000.0, 256);

    // Music-like input: loud and quiet sections.
    const auto source = harness::noise (48000, 0.9f);
    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 };
    std::atomic<bool> soundOutput{ true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            midi.ensureSize (1024);
            int position = 0;
            for (int block = 0; !stop.load(); ++block)
            {
                const float level = (block / 40) % 2 == 0 ? 1.0f : 0.02f;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, level * source.getSample (ch, (position + i) % 48000));
                position += 256;
                midi.clear();
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, block % 128), 0);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, (block % 50) < 25 ? 0 : 127), 10);
                if (block % 97 == 0)
                    midi.addEvent (juce::MidiMessage::programChange (1, block % 20), 20);
                p.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        if (!std::isfinite (buffer.getSample (ch, i)))
                            soundOutput = false;
                ++blocks;
            }
        });

    const auto preset = MasterProcessor::getUserPresetFolder().getChildFile ("Side.quormaster");
    ASSERT_TRUE (preset.getParentDirectory().createDirectory());
    ASSERT_TRUE (preset.replaceWithText (p.makeStateTree().toXmlString()));

    // At least 1.5 s and 100 audio blocks side by side (sanitizers slow both threads down).
    const auto start = juce::Time::getMillisecondCounter();
    auto going = [&]
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        return elapsed < 60000 && (elapsed < 1500 || blocks.load() < 100);
    };
    for (int round = 0; going(); ++round)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        p.setStateInformation (state.getData(), (int) state.getSize());
        p.selectSlot (round % 2);
        p.loadFactoryPreset (round % 30);
        EXPECT_TRUE (p.loadUserPreset (preset));
        p.applyModuleTemplate (round % 6, { { "width", 120.0f } }, "Side");
        p.runBackgroundTasks();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    stop = true;
    audio.join();

    EXPECT_GE (blocks.load(), 100);
    EXPECT_TRUE (soundOutput.load());
    for (const auto& [id, v] : values())
        EXPECT_TRUE (std::isfinite (v)) << id;
}
