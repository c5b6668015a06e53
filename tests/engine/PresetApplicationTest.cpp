/*
 * Checks what happens to the parameters, the undo history and the assistant's suggestions when a
 * preset, a preset file or a module template is applied. A preset reaches applyPreset as a
 * ValueSource, a lookup by ID; parameters it has no value for go to their defaults, and session
 * parameters stay as they are. Changes made through set() enter the undo history when the
 * parameter state writes them to its tree, normally on a timer, so several tests call copyState to
 * force that write. The moment of the write decides which undo step a change belongs to.
 */
#include "engine/MasterProcessor.h"
#include "presets/MasterPresets.h"
#include "tests/engine/ProcessorFixture.h"
#include "ui/look/HistoryPanel.h"
#include "tests/support/GestureWatch.h"

#include <functional>
#include <set>

using quor::master::ui::HistoryPanel;

namespace
{
// Wraps a map as a lookup. The lambda keeps its own copy, so the source outlives the argument; an
// ID that is not in the map gives nullopt, which is different from a value of 0.
MasterProcessor::ValueSource sourceOf (std::map<juce::String, float> values)
{
    return [values] (const juce::String& id) -> std::optional<float>
    {
        if (auto it = values.find (id); it != values.end())
            return it->second;
        return std::nullopt;
    };
}

// These keep their values through a preset or a preset file, even when the file names them.
bool isSessionParameter (const juce::String& id)
{
    return id == "bypass" || id == "levelMatch" || id.startsWith ("pad");
}
} // namespace

class PresetApplication : public ProcessorFixture
{
protected:
    float defaultOf (const juce::String& id) const
    {
        auto* p = processor->apvts.getParameter (id);
        return p->convertFrom0to1 (p->getDefaultValue());
    }

    // Each of these differs from its default (0, 0, 0.5 and 0), so a preset that reset one would
    // be noticed.
    void setSession()
    {
        set ("bypass", 1.0f);
        set ("levelMatch", 1.0f);
        set ("padX", 0.2f);
        set ("padZ", 0.7f);
    }

    juce::StringArray undoSteps() const { return processor->undoManager.getUndoDescriptions(); }

    // Meters as they stand mid-song, so a reset shows.
    void dirtyMeters()
    {
        processor->truePeakHoldDb = 0.5f;
        processor->outputLoudness.resetRequest = false;
        processor->inputLoudness.resetRequest = false;
    }

    // The hold itself goes to -100, but loudness is only asked to reset through a flag. No audio
    // runs in these tests, so the request is what can be seen.
    bool metersWereReset() const
    {
        return processor->truePeakHoldDb.load() == -100.0f && processor->outputLoudness.resetRequest.load() &&
               processor->inputLoudness.resetRequest.load();
    }

    // Puts the processor in the state of a suggestion being heard: the parameters take each
    // change's target value and a suggestion marked as trying is stored. An ID without a parameter
    // stays in the list but is not set, because set() would fail the test on it.
    void hear (std::vector<Assistant::ParamChange> changes)
    {
        Assistant::Suggestion s;
        s.id = "width";
        s.changes = std::move (changes);
        for (const auto& c : s.changes)
            if (processor->apvts.getParameter (c.paramId) != nullptr)
                set (c.paramId, c.to);
        s.trying = true;
        processor->suggestions.push_back (s);
    }

    // The two share only width, so going from warm to bright must also send lowGain and limGain
    // back to their defaults.
    const std::map<juce::String, float> warm{ { "lowGain", 2.5f }, { "width", 120.0f }, { "limGain", 4.0f } };
    const std::map<juce::String, float> bright{ { "highGain", 3.0f }, { "width", 90.0f }, { "satOn", 0.0f } };
};

