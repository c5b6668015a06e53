/*
 * Checks a dock of toggle chips with quick-pick keys, an action key, a close key and an amount
 * slider. The tests build a dock from chip keys, picks, starting ticks and captions, or take the
 * editor's RESET dock, and then drive it by clicks, key presses or direct calls to pick and roll.
 * The outcome is read in two places: ticked() lists the chips that are on, and a Roll filled
 * through onRoll keeps what the dock handed out. Layout tests compare bounds with sums worked out
 * beside them, and the last two render the dock and look at its pixels.
 */
#include "ui/look/RandomDock.h"

#include "editor/QuorMasterEditor.h"
#include "tests/support/LookFixture.h"
#include "tests/support/Render.h"
#include "tests/support/SyntheticMouse.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"

#include <gtest/gtest.h>

using quor::master::currentSkin;
using quor::master::getPalette;
using quor::master::Skin;
using quor::master::ui::RandomDock;
namespace legible = quor::legible;

namespace
{
class RandomDockTest : public qdtest::LookFixture<>
{
protected:
    // The tooltip is derived from the key, so a test can work out what to expect from the key
    // alone: "A" gives "about A".
    static std::vector<RandomDock::Chip> chips (const juce::StringArray& keys)
    {
        std::vector<RandomDock::Chip> all;
        for (const auto& k : keys)
            all.push_back ({ k, "about " + k });
        return all;
    }

    static RandomDock::Words words()
    {
        // The values are matched by position. The closing false leaves the amount slider hidden;
        // the test of the shown amount takes a copy and turns showAmount on.
        return { "DOCK", "GO", "CANCEL", "GO (RETURN)", "CANCEL (ESC)", "PICK SOME", false };
    }

    // The dock the editor's RESET panel shows.
    static std::unique_ptr<RandomDock> resetDock()
    {
        auto dock = QuorMasterEditor::makeResetDock();
        // Two chip rows need this height: they end at y 92, the quick keys run from 102 to 126 and
        // the footer keys start at 176 - 36 = 140.
        dock->setSize (560, 176);
        return dock;
    }

    // Walks the buttons, not a stored selection, so the result is in chip order however the ticks
    // were made.
    static juce::StringArray ticked (const RandomDock& dock)
    {
        juce::StringArray keys;
        for (auto* b : dock.chipButtons)
            if (b->getToggleState())
                keys.add (b->key);
        return keys;
    }
};

struct Roll
{
    int calls = 0;
    juce::StringArray keys;
    // A roll hands over the slider's 0 to 100 as 0 to 1, so -1 can only mean that no roll has
    // arrived.
    float amount = -1.0f;
};

// Replaces the dock's onRoll with one that counts and copies. The Roll is captured by reference,
// so it must still exist whenever the dock rolls.
void listen (RandomDock& dock, Roll& roll)
{
    dock.onRoll = [&roll] (const juce::StringArray& keys, float amount)
    {
        ++roll.calls;
        roll.keys = keys;
        roll.amount = amount;
    };
}
} // namespace

