#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor::master::ui
{
// Shows a menu that never takes the release of the press that asked for it as a choice. The
// framework's menu picks the item under the pointer when a button held since before it opened
// is let go over it (at once for a menu opened at the pointer, after a short drag for one opened
// beside its key). A menu asked for while a mouse button is down therefore opens when it is let
// go; asked for otherwise (a click's release, a key) it opens at once. Nothing opens when the
// menu's target component is gone by then. Message thread only.
void showMenuAfterPress (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                         std::function<void (int)> onChosen);

// True while any mouse button is held, as the framework's menus see it.
bool isMouseButtonDown();
} // namespace quor::master::ui
