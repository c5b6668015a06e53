#pragma once

#include "assistant/Assistant.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor::master::ui
{
// One assistant suggestion: title, listening advice, HEAR IT / KEEP / dismiss. The card keeps
// copies of what it shows (including the suggestion's id, so the page acts on the suggestion
// shown even when the processor has replaced its list since) and never touches the processor.
class SuggestionCard : public juce::Component
{
public:
    SuggestionCard();
    ~SuggestionCard() override;

    // Shows a suggestion at a place in the list; null hides the card (texts stay, unseen).
    void show (const Assistant::Suggestion* suggestion, int index);

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (int)> onHear, onKeep, onDismiss;
    juce::TextButton hearButton{ "HEAR IT" };
    juce::TextButton keepButton{ "KEEP" };
    juce::TextButton dismissButton{ "X" };
    juce::String title, detail, id;
    bool trying = false;
    int index = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuggestionCard)
};
} // namespace quor::master::ui
