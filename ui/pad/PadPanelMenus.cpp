// The pad's menus: templates (factory and the user's), the save dialog and each slot's target.
#include "ui/pad/PadPanel.h"

#include <algorithm>

namespace quor::pad
{
namespace
{
// Ids are a base plus a list index: users[2] is 1002 to load and 2002 to delete. Factory entries
// count from 1. The ranges stay apart while there are fewer than 1000 factory templates and at
// most 1000 of the user's.
constexpr int firstUserId = 1000, firstDeleteId = 2000, saveId = 3000;
// Candidates in the target menu use their index plus 1, so these two ids must stay above the
// highest candidate id.
constexpr int midiLearnId = 90000, nothingId = 90001;
} // namespace

// The ids are positions in the lists, so templatesResult must be given the same users list that
// built the menu.
juce::PopupMenu Panel::templatesMenu (const std::vector<Template>& users)
{
    const auto current = engine.templateName();
    juce::PopupMenu menu;
    menu.addSectionHeader ("PAD TEMPLATES");
    const auto& factory = engine.setup.templates;
    for (size_t k = 0; k < factory.size(); ++k)
        menu.addItem ((int) k + 1, factory[k].name + (factory[k].corners ? "   (CORNERS)" : ""), true,
                      current == factory[k].name);
    if (!users.empty())
    {
        menu.addSectionHeader ("YOURS");
        // Filled in the same loop as the loadable entries, so both ids of a template carry the
        // same index j.
        juce::PopupMenu deletions;
        for (size_t j = 0; j < users.size(); ++j)
        {
            menu.addItem (firstUserId + (int) j, users[j].name, true, current == users[j].name);
            deletions.addItem (firstDeleteId + (int) j, users[j].name);
        }
        menu.addSubMenu ("DELETE ONE OF YOURS", deletions);
    }
    menu.addSeparator();
    menu.addItem (saveId, "SAVE THIS PAD AS A TEMPLATE...");
    return menu;
}

void Panel::showTemplates()
{
    // The callback keeps its own copy of this list, so an id still finds the entry that was shown
    // if the stored templates change while the menu is open.
    auto users = engine.userTemplates();
    templatesMenu (users).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&templatesButton),
                                         [safe = juce::Component::SafePointer<Panel> (this), users] (int id)
                                         {
                                             if (safe != nullptr)
                                                 safe->templatesResult (id, users);
                                         });
}

void Panel::templatesResult (int id, const std::vector<Template>& users)
{
    // Ids come back from a menu: each range is checked against the list it was built from.
    const auto& factory = engine.setup.templates;
    // A dismissed menu gives 0, which fits no range below, so nothing happens. With 6 factory
    // templates, id 6 is factory[5] and id 7 is ignored.
    const Template* chosen = nullptr;
    if (id >= 1 && id <= (int) factory.size())
        chosen = &factory[(size_t) id - 1];
    else if (id >= firstUserId && id - firstUserId < (int) users.size())
        chosen = &users[(size_t) (id - firstUserId)];

    if (chosen != nullptr)
    {
        // Opened before the engine changes, the same order as in saveTemplateNamed and
        // targetResult.
        openStep ("PAD  TEMPLATE " + chosen->name);
        engine.applyTemplate (*chosen, true);
        status ("PAD  |  " + engine.templateName());
        refresh();
    }
    else if (id >= firstDeleteId && id - firstDeleteId < (int) users.size())
    {
        // Deletion goes by name, not by position, and the engine's answer becomes the status text.
        status (engine.deleteTemplate (users[(size_t) (id - firstDeleteId)].name));
        refresh();
    }
    else if (id == saveId)
    {
        askTemplateName();
    }
}

void Panel::askTemplateName()
{
    // Not deleted here: the last argument of enterModalState hands the window over to be deleted
    // once it is dismissed, after the callback has run.
    auto* window = new juce::AlertWindow ("SAVE THE PAD", "A name for this pad template",
                                          juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", "MY PAD");
    window->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe = juce::Component::SafePointer<Panel> (this), window] (int result)
                                 {
                                     // The window is still alive here even if the panel is gone,
                                     // so the text is read before the panel is checked. No field
                                     // gives an empty name, which saveResult refuses.
                                     const auto* field = window->getTextEditor ("name");
                                     const auto typed = field != nullptr ? field->getText() : juce::String();
                                     if (safe != nullptr)
                                         safe->saveResult (result, typed);
                                 }),
                             true);
}

// Result 1 is SAVE; CANCEL and Escape give 0. The name is tested after templateNameOf, so text it
// reduces to nothing ends here without a status.
void Panel::saveResult (int result, const juce::String& typedName)
{
    const auto name = quor::pad::templateNameOf (typedName);
    if (result != 1 || name.isEmpty())
        return;
    const auto file = engine.readUserTemplates();
    // When the list is not readable this is false, so no question is asked and saveTemplate's
    // answer is what the user sees.
    const bool exists = file.readable && std::any_of (file.list.begin(), file.list.end(),
                                                      [&name] (const Template& t)
                                                      { return quor::pad::sameTemplateName (t.name, name); });
    if (!exists)
    {
        saveTemplateNamed (name);
        return;
    }
    // With nobody to ask, an existing template is left as it is.
    if (confirmReplace == nullptr)
    {
        status ("PAD  |  NOT SAVED  |  " + name + " EXISTS");
        return;
    }
    // The answer may come after this method has returned, so the name is copied and the panel held
    // weakly.
    confirmReplace (name,
                    [safe = juce::Component::SafePointer<Panel> (this), name] (bool replace)
                    {
                        if (safe == nullptr)
                            return;
                        if (replace)
                            safe->saveTemplateNamed (name);
                        else
                            safe->status ("PAD  |  NOT SAVED  |  TEMPLATE KEPT");
                    });
}

