#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor::master::ui
{
// A field-shaped chip with a caption and a small down arrow; a plain click runs onClick (which
// usually opens a menu at the chip). Right and ctrl clicks are left to the editor's routing.
// Subclasses set their own tooltip.
class MenuChip : public juce::Component, public juce::SettableTooltipClient
{
public:
    MenuChip (const juce::String& text, int width);
    ~MenuChip() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    bool isHot() const noexcept { return hot; }
    juce::Rectangle<int> captionArea() const;

    std::function<void()> onClick;
    juce::String caption;

protected:
    // How a disabled chip shows it: faded as a whole, or with only its caption dimmed.
    enum class DisabledLook
    {
        faded,
        dimCaption
    };
    DisabledLook disabledLook = DisabledLook::faded;

private:
    bool hot = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuChip)
};
} // namespace quor::master::ui