TEST_F (PresetApplication, SetsEveryPresetParameterAndKeepsSessionParameters)
{
    setNonDefaults();
    setSession();
    (void) processor->apvts.copyState(); // those changes are a step of their own
    // Counted after the write above, or the setup's own step would turn up later and be counted as
    // a preset's.
    const int stepsBefore = undoSteps().size();
    const auto before = values();

    // An empty function, a lookup that finds nothing, and one with three values. The first two
    // must both give the defaults; source is tested below before it is called, because an empty
    // function must not be called.
    for (const auto& source : { MasterProcessor::ValueSource(), sourceOf ({}), sourceOf (warm) })
    {
        ASSERT_TRUE (processor->applyPreset (source, "Empty", 2, 9));
        for (const auto& [id, v] : values())
        {
            if (isSessionParameter (id))
                EXPECT_EQ (v, before.at (id)) << id;
            else if (source && warm.count (id) > 0 && source (id))
                EXPECT_EQ (v, warm.at (id)) << id;
            else
                EXPECT_EQ (v, defaultOf (id)) << id;
        }
        EXPECT_EQ (processor->currentPresetName, "Empty");
        EXPECT_EQ (processor->genreIndex.load(), 2);
        EXPECT_EQ (processor->factoryIndex.load(), 9);
        EXPECT_EQ (HistoryPanel::labelOf (processor->undoManager.getUndoDescription()), "PRESET  Empty");
        // The step's description carries more than the label: a 0x1f character is in it, yet
        // labelOf returns text without it.
        EXPECT_TRUE (processor->undoManager.getUndoDescription().containsChar ((juce::juce_wchar) 0x1f));
    }
    // One step per call, even for the second, which sets the same defaults as the first.
    EXPECT_EQ (undoSteps().size(), stepsBefore + 3);
}

TEST_F (PresetApplication, UndoRightAfterAPresetRestoresEverythingAndRedoBringsItBack)
{
    setNonDefaults();
    // The name and the two indices aren't parameters, so the undo step has to carry them as well.
    processor->currentPresetName = "Mine";
    processor->genreIndex = 1;
    processor->factoryIndex = 40;
    const auto before = values();

    ASSERT_TRUE (processor->applyPreset (sourceOf (warm), "Warm", 3, 12));
    const auto preset = values();
    // Done after the preset, so the reset seen below can only come from the undo.
    dirtyMeters();

    processor->undoManager.undo(); // at once: the parameter state's timer has not run
    EXPECT_EQ (values(), before);
    EXPECT_EQ (processor->currentPresetName, "Mine");
    EXPECT_EQ (processor->genreIndex.load(), 1);
    EXPECT_EQ (processor->factoryIndex.load(), 40);
    EXPECT_TRUE (metersWereReset());

    // The parameter state's timer runs between undo and redo, as it does for a user.
    (void) processor->apvts.copyState();
    // A new action would drop everything that can be redone, so this shows that writing the undone
    // values recorded nothing new.
    ASSERT_TRUE (processor->undoManager.canRedo());
    dirtyMeters();
    processor->undoManager.redo();
    EXPECT_EQ (values(), preset);
    EXPECT_EQ (processor->currentPresetName, "Warm");
    EXPECT_EQ (processor->genreIndex.load(), 3);
    EXPECT_EQ (processor->factoryIndex.load(), 12);
    EXPECT_TRUE (metersWereReset());
}

TEST_F (PresetApplication, TwoPresetsInQuickSuccessionUndoOneAtATime)
{
    setNonDefaults();
    const auto before = values();
    ASSERT_TRUE (processor->applyPreset (sourceOf (warm), "Warm", 3, 12));
    const auto afterWarm = values();
    ASSERT_TRUE (processor->applyPreset (sourceOf (bright), "Bright", 4, 13));
    EXPECT_EQ (value ("satOn"), 0.0f);

    processor->undoManager.undo();
    EXPECT_EQ (values(), afterWarm);
    EXPECT_EQ (processor->currentPresetName, "Warm");
    EXPECT_EQ (processor->factoryIndex.load(), 12);

    processor->undoManager.undo();
    EXPECT_EQ (values(), before);
    EXPECT_EQ (processor->currentPresetName, "Default (Flat)");
}

