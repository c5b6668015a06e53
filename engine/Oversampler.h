#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace qx
{
// The chain's four-times oversampler: two half-band equiripple FIR stages of factor 2 on two
// channels, without integer-latency compensation. The one place this configuration lives,
// so the chain, its latency report and the tests agree.
std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler();
} // namespace qx
