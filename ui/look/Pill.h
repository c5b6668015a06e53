#pragma once

#include "ui/look/LearnableButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class MasterProcessor;

namespace quor::master::ui
{
// A toggle bound to a bool parameter ("LEVEL MATCH" in the pill style, "BYPASS" in the acid
// style). Each click is one change gesture; the toggle follows the parameter from anywhere.
class Pill : public LearnableButton
{
public:
    Pill (MasterProcessor& processor, const juce::String& paramId, const juce::String& buttonText, bool acid);
    ~Pill() override;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment; // null: unbound

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pill)
};
} // namespace quor::master::ui
