#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MasterProcessor;

namespace quor::master::ui
{
// The DAZURE page. Empty placeholder until the page is built: it only keeps the display
// choice (0 spectrum, 1 dam scene) that the editor restores and stores.
class MasterPage : public juce::Component
{
public:
    explicit MasterPage (MasterProcessor&) {}

    // Shows a display without reporting it through onDisplayChange.
    void showDisplay (int choice) { display = choice > 0 ? 1 : 0; }

    std::function<void (int)> onDisplayChange;
    int display = 1;
};
} // namespace quor::master::ui
