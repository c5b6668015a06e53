#include "dsp/LoudnessMeter.h"
#include "presets/MasterPresets.h"
#include "tests/dsp/DspTestSignals.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/engine/ProcessorHarness.h"
#include "tests/dsp/ProgrammeSignal.h"
#include "tests/support/Ebur128.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Programme.h"

#include <climits>
#include <iostream>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;

class BackgroundTasks : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->prepareToPlay (rate, 512);

        // What the analysis meter reads for a tone of nominal loudness -18, so that the
        // tones below measure exactly the loudness a case names.
        qx::LoudnessMeter meter;
        meter.prepare (rate);
        const auto tone = makeTone (-18.0f, 3.0);
        meter.process (tone.getReadPointer (0), tone.getReadPointer (1), tone.getNumSamples());
        meterOffset = meter.integrated.load() + 18.0f;
    }

    // 1 kHz in both channels: a peak of x dBFS is a loudness of x LUFS.
    static juce::AudioBuffer<float> makeTone (float lufs, double seconds)
    {
        return harness::makeSignal ((int) (seconds * rate),
                                    [=] (int i, int)
                                    {
                                        return harness::dbToGain (lufs) *
                                               (float) std::sin (2.0 * juce::MathConstants<double>::pi *
                                                                 1000.0 * i / rate);
                                    });
    }

    float meterOffset = 0.0f;

    int64_t restartDelay() const { return (int64_t) (0.5 * rate); }

    // Lets more than half a second pass since the last change and lets the restart happen.
    void settle()
    {
        processor->samplesProcessed += restartDelay() + 1;
        processor->runBackgroundTasks();
    }

    // Queues `seconds` of a 1 kHz stereo sine whose loudness is `lufs` into the output analysis.
    void playOutput (float lufs, double seconds)
    {
        const auto tone = makeTone (lufs - meterOffset, seconds);
        const int n = tone.getNumSamples();
        for (int start = 0; start < n; start += 4096)
        {
            const int len = std::min (4096, n - start);
            processor->outputAnalyzer.push (tone.getReadPointer (0, start), tone.getReadPointer (1, start),
                                            len);
            processor->outputAnalyzer.pump (150.0f, 4000.0f);
        }
    }

    static double energyOf (float lufs) { return std::pow (10.0, (lufs + 0.691) / 10.0); }

    // 100 ms loudness blocks as the audio thread hands them over, at consecutive positions. The
    // level steps about the loudness named second by second, in balanced pairs (up by 0.5 to
    // 1.5 LU, down by as much energy) of a fixed random size and order: any two seconds carry
    // the loudness named, and the song differs from itself shifted, so a song played twice is
    // known whole.
    int64_t blockEnd = 0;
    int heardBlock = 0;
    static float stepOf (int block)
    {
        const int second = (block / 10) % 60;
        uint32_t hash = (uint32_t) (second / 2 + 1) * 0x9e3779b9u;
        hash = (hash ^ (hash >> 16)) * 0x85ebca6bu;
        hash = (hash ^ (hash >> 13)) * 0xc2b2ae35u;
        hash ^= hash >> 16;
        const double up = 0.5 + (double) ((hash >> 8) % 101) / 100.0;
        const bool upFirst = ((hash >> 20) & 1u) != 0;
        return (second % 2 == 0) == upFirst ? (float) up
                                            : (float) (10.0 * std::log10 (2.0 - std::pow (10.0, up / 10.0)));
    }
    void song (float inputLufs, double seconds)
    {
        const int size = (int) (0.1 * rate);
        for (int k = 0; k < (int) std::lround (seconds * 10.0); ++k)
            processor->songLoudness.addSongBlock (energyOf (inputLufs + stepOf (k)), blockEnd += size, size);
    }
    // The song once more from its start and on: now it is known whole.
    void songAgain (float inputLufs, double seconds)
    {
        song (inputLufs, seconds);
        song (inputLufs, 1.0);
        ASSERT_TRUE (processor->songLoudness.songIsWhole());
    }
    void hear (float inputLufs, float outputLufs, double seconds)
    {
        const int size = (int) (0.1 * rate);
        for (int k = 0; k < (int) std::lround (seconds * 10.0); ++k, ++heardBlock)
            processor->songLoudness.addHeardBlock (energyOf (inputLufs + stepOf (heardBlock)),
                                                   energyOf (outputLufs + stepOf (heardBlock)),
                                                   blockEnd += size, size);
    }

    // One loudness pass as the timer makes it: the restart after the last change, the song's
    // -24 LUFS input heard at the given output loudness, then the tick that reads it.
    void pass (float lufs, double seconds = 10.5)
    {
        settle();
        hear (-24.0f, lufs, seconds);
        processor->runBackgroundTasks();
    }

    // The rest of the 60 s song after a pass of 8.5 s, heard at the same settings.
    void hearRestOfSong (float outputLufs)
    {
        hear (-24.0f, outputLufs, 52.0);
        processor->runBackgroundTasks();
    }

    void startPasses (float limGain, float target)
    {
        set ("limGain", limGain);
        set ("targetLufs", target);
        song (-24.0f, 60.0);
        songAgain (-24.0f, 60.0);
        processor->autoLoudnessActive = true;
        processor->autoLoudnessPass = 0;
    }
};
} // namespace

