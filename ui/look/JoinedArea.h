#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace quor::master::ui
{
// The area a view asks to repaint, gathered as boxes and handed over as few rectangles: the
// window clears, paints and sends every rectangle on its own, so boxes that overlap or lie close
// are joined wherever their common bounds add at most `slack` square units to what they cover.
// Holds its boxes in place: no allocation until the list is handed over.
class JoinedArea
{
public:
    explicit JoinedArea (int allowed) : slack (allowed) {}

    void add (juce::Rectangle<int> box) noexcept;
    // The boxes joined, within bounds.
    juce::RectangleList<int> take (juce::Rectangle<int> bounds);

private:
    static constexpr int capacity = 48;
    std::array<juce::Rectangle<int>, capacity> boxes;
    int count = 0;
    int slack;
};
} // namespace quor::master::ui
