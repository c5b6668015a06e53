#pragma once

#include <juce_core/juce_core.h>

class MasterProcessor;

namespace quor::master
{
// Puts the named reset parts (labels of getResetParts, exact) back to their defaults as one
// named undo step and reports it on the status line. Returns "RESET  " and the parts found in
// table order, or an empty string when no label names a part (then nothing changes).
juce::String resetParts (MasterProcessor& processor, const juce::StringArray& partLabels);
} // namespace quor::master
