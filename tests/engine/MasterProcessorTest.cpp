/*
 * Checks the processor through its observable state: what it holds right after construction, and
 * how program changes, bus layouts, parameter edits and meter resets alter that state. Tests that
 * need a processor build their own, so nothing carries over in memory. The disk is shared, though.
 * Two tests touch the default MIDI map file, which a processor reads while it is being
 * constructed, so the file has to be put in place or removed before the processor is built.
 */
#include "engine/MasterProcessor.h"
#include "engine/MidiMap.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Buses are added in list order. An empty list gives a layout with no bus at all, which is not the
// same as one bus set to disabled(); the layout test passes both.
juce::AudioProcessor::BusesLayout layoutOf (std::initializer_list<Set> ins, std::initializer_list<Set> outs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (auto& s : ins)
        layout.inputBuses.add (s);
    for (auto& s : outs)
        layout.outputBuses.add (s);
    return layout;
}
} // namespace

TEST (MasterProcessorShell, FreshProcessorState)
{
    MasterProcessor p;
    EXPECT_EQ (p.getName(), "QUOR DAZURE");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.currentPresetName, "Default (Flat)");
    EXPECT_EQ (p.genreIndex.load(), 0);
    for (int ch = 0; ch < 2; ++ch)
    {
        // Peak meters rest at a floor of -100 dB, while the reduction meters below rest at 0 dB,
        // meaning no gain is being taken away.
        EXPECT_EQ (p.inputPeakDb[ch].load(), -100.0f);
        EXPECT_EQ (p.outputPeakDb[ch].load(), -100.0f);
    }
    EXPECT_EQ (p.glueReductionDb.load(), 0.0f);
    EXPECT_EQ (p.limiterReductionDb.load(), 0.0f);
    for (auto& band : p.bandReductionDb)
        EXPECT_EQ (band.load(), 0.0f);
    EXPECT_EQ (p.truePeakHoldDb.load(), -100.0f);
    EXPECT_EQ (p.currentSlot, 0);
    // Slot 0 is the current one, yet neither slot holds a valid state at the start.
    EXPECT_FALSE (p.abSlots[0].isValid());
    EXPECT_FALSE (p.abSlots[1].isValid());
    EXPECT_TRUE (p.statusLine.isEmpty());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.midiChannel.load(), 0);
    EXPECT_EQ (p.midiOutChannel.load(), 1);
    EXPECT_TRUE (p.programChangeOn.load());
    EXPECT_FALSE (p.midiThru.load());
}

TEST (MasterProcessorShell, ProgramIndicesOutsideTheListChangeNothing)
{
    MasterProcessor p;
    const int count = p.getNumPrograms();
    ASSERT_EQ (count, 125);
    // One below the list, the first index past its end (125) and one far past it (225). Limiting a
    // large index to the last program would show up here as 124 instead of 0.
    for (int index : { -1, count, count + 100 })
    {
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 0) << index;
        EXPECT_EQ (p.currentPresetName, "Default (Flat)");
        EXPECT_TRUE (p.getProgramName (index).isEmpty()) << index;
    }
    EXPECT_FALSE (p.getProgramName (0).isEmpty());
}

