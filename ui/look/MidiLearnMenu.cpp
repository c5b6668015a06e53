/*
 * Builds the MIDI menus for one target or a list of them, and turns the chosen item id back into
 * learn, forget or cancel on the processor's MIDI map, reporting the outcome through the status
 * callback. Each make function is paired with a choose function that decodes its ids, so both must
 * be given the same targets. The show functions join such a pair through a menu that waits for the
 * mouse release, and a click reaches them by way of the nearest parent carrying a midiTarget
 * property.
 */
#include "ui/look/MidiLearnMenu.h"

#include "engine/MasterProcessor.h"
#include "ui/look/MenuAfterPress.h"
#include "ui/look/PopupClick.h"

namespace quor::master::ui
{
namespace
{
// Zero stays unused because the framework reports it for a dismissed menu. In the list menu,
// target i learns with 100 + 2i and forgets with 101 + 2i, so the third target owns 104 and 105,
// clear of the fixed ids.
constexpr int learnId = 1, forgetId = 2, cancelId = 3, forBaseId = 100;
const char* const learnHint = "  -  then move a knob or fader on your controller";

quor::MidiMap& mapOf (MasterProcessor& processor)
{
    // The processor must have its map before a menu is built or a choice is handled; the assertion
    // checks this in debug builds only.
    jassert (processor.midiMap != nullptr);
    return *processor.midiMap;
}

bool learnPending (MasterProcessor& processor)
{
    // Target 0 counts as waiting; only a negative number means that no learn is pending.
    return mapOf (processor).learnTarget.load() >= 0;
}

// " (CC n, channel c)" of the target's first link, or nothing when it has none.
juce::String firstLinkText (MasterProcessor& processor, int target)
{
    int channel = 0, cc = 0;
    // findLink fills both numbers through its references. The empty string returned without a link
    // is what makes the menu builders leave out the forget item.
    if (!mapOf (processor).findLink (target, channel, cc))
        return {};
    return "(CC " + juce::String (cc) + ", channel " + juce::String (channel) + ")";
}

void report (const MidiStatus& status, const juce::String& text)
{
    if (status)
        status (text);
}

void learn (MasterProcessor& processor, int target, const MidiStatus& status)
{
    // A number that names nothing cannot be learned; saying it waits would be untrue.
    if (!mapOf (processor).isValidTarget (target))
        return;
    mapOf (processor).startLearn (target);
    report (status, "MIDI LEARN  |  " + processor.describeMidiTarget (target) +
                        "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
}

void forget (MasterProcessor& processor, int target, const MidiStatus& status)
{
    if (!mapOf (processor).isValidTarget (target))
        return;
    // Every link of the target on every channel, not only the one the menu showed. Unsaved,
    // the links would come back at the next start: the status says so.
    const bool saved = mapOf (processor).forget (target);
    report (status, juce::String (saved ? "MIDI  |  " : "MIDI  |  NOT SAVED  |  ") +
                        processor.describeMidiTarget (target) + "  |  FORGOTTEN");
}

void cancel (MasterProcessor& processor, const MidiStatus& status)
{
    // The map keeps a single learnTarget, so cancelling needs no target and ends a learn started
    // from any control.
    mapOf (processor).cancelLearn();
    report (status, "MIDI LEARN  |  CANCELLED");
}

// Runs a choice only while the component the menu opened at still exists (the processor
// outlives it), so a choice arriving after the editor closed does nothing.
void show (juce::PopupMenu menu, juce::Component* component, std::function<void (int)> act)
{
    // The menu answers later, when the component may be gone and the pointer null. hadComponent
    // keeps that case apart from a menu opened without a component, whose choices still count.
    juce::Component::SafePointer<juce::Component> safe (component);
    const bool hadComponent = component != nullptr;
    showMenuAfterPress (std::move (menu), juce::PopupMenu::Options().withTargetComponent (component),
                        [safe, hadComponent, act = std::move (act)] (int id)
                        {
                            if (id != 0 && (!hadComponent || safe != nullptr))
                                act (id);
                        });
}
} // namespace

juce::PopupMenu makeMidiMenu (MasterProcessor& processor, int target)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (processor.describeMidiTarget (target) + "  |  MIDI");
    menu.addItem (learnId, juce::String ("MIDI LEARN") + learnHint);
    if (const auto link = firstLinkText (processor, target); link.isNotEmpty())
        menu.addItem (forgetId, "FORGET MIDI  " + link);
    if (learnPending (processor))
        menu.addItem (cancelId, "CANCEL MIDI LEARN");
    return menu;
}

void chooseMidiMenuItem (MasterProcessor& processor, int target, int itemId, const MidiStatus& status)
{
    if (itemId == learnId)
        learn (processor, target, status);
    else if (itemId == forgetId)
        forget (processor, target, status);
    else if (itemId == cancelId)
        cancel (processor, status);
}

juce::PopupMenu makeMidiMenuFor (MasterProcessor& processor, const std::vector<int>& targets,
                                 const juce::String& title)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title + "  |  MIDI");
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const auto name = processor.describeMidiTarget (targets[i]);
        const int id = forBaseId + 2 * (int) i;
        menu.addItem (id, "MIDI LEARN " + name + learnHint);
        if (const auto link = firstLinkText (processor, targets[i]); link.isNotEmpty())
            menu.addItem (id + 1, "FORGET MIDI " + name + "  " + link);
    }
    if (learnPending (processor))
        menu.addItem (cancelId, "CANCEL MIDI LEARN");
    return menu;
}

