#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor::master::ui
{
// True when an opaque component in front of it covers the whole of it, as a panel open over a
// page covers the views under it: a repaint of it would only make the window paint the cover.
// When the cover goes, the area it leaves is repainted. Message thread only.
bool coveredWhole (const juce::Component& c);
} // namespace quor::master::ui
