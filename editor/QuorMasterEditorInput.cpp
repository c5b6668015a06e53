// The editor's keys, mouse routing, gesture naming and the panels opened over the pages.
#include "editor/QuorMasterEditor.h"

#include "engine/MasterProcessor.h"
#include "engine/StepName.h"
#include "presets/MasterPresets.h"
#include "ui/look/MidiLearnMenu.h"

#include <algorithm>
#include <iterator>

namespace
{
using RandomDock = quor::master::ui::RandomDock;
using HistoryPanel = quor::master::ui::HistoryPanel;

// Turns key presses and mouse gestures into undo steps, and opens and closes the history and reset
// panels. A press leads to beginGesture, which takes a snapshot of the parameter values and opens
// a transaction; the release leads to nameGesture, which compares the values with that snapshot
// and names the step. Pending parameter writes are flushed before the undo history is read or
// split, so that a change lands in the step it belongs to. Results are told through
// processor.statusLine, and deferred callbacks check a SafePointer because the editor may be gone
// when they run.
bool isLetter (const juce::KeyPress& key, juce::juce_wchar letter)
{
    const int code = key.getKeyCode();
    // The key code may be the capital: 'Z' is 90 and fails the first test against 'z' (122), but
    // matches once lowered. Codes above 255 are not folded and match only exactly.
    return code == (int) letter ||
           (code <= 255 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == letter);
}
} // namespace

//==============================================================================
// The status line names the step that was taken back or done again, so it never keeps
// telling of something the undo has just replaced.
void QuorMasterEditor::undo()
{
    // A change still waiting in the parameter state is the newest one. Without the flush the undo
    // would take back the step before it.
    processor.flushParameterState();
    auto& history = processor.undoManager;
    // Read before the undo: afterwards the description would be that of the next older step.
    const auto step = history.getUndoDescription();
    processor.statusLine = history.undo() ? "UNDO  |  " + HistoryPanel::labelOf (step).toUpperCase()
                                          : juce::String ("UNDO  |  NOTHING TO UNDO");
    updateResetNote();
}

void QuorMasterEditor::redo()
{
    // A pending change recorded here counts as a new action, which drops the steps that could be
    // redone. The redo then finds nothing, rather than putting older values over the newer change.
    processor.flushParameterState();
    auto& history = processor.undoManager;
    const auto step = history.getRedoDescription();
    processor.statusLine = history.redo() ? "REDO  |  " + HistoryPanel::labelOf (step).toUpperCase()
                                          : juce::String ("REDO  |  NOTHING TO REDO");
    updateResetNote();
}

bool QuorMasterEditor::keyPressed (const juce::KeyPress& key)
{
    const int mods = key.getModifiers().getRawFlags();
    // Leaves out the mouse button flags, so ESC still works while a button is held.
    const int keyMods = mods & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                                juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);

    if (key.getKeyCode() == juce::KeyPress::escapeKey && keyMods == 0)
    {
        // The order of these branches decides what one press closes, and a waiting MIDI learn
        // comes before any panel. With the history open on page 2, the first ESC closes the
        // history and the second goes back to page 0.
        if (processor.midiMap->learnTarget.load() >= 0)
        {
            processor.midiMap->cancelLearn();
            processor.statusLine = "MIDI LEARN  |  CANCELLED";
        }
        else if (resetPanel != nullptr)
            toggleResetPanel();
        else if (padPanel != nullptr)
            togglePad();
        else if (historyPanel != nullptr)
            toggleHistory();
        else if (thanksPage.isVisible())
            thanksPage.close();
        else if (currentPage != 0)
            showPage (0);
        // ESC counts as handled even when there was nothing to close, so it is not passed on to a
        // parent.
        return true;
    }

    // The whole flag value: a mouse button held during the key makes these fail. On Linux and
    // Windows the command key is ctrl.
    const int command = juce::ModifierKeys::commandModifier;
    const int shift = juce::ModifierKeys::shiftModifier;
    if (mods == command && isLetter (key, 'z'))
    {
        undo();
        return true;
    }
    // The flags must match exactly: ctrl-shift-Y, or either shortcut with alt added, is not a redo
    // and is left unhandled.
    if ((mods == (command | shift) && isLetter (key, 'z')) || (mods == command && isLetter (key, 'y')))
    {
        redo();
        return true;
    }
    return false;
}

