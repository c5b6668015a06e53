/*
 * Shows an undo manager's steps as list rows and turns a click into a run of undo or redo calls.
 * reload copies the manager's step names into undoNames and redoNames, and the row count, row
 * texts and clicked position are worked out from those copies. Since the copies can lag behind the
 * manager, a click rereads the names and compares them before it moves anything, then reloads at
 * once.
 */
#include "ui/look/HistoryPanel.h"

#include "engine/StepName.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"

namespace quor::master::ui
{
namespace
{
// The step at a position counted from the opened state (1 = the oldest step).
juce::String stepAt (const juce::StringArray& undo, const juce::StringArray& redo, int position)
{
    // Both arrays start at the step nearest the current state, so the undo index runs backwards.
    // With 3 undo and 2 redo steps, position 1 is undo[2], position 3 is undo[0] and position 4 is
    // redo[0].
    const int u = undo.size();
    return position <= u ? undo[u - position] : redo[position - u - 1];
}

juce::Colour redoColour (const Palette& p)
{
    const auto c = p.dim.interpolatedWith (p.panel, 0.35f);
    return legible::contrast (c, p.panel) < 3.0f ? legible::reach (c, p.panel, 3.0f) : c;
}
} // namespace

juce::String HistoryPanel::name (const juce::String& label)
{
    return StepName::make (label);
}

juce::String HistoryPanel::labelOf (const juce::String& name)
{
    return StepName::labelOf (name);
}

juce::String HistoryPanel::timeTextOf (const juce::String& name)
{
    return StepName::timeTextOf (name);
}

HistoryPanel::HistoryPanel (juce::UndoManager& um, std::function<void()> before)
    : undoManager (um), beforeMove (std::move (before))
{
    list.setModel (this);
    list.setRowHeight (24);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    closeButton.getProperties().set ("style", "pill");
    closeButton.setTooltip ("Close HISTORY (ESC)");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    setWantsKeyboardFocus (true);
    reload();
    startTimer (200);
}

HistoryPanel::~HistoryPanel()
{
    stopTimer();
    // The list is a member, destroyed after this body has run, so it must let go of its model
    // before then.
    list.setModel (nullptr);
}

void HistoryPanel::reload()
{
    auto undo = undoManager.getUndoDescriptions();
    auto redo = undoManager.getRedoDescriptions();
    if (undo == undoNames && redo == redoNames)
        return;

    undoNames = std::move (undo);
    redoNames = std::move (redo);
    // The list has to reread the row count before it scrolls; the current row's index equals the
    // number of redo rows above it.
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen (redoNames.size());
    list.repaint();
}

void HistoryPanel::timerCallback()
{
    reload();
}

int HistoryPanel::getNumRows()
{
    return redoNames.size() + undoNames.size() + 1;
}

HistoryPanel::RowText HistoryPanel::rowText (int row) const
{
    // With R = 2 and U = 3, rows 0 and 1 show redoNames[1] and redoNames[0], row 2 is undoNames[0]
    // marked NOW, rows 3 and 4 are undoNames[1] and undoNames[2], and row 5 is OPENED. With no
    // undo steps, row R is also the last one and carries both NOW and OPENED.
    const int R = redoNames.size(), U = undoNames.size();
    if (row < 0 || row > R + U)
        return {};

    const int place = row < R ? -1 : row == R ? 0 : 1;
    const auto prefix = juce::String (place == 0 ? "NOW   " : "");
    if (row == R + U)
        return { prefix + "OPENED", {}, place };

    const auto& step = row < R ? redoNames[R - 1 - row] : undoNames[row - R];
    return { prefix + labelOf (step).toUpperCase(), timeTextOf (step), place };
}

void HistoryPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (row < 0 || row >= getNumRows())
        return;

    const auto& p = getPalette (currentSkin());
    const auto text = rowText (row);

    if (text.place == 0)
    {
        const juce::Rectangle<int> area (2, 1, juce::jmax (0, width - 4), juce::jmax (0, height - 2));
        g.setColour (p.accent.withAlpha ((juce::uint8) (p.glow ? 0x38 : 0x29)));
        g.fillRoundedRectangle (area.toFloat(), 3.0f);
        g.setColour (p.accent);
        g.fillRect (2, 5, 2, juce::jmax (0, height - 10));
    }

