#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 43 layout parameters and their value texts.
namespace ParamHelpers
{
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Attributes with `label` as unit and "<number>[ ]<label>" as value text.
juce::AudioParameterFloatAttributes unit (const juce::String& label, int decimals);

// Attributes with label "Hz" and the "20 Hz" / "4.00 kHz" text.
juce::AudioParameterFloatAttributes hz();

// Skew that puts the middle of the travel on the geometric mean of the range.
float geometricSkew (float start, float end);
} // namespace ParamHelpers