TEST_F (BackgroundTasks, MidiLearnCompletionSavesTheMapAndNamesTheLink)
{
    const int key = 7;                      // channel 1, controller 7
    processor->midiMap->slots[key] = 4 + 1; // lowGain
    processor->midiMap->lastLearned = key + 1;
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->statusLine, "MIDI  |  LOW GAIN  <  CC 7, CHANNEL 1");
    EXPECT_TRUE (quor::MidiMap::defaultFile().existsAsFile());
    EXPECT_EQ (processor->midiMap->lastLearned.load(), 0);

    // Handled once: the next tick leaves the status alone.
    processor->statusLine = "other";
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->statusLine, "other");
}

TEST_F (BackgroundTasks, ProgramChangeLoadsTheFactoryPreset)
{
    const auto& presets = quor::master::getFactoryPresets();
    processor->midiMap->pendingProgram = 3;
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->factoryIndex.load(), 3);
    EXPECT_EQ (processor->statusLine, "MIDI  |  PROGRAM 3  |  " + presets[3].name.toUpperCase());
    EXPECT_EQ (processor->midiMap->pendingProgram.load(), -1);

    processor->statusLine = "";
    processor->midiMap->pendingProgram = 126;
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->factoryIndex.load(), 3);
    EXPECT_TRUE (processor->statusLine.isEmpty());
}

TEST_F (BackgroundTasks, NextAndPreviousPresetWrapAround)
{
    const int n = processor->getNumPrograms();
    ASSERT_EQ (n, 125);
    struct Case
    {
        int from, action, expected;
    };
    const Case cases[] = {
        { 0, 1, 124 },
        { 124, 0, 0 },
        { -1, 0, 0 },
        { -1, 1, 123 },
        { 5, 0, 6 },
        { 5, 1, 4 },
        { INT_MAX, 0, (int) (((int64_t) INT_MAX + 1) % 125) },
    };
    const auto& presets = quor::master::getFactoryPresets();
    for (const auto& c : cases)
    {
        processor->factoryIndex = c.from;
        processor->midiMap->pendingAction = c.action;
        processor->runBackgroundTasks();
        EXPECT_EQ (processor->factoryIndex.load(), c.expected) << c.from << " " << c.action;
        EXPECT_EQ (processor->statusLine, "MIDI  |  " + presets[(size_t) c.expected].name.toUpperCase());
    }

    // An index that wraps to nothing loads nothing but still reports.
    processor->factoryIndex = -300;
    processor->currentPresetName = "Mine";
    processor->midiMap->pendingAction = 0;
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->factoryIndex.load(), -300);
    EXPECT_EQ (processor->statusLine, "MIDI  |  MINE");
}

TEST_F (BackgroundTasks, ABActionSwitchesSlotsAndOtherActionsDoNothing)
{
    processor->midiMap->pendingAction = 2;
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->currentSlot, 1);
    EXPECT_EQ (processor->statusLine, "MIDI  |  A / B  |  B  |  HISTORY CLEARED");
    processor->midiMap->pendingAction = 2;
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->statusLine, "MIDI  |  A / B  |  A  |  HISTORY CLEARED");

    processor->statusLine = "";
    processor->midiMap->pendingAction = 7;
    processor->runBackgroundTasks();
    EXPECT_TRUE (processor->statusLine.isEmpty());
    EXPECT_EQ (processor->currentSlot, 0);
}

