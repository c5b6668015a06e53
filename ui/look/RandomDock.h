#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quor::master::ui
{
// A docked panel for picking parts of the sound and acting on them in one step: tickable
// chips, quick picks that tick a set of chips, a footer line, an action key and a close key.
// It knows nothing of parameters; the owner gets the ticked keys (and an amount) through
// onRoll and reads the ticks back from chipButtons. Message thread only.
class RandomDock : public juce::Component
{
public:
    struct Chip
    {
        juce::String key;   // caption, and what the owner is handed
        juce::String label; // tooltip
    };

    struct Quick
    {
        juce::String label;
        juce::StringArray keys;
    };

    struct Words
    {
        juce::String title, action, close, actionTip, closeTip, hint;
        bool showAmount = false;
    };

    class ChipButton : public juce::TextButton
    {
    public:
        juce::String key;
    };

    RandomDock (std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& firstTicked,
                Words words);
    ~RandomDock() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // Hands the ticked keys, in chip order, and the amount (0 to 1) to onRoll; nothing when no
    // chip is ticked.
    void roll();
    // Ticks exactly the chips whose keys are listed (exact match); other keys are ignored.
    void pick (const juce::StringArray& keys);

    std::function<void (const juce::StringArray& keys, float amount)> onRoll;
    std::function<void()> onClose;

    juce::OwnedArray<ChipButton> chipButtons;
    std::vector<std::pair<std::unique_ptr<juce::TextButton>, juce::StringArray>> quickButtons;
    juce::TextButton actionButton;
    juce::TextButton closeButton;
    juce::Slider amount;
    juce::String note;
    Words words;
    bool wide = true;

private:
    bool anyTicked() const;
    // The left edge of the footer's keys (and of the amount when it is shown).
    int footerControlsX() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomDock)
};
} // namespace quor::master::ui
