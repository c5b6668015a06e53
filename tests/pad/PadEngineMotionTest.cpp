// The pad's tick: pad parameter moves turned into target moves, the touch and its gestures,
// DRIVE, and which of these moves reach the undo history.
#include "assistant/Assistant.h"
#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
// Counts change gestures of one parameter as a host sees them.
struct PadGestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit PadGestureCounter (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }
    ~PadGestureCounter() override { param.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    juce::AudioProcessorParameter& param;
    int begins = 0, ends = 0;
};

class PadMotion : public ProcessorFixture
{
protected:
    quor::pad::Engine& engine() { return *processor->padEngine; }
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor->apvts.getParameter (id); }
    float norm (const juce::String& id) { return param (id).getValue(); }
    void setNorm (const juce::String& id, float v) { param (id).setValueNotifyingHost (v); }
    void tick() { engine().timerCallback(); }

    // AXES with the given targets for X, Y, Z, W; nothing else of the pad changes.
    void axes (std::initializer_list<const char*> ids)
    {
        quor::pad::Template tpl;
        int i = 0;
        for (auto* id : ids)
            tpl.t[i++] = id;
        engine().applyTemplate (tpl, false);
    }

    void corners (std::initializer_list<std::pair<const char*, bool>> list)
    {
        quor::pad::Template tpl;
        tpl.corners = true;
        int i = 0;
        for (auto& [id, down] : list)
        {
            tpl.c[i] = id;
            tpl.d[i++] = down;
        }
        engine().applyTemplate (tpl, false);
    }

    // A user's own step, as a control makes it: flushed, opened, set in one gesture.
    void userStep (const juce::String& name, const juce::String& id, float v)
    {
        processor->flushParameterState();
        processor->undoManager.beginNewTransaction (name);
        param (id).beginChangeGesture();
        setNorm (id, v);
        param (id).endChangeGesture();
        processor->flushParameterState();
    }

    juce::StringArray history()
    {
        processor->flushParameterState();
        auto all = processor->undoManager.getUndoDescriptions();
        all.add ("|");
        all.addArray (processor->undoManager.getRedoDescriptions());
        return all;
    }
};
} // namespace

TEST_F (PadMotion, AxesMoveTheirTargetsToThePadValue)
{
    axes ({ "lowGain", "lowGain", "midGain" });
    tick();
    setNorm ("padX", 0.25f);
    tick();
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.25f);

    // Without a new move a tick writes nothing.
    setNorm ("lowGain", 0.6f);
    tick();
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.6f);

    // A target shared by two slots takes both writes, in slot order: Y's wins.
    setNorm ("padX", 0.2f);
    setNorm ("padY", 0.7f);
    tick();
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.7f);

    // Z is absolute too; W has no target and moves nothing.
    const auto before = values();
    setNorm ("padW", 0.9f);
    setNorm ("padZ", 0.4f);
    tick();
    EXPECT_FLOAT_EQ (norm ("midGain"), 0.4f);
    for (const auto& [id, v] : values())
    {
        if (id != "midGain" && id != "padW" && id != "padZ")
        {
            EXPECT_EQ (v, before.at (id)) << id;
        }
    }
}

TEST_F (PadMotion, ATargetMoveWithinItsStepTellsNobody)
{
    // Low gain: -12 to 12 dB in steps of 0.1 dB, so a normalised step of 1 / 240.
    axes ({ "lowGain" });
    setNorm ("padX", 0.5f);
    tick();
    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } heard;
    auto& gain = dynamic_cast<juce::AudioParameterFloat&> (param ("lowGain"));
    gain.addListener (&heard);
    const struct
    {
        float steps; // the pad's place, in gain steps from the middle
        int changes; // what the gain's listeners heard of it
        float db;
    } cases[] = {
        { 0.3f, 0, 0.0f }, { 0.8f, 1, 0.1f }, { 1.2f, 1, 0.1f }, { -0.2f, 2, 0.0f }, { 25.0f, 3, 2.5f }
    };
    for (const auto& c : cases)
    {
        setNorm ("padX", 0.5f + c.steps / 240.0f);
        tick();
        EXPECT_EQ (heard.changes, c.changes) << c.steps;
        EXPECT_NEAR (gain.get(), c.db, 1.0e-4f) << c.steps;
    }
    gain.removeListener (&heard);
}