TEST_F (RandomDockTest, BuildsChipsPicksAndKeysFromItsArguments)
{
    // The picks cover three cases: keys that are all chips, as many keys as there are chips, and a
    // key (Q) without a chip. The starting tick D has no chip either and must be dropped quietly.
    RandomDock dock (chips ({ "A", "B", "C" }),
                     { { "TWO", { "A", "C" } }, { "ALL", { "X", "Y", "Z" } }, { "ODD", { "C", "Q" } } },
                     { "B", "D" }, words());

    EXPECT_TRUE (dock.getWantsKeyboardFocus());
    // Stops the test here on a wrong count, since the loop below indexes three buttons.
    ASSERT_EQ (dock.chipButtons.size(), 3);
    EXPECT_EQ (ticked (dock), juce::StringArray ("B")) << "D names no chip";
    EXPECT_TRUE (dock.actionButton.isEnabled());
    EXPECT_TRUE (dock.actionButton.getToggleState()) << "the action key draws lit";
    for (int i = 0; i < 3; ++i)
    {
        auto& b = *dock.chipButtons[i];
        EXPECT_EQ (b.getButtonText(), b.key);
        EXPECT_EQ (b.getTooltip(), "about " + b.key);
        EXPECT_TRUE (b.getClickingTogglesState());
        EXPECT_EQ (b.getProperties()["style"].toString(), "pill");
        EXPECT_TRUE (b.isVisible());
    }

    ASSERT_EQ (dock.quickButtons.size(), 3u);
    EXPECT_EQ (dock.quickButtons[0].first->getTooltip(), "Tick A, C");
    // X, Y and Z name no chip at all, so this wording follows from the number of keys, 3 against 3
    // chips, and not from which keys they are.
    EXPECT_EQ (dock.quickButtons[1].first->getTooltip(), "Tick everything") << "as many keys as chips";
    EXPECT_EQ (dock.quickButtons[2].first->getTooltip(), "Tick C, Q");
    // Q stays in the pick's stored list though it has no chip; unknown keys are passed over when
    // ticking, not when building.
    EXPECT_EQ (dock.quickButtons[2].second, juce::StringArray ("C", "Q"));

    EXPECT_EQ (dock.actionButton.getButtonText(), "GO");
    EXPECT_EQ (dock.actionButton.getTooltip(), "GO (RETURN)");
    EXPECT_EQ (dock.closeButton.getButtonText(), "CANCEL");
    EXPECT_EQ (dock.closeButton.getTooltip(), "CANCEL (ESC)");
    // The casts give the braced list one element type, which the loop needs in order to deduce it.
    for (juce::Button* b : { (juce::Button*) &dock.actionButton, (juce::Button*) &dock.closeButton,
                             (juce::Button*) dock.quickButtons[0].first.get() })
        EXPECT_EQ (b->getProperties()["style"].toString(), "pill");

    EXPECT_FALSE (dock.amount.isVisible()) << "no amount in this form";
    // The slider holds a value even while hidden, and roll passes it on: 60 of 100 arrives as 0.6
    // in the tests below.
    EXPECT_EQ (dock.amount.getValue(), 60.0);
    EXPECT_EQ (dock.amount.getMinimum(), 0.0);
    EXPECT_EQ (dock.amount.getMaximum(), 100.0);
    EXPECT_TRUE (dock.note.isEmpty());
    // Read before the test gives the dock a size; from then on the width decides it, as the layout
    // table shows.
    EXPECT_TRUE (dock.wide);
}

TEST_F (RandomDockTest, ClicksTickChipsAndPicksAndEnableTheActionKey)
{
    RandomDock dock (chips ({ "A", "B", "C", "D" }), { { "AC", { "A", "C" } }, { "NONE", {} } }, { "B" },
                     words());
    // The clicks below aim at button centres, so the buttons need their bounds first. One row of
    // chips fits in 146.
    dock.setSize (560, 146);
    Roll roll;
    listen (dock, roll);

    // Clicking the only ticked chip off disables the action key at once.
    EXPECT_EQ (qdtest::clickCentre (dock, *dock.chipButtons[1]), dock.chipButtons[1]);
    EXPECT_TRUE (ticked (dock).isEmpty());
    EXPECT_FALSE (dock.actionButton.isEnabled());
    qdtest::clickCentre (dock, dock.actionButton);
    EXPECT_EQ (roll.calls, 0) << "a disabled action key does nothing";

    qdtest::clickCentre (dock, *dock.chipButtons[3]);
    EXPECT_EQ (ticked (dock), juce::StringArray ("D"));
    EXPECT_TRUE (dock.actionButton.isEnabled());

    // A quick pick ticks exactly its keys.
    qdtest::clickCentre (dock, *dock.quickButtons[0].first);
    EXPECT_EQ (ticked (dock), juce::StringArray ("A", "C"));
    EXPECT_TRUE (dock.actionButton.isEnabled());

    qdtest::clickCentre (dock, dock.actionButton);
    EXPECT_EQ (roll.calls, 1);
    EXPECT_EQ (roll.keys, juce::StringArray ("A", "C"));
    EXPECT_FLOAT_EQ (roll.amount, 0.6f);

    // A pick with no keys works as a clear: since a pick ticks exactly its keys, A and C go off
    // and the action key goes dark with them.
    qdtest::clickCentre (dock, *dock.quickButtons[1].first);
    EXPECT_TRUE (ticked (dock).isEmpty());
    EXPECT_FALSE (dock.actionButton.isEnabled());

    int closes = 0;
    dock.onClose = [&closes] { ++closes; };
    qdtest::clickCentre (dock, dock.closeButton);
    EXPECT_EQ (closes, 1);
}

