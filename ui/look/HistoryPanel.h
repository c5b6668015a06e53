#pragma once

#include "events/ClockedTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor::master::ui
{
// The undo history as a time line: redoable steps on top, the current state, the undoable
// steps below it and the opened state at the bottom. A click moves the history to that row.
// It polls the undo manager every 200 ms and redraws only when a name changed.
// Its name functions are those of StepName, the one format of undo step names. Message thread
// only.
class HistoryPanel : public juce::Component, public juce::ListBoxModel, private quor::events::ClockedTimer
{
public:
    static juce::String name (const juce::String& label);

    // The text before the first separator; "CHANGE" when that text is empty.
    static juce::String labelOf (const juce::String& name);

    // The time part of a step name as the row shows it ("%H:%M:%S", local time); empty for a
    // name without a separator or without a usable number after it.
    static juce::String timeTextOf (const juce::String& name);

    // beforeMove runs before every move the panel makes, so parameter changes that are not
    // yet in the history get recorded first instead of being undone late.
    explicit HistoryPanel (juce::UndoManager& undoManager, std::function<void()> beforeMove = {});
    ~HistoryPanel() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

    // What a row shows: its label text (with "NOW   " on the current row), its time text (may
    // be empty) and where it stands: -1 above the current row (redoable), 0 current, 1 below.
    struct RowText
    {
        juce::String label, time;
        int place = 0;
    };
    RowText rowText (int row) const;

    // Rereads both name lists; refreshes, scrolls and repaints the list only when they changed.
    void reload();

    std::function<void()> onClose;
    // After every click on a row: the label of the step now current ("OPENED" for the opened
    // state) and whether the history moved to the clicked row.
    std::function<void (const juce::String& currentLabel, bool moved)> onMoved;
    juce::UndoManager& undoManager;
    juce::ListBox list{ {}, nullptr };
    juce::TextButton closeButton{ "CLOSE" };
    juce::StringArray undoNames; // newest first
    juce::StringArray redoNames; // next to redo first

private:
    void timerCallback() override;

    std::function<void()> beforeMove;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPanel)
};
} // namespace quor::master::ui