TEST_F (BackgroundTasks, OutputAnalysisRestartsHalfASecondAfterAChange)
{
    settle();
    playOutput (-20.0f, 3.0);
    ASSERT_GT (processor->outputAnalyzer.getResult().seconds, 2.0);

    const auto stamp = processor->samplesProcessed.load();
    set ("width", 120.0f);
    EXPECT_TRUE (processor->analysisResetPending.load());

    processor->samplesProcessed = stamp + (int64_t) (0.4 * rate);
    processor->runBackgroundTasks();
    EXPECT_TRUE (processor->analysisResetPending.load());
    EXPECT_GT (processor->outputAnalyzer.getResult().seconds, 2.0);

    processor->samplesProcessed = stamp + (int64_t) (0.6 * rate);
    processor->runBackgroundTasks();
    EXPECT_FALSE (processor->analysisResetPending.load());
    EXPECT_EQ (processor->outputAnalyzer.getResult().seconds, 0.0);

    // A monitor switch is not a change of the sound being analysed.
    set ("bypass", 1.0f);
    EXPECT_FALSE (processor->analysisResetPending.load());
}

TEST_F (BackgroundTasks, GainReductionIsSampledOnlyWhileTheOutputSounds)
{
    settle();
    processor->limiterReductionDb = 3.0f;
    processor->outputLoudness.momentary = -60.0f;
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->limiterGrCount, 0);
    processor->outputLoudness.momentary = -20.0f;
    processor->runBackgroundTasks();
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->limiterGrCount, 2);
    EXPECT_DOUBLE_EQ (processor->limiterGrSum, 6.0);

    set ("width", 90.0f);
    settle();
    EXPECT_EQ (processor->limiterGrCount, 0);
    EXPECT_EQ (processor->limiterGrSum, 0.0);
}

TEST_F (BackgroundTasks, LoudnessPassesTakeSecantSteps)
{
    startPasses (2.0f, -14.0f);

    // Not before 10 s heard on the first pass.
    settle();
    hear (-24.0f, -18.0f, 6.0);
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->autoLoudnessPass, 0);

    pass (-18.0f);
    EXPECT_EQ (processor->autoLoudnessPass, 1);
    EXPECT_FLOAT_EQ (value ("limGain"), 6.0f);
    EXPECT_EQ (
        processor->statusLine,
        "Fine-tuning loudness (pass 1): the whole song (60 s) predicts -18.0 LUFS, limiter gain now 6.0 dB. "
        "Keep playing...");
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "LOUDNESS MATCH");
    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_FLOAT_EQ (value ("limGain"), 2.0f);
    ASSERT_TRUE (processor->undoManager.redo());
    EXPECT_FLOAT_EQ (value ("limGain"), 6.0f);
    EXPECT_TRUE (processor->inputLoudness.resetRequest.load());

    // Slope (-15 + 18) / (6 - 2) = 0.75: 6 + 1 / 0.75 = 7.33, stored on its 0.1 dB step.
    pass (-15.0f, 8.5);
    EXPECT_EQ (processor->autoLoudnessPass, 2);
    EXPECT_NEAR (value ("limGain"), 7.3f, 1.0e-4f);

    // Predicted within 0.2 LU: no more passes, but no claim before the song has played whole.
    pass (-14.1f, 8.5);
    EXPECT_TRUE (processor->autoLoudnessActive);
    EXPECT_EQ (processor->autoLoudnessPass, 2);
    EXPECT_EQ (
        processor->statusLine,
        "Checking loudness: the whole song (60 s) predicts -14.1 LUFS, 0.1 LU below the target; measured "
        "-14.0 LUFS over 8 s since the last change. Keep playing the whole song...");
    // A pause as long as the song measures nothing of it.
    hear (-100.0f, -100.0f, 60.0);
    processor->runBackgroundTasks();
    EXPECT_TRUE (processor->autoLoudnessActive);
    hearRestOfSong (-14.1f);
    EXPECT_FALSE (processor->autoLoudnessActive);
    EXPECT_EQ (
        processor->statusLine,
        "Loudness on target: -14.1 LUFS over the whole song (60 s) with limiter gain 7.3 dB. Assistant "
        "suggestions follow shortly.");
}