TEST_F (RandomDockTest, RollHandsTheTickedKeysInChipOrderAndTheAmount)
{
    RandomDock dock (chips ({ "A", "B", "C" }), {}, {}, words());
    Roll roll;

    dock.roll(); // nothing ticked, no callback set: nothing happens
    listen (dock, roll);
    dock.roll();
    EXPECT_EQ (roll.calls, 0) << "nothing ticked";

    // The list is out of chip order and holds two keys that match nothing: "a" differs from "A" by
    // case, and Z has no chip.
    dock.pick ({ "C", "A", "a", "Z" });
    EXPECT_EQ (ticked (dock), juce::StringArray ("A", "C")) << "exact, case-sensitive";
    dock.roll();
    ASSERT_EQ (roll.calls, 1);
    EXPECT_EQ (roll.keys, juce::StringArray ("A", "C")) << "chip order, not pick order";
    EXPECT_FLOAT_EQ (roll.amount, 0.6f);

    // A roll reads the slider at the moment it is called: 25 / 100 gives 0.25, with the same ticks
    // as before.
    dock.amount.setValue (25.0);
    dock.roll();
    EXPECT_FLOAT_EQ (roll.amount, 0.25f);
    EXPECT_EQ (ticked (dock), juce::StringArray ("A", "C")) << "roll changes nothing in the dock";
}

TEST_F (RandomDockTest, ReturnRollsAndEscapeClosesOnlyWithoutModifiers)
{
    RandomDock dock (chips ({ "A", "B" }), {}, { "A" }, words());
    Roll roll;
    listen (dock, roll);

    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    EXPECT_TRUE (dock.keyPressed (K (K::escapeKey))) << "taken even with no close function";

    int closes = 0;
    dock.onClose = [&closes] { ++closes; };
    const struct
    {
        int key, mods;
        bool taken;
        // Counts for that one key press, as both counters are set back to zero before each row. An
        // untaken key must leave both at zero.
        int rolls, closes;
    } rows[] = {
        { K::returnKey, 0, true, 1, 0 },
        { K::returnKey, M::commandModifier, false, 0, 0 },
        { K::returnKey, M::ctrlModifier, false, 0, 0 },
        { K::returnKey, M::shiftModifier, false, 0, 0 },
        { K::returnKey, M::altModifier, false, 0, 0 },
        { K::escapeKey, 0, true, 0, 1 },
        { K::escapeKey, M::commandModifier, false, 0, 0 },
        { K::escapeKey, M::shiftModifier, false, 0, 0 },
        { K::spaceKey, 0, false, 0, 0 },
        { 'a', 0, false, 0, 0 },
    };
    for (const auto& r : rows)
    {
        roll.calls = 0;
        closes = 0;
        EXPECT_EQ (dock.keyPressed (K (r.key, M (r.mods), 0)), r.taken) << r.key << " " << r.mods;
        EXPECT_EQ (roll.calls, r.rolls) << r.key << " " << r.mods;
        EXPECT_EQ (closes, r.closes) << r.key << " " << r.mods;
    }

    // With the ticks cleared, Return is still reported as taken, so the key press goes no further
    // even though nothing is rolled.
    dock.pick ({});
    roll.calls = 0;
    EXPECT_TRUE (dock.keyPressed (K (K::returnKey)));
    EXPECT_EQ (roll.calls, 0) << "Return with nothing ticked does nothing";
}

