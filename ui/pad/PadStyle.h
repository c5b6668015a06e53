#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor::pad
{
// What the pad panel draws with; the host fills it from its skin and the panel keeps a copy.
struct Style
{
    juce::String title;
    juce::Colour bg, well, text, dim, accent, edge;
    std::function<juce::Font (float height)> font;
    std::function<void (juce::Graphics&, juce::Rectangle<float> area, const juce::String& title)> drawPanel;

    // The host's font of that height, or a plain one when the host gave none.
    juce::Font makeFont (float height) const;
};
} // namespace quor::pad