TEST_F (PadMotion, MovesBelowTheThresholdAndMovesWhileOffDoNothing)
{
    axes ({ "lowGain" });
    setNorm ("padX", 0.3f);
    tick();
    setNorm ("lowGain", 0.9f);

    // Normalised 0.3000005 is no move: the flag clears and no target moves.
    engine().last[0] = norm ("padX") - 5.0e-7f;
    engine().dirty[0] = true;
    tick();
    EXPECT_FALSE (engine().dirty[0].load());
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.9f);

    engine().endTouch();
    engine().set ("on", false);
    const int counted = engine().changeCounter;
    setNorm ("padX", 0.1f);
    tick();
    EXPECT_GT (engine().changeCounter, counted);
    EXPECT_FALSE (engine().touching);
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.9f);

    engine().set ("on", true);
    tick();
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.9f); // the move is not replayed
}

TEST_F (PadMotion, CornersBlendFromWhereTheTargetsStoodWhenTheTouchBegan)
{
    const struct
    {
        float x, y;
        float expected[4];
    } fourUp[] = {
        { 0.5f, 0.5f, { 0.25f, 0.25f, 0.25f, 0.25f } },
        { 0.0f, 1.0f, { 1.0f, 0.0f, 0.0f, 0.0f } }, // top left: only corner W pulls
        { 1.0f, 0.0f, { 0.0f, 0.0f, 0.0f, 1.0f } }, // bottom right: only corner Z
    };
    const char* ids[4] = { "lowGain", "highGain", "satDrive", "width" };
    for (const auto& c : fourUp)
    {
        corners ({ { ids[0], false }, { ids[1], false }, { ids[2], false }, { ids[3], false } });
        for (auto* id : ids)
            setNorm (id, 0.0f);
        setNorm ("padX", c.x == 0.5f ? 0.49f : 0.5f); // make sure the next write is a move
        tick();
        engine().endTouch();
        for (auto* id : ids)
            setNorm (id, 0.0f);
        setNorm ("padX", c.x);
        setNorm ("padY", c.y);
        tick();
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR (norm (ids[k]), c.expected[k], 1.0e-6f) << ids[k] << " at " << c.x << ", " << c.y;
        engine().endTouch();
    }

    // One target on W (up) and Z (down), starting at 0.5.
    const struct
    {
        float x, y, expected;
    } shared[] = { { 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f }, { 0.5f, 0.5f, 0.5f } };
    corners ({ { "lowGain", false }, { "", false }, { "", false }, { "lowGain", true } });
    for (const auto& c : shared)
    {
        setNorm ("lowGain", 0.5f);
        setNorm ("padX", c.x);
        setNorm ("padY", c.y);
        tick();
        EXPECT_NEAR (norm ("lowGain"), c.expected, 1.0e-6f) << c.x << ", " << c.y;
        engine().endTouch();
    }

    // Z or W alone opens a touch but moves no corner target.
    setNorm ("lowGain", 0.3f);
    setNorm ("padZ", 0.8f);
    tick();
    EXPECT_TRUE (engine().touching);
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.3f);
}

TEST_F (PadMotion, ATouchIsOneGesturePerTargetAndTimesOut)
{
    axes ({ "lowGain", "highGain", "lowGain" });
    PadGestureCounter low (param ("lowGain")), high (param ("highGain"));
    for (int i = 1; i <= 5; ++i)
    {
        setNorm ("padX", 0.1f * (float) i);
        setNorm ("padY", 0.05f * (float) i);
        tick();
    }
    EXPECT_TRUE (engine().touching);
    EXPECT_EQ (low.begins, 1); // one target on two slots: one gesture
    EXPECT_EQ (high.begins, 1);
    EXPECT_EQ (low.ends + high.ends, 0);

    const auto now = juce::Time::getMillisecondCounter();
    engine().lastMoveMs = now - 390;
    tick();
    EXPECT_TRUE (engine().touching) << "closed before 401 ms";

    engine().held = true;
    engine().lastMoveMs = now - 5000;
    tick();
    EXPECT_TRUE (engine().touching) << "a held pad never times out";

    engine().held = false;
    tick();
    EXPECT_FALSE (engine().touching);
    EXPECT_EQ (low.ends, 1);
    EXPECT_EQ (high.ends, 1);

    // A template applied during a touch ends the old targets' gestures first.
    setNorm ("padX", 0.9f);
    tick();
    EXPECT_EQ (low.begins, 2);
    engine().applyTemplate (quor::pad::padTemplates()[11], true);
    EXPECT_EQ (low.ends, 2);
    EXPECT_FALSE (engine().touching);
}