TEST_F (RandomDockTest, LayoutTable)
{
    // Short captions, so every quick-pick key takes its minimum width.
    const struct
    {
        int width, height, chips;
        // Chip width is the room inside the 16 unit margins, less the 6 unit gaps, shared by the
        // chips of a row and rounded down. At 539: 539 - 32 = 507, less 5 * 6 is 477, and 477 / 6
        // gives 79.
        int perRow, chipWidth;
        int minimum;
        // Turns at 540: the rows at 540 and 539 stand on either side of the limit, and the minimum
        // quick key width changes from 66 to 56 with it.
        bool wide;
    } rows[] = {
        { 560, 176, 9, 6, 83, 66, true },  // the RESET panel: two rows of up to six
        { 540, 146, 3, 3, 165, 66, true }, // fewer chips than fit: they share the width
        { 539, 176, 9, 6, 79, 56, false }, // narrower: quick keys shrink to 56
        { 200, 266, 9, 2, 81, 56, false }, // five rows of two
        { 60, 146, 1, 1, 28, 56, false },  // narrower than one chip: one per row, what is left
    };
    for (const auto& r : rows)
    {
        juce::StringArray keys;
        for (int i = 0; i < r.chips; ++i)
            keys.add (juce::String::charToString ((juce::juce_wchar) ('A' + i)));
        RandomDock dock (chips (keys), { { "X", { "A" } }, { "Y", { "B" } } }, {}, words());
        dock.setSize (r.width, r.height);
        const auto context = juce::String (r.width) + " x " + juce::String (r.chips);

        for (int i = 0; i < r.chips; ++i)
        {
            // Chips fill row by row. With six per row, chip 7 has row 1 and column 1; at chip
            // width 83 that puts it at x = 16 + 89 = 105, y = 38 + 30 = 68.
            const int row = i / r.perRow, col = i % r.perRow;
            EXPECT_EQ (dock.chipButtons[i]->getBounds(),
                       juce::Rectangle<int> (16 + col * (r.chipWidth + 6), 38 + 30 * row, r.chipWidth, 24))
                << context << " chip " << i;
        }
        // Division rounded up, so a part-filled row counts as a whole one: 9 chips at 6 per row
        // give 14 / 6 = 2, and at 2 per row 10 / 2 = 5.
        const int rowsUsed = (r.chips + r.perRow - 1) / r.perRow;
        const int quickY = 38 + 30 * rowsUsed + 4;
        const int room = juce::jmax (0, r.width - 32);
        // Even the minimum width gives way to the room. At width 60 the room is 28, so the first
        // key is 28 wide and not 56.
        const int first = juce::jmin (r.minimum, room);
        EXPECT_EQ (dock.quickButtons[0].first->getBounds(), juce::Rectangle<int> (16, quickY, first, 24))
            << context;
        const auto second = dock.quickButtons[1].first->getBounds();
        // At width 60 this is 28 - 28 - 6 = -6: nothing is left for the second key, and it must
        // collapse to width 0 instead of taking a negative one.
        if (room - first - 6 > 0)
            EXPECT_EQ (second, juce::Rectangle<int> (16 + first + 6, quickY,
                                                     juce::jmin (r.minimum, room - first - 6), 24))
                << context;
        else
            EXPECT_EQ (second.getWidth(), 0) << context;
        EXPECT_EQ (dock.wide, r.wide) << context;
        // At width 200 the close key would start at 200 - 186 = 14, already inside the left margin
        // of 16, so the fixed places are checked only on the wider rows.
        if (r.width >= 300) // room for both footer keys
        {
            EXPECT_EQ (dock.actionButton.getBounds(),
                       juce::Rectangle<int> (r.width - 104, r.height - 36, 88, 24))
                << context;
            EXPECT_EQ (dock.closeButton.getBounds(),
                       juce::Rectangle<int> (r.width - 186, r.height - 36, 76, 24))
                << context;
        }
    }
}

TEST_F (RandomDockTest, QuickKeysGrowWithTheirCaptionAndStopAtTheEdge)
{
    RandomDock dock (
        chips ({ "A" }),
        { { "ALL BUT THE TARGET", { "A" } }, { "OK", { "A" } }, { "A VERY LONG PICK INDEED", { "A" } } }, {},
        words());
    dock.setSize (300, 146);
    // Works out the expected width the way the dock should: the caption in the 12.5 font, cut to a
    // whole number, plus 22 for the space around it.
    const auto captionWidth = [] (const juce::String& s)
    { return (int) quor::master::LookAndFeel::font (12.5f).getStringWidthFloat (s) + 22; };

    const auto first = dock.quickButtons[0].first->getBounds();
    // Makes sure the caption really is wider than either minimum; otherwise the next check could
    // pass on a key that never grew.
    EXPECT_GT (captionWidth ("ALL BUT THE TARGET"), 66);
    EXPECT_EQ (first, juce::Rectangle<int> (16, 72, captionWidth ("ALL BUT THE TARGET"), 24));
    const auto second = dock.quickButtons[1].first->getBounds();
    EXPECT_EQ (second, juce::Rectangle<int> (first.getRight() + 6, 72, 56, 24));
    const auto third = dock.quickButtons[2].first->getBounds();
    EXPECT_EQ (third.getX(), second.getRight() + 6);
    // The row ends at 300 - 16 = 284, so the last key is cut there whatever its caption would
    // like.
    EXPECT_EQ (third.getRight(), 284) << "limited to what is left of the row";
}

