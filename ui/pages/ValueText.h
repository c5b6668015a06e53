#pragma once

#include <juce_core/juce_core.h>

namespace quor::master::ui
{
// A number with a fixed count of decimals whose sign follows the rounded value, so nothing
// ever reads "-0.0"; withPlus puts "+" before values that round to 0 or more.
juce::String signedText (double value, int decimals, bool withPlus = false);
} // namespace quor::master::ui