TEST (MasterProcessorShell, OnlyStereoInAndOutIsSupported)
{
    MasterProcessor p;
    const Set stereo = Set::stereo(), mono = Set::mono(), off = Set::disabled();
    const std::tuple<juce::AudioProcessor::BusesLayout, bool> cases[] = {
        { layoutOf ({ stereo }, { stereo }), true },
        { layoutOf ({ mono }, { stereo }), false },
        { layoutOf ({ stereo }, { mono }), false },
        { layoutOf ({}, { stereo }), false },
        { layoutOf ({ stereo }, {}), false },
        { layoutOf ({ off }, { stereo }), false },
        { layoutOf ({ Set::createLCR() }, { stereo }), false },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (p.checkBusesLayoutSupported (std::get<0> (cases[i])), std::get<1> (cases[i])) << i;
    // The layout queries above do not apply anything, so these are still the default buses the
    // processor was built with.
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (MasterProcessorShell, ListenedParametersFlagAnAnalysisRestart)
{
    const std::pair<const char*, bool> cases[] = {
        { "targetLufs", true },  { "width", true },      { "inputGain", true },
        { "eqOn", true },        { "limRelease", true }, { "bypass", false },
        { "levelMatch", false }, { "padX", false },      { "padW", false },
    };
    for (auto [id, listened] : cases)
    {
        // A new processor for each row, because a flag raised by an earlier parameter would hide a
        // later one that fails to raise it.
        MasterProcessor p;
        // A non-zero position, so that a recorded restart point can be told apart from the initial
        // 0.
        p.samplesProcessed = 12345;
        auto* param = p.apvts.getParameter (id);
        // Moves the normalised value to the far end: 0.7 goes to 0, while 0.5 or less goes to 1.
        // The value therefore changes by at least half the range whatever the default is, and the
        // listeners have something to react to.
        param->setValueNotifyingHost (param->getValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_EQ (p.analysisResetPending.load(), listened) << id;
        EXPECT_EQ (p.analysisResetAt.load(), listened ? 12345 : 0) << id;
    }
}

TEST (MasterProcessorShell, PadCandidatesAndTheirGroups)
{
    MasterProcessor p;
    const auto candidates = MasterProcessor::padCandidates (p);
    // Stops the test on a wrong size, since front(), back() and the fixed index 29 below rely on
    // it.
    ASSERT_EQ (candidates.size(), 34u);
    EXPECT_EQ (candidates.front()->getParameterID(), "inputGain");
    EXPECT_EQ (candidates.back()->getParameterID(), "limRelease");

    const auto group = MasterProcessor::makeGroupName (candidates);
    // The first and last index of each group: EQ is 1 to 8, GLUE 9 to 13, MULTIBAND 14 to 26, and
    // so on. Adding or moving a candidate shifts these borders.
    const std::pair<int, const char*> cases[] = {
        { 0, "INPUT" },      { 1, "EQ" },         { 8, "EQ" },        { 9, "GLUE" },      { 13, "GLUE" },
        { 14, "MULTIBAND" }, { 26, "MULTIBAND" }, { 27, "SATURATE" }, { 28, "SATURATE" }, { 29, "STEREO" },
        { 30, "STEREO" },    { 31, "LIMITER" },   { 33, "LIMITER" },
    };
    for (auto [index, name] : cases)
        EXPECT_EQ (group (index), name) << index;
    EXPECT_EQ (candidates[29]->getParameterID(), "width");
    // 34 is one past the last candidate. Out-of-range indices give an empty name, not the nearest
    // group.
    EXPECT_TRUE (group (34).isEmpty());
    EXPECT_TRUE (group (-1).isEmpty());
}

TEST (MasterProcessorShell, StartsWithTheFirstPadTemplateAndNoUndoStep)
{
    MasterProcessor p;
    const auto pad = p.apvts.state.getChildWithName ("PAD");
    ASSERT_TRUE (pad.isValid());
    EXPECT_FALSE ((bool) pad["corners"]);
    const char* const targets[4] = { "lowGain", "highGain", "midGain", "satDrive" };
    for (int i = 0; i < 4; ++i)
    {
        // Builds the property names t0 to t3, c0 to c3 and d0 to d3. A missing property reads as
        // empty text or false, so the c and d checks accept absent properties too.
        const juce::String n (i);
        EXPECT_EQ (pad["t" + n].toString(), targets[i]);
        EXPECT_TRUE (pad["c" + n].toString().isEmpty());
        EXPECT_FALSE ((bool) pad["d" + n]);
    }
    EXPECT_EQ (pad["template"].toString(), "WARMTH AND AIR");
    // Filling in the starting pad must leave nothing to undo, or the user's first undo would take
    // the template away.
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FALSE (p.undoManager.canRedo());
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), 0);
}

TEST (MasterProcessorShell, NoMidiMapFileIsCreatedAtStart)
{
    const auto file = quor::MidiMap::defaultFile();
    file.deleteFile();
    {
        // The inner scope destroys the processor before the file is looked for, so a write during
        // destruction would be caught as well.
        MasterProcessor p;
        EXPECT_TRUE (p.midiMap->getLinks().empty());
        EXPECT_EQ (p.midiMap->parameters.size(), 47u);
    }
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (file.getFullPathName().startsWith (
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()));
}

TEST (MasterProcessorShell, ResetMetersTouchesOnlyLoudnessAndTruePeak)
{
    MasterProcessor p;
    p.inputPeakDb[0] = -3.0f;
    p.outputPeakDb[1] = -4.0f;
    p.glueReductionDb = 2.0f;
    p.bandReductionDb[1] = 1.5f;
    p.limiterReductionDb = 5.0f;
    p.truePeakHoldDb = -0.5f;

    p.resetMeters();

    // The true peak hold falls back at once, but loudness is merely asked to reset: the request
    // stays set until a block is processed.
    EXPECT_EQ (p.truePeakHoldDb.load(), -100.0f);
    EXPECT_TRUE (p.inputLoudness.resetRequest.load());
    EXPECT_TRUE (p.outputLoudness.resetRequest.load());
    EXPECT_EQ (p.inputPeakDb[0].load(), -3.0f);
    EXPECT_EQ (p.outputPeakDb[1].load(), -4.0f);
    EXPECT_EQ (p.glueReductionDb.load(), 2.0f);
    EXPECT_EQ (p.bandReductionDb[1].load(), 1.5f);
    EXPECT_EQ (p.limiterReductionDb.load(), 5.0f);

    // The meters reset themselves on the next rendered block.
    p.prepareToPlay (48000.0, 64);
    // Asks again after prepareToPlay, so the requests are pending when the block is rendered,
    // whatever preparation did to them.
    p.resetMeters();
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_FALSE (p.inputLoudness.resetRequest.load());
    EXPECT_FALSE (p.outputLoudness.resetRequest.load());
}

TEST (MasterProcessorShell, UserFoldersLieInTheMusicFolder)
{
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    EXPECT_EQ (MasterProcessor::getUserPresetFolder(),
               music.getChildFile ("Vantrel").getChildFile ("QUOR DAZURE").getChildFile ("Presets"));
    EXPECT_EQ (MasterProcessor::getUserTemplateFolder (2),
               music.getChildFile ("Vantrel/QUOR DAZURE/Templates/MULTIBAND"));
    // Asking for the path must not create the folder.
    EXPECT_FALSE (MasterProcessor::getUserPresetFolder().exists());
}

TEST (MasterProcessorShell, StartsWithAMidiMapFileThatCannotBeRead)
{
    const auto file = quor::MidiMap::defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Text then a processing instruction inside an element: the framework's parser never returns.
    const char* const contents[] = { "<MIDI_MAP> <?x?>-</MIDI_MAP>", "not xml at all",
                                     "<OTHER><LINK/></OTHER>" };
    // Three kinds of unusable content: markup that can hang the parser, plain text, and
    // well-formed XML with a different root. Each is written before the processor is built,
    // because construction is when it gets read.
    for (const char* text : contents)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        MasterProcessor p;
        EXPECT_TRUE (p.midiMap->getLinks().empty()) << text;
        EXPECT_EQ (file.loadFileAsString(), text); // never rewritten at start
    }
    // Removed so that processors built by later tests do not find it.
    file.deleteFile();
}

TEST (MasterProcessorShell, SettingAProgramLoadsThatFactoryPreset)
{
    MasterProcessor byProgram, byPreset;
    byProgram.setCurrentProgram (3);
    byPreset.loadFactoryPreset (3);
    EXPECT_EQ (byProgram.getCurrentProgram(), 3);
    EXPECT_EQ (byProgram.currentPresetName, byProgram.getProgramName (3));
    EXPECT_EQ (byProgram.currentPresetName, byPreset.currentPresetName);
    EXPECT_EQ (byProgram.genreIndex.load(), byPreset.genreIndex.load());
    // Compares the raw values slot by slot; the slot's ID in the message tells which parameter
    // differs.
    for (int k = 0; k < RawParams::numSlots; ++k)
        EXPECT_EQ (byProgram.rawParams->get (k), byPreset.rawParams->get (k)) << RawParams::slotIds[k];
    // Unlike start-up, loading a program can be undone.
    EXPECT_TRUE (byProgram.undoManager.canUndo());
}