void chooseMidiMenuForItem (MasterProcessor& processor, const std::vector<int>& targets, int itemId,
                            const MidiStatus& status)
{
    // Tested first because the cancel id, 3, lies below forBaseId and would be dropped by the next
    // check.
    if (itemId == cancelId)
    {
        cancel (processor, status);
        return;
    }
    if (itemId < forBaseId)
        return;
    // Reverses the numbering of makeMidiMenuFor: id 105 gives 5 / 2 = index 2, and the odd
    // remainder selects forget.
    const auto index = (size_t) ((itemId - forBaseId) / 2);
    if (index >= targets.size())
        return;
    if ((itemId - forBaseId) % 2 == 0)
        learn (processor, targets[index], status);
    else
        forget (processor, targets[index], status);
}

void showMidiMenu (MasterProcessor& processor, int target, juce::Component* component, MidiStatus status)
{
    show (makeMidiMenu (processor, target), component,
          [&processor, target, status = std::move (status)] (int id)
          { chooseMidiMenuItem (processor, target, id, status); });
}

void showMidiMenuFor (MasterProcessor& processor, std::vector<int> targets, const juce::String& title,
                      juce::Component* component, MidiStatus status)
{
    // The menu is built before targets is moved into the callback. The callback keeps its own list
    // because the ids are positions in it, so the order must not change while the menu is open.
    auto menu = makeMidiMenuFor (processor, targets, title);
    show (std::move (menu), component,
          [&processor, targets = std::move (targets), status = std::move (status)] (int id)
          { chooseMidiMenuForItem (processor, targets, id, status); });
}

bool isMidiMenuClick (const juce::ModifierKeys& mods)
{
    return isPopupClick (mods);
}

juce::Component* findMidiControl (juce::Component* component)
{
    // Starts at the component itself and climbs, so a click on a child finds the control around
    // it. A negative midiTarget does not stop the search. The void check is needed because a
    // missing property would convert to 0, which is accepted as a target.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        const auto& value = c->getProperties()["midiTarget"];
        if (!value.isVoid() && (int) value >= 0)
            return c;
    }
    return nullptr;
}

bool showMidiMenuForClick (MasterProcessor& processor, const juce::MouseEvent& e, MidiStatus status)
{
    if (!isMidiMenuClick (e.mods))
        return false;
    auto* control = findMidiControl (e.eventComponent);
    if (control == nullptr)
        return false;
    // The menu is attached to the control that was found, not to the clicked child, so its choice
    // depends on the control's lifetime. True tells the caller that the click has been used.
    showMidiMenu (processor, (int) control->getProperties()["midiTarget"], control, std::move (status));
    return true;
}
} // namespace quor::master::ui
