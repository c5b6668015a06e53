#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor::master::ui
{
// A text button that MIDI learn can reach: right and ctrl clicks neither press nor toggle it,
// so the editor's routing can open the MIDI learn menu for it instead.
class LearnableButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    ~LearnableButton() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool ignoringPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnableButton)
};
} // namespace quor::master::ui