    const auto above = redoColour (p);
    g.setFont (LookAndFeel::font (13.5f));
    g.setColour (text.place == 0 ? p.text : text.place > 0 ? p.text.withAlpha ((juce::uint8) 0xcc) : above);
    g.drawText (text.label,
                juce::Rectangle<int> (12, 1, juce::jmax (0, width - 88), juce::jmax (0, height - 2)),
                juce::Justification::centredLeft, true);

    if (text.time.isEmpty())
        return;
    g.setFont (LookAndFeel::font (12.0f));
    g.setColour (text.place < 0 ? above : legible::reach (p.dim, p.panel, 5.0f));
    g.drawText (text.time,
                juce::Rectangle<int> (10, 1, juce::jmax (0, width - 20), juce::jmax (0, height - 2)),
                juce::Justification::centredRight, true);
}

void HistoryPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    const int R = redoNames.size(), U = undoNames.size();
    if (row < 0 || row > R + U)
        return;

    // The clicked state as the number of steps applied since the opened state.
    const int target = row < R ? U + (R - row) : U - (row - R);
    // Taken from the panel's copies before beforeMove can change the history, so it names the step
    // the user saw. Target 0, the opened state, has no step name.
    const auto targetStep = target > 0 ? stepAt (undoNames, redoNames, target) : juce::String();

    if (beforeMove)
        beforeMove();

    // Changes recorded just now (or since the last poll) may have moved the steps: go there
    // only when the clicked step is still at its place. A recorded change drops the redo steps.
    const auto undo = undoManager.getUndoDescriptions();
    const auto redo = undoManager.getRedoDescriptions();
    // Say 3 undo and 2 redo steps were shown and beforeMove records one more, leaving 4 and 0.
    // Target 5 is then out of range, which also keeps stepAt inside the arrays, and target 4 now
    // holds the new step, so its name differs; target 2 still matches.
    const int current = undo.size();
    const bool moved =
        target <= current + redo.size() && (target == 0 || stepAt (undo, redo, target) == targetStep);
    if (moved)
    {
        // At most one loop runs: from current 3, target 5 redoes twice, target 1 undoes twice, and
        // target 3 does nothing yet still counts as moved.
        for (int i = current; i < target; ++i)
            undoManager.redo();
        for (int i = target; i < current; ++i)
            undoManager.undo();
    }

    // The current row is highlighted by its place, not by list selection, so the selection left by
    // the click is dropped.
    list.deselectAllRows();
    reload();
    if (onMoved)
        onMoved (undoManager.canUndo() ? labelOf (undoManager.getUndoDescription()) : juce::String ("OPENED"),
                 moved);
}

bool HistoryPanel::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !key.getModifiers().isAnyModifierKeyDown())
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void HistoryPanel::paint (juce::Graphics& g)
{
    const auto& p = getPalette (currentSkin());
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (p.bg.withAlpha ((juce::uint8) 0xf5));
    g.fillRoundedRectangle (bounds, 3.0f);
    LookAndFeel::drawPanel (g, bounds, 3.0f, "HISTORY");

    g.setFont (LookAndFeel::font (12.0f));
    g.setColour (legible::reach (p.dim, p.panel, 5.0f));
    g.drawText ("CLICK A STEP TO GO THERE",
                juce::Rectangle<int> (16, getHeight() - 36, juce::jmax (0, getWidth() - 120), 24),
                juce::Justification::centredLeft, true);
}

void HistoryPanel::resized()
{
    // The 84 is the 40 above the list plus 44 below it, which clears the hint and button row.
    list.setBounds (12, 40, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 84));
    // The first load ran before the list had a size; scroll again now that it has one.
    list.scrollToEnsureRowIsOnscreen (redoNames.size());
    closeButton.setBounds (getWidth() - 92, getHeight() - 36, 76, 24);
}
} // namespace quor::master::ui