TEST_F (PresetApplication, AChangeJustBeforeAPresetIsNotPartOfItsStep)
{
    processor->undoManager.beginNewTransaction ("KNOB");
    set ("width", 30.0f); // not yet written by the parameter state's timer
    ASSERT_TRUE (processor->applyPreset (sourceOf (warm), "Warm", 3, 12));

    // The pending 30 must have gone into the KNOB step before the preset opened its own. If it
    // fell into the preset's step, this undo would take width back to 100.
    processor->undoManager.undo();
    EXPECT_EQ (value ("width"), 30.0f);
    EXPECT_EQ (HistoryPanel::labelOf (processor->undoManager.getUndoDescription()), "KNOB");
}

TEST_F (PresetApplication, ThePresetStaysOneStepAfterTheParameterStateWrites)
{
    ASSERT_TRUE (processor->applyPreset (sourceOf (warm), "Warm", 3, 12));
    (void) processor->apvts.copyState();
    // The write after the preset must add no step of its own, or one undo would not be enough.
    ASSERT_EQ (undoSteps().size(), 1);
    processor->undoManager.undo();
    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_EQ (value ("width"), 100.0f);
}

TEST_F (PresetApplication, NonFiniteValuesRefuseTheWholePreset)
{
    setNonDefaults();
    const auto before = values();
    // lowGain is fine in each case and still must not move: one bad value refuses the whole set,
    // so the values have to be checked before the first is applied.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        EXPECT_FALSE (
            processor->applyPreset (sourceOf ({ { "lowGain", 1.0f }, { "width", bad } }), "Bad", 1, 1));
        EXPECT_EQ (values(), before);
        EXPECT_EQ (processor->currentPresetName, "Default (Flat)");
        // The setup's changes are still unwritten, and a refusal must not push them into the
        // history either.
        EXPECT_FALSE (processor->undoManager.canUndo());
    }
}

TEST_F (PresetApplication, FactoryPresetsInsideTheListOnly)
{
    setNonDefaults();
    const auto before = values();
    const int count = (int) quor::master::getFactoryPresets().size();
    // Just below, just past and far past the list. setCurrentProgram, the host's way in, has to
    // refuse them as loadFactoryPreset does.
    for (int index : { -1, count, 1 << 30 })
    {
        processor->loadFactoryPreset (index);
        processor->setCurrentProgram (index);
        EXPECT_EQ (values(), before) << index;
        EXPECT_FALSE (processor->undoManager.canUndo()) << index;
    }

    processor->currentPresetName = "Mine";
    processor->loadFactoryPreset (0);
    const auto& row = quor::master::getFactoryPresets()[0];
    EXPECT_EQ (processor->currentPresetName, row.name);
    EXPECT_EQ (processor->genreIndex.load(), row.genre);
    EXPECT_EQ (processor->factoryIndex.load(), 0);
    for (const auto& [id, v] : values())
    {
        // If a row names an ID twice, the first entry counts.
        std::optional<float> named;
        for (const auto& [pid, pv] : row.params)
            if (pid == id && !named)
                named = pv;
        if (!isSessionParameter (id))
        {
            EXPECT_EQ (v, named.value_or (defaultOf (id))) << id;
        }
    }
    EXPECT_EQ (HistoryPanel::labelOf (processor->undoManager.getUndoDescription()), "PRESET  " + row.name);
}

