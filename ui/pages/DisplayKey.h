#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor::master::ui
{
// Two-way key choosing the DAZURE page's display: 0 SPECTRUM, 1 REVAZAZ. It only reports a
// click on the other half; the page sets `selected` and repaints.
class DisplayKey : public juce::Component
{
public:
    DisplayKey();
    ~DisplayKey() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    int selected = 1;
    std::function<void (int)> onChange;

private:
    // The labels laid out as drawText lays them out, and the idle colour, kept for a skin and
    // size: the key lies over the display, so it is painted again on each of the view's ticks.
    struct Labels
    {
        int skin = -1;
        juce::Rectangle<int> size;
        juce::Font font;
        juce::GlyphArrangement text[2];
        juce::Rectangle<float> area[2];
        juce::Colour idle;
    };
    const Labels& labels();
    Labels kept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayKey)
};
} // namespace quor::master::ui
