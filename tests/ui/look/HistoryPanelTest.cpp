/*
 * Checks the undo history list from three sides: the text helpers that build and take apart a step
 * name, the panel over a bare undo manager, and the panel over a real processor. A step name
 * carries its label, a separator character and a creation time, and the panel reads that name back
 * to fill its rows. Rows run from the newest redoable step down through the current one to OPENED,
 * the state before the first step, so a click on a row becomes a number of undos or redos. The
 * view tests drive an integer whose value equals the number of steps applied, which shows where
 * the history stands after each click. On the processor, parameter changes reach the history only
 * on a flush, so the panel has to flush before it moves.
 */
#include "ui/look/HistoryPanel.h"

#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/LookFixture.h"
#include "tests/support/Render.h"
#include "tests/support/SyntheticMouse.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"

#include <gtest/gtest.h>

using quor::master::ui::HistoryPanel;

namespace
{
// Put between label and time when a test builds a step name by hand.
const juce::String us = juce::String::charToString ((juce::juce_wchar) 0x1f);
} // namespace

TEST (HistoryPanel, NameIsLabelSeparatorAndTheTimeInMilliseconds)
{
    // The clock is read on both sides of the call, so the stamped time can be checked as a range
    // without knowing its exact value.
    const auto before = juce::Time::currentTimeMillis();
    const auto name = HistoryPanel::name ("PRESET  Warm");
    const auto after = juce::Time::currentTimeMillis();

    const auto separator = juce::String::charToString ((juce::juce_wchar) 0x1f);
    ASSERT_TRUE (name.startsWith ("PRESET  Warm" + separator));
    const auto time = name.fromFirstOccurrenceOf (separator, false, false);
    EXPECT_TRUE (time.containsOnly ("0123456789"));
    // The number is not padded with zeros.
    EXPECT_NE (time[0], '0');
    EXPECT_GE (time.getLargeIntValue(), before);
    EXPECT_LE (time.getLargeIntValue(), after);

    // An empty label still gets its separator and time, so the separator is then the first
    // character and substring (1) is the bare number.
    const auto unnamed = HistoryPanel::name ({});
    EXPECT_TRUE (unnamed.startsWith (separator));
    EXPECT_TRUE (unnamed.substring (1).containsOnly ("0123456789"));
    EXPECT_GT (unnamed.length(), 10);
}