TEST_F (PresetApplication, UserPresetFileLoadsUnderItsFileName)
{
    setNonDefaults();
    processor->genreIndex = 4;
    processor->factoryIndex = 11;
    const auto saved = values();

    const auto file = MasterProcessor::getUserPresetFolder().getChildFile ("Warm.quormaster");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    auto tree = processor->makeStateTree();
    // Disagrees with the file name, which must win.
    tree.setProperty ("presetName", "Something Else", nullptr);
    ASSERT_TRUE (tree.createXml()->writeTo (file)); // the editor's text layout

    // Moves the parameters away from the saved values, so the load below has something to bring
    // back.
    processor->loadFactoryPreset (0);
    setSession();
    const auto session = values();
    (void) processor->apvts.copyState();
    // The write comes first: changes still pending here would get into the history later and spoil
    // the step count below.
    processor->undoManager.clearUndoHistory();

    ASSERT_TRUE (processor->loadUserPreset (file));
    for (const auto& [id, v] : values())
        EXPECT_EQ (v, isSessionParameter (id) ? session.at (id) : saved.at (id)) << id;
    EXPECT_EQ (processor->currentPresetName, "Warm");
    EXPECT_EQ (processor->genreIndex.load(), 4);
    EXPECT_EQ (processor->factoryIndex.load(), 11);
    EXPECT_EQ (HistoryPanel::labelOf (processor->undoManager.getUndoDescription()), "PRESET  Warm");
    EXPECT_EQ (undoSteps().size(), 1);
}

TEST_F (PresetApplication, UserPresetFieldRules)
{
    const auto file = MasterProcessor::getUserPresetFolder().getChildFile ("Rules.quormaster");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Several rules in one file. The compRatio entry without a value is passed over and the next,
    // 4.5, beats the later 9; width 999 is limited to 200; bypass and padX are session parameters
    // and are ignored; limGain isn't named and takes its default. With no genre given, genreIndex
    // ends at 5.
    ASSERT_TRUE (file.replaceWithText ("<PARAMS program=\"7\">"
                                       "<PARAM id=\"compRatio\"/><PARAM id=\"compRatio\" value=\"4.5\"/>"
                                       "<PARAM id=\"compRatio\" value=\"9\"/>"
                                       "<PARAM id=\"width\" value=\"999\"/><PARAM id=\"bypass\" value=\"1\"/>"
                                       "<PARAM id=\"padX\" value=\"0.9\"/></PARAMS>"));
    ASSERT_TRUE (processor->loadUserPreset (file));
    EXPECT_EQ (processor->genreIndex.load(), 5);
    EXPECT_EQ (processor->factoryIndex.load(), 7);
    EXPECT_EQ (value ("compRatio"), 4.5f);
    EXPECT_EQ (value ("width"), 200.0f);
    EXPECT_EQ (value ("bypass"), 0.0f);
    EXPECT_EQ (value ("padX"), 0.5f);
    EXPECT_EQ (value ("limGain"), defaultOf ("limGain"));
}

TEST_F (PresetApplication, FilesThatAreNoPresetChangeNothing)
{
    setNonDefaults();
    const auto before = values();
    const auto folder = MasterProcessor::getUserPresetFolder();
    ASSERT_TRUE (folder.createDirectory());

    juce::MemoryBlock junk (4096);
    juce::Random random (7);
    for (size_t i = 0; i < junk.getSize(); ++i)
        junk[i] = (char) random.nextInt (256);

    // Some are not XML, one has another root, some hold a number that isn't finite, and the last
    // lacks its closing tag, so its readable lowGain must not be taken.
    const struct
    {
        const char* name;
        juce::String text;
    } texts[] = {
        { "Empty", "" },
        { "Words", "just some words" },
        { "Other Root",
          "<QUORMASTER_TEMPLATE module=\"0\"><PARAM id=\"lowGain\" value=\"3\"/></QUORMASTER_TEMPLATE>" },
        { "Nan Value", "<PARAMS><PARAM id=\"lowGain\" value=\"nan\"/></PARAMS>" },
        { "Inf Value", "<PARAMS><PARAM id=\"lowGain\" value=\"-inf\"/></PARAMS>" },
        { "Nan Program", "<PARAMS program=\"NaN\"/>" },
        { "Cut Short", "<PARAMS><PARAM id=\"lowGain\" value=\"3\"/>" },
    };
    std::vector<juce::File> files{ folder.getChildFile ("Missing.quormaster"), folder };
    for (const auto& t : texts)
    {
        files.push_back (folder.getChildFile (juce::String (t.name) + ".quormaster"));
        ASSERT_TRUE (files.back().replaceWithText (t.text));
    }
    files.push_back (folder.getChildFile ("Binary.quormaster"));
    ASSERT_TRUE (files.back().replaceWithData (junk.getData(), junk.getSize()));

    for (const auto& f : files)
    {
        EXPECT_FALSE (processor->loadUserPreset (f)) << f.getFileName();
        EXPECT_EQ (values(), before) << f.getFileName();
        EXPECT_EQ (processor->currentPresetName, "Default (Flat)");
        EXPECT_FALSE (processor->undoManager.canUndo()) << f.getFileName();
    }
}