TEST_F (PadMotion, DriveFollowsItsOwnClockOrTheHost)
{
    axes ({ "lowGain", "highGain" });
    engine().set ("rate", 2); // 1 BAR, 4 beats per turn
    engine().set ("shape", 0);
    engine().set ("size", 0.7);
    tick();
    engine().setDrive (true);
    EXPECT_FLOAT_EQ (engine().centre[0], 0.5f);

    // First tick after switching on: dt 0 at the stored tick time of now, the dot at phase 0.
    engine().lastTickMs = 0.0;
    tick();
    EXPECT_NEAR (norm ("padX"), 0.85f, 1.0e-6f);
    EXPECT_NEAR (norm ("padY"), 0.5f, 1.0e-6f);
    // The targets follow the dot in the same tick: nothing set elsewhere can fall between.
    EXPECT_FLOAT_EQ (norm ("lowGain"), norm ("padX"));
    EXPECT_FLOAT_EQ (norm ("highGain"), norm ("padY"));

    // Free-running at 120 BPM: 0.25 s (the longest step counted) is an eighth of a turn.
    engine().phase = 0.0;
    engine().lastTickMs = juce::Time::getMillisecondCounterHiRes() - 10000.0;
    tick();
    EXPECT_NEAR (engine().phase, 0.125, 1.0e-9);
    engine().lastTickMs = juce::Time::getMillisecondCounterHiRes() - 100.0;
    tick();
    EXPECT_NEAR (engine().phase, 0.125 + 0.1 * 2.0 / 4.0, 0.003);
    const auto expected = quor::pad::drivePoint (0, engine().phase, 0.7f, 0.5f, 0.5f);
    EXPECT_NEAR (norm ("padX"), expected.x, 1.0e-6f);
    EXPECT_NEAR (norm ("padY"), expected.y, 1.0e-6f);

    // A playing host places the dot by its position; the free phase stays where it was.
    const double kept = engine().phase;
    engine().playing = true;
    engine().ppq = 1.0; // a quarter of a 4-beat turn
    tick();
    EXPECT_NEAR (norm ("padX"), 0.5f, 1.0e-6f);
    EXPECT_NEAR (norm ("padY"), 0.85f, 1.0e-6f);
    EXPECT_NEAR (engine().phase, kept, 1.0e-12);

    // Held by the hand, DRIVE waits; the rings are never driven.
    engine().held = true;
    engine().ppq = 2.0;
    tick();
    EXPECT_NEAR (norm ("padY"), 0.85f, 1.0e-6f);
    EXPECT_FLOAT_EQ (norm ("padZ"), 0.0f);
}

TEST_F (PadMotion, DriftGlidesFromTheDotToGoalsInsideItsSquare)
{
    axes ({});
    setNorm ("padX", 0.3f);
    setNorm ("padY", 0.6f);
    tick();
    engine().set ("shape", 5);
    engine().set ("size", 0.4);
    engine().setDrive (true);
    engine().playing = true;
    engine().ppq = 0.0;
    tick();
    EXPECT_NEAR (norm ("padX"), 0.3f, 1.0e-6f); // the first glide starts at the dot
    EXPECT_NEAR (norm ("padY"), 0.6f, 1.0e-6f);

    float lastGoal[2] = { engine().driftTo[0], engine().driftTo[1] };
    for (int quarter = 1; quarter <= 8; ++quarter)
    {
        engine().ppq = (double) quarter; // one quarter turn of a 4-beat turn per beat
        tick();
        EXPECT_EQ (engine().driftQuarter, quarter);
        EXPECT_EQ (engine().driftFrom[0], lastGoal[0]); // each glide starts at the last goal
        EXPECT_EQ (engine().driftFrom[1], lastGoal[1]);
        EXPECT_NEAR (norm ("padX"), lastGoal[0], 1.0e-6f);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_LE (std::abs (engine().driftTo[i] - engine().centre[i]), 0.2f + 1.0e-6f);
            lastGoal[i] = engine().driftTo[i];
        }
    }
}

