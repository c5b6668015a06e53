/*
 * Tests switching between the two settings slots, A (0) and B (1). A switch saves the current
 * state into the slot being left, then loads the other one, or copies the current state if that
 * one is still empty. Parameters, preset name and indices, and the pad engine's settings travel
 * with a slot; bypass and level match do not. Each real switch also empties the undo history,
 * which the tests check through the shared helpers.
 */
#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"

class ABSlots : public ProcessorFixture
{
protected:
    // A step in the history, as a user has it before comparing.
    void makeUndoStep()
    {
        // A transaction of its own makes the change one undo step. The step exists only once
        // copyState() has written the pending parameter value into the tree through the undo
        // manager.
        processor->undoManager.beginNewTransaction ("KNOB");
        set ("satDrive", 9.0f);
        (void) processor->apvts.copyState();
        // A fatal failure here leaves only this helper; the calling test runs on.
        ASSERT_TRUE (processor->undoManager.canUndo());
    }

    // After a switch the history is empty and stays so once the parameter state has written.
    void expectEmptyHistory()
    {
        EXPECT_FALSE (processor->undoManager.canUndo());
        (void) processor->apvts.copyState();
        // copyState() writes out values still pending. Had the switch left one behind, that write
        // would show up here as a new undo step.
        EXPECT_FALSE (processor->undoManager.canUndo());
        EXPECT_FALSE (processor->undoManager.canRedo());
    }
};

TEST_F (ABSlots, OnlyTheOtherSlotSwitches)
{
    processor->statusLine = "before";
    set ("width", 20.0f);
    // The current slot and numbers outside 0 and 1 are ignored: nothing is saved, so both trees
    // stay invalid.
    for (int slot : { 0, 2, -1 })
    {
        processor->selectSlot (slot);
        EXPECT_EQ (processor->currentSlot, 0);
        EXPECT_EQ (processor->statusLine, "before");
        EXPECT_FALSE (processor->abSlots[0].isValid());
        EXPECT_FALSE (processor->abSlots[1].isValid());
        EXPECT_EQ (value ("width"), 20.0f);
    }
}

TEST_F (ABSlots, FirstSwitchCopiesAAndClearsTheHistory)
{
    setNonDefaults();
    processor->currentPresetName = "Mine";
    makeUndoStep();
    // Taken after the undo step, because that changes satDrive.
    const auto before = values();

    processor->selectSlot (1);

    EXPECT_EQ (values(), before);
    EXPECT_EQ (processor->currentSlot, 1);
    EXPECT_TRUE (processor->abSlots[1].isEquivalentTo (processor->abSlots[0]));
    EXPECT_EQ (processor->abSlots[0]["presetName"].toString(), "Mine");
    // isEquivalentTo() compares contents, while != on value trees compares identity. The PAD child
    // must be a separate object in each slot, or editing one slot's pad state would change the
    // other's.
    EXPECT_NE (processor->abSlots[0].getChildWithName ("PAD"),
               processor->abSlots[1].getChildWithName ("PAD"));
    EXPECT_EQ (processor->statusLine, "A / B  |  B  |  HISTORY CLEARED");
    expectEmptyHistory();
}

TEST_F (ABSlots, EachSlotComesBackAsItWasLeft)
{
    setNonDefaults();
    processor->genreIndex = 2;
    processor->factoryIndex = 30;
    processor->currentPresetName = "A side";
    processor->padEngine->set ("size", 0.25);
    const auto a = values();

    processor->selectSlot (1);
    set ("width", 40.0f);
    set ("lowCut", 81.0f);
    processor->genreIndex = 4;
    processor->currentPresetName = "B side";
    processor->padEngine->set ("size", 0.9);
    const auto b = values();

    processor->selectSlot (0);
    EXPECT_EQ (values(), a);
    EXPECT_EQ (processor->genreIndex.load(), 2);
    EXPECT_EQ (processor->factoryIndex.load(), 30);
    EXPECT_EQ (processor->currentPresetName, "A side");
    EXPECT_DOUBLE_EQ ((double) processor->padEngine->driveSize(), (double) 0.25f);
    EXPECT_EQ (processor->statusLine, "A / B  |  A  |  HISTORY CLEARED");
    expectEmptyHistory();

    // B must return with the edits saved on leaving it, not as the copy of A made by the first
    // switch.
    processor->selectSlot (1);
    EXPECT_EQ (values(), b);
    EXPECT_EQ (processor->genreIndex.load(), 4);
    EXPECT_EQ (processor->currentPresetName, "B side");
    // The size is held as a float: 0.9f widened to double is about 0.89999998, too far from 0.9
    // for this comparison.
    EXPECT_DOUBLE_EQ ((double) processor->padEngine->driveSize(), (double) 0.9f);
}

TEST_F (ABSlots, MonitoringSwitchesStayAsTheyAre)
{
    processor->selectSlot (1); // both slots hold bypass and level match off
    for (float on : { 1.0f, 0.0f })
        for (int slot : { 0, 1, 0, 1 })
        {
            // The two switches are kept opposite, so one is on in either round and would show if a
            // slot overwrote it. Both rounds begin with B current, which makes each of the four
            // calls a real switch.
            set ("bypass", on);
            set ("levelMatch", 1.0f - on);
            processor->selectSlot (slot);
            EXPECT_EQ (value ("bypass"), on);
            EXPECT_EQ (value ("levelMatch"), 1.0f - on);
            expectEmptyHistory();
        }
}

TEST_F (ABSlots, ChangesNotYetWrittenGoIntoTheSlotLeft)
{
    processor->selectSlot (1);
    processor->undoManager.beginNewTransaction ("KNOB");
    set ("width", 55.0f); // the parameter state's timer has not written it yet
    // The switch must write pending values before it saves B and clear the history after that;
    // otherwise 55 would be lost or come back as an undo step.
    processor->selectSlot (0);
    expectEmptyHistory();
    processor->selectSlot (1);
    EXPECT_EQ (value ("width"), 55.0f);
}

TEST_F (ABSlots, SwitchEndsHearingAndKeepsTheHeardValues)
{
    Assistant::Suggestion s;
    s.changes = { { "width", 100.0f, 160.0f } };
    s.trying = true;
    processor->suggestions.push_back (s);
    set ("width", 160.0f);
    const int generation = processor->suggestionGeneration;

    processor->selectSlot (1);
    EXPECT_FALSE (processor->suggestions[0].trying);
    EXPECT_EQ (processor->suggestionGeneration, generation + 1);
    // Moves B away from 160, so the 160 read below can only come from slot A. It also shows that
    // ending the trial did not put 100 back before A was saved.
    set ("width", 100.0f);
    processor->selectSlot (0);
    EXPECT_EQ (value ("width"), 160.0f);
}

TEST_F (ABSlots, AfterAnAutoMasterAHoldsTheSettingsFromBefore)
{
    set ("width", 70.0f);
    const auto before = values();

    // What the Auto-Master does: keep the old settings in A, master, and make B current.
    processor->abSlots[0] = processor->makeStateTree();
    // B is current but has no saved tree yet; leaving it has to store the mastered settings there.
    processor->abSlots[1] = {};
    processor->currentSlot = 1;
    set ("width", 130.0f);
    set ("limGain", 8.0f);
    const auto mastered = values();

    processor->selectSlot (0);
    EXPECT_EQ (values(), before);
    processor->selectSlot (1);
    EXPECT_EQ (values(), mastered);
}