TEST_F (BackgroundTasks, PassesStopEarlyOnlyCloseToTheTargetAndClaimItOnlyMeasured)
{
    struct Case
    {
        float second, third; // predictions after passes 1 and 2
        float rest;          // the rest of the song as it then plays
        int passes;
        bool active;
        const char* status;
    };
    // Pass 1: 2 -> 6 dB from -18. Within 0.2 LU the passes stop predicting; at 0.4 LU they go on.
    // Then the whole song is measured: within 0.25 LU it is on target, further off it gets a pass
    // from the measurement.
    const Case cases[] = {
        { -14.12f, 0.0f, -14.12f, 1, false, "Loudness on target: -14.1 LUFS over the whole song (60 s)" },
        { -14.4f, -14.18f, -14.18f, 2, false, "Loudness on target: -14.2 LUFS over the whole song (60 s)" },
        // Predicted on target, but the song measures 0.3 or 0.5 LU under: a pass from the measurement.
        { -14.1f, 0.0f, -14.4f, 2, true,
          "Fine-tuning loudness (pass 2): measured -14.4 LUFS over the whole song (60 s)" },
        { -14.1f, 0.0f, -14.6f, 2, true,
          "Fine-tuning loudness (pass 2): measured -14.5 LUFS over the whole song (60 s)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rest);
        SetUp();
        startPasses (2.0f, -14.0f);
        pass (-18.0f);
        pass (c.second, 8.5);
        float last = c.second;
        if (c.third != 0.0f)
        {
            EXPECT_EQ (processor->autoLoudnessPass, 2) << c.second;
            pass (c.third, 8.5);
            last = c.third;
        }
        EXPECT_TRUE (processor->autoLoudnessActive);
        EXPECT_TRUE (processor->statusLine.startsWith ("Checking loudness: the whole song (60 s) predicts " +
                                                       juce::String ((double) last, 1) + " LUFS"))
            << processor->statusLine;
        hearRestOfSong (c.rest);
        EXPECT_EQ (processor->autoLoudnessActive, c.active);
        EXPECT_EQ (processor->autoLoudnessPass, c.passes);
        EXPECT_TRUE (processor->statusLine.startsWith (c.status)) << processor->statusLine;
    }
}

TEST_F (BackgroundTasks, PassesOnLevelsHeardFromLittleOfTheSongMoveWithCareOrWait)
{
    // Half the song at -24 LUFS, half at -30: the quiet half carries a fifth of its power.
    auto start = [this]
    {
        set ("limGain", 2.0f);
        set ("targetLufs", -14.0f);
        song (-24.0f, 30.0);
        song (-30.0f, 30.0);
        processor->autoLoudnessActive = true;
        processor->autoLoudnessPass = 0;
    };
    start();

    // The first pass comes after 10 s, as promised, but heard only on the loud half it moves no
    // more than 3 dB, though it predicts 4 LU under.
    pass (-16.0f);
    ASSERT_EQ (processor->autoLoudnessPass, 1);
    EXPECT_FLOAT_EQ (value ("limGain"), 5.0f);

    // The next waits until the levels heard at the new settings carry the song.
    settle();
    hear (-24.0f, -13.0f, 12.0);
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->autoLoudnessPass, 1);
    EXPECT_EQ (processor->statusLine,
               "Fine-tuning loudness: the levels heard since the last change cover 79 % of "
               "the song so far. Keep playing...");

    // The quiet part comes out 9 dB louder: the whole song predicts at -15.4 LUFS, not at the
    // -13 of the loud part heard first.
    hear (-30.0f, -21.0f, 3.0);
    processor->runBackgroundTasks();
    ASSERT_EQ (processor->autoLoudnessPass, 2);
    const double whole = 10.0 * std::log10 ((energyOf (-13.0f) + energyOf (-21.0f)) / 2.0) - 0.691;
    const juce::String passText ("Fine-tuning loudness (pass 2): the song so far (60 s) predicts ");
    ASSERT_TRUE (processor->statusLine.startsWith (passText)) << processor->statusLine;
    EXPECT_NEAR (processor->statusLine.substring (passText.length()).getDoubleValue(), whole, 0.15);
    EXPECT_GT (value ("limGain"), 5.0f);

    // After 30 s at the same settings a pass goes ahead on what there is.
    SetUp();
    start();
    pass (-16.0f);
    settle();
    hear (-24.0f, -13.0f, 29.0);
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->autoLoudnessPass, 1);
    hear (-24.0f, -13.0f, 1.0);
    processor->runBackgroundTasks();
    EXPECT_EQ (processor->autoLoudnessPass, 2);
}

TEST_F (BackgroundTasks, SlopeIsLimitedAndSmallStepsKeepTheFirstGuess)
{
    struct Case
    {
        float secondLufs;
        float expectedGain;
    };
    // First pass: 2 -> 6 dB from -18 LUFS. Second measurements give slopes of 0.1 (raised to
    // 0.25, and the step of 14.4 dB it asks for held to twice the 4 dB move measured) and 2
    // (lowered to 1).
    const Case cases[] = { { -17.6f, 6.0f + 2.0f * 4.0f }, { -10.0f, 6.0f - 4.0f } };
    for (const auto& c : cases)
    {
        SetUp();
        startPasses (2.0f, -14.0f);
        pass (-18.0f);
        pass (c.secondLufs, 8.5);
        EXPECT_NEAR (value ("limGain"), std::min (24.0f, c.expectedGain), 0.051f) << c.secondLufs;
    }

    // A gain step of 0.1 dB or less keeps the slope at 1.
    SetUp();
    startPasses (2.0f, -14.0f);
    pass (-14.6f); // 2 -> 2.6
    set ("limGain", 2.05f);
    pass (-15.0f, 8.5);
    EXPECT_NEAR (value ("limGain"), 2.1f + 1.0f, 0.051f);
}