TEST_F (PadMotion, MovesThePadMakesByItselfStayOutOfTheHistory)
{
    axes ({ "lowGain", "highGain" });
    tick();
    userStep ("ONE", "inputGain", 0.7f);
    userStep ("TWO", "inputGain", 0.8f);
    processor->flushParameterState();
    ASSERT_TRUE (processor->undoManager.undo());
    const auto before = history();
    ASSERT_EQ (before, juce::StringArray ({ "ONE", "|", "TWO" }));

    // A host moving the dot.
    setNorm ("padX", 0.3f);
    tick();
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.3f);
    EXPECT_EQ (history(), before);

    // A learned controller moving the dot through the audio thread.
    processor->prepareToPlay (48000.0, 256);
    const int padY = param ("padY").getParameterIndex();
    processor->midiMap->slots[7].store (padY + 1); // channel 1, cc 7
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 0);
    processor->processBlock (buffer, midi);
    tick();
    EXPECT_FLOAT_EQ (norm ("padY"), 1.0f);
    EXPECT_FLOAT_EQ (norm ("highGain"), 1.0f);
    EXPECT_EQ (history(), before);

    // DRIVE for a while: the switch is the user's step; the motion is not.
    engine().setDrive (true);
    const auto withDrive = history();
    ASSERT_EQ (withDrive, juce::StringArray ({ "", "ONE", "|" })); // the switch is a step of its own
    float lowSeen[2] = { 1.0f, 0.0f };
    const int low = param ("lowGain").getParameterIndex(), input = param ("inputGain").getParameterIndex();
    const float lowStart = norm ("lowGain");
    const double travelStart = engine().quietTravel (low);
    for (int i = 0; i < 200; ++i)
    {
        engine().lastTickMs = juce::Time::getMillisecondCounterHiRes() - 40.0;
        tick();
        lowSeen[0] = juce::jmin (lowSeen[0], norm ("lowGain"));
        lowSeen[1] = juce::jmax (lowSeen[1], norm ("lowGain"));
    }
    EXPECT_GT (lowSeen[1] - lowSeen[0], 0.5f); // the targets went round
    EXPECT_EQ (history(), withDrive);
    // All of it counted as the pad's own travel, and nothing of the user's steps.
    EXPECT_NEAR (engine().quietTravel (low) - travelStart, norm ("lowGain") - lowStart, 1.0e-6);
    EXPECT_EQ (engine().quietTravel (input), 0.0);

    // The user's own steps still undo and redo around the drive.
    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_FALSE (engine().isDriveOn());
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_TRUE (processor->undoManager.canRedo());
    ASSERT_TRUE (processor->undoManager.redo());
    EXPECT_TRUE (engine().isDriveOn());
}

TEST_F (PadMotion, HandMovesAreUserStepsAndUndoBringsTheTargetsBack)
{
    axes ({ "lowGain" });
    tick();
    setNorm ("lowGain", 0.2f); // where the knob stood, away from the dot
    processor->flushParameterState();
    processor->undoManager.clearUndoHistory();

    processor->undoManager.beginNewTransaction ("DRAG");
    engine().held = true;
    engine().beginTouch();
    setNorm ("padX", 0.9f);
    tick();
    engine().held = false;
    engine().endTouch();
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.9f);
    EXPECT_EQ (history(), juce::StringArray ({ "DRAG", "|" }));

    ASSERT_TRUE (processor->undoManager.undo());
    tick();
    tick();
    EXPECT_FLOAT_EQ (norm ("padX"), 0.5f);
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.2f) << "the restored dot moved the target again";
}

TEST_F (PadMotion, ARestoredStateMovesNoTargetAndResynchronises)
{
    axes ({ "lowGain" });
    setNorm ("padX", 0.3f);
    tick();
    ASSERT_TRUE (engine().touching);
    auto state = processor->makeStateTree();
    state.getChildWithProperty ("id", "padX").setProperty ("value", 0.8f, nullptr);
    state.getChildWithProperty ("id", "lowGain").setProperty ("value", -6.0f, nullptr);

    PadGestureCounter low (param ("lowGain"));
    ASSERT_TRUE (processor->restoreStateTree (state));
    tick();
    EXPECT_FALSE (engine().touching);
    EXPECT_EQ (low.ends, 1);
    EXPECT_FLOAT_EQ (value ("lowGain"), -6.0f);
    EXPECT_FLOAT_EQ (engine().centre[0], 0.8f);
    EXPECT_FLOAT_EQ (engine().last[0], 0.8f);
    tick();
    EXPECT_FLOAT_EQ (value ("lowGain"), -6.0f);
}

