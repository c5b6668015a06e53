#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MasterProcessor;

namespace quor::master::ui
{
// The round on/off lamp of a module: lit while its switch parameter is above 0.5; a click sets
// the parameter to exactly 0 or 1 as one complete gesture (the editor names the undo step).
// Right and ctrl clicks are left to the editor's MIDI learn routing. Message thread only.
class PowerLed : public juce::Component, public juce::SettableTooltipClient
{
public:
    PowerLed (MasterProcessor& processor, const juce::String& paramId);
    ~PowerLed() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    bool isHovered() const noexcept { return hovered; }
    // The lamp circle, 10 x 10 in the middle of the bounds.
    juce::Rectangle<float> lampArea() const;

    std::function<void()> onChange;
    std::unique_ptr<juce::ParameterAttachment> attachment; // null when the ID names no parameter
    bool lit = false;

private:
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerLed)
};
} // namespace quor::master::ui
