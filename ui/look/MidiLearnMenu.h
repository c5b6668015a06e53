#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class MasterProcessor;

namespace quor::master::ui
{
// Receives the outcome text of a MIDI menu choice; may be empty.
using MidiStatus = std::function<void (const juce::String&)>;

// The MIDI learn menu of one target (a parameter index, or 100000 + an action) and of a
// list of targets under one title. The show functions open the menu asynchronously at the
// component and act on the choice; the make / choose pairs are the menu and its action.
void showMidiMenu (MasterProcessor& processor, int target, juce::Component* component, MidiStatus status);
void showMidiMenuFor (MasterProcessor& processor, std::vector<int> targets, const juce::String& title,
                      juce::Component* component, MidiStatus status);

juce::PopupMenu makeMidiMenu (MasterProcessor& processor, int target);
void chooseMidiMenuItem (MasterProcessor& processor, int target, int itemId, const MidiStatus& status);
juce::PopupMenu makeMidiMenuFor (MasterProcessor& processor, const std::vector<int>& targets,
                                 const juce::String& title);
void chooseMidiMenuForItem (MasterProcessor& processor, const std::vector<int>& targets, int itemId,
                            const MidiStatus& status);

// A click that asks for the MIDI menu: the right button, or ctrl (on Linux ctrl-click is not
// reported as a popup click).
bool isMidiMenuClick (const juce::ModifierKeys& mods);
// The nearest of the component and its parents carrying a "midiTarget" of 0 or more.
juce::Component* findMidiControl (juce::Component* component);
// For a mouse-down routed from the children of an editor: opens the menu of the clicked
// control when the click asks for it; true when a menu was opened.
bool showMidiMenuForClick (MasterProcessor& processor, const juce::MouseEvent& e, MidiStatus status);
} // namespace quor::master::ui
