#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The round header key that opens the SKIN / SIZE menu: a half-moon sign.
class MasterSkinButton : public juce::Button
{
public:
    explicit MasterSkinButton (const juce::String& name);
    ~MasterSkinButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSkinButton)
};