TEST_F (BackgroundTasks, PassesThatCannotReachTheTargetSaySo)
{
    // Needs more than 24 dB: the gain stops at its limit. That the target is out of reach is
    // said only once the whole song, measured at the limit, misses it.
    startPasses (20.0f, -14.0f);
    pass (-30.0f);
    EXPECT_FLOAT_EQ (value ("limGain"), 24.0f);
    EXPECT_TRUE (processor->autoLoudnessActive);
    pass (-26.0f, 8.5);
    EXPECT_TRUE (processor->autoLoudnessActive);
    hearRestOfSong (-26.0f);
    EXPECT_FALSE (processor->autoLoudnessActive);
    EXPECT_EQ (processor->statusLine,
               "Loudness can't reach the target: limiter gain at its limit of 24.0 dB, "
               "measured -26.0 LUFS over the whole song (60 s) for a target of -14.0 LUFS.");
    // Reached at the limit after all: on target, not out of reach.
    SetUp();
    startPasses (20.0f, -14.0f);
    pass (-30.0f);
    pass (-14.1f, 8.5);
    hearRestOfSong (-14.1f);
    EXPECT_TRUE (processor->statusLine.startsWith ("Loudness on target: -14.1 LUFS"))
        << processor->statusLine;

    // Louder than the target with the limiter gain at 0: the input gain turns the song down, as
    // one undo step with the limiter gain.
    SetUp();
    startPasses (2.0f, -14.0f);
    pass (-9.0f);
    EXPECT_FLOAT_EQ (value ("limGain"), 0.0f);
    EXPECT_FLOAT_EQ (value ("inputGain"), -3.0f);
    EXPECT_TRUE (processor->autoLoudnessActive);
    EXPECT_EQ (
        processor->statusLine,
        "Fine-tuning loudness (pass 1): the whole song (60 s) predicts -9.0 LUFS, input gain now -3.0 dB. "
        "Keep playing...");
    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_FLOAT_EQ (value ("limGain"), 2.0f);
    EXPECT_FLOAT_EQ (value ("inputGain"), 0.0f);
    ASSERT_TRUE (processor->undoManager.redo());
    // Slope 1: from -3 dB a prediction 1 LU quiet takes the level back up through the limiter gain.
    pass (-15.0f, 8.5);
    EXPECT_FLOAT_EQ (value ("inputGain"), -3.0f);
    EXPECT_NEAR (value ("limGain"), 1.0f, 1.0e-4f);

    // The input gain has a limit too.
    SetUp();
    startPasses (0.0f, -14.0f);
    set ("inputGain", -10.0f);
    pass (-11.0f);
    EXPECT_FLOAT_EQ (value ("inputGain"), -12.0f);
    pass (-13.0f, 8.5);
    hearRestOfSong (-13.0f);
    EXPECT_FALSE (processor->autoLoudnessActive);
    EXPECT_EQ (processor->statusLine,
               "Loudness can't reach the target: input gain at its limit of -12.0 dB, "
               "measured -13.0 LUFS over the whole song (60 s) for a target of -14.0 LUFS.");

    // Passes that do not arrive end, once the whole song is measured, without claiming success.
    SetUp();
    startPasses (2.0f, -14.0f);
    pass (-14.5f);
    for (int i = 1; i < 12; ++i)
        pass (-14.5f, 8.5);
    ASSERT_EQ (processor->autoLoudnessPass, 12);
    for (int measured = 13; measured <= 16; ++measured)
    {
        pass (-14.5f, 8.5);
        hearRestOfSong (-14.5f);
        ASSERT_EQ (processor->autoLoudnessPass, measured);
    }
    pass (-14.5f, 8.5);
    hearRestOfSong (-14.5f);
    EXPECT_FALSE (processor->autoLoudnessActive);
    EXPECT_EQ (
        processor->statusLine,
        "Loudness 0.5 LU below the target after 16 passes: measured -14.5 LUFS over the whole song (60 s) "
        "since the last change, limiter gain " +
            juce::String ((double) value ("limGain"), 1) + " dB.");
}