TEST (HistoryPanel, LabelIsTheTextBeforeTheFirstSeparator)
{
    // The first separator ends the label, so "A", 1 and 2 joined by separators give "A". A name
    // without a separator is all label, and an empty label is shown as CHANGE.
    const struct
    {
        juce::String name;
        const char* label;
    } cases[] = {
        { "PRESET  Warm" + us + "1700000000000", "PRESET  Warm" },
        { "A" + us + "1" + us + "2", "A" },
        { "LOUDNESS MATCH", "LOUDNESS MATCH" },
        { "", "CHANGE" },
        { us + "1700000000000", "CHANGE" },
        { HistoryPanel::name ("RESET  EQ"), "RESET  EQ" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HistoryPanel::labelOf (c.name), c.label) << c.name;
}

//==============================================================================
namespace
{
// An undoable step that sets a number, so the number tells where the history stands.
struct SetNumber : juce::UndoableAction
{
    // Holds a reference to the number, so the number has to be alive whenever a step is performed
    // or undone.
    SetNumber (int& n, int v) : target (n), to (v) {}
    bool perform() override
    {
        // Taken on each perform, which a redo calls again, so undo returns to the value that was
        // there just before.
        from = target;
        target = to;
        return true;
    }
    bool undo() override
    {
        target = from;
        return true;
    }
    int& target;
    int to, from = 0;
};

class HistoryPanelView : public qdtest::LookFixture<>
{
protected:
    // Each call opens its own transaction, so one undo takes back exactly one step. The undo
    // manager takes ownership of the new action. With rising values from 1, the number equals the
    // count of steps applied.
    void step (const juce::String& name, int value)
    {
        undo.beginNewTransaction (name);
        undo.perform (new SetNumber (number, value));
    }

    // The tests' row positions rely on this size: the list then starts at y = 40 with 316 pixels
    // of height, room for 13 whole rows of 24.
    std::unique_ptr<HistoryPanel> open (std::function<void()> beforeMove = {})
    {
        auto panel = std::make_unique<HistoryPanel> (undo, std::move (beforeMove));
        panel->setSize (320, 400);
        return panel;
    }

    // Clicks a row where it lies in the panel, through the list's own mouse handling.
    static void clickRow (HistoryPanel& panel, int row)
    {
        // Aims at the middle of the row, for example y = 40 + 48 + 12 = 100 for row 2. This holds
        // only while the list is not scrolled.
        auto* hit = qdtest::clickAt (panel, { 60, 40 + 24 * row + 12 });
        ASSERT_NE (hit, nullptr);
        ASSERT_TRUE (panel.list.isParentOf (hit)) << "row " << row << " is not under the mouse";
    }

    // Joins all rows into one string of place, label and optional time, so a single comparison
    // covers order and content. Place is -1 for redoable, 0 for current and 1 for undoable rows,
    // as in "-1:A|0:NOW   PLAIN|1:OPENED".
    static juce::String texts (const HistoryPanel& panel)
    {
        juce::StringArray rows;
        // The extra row is OPENED, which has no step in either list.
        for (int r = 0; r < panel.redoNames.size() + panel.undoNames.size() + 1; ++r)
        {
            const auto t = panel.rowText (r);
            rows.add (juce::String (t.place) + ":" + t.label + (t.time.isEmpty() ? "" : " @" + t.time));
        }
        return rows.joinIntoString ("|");
    }

    juce::UndoManager undo;
    int number = 0;
};

juce::int64 localMillis (int h, int m, int s)
{
    // Months count from 0 here, so 2 is March. The time is built as local time, so the expected
    // text holds in any time zone, and the 500 ms must not round the seconds up.
    return juce::Time (2026, 2, 5, h, m, s, 500, true).toMilliseconds();
}
} // namespace

TEST (HistoryPanel, TimeTextIsTheLocalTimeOfDayOfTheNumberAfterTheSeparator)
{
    const auto ms = juce::String (localMillis (13, 7, 9));
    // Digits directly after the first separator count, and text following them is ignored. No
    // digits, a zero, a sign, a leading blank or a number too large give an empty text rather than
    // a wrong time.
    const struct
    {
        juce::String name;
        const char* time;
    } cases[] = {
        { "EQ" + us + ms, "13:07:09" },
        { us + ms, "13:07:09" },
        { "EQ" + us + ms + "junk" + us + "5", "13:07:09" },
        { "EQ", "" },
        { "EQ" + us, "" },
        { "EQ" + us + "0", "" },
        { "EQ" + us + "-5", "" },
        { "EQ" + us + " 5", "" },
        { "EQ" + us + "soon", "" },
        { "EQ" + us + "99999999999999999999999", "" },
        { "EQ" + us + "253402300800000", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HistoryPanel::timeTextOf (c.name), c.time) << c.name.replace (us, "<US>");
}

TEST_F (HistoryPanelView, EmptyHistoryShowsOnlyTheOpenedRowAsCurrent)
{
    auto panel = open();
    EXPECT_EQ (panel->getNumRows(), 1);
    EXPECT_EQ (texts (*panel), "0:NOW   OPENED");
}

TEST_F (HistoryPanelView, RowsShowRedoAboveTheCurrentStepAndUndoBelow)
{
    // The step may be stamped just as the second changes, so the time shown may match either
    // reading.
    const auto before = juce::Time::getCurrentTime();
    step (HistoryPanel::name ("Eq low  -2.0 dB > 1.5 dB"), 1);
    const auto after = juce::Time::getCurrentTime();
    step ("PLAIN", 2);
    step ("", 3);
    step (us + juce::String (localMillis (8, 30, 0)), 4);
    step ("A" + us + "B" + us + "12", 5);
    // Two of five steps are undone, so the third, which has an empty name, is current. The rows
    // are 2 redoable + 3 undoable + OPENED = 6.
    undo.undo();
    undo.undo();

    auto panel = open();
    ASSERT_EQ (panel->getNumRows(), 6);
    const auto named = panel->rowText (4);
    EXPECT_EQ (named.label, "EQ LOW  -2.0 DB > 1.5 DB") << "upper-cased";
    EXPECT_TRUE (named.time == before.formatted ("%H:%M:%S") || named.time == after.formatted ("%H:%M:%S"))
        << named.time;
    EXPECT_EQ (texts (*panel), "-1:A|-1:CHANGE @08:30:00|0:NOW   CHANGE|1:PLAIN|1:" + named.label + " @" +
                                   named.time + "|1:OPENED");

    // Undoing everything leaves OPENED current with every step above it.
    for (int i = 0; i < 3; ++i)
        undo.undo();
    // The undos went straight to the manager, so the panel is told to read the history again
    // instead of waiting for its timer.
    panel->reload();
    EXPECT_EQ (texts (*panel), "-1:A|-1:CHANGE @08:30:00|-1:CHANGE|-1:PLAIN|-1:" + named.label + " @" +
                                   named.time + "|0:NOW   OPENED");
}

TEST_F (HistoryPanelView, ClickingARowMovesTheHistoryThere)
{
    for (int v = 1; v <= 5; ++v)
        step (HistoryPanel::name ("STEP " + juce::String (v)), v);
    // Leaves steps 1 to 3 applied and 4 and 5 redoable, so step 3 is current in row 2.
    undo.undo();
    undo.undo();
    int moves = 0;
    auto panel = open ([&moves] { ++moves; });
    ASSERT_EQ (number, 3);

    // Rows: 0 and 1 redoable, 2 current, 3 and 4 undoable, 5 OPENED; each click starts from
    // where the previous one left the history.
    const struct
    {
        // With five steps, a row and the number it leads to add up to 5: row 3 leaves steps 1 and
        // 2 applied, so the number is 2. The last column repeats the clicked row, since moving
        // through the history never reorders the list.
        int row, number, current;
    } clicks[] = {
        { 2, 3, 2 }, // the current row: nothing moves
        { 0, 5, 0 }, // two above: two redos
        { 5, 0, 5 }, // OPENED: every step undone
        { 3, 2, 3 }, // the second step, three rows below the five redoable ones
        { 4, 1, 4 }, // one below
        { 0, 5, 0 }, { 4, 1, 4 },
    };
    for (const auto& c : clicks)
    {
        clickRow (*panel, c.row);
        EXPECT_EQ (number, c.number) << "row " << c.row;
        EXPECT_EQ (panel->redoNames.size(), 5 - c.number) << "row " << c.row;
        EXPECT_EQ (panel->rowText (c.current).place, 0) << "the clicked row is current at once";
        EXPECT_EQ (panel->rowText (c.row).label,
                   c.number == 0 ? juce::String ("NOW   OPENED") : "NOW   STEP " + juce::String (c.number));
    }
    EXPECT_EQ (moves, (int) std::size (clicks)) << "every click runs the before-move function first";
    // Moving must only undo and redo. An action performed on the way would drop the redoable steps
    // and change the total of five.
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 0);
    EXPECT_EQ (undo.getUndoDescriptions().size() + undo.getRedoDescriptions().size(), 5) << "no step made";
}

TEST_F (HistoryPanelView, LongHistoriesScrollToTheCurrentRow)
{
    // 30 steps and OPENED make 31 rows, or 744 pixels, more than twice the height of the list.
    for (int v = 1; v <= 30; ++v)
        step (HistoryPanel::name ("STEP " + juce::String (v)), v);
    auto panel = open();
    auto& view = *panel->list.getViewport();
    EXPECT_EQ (view.getViewPositionY(), 0) << "the newest step is the top row";

    for (int i = 0; i < 27; ++i)
        undo.undo();
    // With 27 steps undone, three remain applied and row 27 is current. Its top lies at 27 * 24 =
    // 648, and the checks below ask for the whole row, 648 to 672, to be in view.
    panel->reload();
    const int currentY = 27 * 24;
    EXPECT_LE (view.getViewPositionY(), currentY);
    EXPECT_GE (view.getViewPositionY() + view.getViewHeight(), currentY + 24);

    auto reopened = open();
    const auto& view2 = *reopened->list.getViewport();
    EXPECT_LE (view2.getViewPositionY(), currentY) << "opened far down the history";
    EXPECT_GE (view2.getViewPositionY() + view2.getViewHeight(), currentY + 24);

    // A click on the row as it now lies on screen: two rows above the current one.
    auto* hit = qdtest::clickAt (*panel, { 60, 40 + currentY - 2 * 24 - view.getViewPositionY() + 12 });
    // The click takes the scroll position off the row's place, which clickRow does not do. Row 25
    // is two redos above row 27, so the number goes from 3 to 5.
    ASSERT_TRUE (hit != nullptr && panel->list.isParentOf (hit));
    EXPECT_EQ (number, 5);
    EXPECT_EQ (panel->rowText (25).label, "NOW   STEP 5");
}

TEST_F (HistoryPanelView, TimerPicksUpStepsMadeElsewhere)
{
    auto panel = open();
    step ("FROM A MENU", 1);
    EXPECT_EQ (panel->getNumRows(), 1) << "not yet polled";
    // Timer callbacks arrive through the message loop, so it has to run here, and for longer than
    // one polling interval.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (450);
    EXPECT_EQ (texts (*panel), "0:NOW   FROM A MENU|1:OPENED");
}

TEST_F (HistoryPanelView, EscapeAndCloseAskTheOwnerToClose)
{
    auto panel = open();
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    EXPECT_TRUE (panel->keyPressed (K (K::escapeKey))) << "taken with no close function set";

    int closes = 0;
    panel->onClose = [&closes] { ++closes; };
    // Only a bare escape is taken. The other keys must return false so that they can go on to
    // whoever handles them, such as command-Z for undo.
    const struct
    {
        int key, mods;
        bool taken;
    } keys[] = {
        { K::escapeKey, 0, true },
        { K::escapeKey, M::commandModifier, false },
        { K::escapeKey, M::shiftModifier, false },
        { K::escapeKey, M::altModifier, false },
        { K::returnKey, 0, false },
        { 'z', M::commandModifier, false },
    };
    for (const auto& k : keys)
        EXPECT_EQ (panel->keyPressed (K (k.key, M (k.mods), 0)), k.taken) << k.key << " " << k.mods;
    // One close from the six keys. The earlier escape came before the function was set and is not
    // counted.
    EXPECT_EQ (closes, 1);

    // The button goes through the same close function as the key, which brings the count to two.
    EXPECT_EQ (qdtest::clickCentre (*panel, panel->closeButton), &panel->closeButton);
    EXPECT_EQ (closes, 2);
}

TEST_F (HistoryPanelView, LayoutAndParts)
{
    auto panel = open();
    // The list keeps 12 pixels at either side, 40 above and 44 below. The button ends 16 pixels
    // from the right edge and 12 from the bottom: 320 - 16 - 76 = 228 and 400 - 12 - 24 = 364.
    EXPECT_EQ (panel->list.getBounds(), juce::Rectangle<int> (12, 40, 296, 316));
    EXPECT_EQ (panel->closeButton.getBounds(), juce::Rectangle<int> (228, 364, 76, 24));
    EXPECT_EQ (panel->closeButton.getButtonText(), "CLOSE");
    EXPECT_EQ (panel->closeButton.getTooltip(), "Close HISTORY (ESC)");
    EXPECT_EQ (panel->closeButton.getProperties()["style"].toString(), "pill");
    EXPECT_EQ (panel->list.getModel(), panel.get());
    EXPECT_EQ (panel->list.getRowHeight(), 24);
    // Background and outline are fully transparent, so what the panel paints shows behind the
    // rows.
    EXPECT_EQ (panel->list.findColour (juce::ListBox::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (panel->list.findColour (juce::ListBox::outlineColourId).getAlpha(), 0);
    EXPECT_TRUE (panel->getWantsKeyboardFocus());

    // The same margins in a tiny panel: the list is 50 - 24 = 26 wide, and its height of 30 - 40 -
    // 44 is held at 0 instead of going negative. The button is not clamped and lands at 50 - 16 -
    // 76 = -42 and 30 - 12 - 24 = -6.
    panel->setSize (50, 30);
    EXPECT_EQ (panel->list.getBounds(), juce::Rectangle<int> (12, 40, 26, 0));
    EXPECT_EQ (panel->closeButton.getBounds(), juce::Rectangle<int> (-42, -6, 76, 24));
    qdtest::render (*panel); // a panel too small for its rows still draws
}

TEST_F (HistoryPanelView, DrawsTheTimeLineInBothSkins)
{
    using quor::master::Skin;
    // After the two undos below, the rows are 0 PRESET, 1 RESET, 2 WIDTH as the current one, 3
    // PLAIN without a time, 4 this long label and 5 OPENED. The pixel checks use these row
    // numbers.
    const auto longLabel = juce::String ("LIMITER GAIN + 14 MORE AND A DESCRIPTION FAR TOO LONG FOR ITS ROW");
    step (HistoryPanel::name (longLabel), 1);
    step ("PLAIN", 2);
    step (HistoryPanel::name ("width  100 % > 140 %"), 3);
    step (HistoryPanel::name ("RESET  EQ TARGET"), 4);
    step (HistoryPanel::name ("PRESET  Warm"), 5);
    undo.undo();
    undo.undo();

    for (auto skin : { Skin::quor, Skin::space })
    {
        useSkin (skin);
        const auto& p = quor::master::getPalette (skin);
        const auto tag = juce::String (skin == Skin::quor ? "quor" : "space");

        // Declared before the panel that uses it, so it is destroyed after it.
        juce::UndoManager none;
        HistoryPanel blank (none);
        blank.setSize (320, 400);
        qdtest::save (qdtest::render (blank, 2.0f), "HistoryPanel_empty_" + tag);

        auto panel = open();
        const auto image = qdtest::render (*panel, 2.0f);
        qdtest::save (image, "HistoryPanel_" + tag);

        // Row r of the list in panel units, scaled by 2.
        const auto rowArea = [] (int r, int x0, int x1)
        { return juce::Rectangle<int> (2 * (12 + x0), 2 * (40 + 24 * r + 1), 2 * (x1 - x0), 2 * 22); };

        // The current row (2) has its solid accent marker and an accent-tinted fill.
        EXPECT_LE (qdtest::closest (image, rowArea (2, 2, 4).reduced (0, 10), p.accent), 4) << tag;
        // Both samples lie at the same offset within their rows, 2 panel units below the top of
        // rows 2 and 3, so a difference comes from the row's state and not from the place. All
        // coordinates are doubled to match the render scale.
        const auto fillCurrent = image.getPixelAt (2 * (12 + 150), 2 * (40 + 48 + 2));
        const auto fillOther = image.getPixelAt (2 * (12 + 150), 2 * (40 + 72 + 2));
        EXPECT_LT (qdtest::distance (fillCurrent, p.accent), qdtest::distance (fillOther, p.accent)) << tag;

        // Redoable rows in the quiet redo colour, the rows below brighter, times in the time colour.
        auto redo = p.dim.interpolatedWith (p.panel, 0.35f);
        // Works out the expected colour: the dim colour mixed 35 % towards the panel, adjusted
        // only where that leaves a contrast below 3.
        if (quor::legible::contrast (redo, p.panel) < 3.0f)
            redo = quor::legible::reach (redo, p.panel, 3.0f);
        EXPECT_LE (qdtest::closest (image, rowArea (0, 10, 220), redo), 16) << tag;
        EXPECT_GT (qdtest::brightest (image, rowArea (3, 10, 220)),
                   qdtest::brightest (image, rowArea (0, 10, 220)) + 60)
            << tag;
        EXPECT_LE (qdtest::closest (image, rowArea (0, 230, 286), redo), 16) << tag << " redo time";
        EXPECT_LE (
            qdtest::closest (image, rowArea (4, 230, 286), quor::legible::reach (p.dim, p.panel, 5.0f)), 16)
            << tag << " time";
        // OPENED in row 5 never has a time, so its time column serves as the reference for an
        // empty one.
        EXPECT_LE (qdtest::brightest (image, rowArea (3, 230, 286)),
                   qdtest::brightest (image, rowArea (5, 230, 286)) + 10)
            << tag << ": a plain name shows no time";

        // The long label stops at its area, leaving a gap before its own time column.
        const auto gapLong = qdtest::brightest (image, rowArea (4, 222, 233));
        // Row 5 is again the empty reference. The check after it makes sure that the label really
        // reaches up to the gap, since a label that was not drawn at all would leave the gap empty
        // too.
        EXPECT_LE (gapLong, qdtest::brightest (image, rowArea (5, 222, 233)) + 10) << tag;
        EXPECT_GT (qdtest::brightest (image, rowArea (4, 150, 220)), gapLong + 100) << tag;
    }
}

//==============================================================================
namespace
{
// Runs the panel over a real processor, whose parameter changes wait outside the undo history
// until flushParameterState is called. The panel gets that flush as its before-move function.
class HistoryPanelOnProcessor : public ProcessorFixture
{
protected:
    std::unique_ptr<HistoryPanel> open()
    {
        auto panel = std::make_unique<HistoryPanel> (processor->undoManager,
                                                     [this] { processor->flushParameterState(); });
        panel->setSize (320, 400);
        return panel;
    }

    void change (const juce::String& stepName, const juce::String& id, float plain)
    {
        // Only names the transaction. The change itself joins it at the next flush, so a test
        // decides whether it is still pending when the panel opens.
        processor->undoManager.beginNewTransaction (stepName);
        set (id, plain);
    }

    float defaultOf (const juce::String& id) const
    {
        // The stored default is normalised to 0..1 and is converted to plain units, to compare
        // with value().
        auto* p = processor->apvts.getParameter (id);
        return p->convertFrom0to1 (p->getDefaultValue());
    }
};
} // namespace

TEST_F (HistoryPanelOnProcessor, AClickFirstRecordsChangesTheHistoryHasNotSeen)
{
    auto& um = processor->undoManager;
    // Flushing before clearing keeps changes left over from the setup from turning up later as an
    // extra step.
    processor->flushParameterState();
    um.clearUndoHistory();

    change (HistoryPanel::name ("INPUT"), "inputGain", 3.0f);
    processor->flushParameterState();
    change (HistoryPanel::name ("WIDTH"), "width", 150.0f); // not yet written into the history
    auto panel = open();
    ASSERT_EQ (panel->undoNames.size(), 1) << "the width change is still pending";
    juce::StringArray reports;
    panel->onMoved = [&reports] (const juce::String& current, bool moved)
    { reports.add ((moved ? "MOVED " : "STAYED ") + current); };

    // Clicking the INPUT step: the pending width change is recorded first, then undone.
    qdtest::clickAt (*panel, { 60, 40 + 12 });
    // When clicked, row 0 was INPUT, but the flush then puts WIDTH above it. The click must follow
    // the step and not the row index, or it would stop at WIDTH and leave the width at 150.
    EXPECT_FLOAT_EQ (value ("inputGain"), 3.0f);
    EXPECT_FLOAT_EQ (value ("width"), defaultOf ("width"));
    ASSERT_EQ (panel->redoNames.size(), 1);
    EXPECT_EQ (HistoryPanel::labelOf (panel->redoNames[0]), "WIDTH");

    // OPENED: the input gain goes back too, and nothing arrives late afterwards.
    qdtest::clickAt (*panel, { 60, 40 + 24 * 2 + 12 });
    // The rows were WIDTH, INPUT and OPENED, so the click went to row 2.
    EXPECT_FLOAT_EQ (value ("inputGain"), defaultOf ("inputGain"));
    // A change still waiting after the move would be recorded by this flush as a new step, and the
    // undo list would no longer be empty.
    processor->flushParameterState();
    EXPECT_EQ (um.getUndoDescriptions().size(), 0);
    EXPECT_FLOAT_EQ (value ("width"), defaultOf ("width"));

    // A change made now drops the redoable steps: a click on one of them moves nothing.
    set ("limGain", 5.0f);
    // The new change is not flushed yet, so the panel still lists both redoable steps. The click's
    // own flush records it and drops them, and the clicked step no longer exists.
    ASSERT_EQ (panel->redoNames.size(), 2);
    qdtest::clickAt (*panel, { 60, 40 + 12 }); // WIDTH, two steps up
    EXPECT_FLOAT_EQ (value ("limGain"), 5.0f);
    EXPECT_FLOAT_EQ (value ("inputGain"), defaultOf ("inputGain"));
    EXPECT_FLOAT_EQ (value ("width"), defaultOf ("width"));
    EXPECT_EQ (panel->redoNames.size(), 0);
    EXPECT_EQ (panel->undoNames.size(), 1);
    // The limiter change was made without naming a transaction, so its label falls back to CHANGE.
    EXPECT_EQ (panel->rowText (0).label, "NOW   CHANGE");
    // Each click tells where the history stands.
    EXPECT_EQ (reports, juce::StringArray ("MOVED INPUT", "MOVED OPENED", "STAYED CHANGE"));
}
