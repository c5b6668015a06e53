#include "engine/MasterProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree padOf (MasterProcessor& p)
{
    return p.apvts.state.getChildWithName ("PAD");
}
} // namespace

TEST (PadEngineSetup, ConfiguredPadChildIsLeftAlone)
{
    MasterProcessor p;
    auto& engine = *p.padEngine;
    auto pad = padOf (p);

    // Presence counts, not content: a corners-only or an empty "t0" is configured.
    pad.removeAllProperties (nullptr);
    pad.setProperty ("c0", "width", nullptr);
    engine.ensureSetup();
    EXPECT_FALSE (pad.hasProperty ("t0"));
    EXPECT_EQ (pad["c0"].toString(), "width");

    pad.removeAllProperties (nullptr);
    pad.setProperty ("t0", "", nullptr);
    engine.ensureSetup();
    EXPECT_FALSE (pad.hasProperty ("template"));

    // A missing child is recreated with the start template, without an undo step.
    p.apvts.state.removeChild (pad, nullptr);
    engine.ensureSetup();
    EXPECT_EQ (padOf (p)["template"].toString(), "WARMTH AND AIR");
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (PadEngineSetup, TargetsFollowTheModeAndUnknownIdsMoveNothing)
{
    MasterProcessor p;
    auto& engine = *p.padEngine;
    EXPECT_EQ (engine.axisTarget (0), 3); // lowGain is candidate 3
    EXPECT_EQ (engine.target (3), 27);    // satDrive
    const int y = engine.axisTarget (1);  // read before each change: an answer kept from it is stale
    ASSERT_GE (y, 0);
    engine.set ("t1", "noSuchParameter");
    EXPECT_EQ (engine.axisTarget (1), -1);
    engine.set ("t1", engine.candidate (y)->getParameterID());
    EXPECT_EQ (engine.axisTarget (1), y);
    engine.set ("t1", engine.candidate (3)->getParameterID());
    EXPECT_EQ (engine.target (1), 3);

    engine.applyTemplate (quor::pad::padTemplates()[9], true); // OLD RECORD, corners
    EXPECT_TRUE (engine.isCorners());
    EXPECT_EQ (engine.target (0), 27);
    EXPECT_TRUE (engine.cornerDown (1));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (engine.axisTarget (i), -1);
}

TEST (PadEngineSetup, EditsAreUndoableAndCounted)
{
    MasterProcessor p;
    auto& engine = *p.padEngine;
    const int before = engine.changeCounter;
    p.undoManager.beginNewTransaction();
    engine.set ("size", 1.5);
    EXPECT_FLOAT_EQ (engine.driveSize(), 1.5f); // not clamped
    EXPECT_GT (engine.changeCounter, before);
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_FLOAT_EQ (engine.driveSize(), 0.7f);
}

TEST (PadEngineSetup, ValueTextJoinsTheLabelOnlyWhenMissing)
{
    MasterProcessor p;
    auto& engine = *p.padEngine;
    EXPECT_EQ (engine.valueText (0, 0.5f), "0.0 dB"); // text already ends with its label
    EXPECT_EQ (engine.valueText (1, 0.0f), "10 Hz");
    EXPECT_TRUE (engine.valueText (34, 0.5f).isEmpty());
    EXPECT_TRUE (engine.valueText (-1, 0.5f).isEmpty());
}