TEST_F (BackgroundTasks, AssistantRunsOnlyWhenItsAnalysisIsValid)
{
    // Thirty ticks hold exactly one assistant turn.
    auto runsWithin30Ticks = [this]
    {
        const int before = processor->suggestionGeneration;
        for (int i = 0; i < 30; ++i)
            processor->runBackgroundTasks();
        return processor->suggestionGeneration != before;
    };

    settle();
    EXPECT_FALSE (runsWithin30Ticks()) << "silence";

    playOutput (-30.0f, 5.0);
    EXPECT_FALSE (runsWithin30Ticks()) << "less than 8 s";

    playOutput (-30.0f, 4.0); // 9 s: enough for the assistant, not yet for a first loudness pass
    processor->autoLoudnessActive = true;
    EXPECT_FALSE (runsWithin30Ticks()) << "loudness passes running";
    processor->autoLoudnessActive = false;
    EXPECT_TRUE (runsWithin30Ticks());

    Assistant::Suggestion heard;
    heard.id = "width";
    heard.trying = true;
    processor->suggestions = { heard };
    EXPECT_FALSE (runsWithin30Ticks()) << "a suggestion is being heard";
    EXPECT_EQ (processor->suggestions.size(), 1u);
    processor->suggestions.clear();

    set ("width", 120.0f);
    EXPECT_FALSE (runsWithin30Ticks()) << "restart pending";
}

// As a user tries it: LISTEN over the whole song, APPLY, let the passes run while the song
// plays on from its start, then play it again and measure the whole output. The songs' sections
// differ by 6 LU and more, so a pass that took one section for the song would miss; one source is
// already louder than the target, so the level has to come down.
struct WholeSong
{
    const char* name;
    std::vector<programme::Section> sections;
    float levelDb;
    bool preLimited; // a loud finished master: soft-clipped before it reaches the processor
    int genre;
};

static std::vector<WholeSong> wholeSongs()
{
    using namespace programme;
    return {
        { "quiet intro, loud chorus", shortSong(), -10.0f, false, 0 },
        { "loud source above the target",
          { { 6.0, -6.0f, chords | hats },
            { 10.0, 0.0f, all },
            { 6.0, -4.0f, kick | bass | chords },
            { 6.0, 0.0f, all } },
          8.0f,
          true,
          0 },
        { "dense bright electronic",
          { { 4.0, -8.0f, kick | bass | hats },
            { 12.0, 0.0f, all | lead },
            { 4.0, -5.0f, hats | lead | chords },
            { 8.0, 0.0f, all | lead } },
          -8.0f,
          false,
          4 },
        { "sparse acoustic, wide dynamics",
          { { 8.0, -20.0f, chords },
            { 6.0, -12.0f, chords | bass },
            { 6.0, -2.0f, chords | bass | snare | hats },
            { 6.0, -18.0f, chords } },
          -6.0f,
          false,
          5 },
    };
}

static juce::AudioBuffer<float> renderWholeSong (const WholeSong& song)
{
    auto material = programme::render (rate, song.sections, song.levelDb);
    if (song.preLimited)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < material.getNumSamples(); ++i)
                material.setSample (ch, i, 0.95f * std::tanh (material.getSample (ch, i) / 0.95f));
    return material;
}

// What LISTEN heard: the whole song, or a stretch of it from `from` (the song then plays on from
// there and loops, so the rest of it comes only after APPLY).
struct Listen
{
    const char* name;
    int song;
    double from, seconds; // seconds 0: the whole song
};

static std::vector<Listen> listens()
{
    return {
        { "QuietIntro", 0, 0.0, 0.0 },
        { "LoudSource", 1, 0.0, 0.0 },
        { "DenseElectronic", 2, 0.0, 0.0 },
        { "SparseAcoustic", 3, 0.0, 0.0 },
        // Only the quiet intro, only the loud chorus, only a loud stretch of a loud song.
        { "QuietIntroListenedFirst10s", 0, 0.0, 10.0 },
        { "LoudChorusListened10s", 0, 8.0, 10.0 },
        { "DenseElectronicLoudStretch12s", 2, 4.0, 12.0 },
        { "SparseAcousticQuietStart11s", 3, 0.0, 11.0 },
    };
}

// One listen per test, so the runner can play them side by side.
class AutoMasterWholeSong : public BackgroundTasks, public ::testing::WithParamInterface<int>
{
};

