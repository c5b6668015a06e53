#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace qx
{
// Parameter smoothing and module fades are linear ramps of floor(seconds x rate) samples.
using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// Sets the ramp length and jumps to value, with no ramp in progress.
void prepareSmoother (Smoother& smoother, double sampleRate, double seconds, float value) noexcept;

// The next n values, as n calls of getNextValue() return them.
void fillNext (Smoother& smoother, float* out, int n) noexcept;

// One-pole release coefficient for a time constant in ms (at least 1 ms) at the given rate.
float releaseCoefficient (double releaseMs, double sampleRate) noexcept;
} // namespace qx
