#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::master::ui
{
// A text set into a box of a few lines in one font: on one line when it fits, else wrapped over
// as few lines as the box's height holds, else cut after the last whole word that fits, with an
// ellipsis. Lines break at blanks only, and never between a figure and the short unit after it
// ("-14.0 LUFS", "45 %"), so no number is ever cut. The font is not made smaller: the interface's
// text is already at its legible least.
class FittedLines
{
public:
    struct Layout
    {
        juce::StringArray lines; // as drawn, top to bottom
        bool cut = false;        // the text did not fit whole
    };

    static Layout fit (const juce::String& text, float width, float height, const juce::Font& font);

    // Draws a layout left-aligned, its lines centred as a block in the area's height.
    static void draw (juce::Graphics& g, const Layout& layout, juce::Rectangle<float> area,
                      const juce::Font& font);

    // The words a line may break between (a figure keeps its unit), each with the blanks after it.
    static juce::StringArray words (const juce::String& text);
};
} // namespace quor::master::ui
