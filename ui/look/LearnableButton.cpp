#include "ui/look/LearnableButton.h"

#include "ui/look/PopupClick.h"

namespace quor::master::ui
{
LearnableButton::~LearnableButton() = default;

void LearnableButton::mouseDown (const juce::MouseEvent& e)
{
    ignoringPress = isPopupClick (e);
    if (!ignoringPress)
        juce::TextButton::mouseDown (e);
}

// A drag of an ignored press would otherwise show the button held down.
void LearnableButton::mouseDrag (const juce::MouseEvent& e)
{
    if (!ignoringPress)
        juce::TextButton::mouseDrag (e);
}

// Decided by the press: a press that was taken is always released, even if ctrl came down since.
void LearnableButton::mouseUp (const juce::MouseEvent& e)
{
    const bool ignored = ignoringPress;
    ignoringPress = false;
    if (!ignored)
        juce::TextButton::mouseUp (e);
}
} // namespace quor::master::ui