TEST_P (AutoMasterWholeSong, LoudnessPassesBringTheWholeSongOntoTheTarget)
{
    const auto listen = listens()[(size_t) GetParam()];
    const auto song = wholeSongs()[(size_t) listen.song];
    SCOPED_TRACE (song.name);
    const auto material = renderWholeSong (song);
    const int length = material.getNumSamples();
    const int blockSize = 480;
    const int ticksEvery = (int) (0.05 * rate);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int sinceTick = 0, position = 0;
    std::vector<float> outLeft, outRight;
    auto play = [&] (double seconds, bool record)
    {
        for (int done = 0; done < (int) (seconds * rate); done += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, material.getSample (ch, (position + i) % length));
            position = (position + blockSize) % length;
            processor->processBlock (block, midi);
            if (record)
            {
                outLeft.insert (outLeft.end(), block.getReadPointer (0),
                                block.getReadPointer (0) + blockSize);
                outRight.insert (outRight.end(), block.getReadPointer (1),
                                 block.getReadPointer (1) + blockSize);
            }
            if ((sinceTick += blockSize) >= ticksEvery)
            {
                sinceTick -= ticksEvery;
                processor->runBackgroundTasks();
            }
        }
    };
    const double songSeconds = (double) length / rate;
    const auto source = qdtest::ebur128Measure (material.getReadPointer (0), material.getReadPointer (1),
                                                (size_t) length, rate);

    processor->genreIndex = song.genre;
    position = (int) (listen.from * rate);
    processor->startListening();
    play (listen.seconds > 0.0 ? listen.seconds : songSeconds, false);
    processor->inputAnalyzer.pump (150.0f, 4000.0f);
    const auto input = processor->inputAnalyzer.getResult();
    processor->listening = false;
    const auto autoMaster = Assistant::computeAutoMaster (input, song.genre, processor->apvts);
    ASSERT_TRUE (processor->applyAutoMaster (autoMaster));
    const float target = value ("targetLufs");

    double played = 0.0;
    // The prediction on which the passes stopped and began to measure the song.
    qx::SongLoudnessModel::Prediction last;
    bool checking = false;
    while (processor->autoLoudnessActive && played < 8.0 * songSeconds)
    {
        play (1.0, false);
        played += 1.0;
        const bool nowChecking = processor->statusLine.startsWith ("Checking loudness");
        if (nowChecking && !checking)
            last = processor->songLoudness.predict();
        checking = nowChecking;
    }
    EXPECT_FALSE (processor->autoLoudnessActive) << processor->statusLine;
    const auto status = processor->statusLine;

    // The whole song again, from its start, measured as a listener would.
    play ((double) (length - position) / rate, false);
    const size_t warm = outLeft.size();
    play (songSeconds, true);
    std::vector<float> l (outLeft.begin() + (long) warm, outLeft.end()),
        r (outRight.begin() + (long) warm, outRight.end());
    qx::LoudnessMeter meter;
    meter.prepare (rate);
    meter.process (l.data(), r.data(), (int) l.size());
    const float whole = meter.integrated.load();
    EXPECT_NEAR (whole, target, 0.3f) << "input " << input.integratedLufs << ", " << status;
    ASSERT_TRUE (last.valid) << "the passes never checked the song: " << status;
    // What the passes predicted of the song at the settings they left it with.
    EXPECT_NEAR (last.lufs, whole, 0.3f) << status;
    // The claim and its figure are those of the song as it plays.
    const juce::String claim ("Loudness on target: ");
    ASSERT_TRUE (status.startsWith (claim)) << status;
    EXPECT_NEAR (status.substring (claim.length()).getFloatValue(), whole, 0.15f) << status;
    EXPECT_LE (processor->truePeakHoldDb.load(), value ("limCeiling") + 0.01f);
#if QD_HAVE_EBUR128
    const float ceiling = harness::dbToGain (value ("limCeiling"));
    const float floor = 0.5f * ceiling; // no inter-sample peak rises 6 dB over its neighbours here
    const double reference = std::max (dsptest::truePeak16x (l, floor), dsptest::truePeak16x (r, floor));
    // Measured as distributors measure: libebur128's integrated loudness and true peak.
    const auto ref = qdtest::ebur128Measure (l.data(), r.data(), l.size(), rate);
    EXPECT_NEAR (ref.integratedLufs, target, 0.3);
    // The ceiling holds by the meter distributors check with and by the fine reference.
    EXPECT_LE (ref.truePeak, (double) ceiling);
    EXPECT_LE (reference, (double) ceiling);
    std::cout << song.name << ": source " << source.integratedLufs << " LUFS, whole song " << whole
              << " LUFS (libebur128 " << ref.integratedLufs << "), predicted " << last.lufs << ", true peak "
              << 20.0 * std::log10 (ref.truePeak) << " dBTP, " << processor->autoLoudnessPass << " passes, "
              << played << " s, input gain " << value ("inputGain") << ", limiter gain " << value ("limGain")
              << ", " << status << "\n";
