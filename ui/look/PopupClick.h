#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor::master::ui
{
// A click meant for the MIDI learn menu: right button, or ctrl held. On Linux the framework's
// isPopupMenu() does not count ctrl-click, so controls test the two flags themselves and
// leave such clicks to the editor's routing.
inline bool isPopupClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}

inline bool isPopupClick (const juce::MouseEvent& e) noexcept
{
    return isPopupClick (e.mods);
}
} // namespace quor::master::ui
