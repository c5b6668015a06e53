/*
 * Sets chosen groups of parameters back to their defaults as one undo step, bracketed by two
 * flushes of the parameter state.
 */
#include "engine/ResetParts.h"

#include "engine/MasterProcessor.h"
#include "presets/MasterPresets.h"
#include "engine/StepName.h"

namespace quor::master
{
juce::String resetParts (MasterProcessor& processor, const juce::StringArray& partLabels)
{
    std::vector<const ResetPart*> found;
    // Walking the table rather than the labels gives table order and takes a label passed twice
    // only once.
    for (const auto& part : getResetParts())
        if (partLabels.contains (part.label))
            found.push_back (&part);
    if (found.empty())
        return {};

    processor.endHearing();

    juce::StringArray labels;
    for (const auto* part : found)
        labels.add (part->label);
    const auto text = "RESET  " + labels.joinIntoString (" ");

    // Flush so earlier changes stay in their own step and these land in this one.
    processor.flushParameterState();
    processor.undoManager.beginNewTransaction (text);
    for (const auto* part : found)
        for (const auto& id : part->params)
            if (auto* p = processor.apvts.getParameter (id))
                processor.resetWithGesture (*p);
    processor.statusLine = text;
    // The flush comes before the naming so that the changes are in the transaction when it gets
    // its final name.
    processor.flushParameterState();
    processor.undoManager.setCurrentTransactionName (quor::StepName::make (text));
    return text;
}
} // namespace quor::master