TEST_F (PadMotion, SwitchingDriveIsOneStepAndAnchorsAtTheDot)
{
    setNorm ("padX", 0.2f);
    setNorm ("padY", 0.7f);
    tick();
    processor->undoManager.clearUndoHistory();
    engine().phase = 3.3;
    engine().driftQuarter = 7;
    processor->undoManager.beginNewTransaction ("ON");
    engine().setDrive (true);
    processor->undoManager.beginNewTransaction ("AGAIN");
    engine().setDrive (true); // already on: nothing
    EXPECT_EQ (processor->undoManager.getUndoDescriptions(), juce::StringArray ("ON"));
    EXPECT_FLOAT_EQ (engine().centre[0], 0.2f);
    EXPECT_FLOAT_EQ (engine().centre[1], 0.7f);
    EXPECT_EQ (engine().phase, 0.0);
    EXPECT_EQ (engine().driftQuarter, -1);
}

// The Auto-Master sets every parameter, the pad's Z to 0 among them. With the pad at its start
// template (Z moves the mid bell) and Z moved, that must neither move the bell nor any other
// value it set: the pad's point follows the bell instead.
TEST_F (PadMotion, TheAutoMastersValuesStayAndThePadFollowsThem)
{
    ASSERT_EQ (engine().templateName(), "WARMTH AND AIR");
    ASSERT_EQ (engine().axisTarget (2), engine().target (2));
    tick();
    {
        const juce::ScopedValueSetter<bool> wheel (engine().byHand, true);
        setNorm ("padZ", 0.7f); // the Z ring, by hand
    }
    tick();
    ASSERT_FLOAT_EQ (norm ("midGain"), 0.7f);

    AnalysisResult song;
    song.seconds = 60.0;
    song.integratedLufs = -16.0f;
    song.peakDb = -3.0f;
    song.sideMidDb = -12.0f;
    song.lowSideMidDb = -20.0f;
    song.correlation = 0.8f;
    song.lowDb = -20.0f, song.midDb = -22.0f, song.highDb = -30.0f;
    const float bands[8] = { -10, -9, -4, -12, -14, -16, -20, -24 }; // a bump in the low mids
    std::copy (bands, bands + 8, song.bandDb);
    const auto result = Assistant::computeAutoMaster (song, 1, processor->apvts);
    ASSERT_TRUE (processor->applyAutoMaster (result));
    const float bell = value ("midGain");
    ASSERT_NE (bell, 0.0f);
    ASSERT_FLOAT_EQ (norm ("padZ"), 0.0f);

    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_FLOAT_EQ (value ("midGain"), bell);
    for (const auto& change : result.changes)
    {
        if (!change.paramId.startsWith ("pad"))
        {
            EXPECT_NEAR (value (change.paramId), change.to, 1.0e-4f) << change.paramId;
        }
    }
    EXPECT_FLOAT_EQ (norm ("padZ"), norm ("midGain")) << "the Z ring follows the bell";

    // The next wheel step moves the bell from where the Auto-Master put it.
    processor->flushParameterState();
    processor->undoManager.beginNewTransaction ("PAD  Z");
    {
        const juce::ScopedValueSetter<bool> wheel (engine().byHand, true);
        setNorm ("padZ", norm ("padZ") + 0.05f);
    }
    tick();
    EXPECT_NEAR (norm ("midGain"), param ("midGain").convertTo0to1 (bell) + 0.05f, 1.0e-5f);

    // Undo takes the wheel step and then the Auto-Master back exactly; the pad writes nothing after.
    processor->flushParameterState();
    ASSERT_TRUE (processor->undoManager.undo());
    ASSERT_TRUE (processor->undoManager.undo());
    tick();
    tick();
    EXPECT_FLOAT_EQ (norm ("midGain"), 0.7f);
    EXPECT_FLOAT_EQ (norm ("padZ"), 0.7f);
}