TEST_F (PresetApplication, ModuleTemplateSetsOneModule)
{
    setNonDefaults();
    setSession();
    set ("eqOn", 0.0f);
    set ("lowGain", 5.0f);
    processor->statusLine = "before";
    const auto before = values();

    // The nearest numbers outside the six modules, 0 to 5.
    for (int module : { -1, 6 })
    {
        EXPECT_FALSE (processor->applyModuleTemplate (module, { { "lowGain", 1.0f } }, "X"));
        EXPECT_EQ (values(), before);
        EXPECT_EQ (processor->statusLine, "before");
    }
    EXPECT_FALSE (processor->applyModuleTemplate (0, { { "lowGain", std::nanf ("") } }, "Bad"));
    EXPECT_EQ (values(), before);

    ASSERT_TRUE (processor->applyModuleTemplate (0, {}, "Clean"));
    EXPECT_EQ (processor->statusLine, "EQ: Clean");
    // An empty list still resets the module: its parameters go to their defaults while the rest,
    // such as width at 142, stay.
    const auto& eq = quor::master::getModuleParams (quor::master::EQ);
    for (const auto& [id, v] : values())
        EXPECT_EQ (v, eq.contains (id) ? defaultOf (id) : before.at (id)) << id;

    // Here the last of two equal IDs wins, unlike in a preset file, where the first usable one
    // does. width isn't part of this module, so its pair has no effect.
    ASSERT_TRUE (processor->applyModuleTemplate (
        5, { { "limGain", 2.0f }, { "limGain", 3.0f }, { "width", 10.0f }, { "limCeiling", -9.0f } },
        "Loud"));
    EXPECT_EQ (value ("limGain"), 3.0f);     // the last pair wins
    EXPECT_EQ (value ("limCeiling"), -3.0f); // limited by the parameter
    EXPECT_EQ (value ("width"), before.at ("width"));
    EXPECT_EQ (value ("limOn"), 1.0f);
    EXPECT_EQ (processor->statusLine, "LIMITER: Loud");
}

TEST_F (PresetApplication, ModuleTemplateJoinsTheOpenStep)
{
    processor->undoManager.beginNewTransaction ("KNOB");
    set ("width", 30.0f);
    (void) processor->apvts.copyState();
    ASSERT_TRUE (processor->applyModuleTemplate (1, { { "compRatio", 6.0f } }, "Tight"));
    (void) processor->apvts.copyState();

    // A template opens no step, so it lands in KNOB with the width change and a single undo takes
    // both back.
    EXPECT_EQ (undoSteps().size(), 1);
    processor->undoManager.undo();
    EXPECT_EQ (value ("compRatio"), defaultOf ("compRatio"));
    EXPECT_EQ (value ("width"), 100.0f);
}

TEST_F (PresetApplication, PresetsAndTemplatesEndHearingAndTellThePages)
{
    hear ({ { "width", 100.0f, 150.0f } });
    const int generation = processor->suggestionGeneration;
    ASSERT_TRUE (processor->applyModuleTemplate (0, {}, "Clean"));
    EXPECT_FALSE (processor->suggestions[0].trying);
    EXPECT_EQ (value ("width"), 150.0f); // another module: the heard value stays
    EXPECT_EQ (processor->suggestionGeneration, generation + 1);

    // Marked again by hand, because the template ended the first hearing.
    processor->suggestions[0].trying = true;
    ASSERT_TRUE (processor->applyPreset (sourceOf (warm), "Warm", 0, 0));
    EXPECT_FALSE (processor->suggestions[0].trying);
    EXPECT_EQ (value ("width"), 120.0f); // the preset sets it
    EXPECT_EQ (processor->suggestionGeneration, generation + 2);

    // Nothing heard: nothing to tell.
    ASSERT_TRUE (processor->applyModuleTemplate (0, {}, "Clean"));
    EXPECT_EQ (processor->suggestionGeneration, generation + 2);
}

