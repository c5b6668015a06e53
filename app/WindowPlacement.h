#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::app
{
// Where the application's window may stand: the whole window, with the frame a window manager
// puts around it, inside one screen's work area. Pure geometry on the screens' work areas, the
// first of them the primary one.
class WindowPlacement
{
public:
    // The window's bounds moved into the work area it overlaps most, or centred on the primary
    // one when it overlaps none. Its size is kept: one larger than the area is put at the area's
    // top-left corner, so its title bar stays on the screen.
    static juce::Rectangle<int> place (const juce::Array<juce::Rectangle<int>>& workAreas,
                                       juce::Rectangle<int> window, juce::BorderSize<int> frame);

    // True when the window with its frame lies whole in one work area.
    static bool fits (const juce::Array<juce::Rectangle<int>>& workAreas, juce::Rectangle<int> window,
                      juce::BorderSize<int> frame);

    // A stored window position is used only where it puts the window's top-left corner, the start
    // of its title bar, on a screen; any number is safe to ask about.
    static bool isOnScreen (const juce::Array<juce::Rectangle<int>>& workAreas, juce::int64 x, juce::int64 y);
};
} // namespace quor::app
