#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/WheelBurst.h"

#include <functional>
#include <memory>

class MasterProcessor;

namespace quor::master::ui
{
// The rotary control of the interface: a dial bound to one host parameter, its caption (or,
// while the dial is hovered or dragged, the value) under it, and a badge naming the learned
// MIDI controller. Right and ctrl clicks are left to the editor's MIDI learn routing, which
// finds the knob by its "midiTarget" property. Message thread only.
class Knob : public juce::Component
{
public:
    Knob (MasterProcessor& processor, const juce::String& paramId, const juce::String& caption);
    ~Knob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The knob listens to its dial's mouse events only to switch between caption and value.
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // What paint shows: the text under the dial and its colour, and the badge ("" for none).
    juce::String shownText() const;
    juce::Colour shownTextColour() const;
    juce::String badgeText() const;
    juce::Rectangle<int> textArea() const;
    juce::Rectangle<int> badgeArea() const;
    bool showsValue() const noexcept { return overDial || dragging; }

    // A rotary slider that ignores MIDI-learn clicks, so a right or ctrl drag never moves it.
    class Dial : public juce::Slider
    {
    public:
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

        // Takes the wheel in place of the slider's own handling, which would open an undo
        // transaction for every notch.
        std::function<void (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)> onWheel;

        // Called with true just before the dial begins its parameter's change gesture (a drag,
        // a wheel step, a double click) and with false as it ends it.
        std::function<void (bool)> onHand;

    private:
        void startedDragging() override;
        void stoppedDragging() override;

        bool ignoringPress = false;
    };

    MasterProcessor& processor;
    Dial slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::String caption;
    // A run of wheel notches on the dial is one undo step, named like a drag.
    WheelBurst wheelBurst;
    // One notch: the step the slider's own wheel would take, written as part of the run.
    void wheelNotch (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);

private:
    int parameterIndex() const noexcept;
    // The knob without the dial's moving parts (still), or only those parts.
    void paintDial (juce::Graphics& g, bool still);

    bool overDial = false, dragging = false;
    juce::Time lastWheelTime;
    // The caption's colour as last worked out, and the skin colours it was worked out from.
    mutable juce::Colour captionFrom[2], captionColour;
    mutable bool captionKnown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace quor::master::ui