// A value set by anything but the pad stays through the pad's ticks, and in AXES the pad's
// point follows it. Changes that bring the pad's own values back (undo, A / B) are not followed.
TEST_F (PadMotion, ValuesSetElsewhereStayAndThePointFollowsThem)
{
    axes ({ "lowGain", "highGain", "midGain" });
    tick();
    auto handZ = [&] (float v)
    {
        const juce::ScopedValueSetter<bool> wheel (engine().byHand, true);
        setNorm ("padZ", v);
        tick();
        engine().endTouch();
    };
    auto ticks = [&]
    {
        for (int i = 0; i < 3; ++i)
            tick();
    };

    const struct
    {
        const char* name;
        std::function<void()> change;
        bool ownStep, follows;
    } elsewhere[] = {
        { "factory preset", [&] { processor->loadFactoryPreset (3); }, true, false }, // presets keep the pad
        { "module template",
          [&] {
              processor->applyModuleTemplate (0, { { "midGain", -2.5f } }, "T");
          },
          false, true },
        { "knob", [&] { userStep ("KNOB", "midGain", 0.35f); }, true, true },
        { "reset", [&] { processor->resetWithGesture (param ("midGain")); }, false, true },
    };
    for (const auto& [name, change, ownStep, follows] : elsewhere)
    {
        processor->flushParameterState();
        processor->undoManager.beginNewTransaction ("PAD  Z");
        handZ (0.9f);
        ASSERT_FLOAT_EQ (norm ("midGain"), 0.9f) << name;
        change();
        const float set = norm ("midGain");
        ASSERT_NE (set, 0.9f) << name;
        ticks();
        EXPECT_FLOAT_EQ (norm ("midGain"), set) << name;
        EXPECT_FLOAT_EQ (norm ("padZ"), follows ? set : 0.9f) << name << ": the ring";
        if (ownStep)
        {
            // The ring's follow belongs to the change's step: undo puts both back.
            processor->flushParameterState();
            ASSERT_TRUE (processor->undoManager.undo()) << name;
            ticks();
            EXPECT_FLOAT_EQ (norm ("midGain"), 0.9f) << name;
            EXPECT_FLOAT_EQ (norm ("padZ"), 0.9f) << name;
        }
    }

    // The ring placed away from its target, as a setting of the processor places it.
    userStep ("MID", "midGain", 0.1f);
    ticks();
    processor->setWithGesture (param ("padZ"), 0.0f);
    ticks();
    ASSERT_FLOAT_EQ (norm ("midGain"), 0.1f);
    ASSERT_FLOAT_EQ (norm ("padZ"), 0.0f);

    // Undo of a pad move and undo of a knob move each restore their own values; the pad then
    // writes nothing.
    processor->flushParameterState();
    processor->undoManager.beginNewTransaction ("PAD Z");
    handZ (0.6f);
    ASSERT_FLOAT_EQ (norm ("midGain"), 0.6f);
    userStep ("KNOB", "midGain", 0.35f);
    ticks();
    ASSERT_FLOAT_EQ (norm ("padZ"), 0.35f);
    processor->flushParameterState();
    ASSERT_TRUE (processor->undoManager.undo()); // the knob
    ticks();
    EXPECT_FLOAT_EQ (norm ("midGain"), 0.6f);
    ASSERT_TRUE (processor->undoManager.undo()); // the pad move
    ticks();
    EXPECT_FLOAT_EQ (norm ("midGain"), 0.1f);
    EXPECT_FLOAT_EQ (norm ("padZ"), 0.0f);

    // A / B brings each slot's pad and targets back as they were.
    processor->selectSlot (1);
    tick();
    userStep ("KNOB", "midGain", 0.2f);
    ticks();
    ASSERT_FLOAT_EQ (norm ("padZ"), 0.2f);
    processor->selectSlot (0);
    ticks();
    EXPECT_FLOAT_EQ (norm ("midGain"), 0.1f);
    EXPECT_FLOAT_EQ (norm ("padZ"), 0.0f);
    processor->selectSlot (1);
    ticks();
    EXPECT_FLOAT_EQ (norm ("midGain"), 0.2f);
    EXPECT_FLOAT_EQ (norm ("padZ"), 0.2f);
}

TEST_F (PadMotion, DrivesWritesReachTheStoredValuesAndAChangeFromElsewhereItsOwnStep)
{
    axes ({ "lowGain", "highGain" });
    engine().setDrive (true);
    auto drive = [this] (int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            engine().lastTickMs = juce::Time::getMillisecondCounterHiRes() - 40.0;
            tick();
        }
    };
    // The stored values follow the driven ones at once, also in a tree a loaded state brought.
    for (int round = 0; round < 2; ++round)
    {
        if (round == 1)
        {
            ASSERT_TRUE (processor->restoreStateTree (processor->makeStateTree()));
        }
        const float before = value ("lowGain");
        drive (6);
        ASSERT_NE (value ("lowGain"), before) << round;
        for (auto* id : { "padX", "padY", "lowGain", "highGain" })
            EXPECT_EQ ((float) processor->apvts.state.getChildWithProperty ("id", id).getProperty ("value"),
                       value (id))
                << id << " " << round;
    }

    // A change from elsewhere, not yet written into the history when DRIVE writes next, is
    // written into the step open then.
    processor->flushParameterState();
    processor->undoManager.beginNewTransaction ("KNOB");
    setNorm ("inputGain", 0.8f);
    drive (1);
    EXPECT_TRUE (processor->undoManager.getUndoDescriptions().contains ("KNOB"));
}
