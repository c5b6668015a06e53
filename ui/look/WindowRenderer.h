#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor::master
{
// The framework's software renderer for the window, with one shortcut: an image drawn at full
// opacity with a plain colour fill, landing on whole device pixels, is copied row by row within
// a clip of plain rectangles instead of through an edge table, and with a faster row copy within
// any other clip. The pixels are the same as the framework's; everything else is left to it.
// Message thread only.
class WindowRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    WindowRenderer (const juce::Image& target, juce::Point<int> origin, const juce::RectangleList<int>& clip);

    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override;

    // How many images took the shortcut.
    int copies() const noexcept { return copied; }

private:
    // Copies the image when the shortcut applies; false leaves the drawing to the framework.
    bool copy (const juce::Image& image, const juce::AffineTransform& transform);

    int copied = 0;
};
} // namespace quor::master