void QuorMasterEditor::mouseDown (const juce::MouseEvent& e)
{
    if (quor::master::ui::isMidiMenuClick (e.mods))
    {
        // The click may land on a child of the learnable control, so the search climbs the parents
        // until one carries a "midiTarget" property.
        for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        {
            const auto& value = c->getProperties()["midiTarget"];
            if (value.isVoid())
                continue;
            const int target = (int) value;
            // A negative target ends the search, so a learnable parent further out is not offered
            // in its place. The click then goes on as an ordinary press.
            if (target < 0)
                break;
            juce::Component::SafePointer<QuorMasterEditor> safe (this);
            quor::master::ui::showMidiMenu (processor, target, e.eventComponent,
                                            [safe] (const juce::String& text)
                                            {
                                                if (safe != nullptr)
                                                    safe->processor.statusLine = text;
                                            });
            // Returns before a gesture begins, so opening the menu neither starts an undo
            // transaction nor replaces the snapshot.
            return;
        }
    }

    // True when parameterGestureChanged has already begun the gesture for this very press. Say a
    // lamp went from 0 to 1 on the press: the snapshot holds 0, while a second one taken here
    // would hold 1, and the release would find no change to name.
    const bool begun = e.mouseDownTime == earlyPress;
    earlyPress = {};
    // Marks the press as dealt with, so a parameter gesture that starts later in the same press
    // does not begin a second undo gesture.
    gesturePress = e.mouseDownTime;
    if (!begun)
        beginGesture();
}

void QuorMasterEditor::beginGesture()
{
    gestureStart = currentValues();
    gestureQuiet = quietTravels();
    // Kept so that nameGesture can tell whether something else has written to the status line
    // since the press.
    gestureStatus = processor.statusLine;
    // Makes a delayed naming still waiting from the previous gesture give up, see mouseUp.
    ++gestureCounter;
    // Changes made before the press are recorded now, in the step they belong to.
    processor.flushParameterState();
    processor.undoManager.beginNewTransaction();
}

void QuorMasterEditor::parameterGestureChanged (int, bool starting)
{
    // Called from wherever the gesture began; only the message thread's presses count.
    if (!starting || !juce::MessageManager::existsAndIsCurrentThread())
        return;
    // Null when no mouse button is down, so parameter gestures that come from elsewhere start no
    // undo gesture here.
    auto* source = juce::Desktop::getInstance().getDraggingMouseSource (0);
    if (source == nullptr || quor::master::ui::isMidiMenuClick (source->getCurrentModifiers()))
        return;
    auto* pressed = source->getComponentUnderMouse();
    const auto press = source->getLastMouseDownTime();
    // Presses outside this editor are ignored, and so is a press already begun: when one press
    // changes two parameters, only the first gets past this line.
    if (pressed == nullptr || !(pressed == this || isParentOf (pressed)) || press == gesturePress)
        return;
    // The press has not reached the editor yet: its gesture starts now, before the change.
    beginGesture();
    // The two marks do different work: gesturePress holds off further parameters changed by this
    // press, and earlyPress tells mouseDown not to begin again. Both must be set after
    // beginGesture has taken its snapshot for this press.
    gesturePress = earlyPress = press;
}

void QuorMasterEditor::mouseUp (const juce::MouseEvent&)
{
    nameGesture();
    juce::Component::SafePointer<QuorMasterEditor> safe (this);
    const int counter = gestureCounter;
    // A change that arrives just after the release is caught by this second try; if the step has
    // its name by then, nameGesture returns early. A new press within the 300 ms raises the
    // counter, so this call cannot name the newer step.
    juce::Timer::callAfterDelay (300,
                                 [safe, counter]
                                 {
                                     if (safe != nullptr && safe->gestureCounter == counter)
                                         safe->nameGesture();
                                 });
}

std::vector<float> QuorMasterEditor::currentValues() const
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

std::vector<double> QuorMasterEditor::quietTravels() const
{
    std::vector<double> travels;
    const auto* pad = processor.padEngine.get();
    for (int i = 0; i < processor.getParameters().size(); ++i)
        travels.push_back (pad != nullptr ? pad->quietTravel (i) : 0.0);
    return travels;
}

