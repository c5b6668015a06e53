// The whole editor with every timer running (meters, spectrum, pages, pad panel) and painted over
// and over while an audio thread plays programme audio: MIDI hands a pad slot over, the pad
// drives itself at the host's tempo and the assistant listens. Under ThreadSanitizer
// (build/tsan) this shows any race between the views and the render path; in every build it
// checks that the views' sources fill with real values meanwhile.
#include "tests/editor/EditorFixture.h"
#include "tests/support/Programme.h"
#include "tests/support/Render.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// A host transport that plays on at a fixed tempo; the audio thread advances it.
struct RunningPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (132.0);
        info.setPpqPosition (ppq.load());
        info.setIsPlaying (true);
        return info;
    }
    std::atomic<double> ppq{ 0.0 };
};
} // namespace

TEST_F (EditorFixture, ConcurrencyEditorTimersAndPaintingBesideTheAudioThread)
{
    auto& p = *processor;
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
    RunningPlayHead head;
    p.setPlayHead (&head);

    auto& pad = *p.padEngine;
    pad.setDrive (true);
    auto* padZ = pad.padParams[2];
    p.midiMap->slots[1].store (padZ->getParameterIndex() + 1); // cc 1 on channel 1 -> pad Z
    const float padZBefore = padZ->getValue();
    p.listening = true;

    auto& e = open();

    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 };
    std::atomic<bool> soundOutput{ true };
    std::thread audio (
        [&]
        {
            qdtest::ProgrammeSource source (rate, 3);
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            midi.ensureSize (256);
            for (int n = 0; !stop.load(); ++n)
            {
                source.fill (buffer);
                midi.clear();
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 20 + (n / 8) % 100), 0);
                p.processBlock (buffer, midi);
                head.ppq.store (head.ppq.load() + block / rate * 132.0 / 60.0);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        if (!std::isfinite (buffer.getSample (ch, i)))
                            soundOutput = false;
                ++blocks;
            }
        });

    // At least 2 s, 200 blocks and every page painted three times (sanitizers slow both threads
    // down): each page in turn, the pad panel opened and closed, presets stepped and undone.
    float padXLow = 1.0f, padXHigh = 0.0f;
    const auto start = juce::Time::getMillisecondCounter();
    auto going = [&] (int round)
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        return elapsed < 60000 && (elapsed < 2000 || blocks.load() < 200 || round < 9);
    };
    for (int round = 0; going (round); ++round)
    {
        e.showPage (round % 3);
        if (round % 4 == 0)
            e.togglePad();
        if (round % 5 == 0)
            e.stepPreset (1);
        if (round % 7 == 3)
            e.undo();
        (void) qdtest::render (e);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
        const float x = pad.padParams[0]->getValue();
        padXLow = juce::jmin (padXLow, x);
        padXHigh = juce::jmax (padXHigh, x);
    }
    stop = true;
    audio.join();
    p.setPlayHead (nullptr);

    EXPECT_GE (blocks.load(), 200);
    EXPECT_TRUE (soundOutput.load());
    // What the views read was live: meters, the listening analyzer, the pad moved by DRIVE and
    // by the controller handed over.
    EXPECT_GT (p.outputPeakDb[0].load(), -40.0f);
    EXPECT_GT (p.inputPeakDb[1].load(), -40.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (120); // the last hand-over lands
    EXPECT_GT (p.inputAnalyzer.getResult().seconds, 0.5);
    EXPECT_GT (padXHigh - padXLow, 0.02f);
    EXPECT_NE (padZ->getValue(), padZBefore);
}
