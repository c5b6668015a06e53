#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor::master::ui
{
// A square header key drawn as a small vector icon; its text is its name and tooltip.
class IconKey : public juce::Button
{
public:
    enum Icon
    {
        undo = 1,
        redo = 2,
        history = 3,
        reset = 4,
        midi = 5,
        pad = 6
    };

    IconKey (int iconKind, const juce::String& keyText);
    ~IconKey() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    int icon = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconKey)
};
} // namespace quor::master::ui