void QuorMasterEditor::nameGesture()
{
    // Writes still waiting in the parameter state would land in a later step.
    processor.flushParameterState();
    auto& undo = processor.undoManager;
    if (undo.getNumActionsInCurrentTransaction() == 0)
        return;
    // A step that has a name, given by its own action or by an earlier call for this gesture,
    // keeps it.
    if (undo.getCurrentTransactionName().isNotEmpty())
        return;

    const auto now = currentValues();
    const auto quiet = quietTravels();
    const auto& params = processor.getParameters();
    // The pad's point follows the controls it moves: a control's step is named after the control.
    auto isPad = [this] (const juce::AudioProcessorParameter* p)
    {
        const auto* pad = processor.padEngine.get();
        return pad != nullptr && std::find (std::begin (pad->padParams), std::end (pad->padParams), p) !=
                                     std::end (pad->padParams);
    };
    // What the user moved is the change less the pad's own moves past the history (a running
    // DRIVE carries its targets on through the gesture); the user's move starts where they left it.
    std::vector<int> changed, padChanged;
    std::vector<float> from (now.size());
    // The snapshots are empty until the first press. The count is then 0, no parameter is found
    // changed, and the step is called just CHANGE.
    const size_t count = juce::jmin (now.size(), gestureStart.size(), quiet.size(), gestureQuiet.size());
    for (size_t i = 0; i < juce::jmin (count, (size_t) params.size()); ++i)
    {
        // Example: a value starts at 0.40, the pad carries it by 0.10 and it now stands at 0.70.
        // The user's move runs from 0.50 to 0.70. Had it ended at 0.50, the difference would be 0
        // and the parameter would not be listed; the small tolerance absorbs float rounding.
        const double carried = quiet[i] - gestureQuiet[i];
        from[i] = (float) juce::jlimit (0.0, 1.0, (double) gestureStart[i] + carried);
        if (std::abs ((double) now[i] - (double) gestureStart[i] - carried) > 1.0e-6)
            (isPad (params[(int) i]) ? padChanged : changed).push_back ((int) i);
    }
    // Pad parameters give the step its name only when nothing else has moved.
    if (changed.empty())
        changed = padChanged;

    juce::String label ("CHANGE"), told;
    if (!changed.empty())
    {
        const auto& first = *params[changed.front()];
        const auto i = (size_t) changed.front();
        const auto plainName = first.getName (40).toUpperCase();
        const auto stepName = quor::StepName::nameOf (first, params);
        // Three changed parameters give " + 2 MORE" after the first one's name. With a single
        // change this text is not used.
        const auto more = " + " + juce::String ((int) changed.size() - 1) + " MORE";
        label = changed.size() == 1 ? quor::StepName::describe (stepName, first, from[i], now[i])
                                    : stepName + more;
        // The status line leads with the area, which tells apart what the plain name does not.
        const juce::String padArea (isPad (&first) ? "PAD" : "");
        // A parameter with no area of its own is told under PAD when it belongs to the pad.
        // Otherwise the area stays empty, and a line about several changes begins with the step
        // name.
        auto area = quor::StepName::areaOf (first);
        if (area.isEmpty())
            area = padArea;
        if (changed.size() == 1)
            told = quor::StepName::report (first, params, from[i], now[i], padArea);
        else
            told = area.isEmpty() ? stepName + more : area + "  |  " + plainName + more;
    }
    // Setting the name also settles the step: a later call for the same gesture stops at the name
    // check above.
    undo.setCurrentTransactionName (HistoryPanel::name (label));
    // Unless the gesture's own action has reported already (a menu, a panel), the line tells
    // what was moved rather than keep the previous action's text.
    if (told.isNotEmpty() && processor.statusLine == gestureStatus)
        processor.statusLine = told;
}

//==============================================================================
void QuorMasterEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        historyPanel.reset();
        historyKey.setToggleState (false, juce::dontSendNotification);
        return;
    }
    auto& p = processor;
    historyPanel = std::make_unique<HistoryPanel> (processor.undoManager, [&p] { p.flushParameterState(); });
    juce::Component::SafePointer<QuorMasterEditor> safe (this);
    historyPanel->onMoved = [safe] (const juce::String& current, bool moved)
    {
        if (safe == nullptr)
            return;
        safe->processor.statusLine = moved ? "HISTORY  |  " + current.toUpperCase()
                                           : "HISTORY  |  THAT STEP IS GONE  |  NOW " + current.toUpperCase();
        safe->updateResetNote();
    };
    // Closing destroys the panel, which must not happen inside its own callback, so the work is
    // posted to run later. The panel is checked again then, because ESC or the key may have closed
    // it meanwhile and a toggle would open it anew.
    historyPanel->onClose = [safe]
    {
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr && safe->historyPanel != nullptr)
                    safe->toggleHistory();
            });
    };
    content.addAndMakeVisible (*historyPanel);
    historyKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
}