#endif
}

static std::string wholeSongName (const ::testing::TestParamInfo<int>& info)
{
    return listens()[(size_t) info.param].name;
}

INSTANTIATE_TEST_SUITE_P (Songs, AutoMasterWholeSong, ::testing::Range (0, (int) listens().size()),
                          wholeSongName);

// LISTEN pressed again, while listening or after a cancel, starts a new song: the loud song of
// the first LISTEN does not mix into the prediction for the quieter one listened to next.
TEST_F (BackgroundTasks, ListeningAgainStartsANewSong)
{
    using namespace programme;
    const auto loud = render (rate, { { 4.0, -6.0f, chords | hats }, { 6.0, 0.0f, all } }, -6.0f, 7);
    const auto quiet =
        render (rate, { { 4.0, -14.0f, chords }, { 4.0, -8.0f, kick | bass | hats } }, -12.0f, 11);
    const int blockSize = 480;
    const int latency = processor->getLatencySamples();

    // Plays the whole buffer with a tick every 50 ms; returns the output.
    auto play = [&] (const juce::AudioBuffer<float>& in)
    {
        juce::AudioBuffer<float> out (2, in.getNumSamples());
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int sinceTick = 0;
        for (int start = 0; start + blockSize <= in.getNumSamples(); start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, in, ch, start, blockSize);
            processor->processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, blockSize);
            if ((sinceTick += blockSize) >= (int) (0.05 * rate))
            {
                sinceTick = 0;
                processor->runBackgroundTasks();
            }
        }
        processor->runBackgroundTasks();
        return out;
    };

    for (bool cancelFirst : { false, true })
    {
        SetUp();
        processor->startListening();
        play (loud);
        const auto first = processor->songLoudness.predict();
        ASSERT_TRUE (first.valid);

        if (cancelFirst)
            processor->listening = false;
        processor->startListening();
        const auto out = play (quiet);
        const auto second = processor->songLoudness.predict();
        ASSERT_TRUE (second.valid);

        // What the chain really made of the quiet song, at the same settings.
        qx::LoudnessMeter meter;
        meter.prepare (rate);
        meter.process (out.getReadPointer (0, latency), out.getReadPointer (1, latency),
                       out.getNumSamples() - latency);
        const float measured = meter.integrated.load();
        EXPECT_NEAR (second.lufs, measured, 0.5f) << "cancel first " << cancelFirst;
        EXPECT_GT (first.lufs - second.lufs, 4.0f) << "cancel first " << cancelFirst;
    }
}

// A device that stops calling (JACK skips its client while none of its ports is connected)
// leaves no block to say the input went silent: the processor's own tick lets the meters and
// the scope fall once no block has come for a while, and the next block is measured again.
TEST_F (BackgroundTasks, MetersFallWhenTheDeviceStopsCalling)
{
    qdtest::playProgramme (*processor, 2.0);
    auto loud = [this]
    {
        return processor->outputPeakDb[0].load() > -40.0f && processor->inputPeakDb[1].load() > -40.0f &&
               processor->outputLoudness.momentary.load() > -40.0f &&
               processor->outputLoudness.shortTerm.load() > -40.0f &&
               std::abs (processor->scope[1][100].load()) + std::abs (processor->scope[1][2000].load()) >
                   0.0f;
    };
    ASSERT_TRUE (loud());

    // Within the stall time the last block's values stand.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_TRUE (loud());

    EXPECT_TRUE (qdtest::waitFor (
        [this] {
            return processor->outputPeakDb[0].load() <= -100.0f &&
                   processor->inputPeakDb[1].load() <= -100.0f;
        },
        3000));
    EXPECT_EQ (processor->limiterReductionDb.load(), 0.0f);
    EXPECT_EQ (processor->outputLoudness.momentary.load(), -100.0f);
    EXPECT_EQ (processor->inputLoudness.shortTerm.load(), -100.0f);
    for (int i = 0; i < 4096; i += 97)
        EXPECT_EQ (processor->scope[1][i].load(), 0.0f);
    // The integrated loudness is the song's so far: it stays.
    EXPECT_GT (processor->outputLoudness.integrated.load(), -40.0f);

    qdtest::playProgramme (*processor, 0.5);
    EXPECT_GT (processor->outputPeakDb[0].load(), -40.0f);
}