TEST_F (RandomDockTest, ShownAmountSitsLeftOfTheFooterKeysAndTravels)
{
    auto w = words();
    w.showAmount = true;
    RandomDock dock (chips ({ "A" }), {}, { "A" }, w);
    dock.setSize (560, 146);
    Roll roll;
    listen (dock, roll);

    EXPECT_TRUE (dock.amount.isVisible());
    // Worked from the right: the action key starts at 560 - 104 = 456, the close key at 374, and
    // the slider ends 6 before that, at 228 + 140 = 368.
    EXPECT_EQ (dock.amount.getBounds(), juce::Rectangle<int> (228, 110, 140, 24));
    EXPECT_EQ (dock.amount.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (dock.amount.getTextBoxPosition(), juce::Slider::NoTextBox);
    dock.amount.setValue (100.0);
    dock.roll();
    EXPECT_FLOAT_EQ (roll.amount, 1.0f);
}

TEST_F (RandomDockTest, WithoutChipsItDrawsNothingAndStillCloses)
{
    RandomDock dock ({}, { { "ALL", {} } }, { "A" }, words());
    // Sizes below the margins make width - 32 negative. Nothing is compared here; the layout only
    // has to get through them before the real size is set again.
    for (auto size : { juce::Point<int> (560, 146), juce::Point<int> (0, 0), juce::Point<int> (20, 10) })
        dock.setSize (size.x, size.y);
    dock.setSize (560, 146);

    const auto image = qdtest::render (dock);
    // The assertion ends the test at the first drawn pixel, so a failure gives one message and not
    // one for each pixel.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
    EXPECT_FALSE (dock.actionButton.isEnabled());

    Roll roll;
    listen (dock, roll);
    EXPECT_TRUE (dock.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (roll.calls, 0);
    int closes = 0;
    dock.onClose = [&closes] { ++closes; };
    EXPECT_TRUE (dock.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
}

TEST_F (RandomDockTest, ResetFormDrawsInBothSkins)
{
    auto dock = resetDock();
    EXPECT_EQ (ticked (*dock),
               juce::StringArray ({ "EQ", "GLUE", "MULTIBAND", "STEREO", "SATURATE", "LIMITER" }));
    EXPECT_EQ (dock->quickButtons[0].first->getTooltip(),
               "Tick EQ, GLUE, MULTIBAND, STEREO, SATURATE, LIMITER");
    // The second pick leaves out TARGET alone, so it has one key fewer than there are chips and
    // its tooltip spells them out.
    EXPECT_EQ (dock->quickButtons[1].first->getTooltip(),
               "Tick INPUT, EQ, GLUE, MULTIBAND, STEREO, SATURATE, LIMITER, MONITOR");
    EXPECT_EQ (dock->quickButtons[2].first->getTooltip(), "Tick everything");
    EXPECT_EQ (dock->chipButtons[7]->getTooltip(), "TARGET: the loudness you deliver at back to -14 LUFS");

    for (auto skin : { Skin::quor, Skin::space })
    {
        useSkin (skin);
        const auto& p = getPalette (skin);
        const auto tag = juce::String (skin == Skin::quor ? "quor" : "space");
        // Made after the skin is set and afresh for each skin, so the note, hover and cleared
        // ticks of one round do not reach the next.
        auto fresh = resetDock();
        const auto plain = qdtest::render (*fresh, 2.0f);
        qdtest::save (plain, "RandomDock_reset_" + tag);

        // The footer shows the hint in the quiet colour, then the note in the brighter text colour.
        const juce::Rectangle<int> footer (2 * 16, 2 * 140, 2 * 300, 2 * 24);
        // The region is in image pixels, hence the factor 2 for the render scale. In the dock it
        // spans x 16 to 316 from y 140, which stays clear of the close key at 374.
        EXPECT_LE (qdtest::closest (plain, footer, legible::reach (p.dim, p.panel, 5.0f)), 12) << tag;
        fresh->note = "RESET  EQ TARGET  (UNDO takes it back)";
        fresh->chipButtons[0]->setState (juce::Button::buttonOver);
        const auto noted = qdtest::render (*fresh, 2.0f);
        qdtest::save (noted, "RandomDock_reset_note_hover_" + tag);
        EXPECT_GT (qdtest::brightest (noted, footer), qdtest::brightest (plain, footer) + 60) << tag;
        EXPECT_LE (qdtest::closest (noted, footer, p.text.interpolatedWith (p.panel, 0.2f)), 12) << tag;

        // A ticked chip is lit with the accent; the action key dims when nothing is ticked.
        const auto eq = fresh->chipButtons[1]->getBounds() * 2;
        // The inset keeps the chip's edge out of the search, so a match has to come from the fill
        // or the caption inside it.
        EXPECT_LE (qdtest::closest (noted, eq.reduced (6), p.accent), 8) << tag;
        fresh->pick ({});
        const auto none = qdtest::render (*fresh, 2.0f);
        qdtest::save (none, "RandomDock_reset_nothing_ticked_" + tag);
        EXPECT_GT (qdtest::closest (none, eq.reduced (6), p.accent), 40) << tag;
        const auto action = fresh->actionButton.getBounds() * 2;
        // Uses the first picture, taken with the default ticks on, as the lit state that the
        // cleared dock is compared with.
        EXPECT_LE (qdtest::closest (plain, action.reduced (8), p.accent), 8) << tag;
        EXPECT_GT (qdtest::differingPixels (none, plain, action), 20)
            << tag << ": a disabled action key draws differently";
    }
}