void QuorMasterEditor::storeResetChoice()
{
    // The ticks are read from the open panel, so this has to run while the panel still exists.
    if (settings == nullptr || resetPanel == nullptr)
        return;
    juce::StringArray ticked;
    for (auto* chip : resetPanel->chipButtons)
        if (chip->getToggleState())
            ticked.add (chip->key);
    // Amount 40 with EQ and GLUE ticked is stored as "40|EQ GLUE", and with nothing ticked as
    // "40|". toggleResetPanel splits at the first bar and then at spaces, so a chip key must
    // contain neither a space nor, to stay readable, a bar.
    settings->setValue ("reset", juce::String ((int) resetPanel->amount.getValue()) + "|" +
                                     ticked.joinIntoString (" "));
    saveSettings ("RESET CHOICE");
}

std::unique_ptr<RandomDock> QuorMasterEditor::makeResetDock()
{
    std::vector<RandomDock::Chip> chips;
    juce::StringArray all, allButTarget;
    for (const auto& part : quor::master::getResetParts())
    {
        chips.push_back ({ part.label, part.text });
        all.add (part.label);
        if (juce::String (part.label) != "TARGET")
            allButTarget.add (part.label);
    }
    // These names are written out and must equal the labels from getResetParts. A part added there
    // joins the other two picks by itself, but not this one.
    const juce::StringArray soundOnly{ "EQ", "GLUE", "MULTIBAND", "STEREO", "SATURATE", "LIMITER" };
    std::vector<RandomDock::Quick> quicks{ { "SOUND ONLY", soundOnly },
                                           { "ALL BUT THE TARGET", allButTarget },
                                           { "EVERYTHING", all } };
    RandomDock::Words words;
    words.title = "RESET";
    words.action = "RESET";
    words.close = "CANCEL";
    words.actionTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
    words.closeTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
    words.hint = "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.";
    // The amount is hidden, and the reset callback ignores it, but its value is still stored and
    // restored with the ticks.
    words.showAmount = false;
    // soundOnly serves a second time as the first set of ticks, which a stored choice replaces in
    // toggleResetPanel.
    return std::make_unique<RandomDock> (std::move (chips), std::move (quicks), soundOnly, words);
}

void QuorMasterEditor::toggleResetPanel()
{
    if (resetPanel != nullptr)
    {
        // Must come before the reset below, since it reads the chips of the panel about to be
        // destroyed.
        storeResetChoice();
        resetPanel.reset();
        resetStep.clear(); // a panel opened again starts with its hint
        resetKey.setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (padPanel != nullptr)
        togglePad();

    resetPanel = makeResetDock();

    if (settings != nullptr)
    {
        const auto stored = settings->getValue ("reset");
        // A setting never written has no bar in it, so the dock keeps its own ticks.
        if (stored.contains ("|"))
        {
            // Limits an out-of-range number: "250|EQ" gives 100, and text that is no number gives
            // 0.
            const int amount =
                juce::jlimit (0, 100, stored.upToFirstOccurrenceOf ("|", false, false).getIntValue());
            resetPanel->amount.setValue (amount, juce::dontSendNotification);
            juce::StringArray keys;
            keys.addTokens (stored.fromFirstOccurrenceOf ("|", false, false), " ", "");
            resetPanel->pick (keys);
        }
    }

    juce::Component::SafePointer<QuorMasterEditor> safe (this);
    resetPanel->onRoll = [safe] (const juce::StringArray& keys, float)
    {
        if (safe != nullptr)
            safe->resetParts (keys);
    };
    // Posted for the same reason as the history panel's close: the toggle destroys the panel that
    // is calling.
    resetPanel->onClose = [safe]
    {
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr && safe->resetPanel != nullptr)
                    safe->toggleResetPanel();
            });
    };
    content.addAndMakeVisible (*resetPanel);
    resetKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    // Return resets and ESC cancels; focus exists only once the editor is on screen.
    if (resetPanel->isShowing())
        resetPanel->grabKeyboardFocus();
}