void Panel::saveTemplateNamed (const juce::String& name)
{
    openStep ("PAD  SAVED AS " + name);
    status (engine.saveTemplate (name));
    refresh();
}

// Only REPLACE, button 1, answers true. The panel is not captured, so the answer must guard
// against its deletion itself, as saveResult's does. It must not be an empty function.
void Panel::askBeforeReplacing (const juce::String& name, std::function<void (bool)> answer)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle ("REPLACE PAD TEMPLATE")
                                      .withMessage ("\"" + name + "\" already exists. Replace it?")
                                      .withButton ("REPLACE")
                                      .withButton ("CANCEL")
                                      .withAssociatedComponent (this),
                                  [answer = std::move (answer)] (int button) { answer (button == 1); });
}

juce::PopupMenu Panel::targetMenu (int slot)
{
    const int s = juce::jlimit (0, 3, slot);
    const bool corners = engine.isCorners();
#if JUCE_MAC
    static const char* const axisHints[4] = { " (left / right)", " (down / up)", " (scroll, Option-drag)",
                                              " (Shift+scroll, Shift-drag)" };
#else
    static const char* const axisHints[4] = { " (left / right)", " (down / up)", " (scroll, Alt-drag)",
                                              " (Shift+scroll, Shift-drag)" };
#endif
    juce::PopupMenu menu;
    menu.addSectionHeader (corners ? "CORNER " + cornerLetter (s) : axisLetter (s) + axisHints[s]);
    if (!corners)
        menu.addItem (midiLearnId, "MIDI LEARN " + axisLetter (s) + "  -  right-click the pad for all four");
    // A negative target means none: NOTHING is ticked and no candidate can match.
    const int current = engine.target (s);
    menu.addItem (nothingId, "NOTHING", true, current < 0);
    menu.addSeparator();

    // The two lists run in parallel, in order of first appearance. Candidates 0, 1, 2 in groups A,
    // B, A give A the ids 1 and 3 and B the id 2.
    juce::StringArray groups;
    std::vector<juce::PopupMenu> groupMenus;
    for (int k = 0; k < engine.numCandidates(); ++k)
    {
        const auto group = engine.setup.groupName != nullptr ? engine.setup.groupName (k) : juce::String();
        int g = groups.indexOf (group);
        if (g < 0)
        {
            groups.add (group);
            groupMenus.emplace_back();
            g = groups.size() - 1;
        }
        groupMenus[(size_t) g].addItem (k + 1, targetName (k), true, k == current);
    }
    // When no candidate has a group name, the items go straight into the menu instead of under a
    // lone OTHER.
    if (groups.size() == 1 && groups[0].isEmpty())
    {
        for (juce::PopupMenu::MenuItemIterator it (groupMenus.front()); it.next();)
            menu.addItem (it.getItem());
    }
    else
    {
        for (int g = 0; g < groups.size(); ++g)
            menu.addSubMenu (groups[g].isEmpty() ? juce::String ("OTHER") : groups[g],
                             groupMenus[(size_t) g]);
    }
    return menu;
}

void Panel::showTargetMenu (int slot)
{
    // Clamped once, so the menu, the button it opens from and the slot its result goes to agree.
    const int s = juce::jlimit (0, 3, slot);
    targetMenu (s).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&targetButtons[s]),
                                  [safe = juce::Component::SafePointer<Panel> (this), s] (int id)
                                  {
                                      if (safe != nullptr)
                                          safe->targetResult (s, id);
                                  });
}

void Panel::targetResult (int slot, int id)
{
    // Id 0 is a dismissed menu. The cast turns a negative slot into a huge number, so one test
    // refuses both ends.
    if (id <= 0 || (unsigned) slot > 3u)
        return;
    if (id == midiLearnId)
    {
        if (onMidiMenu != nullptr)
            onMidiMenu ({ slot }, "PAD " + axisLetter (slot), &targetButtons[slot]);
        return;
    }
    // Undoes the plus 1 of targetMenu: id 5 is candidate 4. A null candidate is accepted below
    // only for NOTHING.
    const int index = id == nothingId ? -1 : id - 1;
    auto* p = engine.candidate (index);
    if (id != nothingId && p == nullptr)
        return; // not an id this menu hands out
    const bool corners = engine.isCorners();
    const auto letter = corners ? cornerLetter (slot) : axisLetter (slot);
    openStep ("PAD  " + letter + " > " + (p != nullptr ? targetName (index) : juce::String ("NOTHING")));
    // Ended while the slot still has its old target.
    engine.endTouch();
    // Corners and axes have separate keys: slot 2 writes "c2" or "t2". An empty id stands for
    // NOTHING.
    engine.set ((corners ? "c" : "t") + juce::String (slot),
                p != nullptr ? p->getParameterID() : juce::String());
    // With a target chosen by hand, the pad no longer goes by a template's name.
    engine.set ("template", "");
    refresh();
}
} // namespace quor::pad