TEST_F (PresetApplication, StopTryingPutsTheHeardValuesBack)
{
    set ("lowGain", 1.0f);
    // The ID "nothing" names no parameter; stopTrying must pass over it and still put width back
    // after it.
    hear ({ { "lowGain", 1.0f, 3.0f }, { "nothing", 0.0f, 1.0f }, { "width", 100.0f, 130.0f } });
    Assistant::Suggestion idle;
    idle.changes = { { "limGain", 0.0f, 9.0f } };
    processor->suggestions.push_back (idle);
    set ("limGain", 2.0f);
    const int generation = processor->suggestionGeneration;

    processor->stopTrying();
    EXPECT_EQ (value ("lowGain"), 1.0f);
    EXPECT_EQ (value ("width"), 100.0f);
    EXPECT_EQ (value ("limGain"), 2.0f); // not being heard: left alone
    EXPECT_FALSE (processor->suggestions[0].trying);
    EXPECT_EQ (processor->suggestionGeneration, generation + 1);

    const auto before = values();
    processor->stopTrying (true);
    EXPECT_EQ (values(), before);
    EXPECT_EQ (processor->suggestionGeneration, generation + 1);
}

using qdtest::GestureWatch;

// The driving pad holds its targets' gestures open; a preset, a template, the assistant's
// changes or a loudness step arriving meanwhile must never begin a second gesture on one of them.
TEST_F (PresetApplication, ChangesWhileThePadDrivesNeverNestAGesture)
{
    auto& p = *processor;
    auto& pad = *p.padEngine;
    GestureWatch watch;
    p.addListener (&watch);
    pad.setDrive (true);
    // Calls the pad's timer callback by hand, four ticks 20 ms apart, and checks that the pad then
    // holds its gestures. The ASSERT leaves only this lambda, not the test.
    auto drive = [&]
    {
        for (int tick = 0; tick < 4; ++tick)
        {
            juce::Thread::sleep (20);
            pad.timerCallback();
        }
        ASSERT_TRUE (pad.touching);
    };

    std::vector<juce::String> targets;
    for (int i = 0; i < 4; ++i)
        if (const int k = pad.target (i); k >= 0)
            targets.push_back (pad.candidate (k)->getParameterID());
    ASSERT_FALSE (targets.empty());

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        { "factory preset", [&] { p.loadFactoryPreset (7); } },
        { "module template",
          [&]
          {
              for (int module = 0; module < 6; ++module)
                  ASSERT_TRUE (p.applyModuleTemplate (module, {}, "Default"));
          } },
        { "Auto-Master",
          [&]
          {
              Assistant::AutoMasterResult result;
              for (const auto& id : targets)
                  result.changes.push_back ({ id, 0.0f, p.apvts.getParameter (id)->convertFrom0to1 (0.3f) });
              ASSERT_TRUE (p.applyAutoMaster (result));
          } },
        { "reset to defaults",
          [&]
          {
              for (const auto& id : targets)
                  p.resetWithGesture (*p.apvts.getParameter (id));
          } },
    };
    for (const auto& [name, change] : changes)
    {
        // Taken up again for each change, because the change before may have made the pad let go.
        drive();
        const int before = watch.begun;
        change();
        // Without this, a change that opened no gesture at all would pass the nesting check.
        EXPECT_GT (watch.begun, before) << name;
        EXPECT_EQ (watch.nested, 0) << name;
    }
    drive(); // the pad takes its targets up again
    // watch is local and is destroyed before the fixture's processor, so it must leave the
    // listener list first.
    p.removeListener (&watch);
    EXPECT_EQ (watch.nested, 0);
}
