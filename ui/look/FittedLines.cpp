#include "ui/look/FittedLines.h"

namespace quor::master::ui
{
namespace
{
bool holdsFigure (const juce::String& word)
{
    return word.containsAnyOf ("0123456789");
}

// A short word of letters (or a per cent sign) after a figure is its unit: "dB", "LUFS", "%", "s)".
bool isUnit (const juce::String& word)
{
    const auto w = word.trim().trimCharactersAtEnd (".,;:)");
    return w.isNotEmpty() && w.length() <= 4 && !holdsFigure (w) &&
           (w == "%" || w.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
}

float widthOf (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text.trimEnd());
}

// Fills lines greedily; false when a word is wider than a line on its own.
bool wrap (const juce::StringArray& words, const juce::Font& font, float width, juce::StringArray& lines)
{
    lines.clear();
    juce::String line;
    for (const auto& word : words)
    {
        if (line.isNotEmpty() && widthOf (font, line + word) > width)
        {
            lines.add (line.trimEnd());
            line.clear();
        }
        if (line.isEmpty() && widthOf (font, word) > width)
            return false;
        line += word;
    }
    if (line.trim().isNotEmpty())
        lines.add (line.trimEnd());
    return true;
}
} // namespace

juce::StringArray FittedLines::words (const juce::String& text)
{
    // Each word keeps the blanks after it, so a line shows the text's own spacing ("A  |  B").
    juce::StringArray out;
    bool afterFigure = false;
    auto p = text.getCharPointer();
    while (!p.isEmpty())
    {
        juce::String word;
        while (!p.isEmpty() && !p.isWhitespace())
            word += *p++;
        const bool figure = holdsFigure (word);
        while (!p.isEmpty() && p.isWhitespace())
            word += *p++;
        if (afterFigure && isUnit (word))
            out.set (out.size() - 1, out[out.size() - 1] + word);
        else
            out.add (word);
        afterFigure = figure;
    }
    return out;
}

FittedLines::Layout FittedLines::fit (const juce::String& text, float width, float height,
                                      const juce::Font& font)
{
    Layout layout;
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || width <= 0.0f)
        return layout;

    const auto all = words (trimmed);
    const int most = juce::jmax (1, (int) std::floor (height / font.getHeight()));
    if (wrap (all, font, width, layout.lines) && layout.lines.size() <= most)
        return layout;

    // It does not fit: whole words up to the last that leaves the last line room for the ellipsis.
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    const auto room = [&]
    { return width - (layout.lines.size() == most - 1 ? font.getStringWidthFloat (ellipsis) : 0.0f); };
    layout.lines.clear();
    layout.cut = true;
    juce::String line;
    for (const auto& word : all)
    {
        if (widthOf (font, line + word) <= room())
        {
            line += word;
            continue;
        }
        if (line.isEmpty() || layout.lines.size() == most - 1)
            break;
        layout.lines.add (line.trimEnd());
        line.clear();
        if (widthOf (font, word) > room())
            break;
        line = word;
    }
    layout.lines.add (line.trimEnd() + ellipsis);
    return layout;
}

void FittedLines::draw (juce::Graphics& g, const Layout& layout, juce::Rectangle<float> area,
                        const juce::Font& font)
{
    if (layout.lines.isEmpty())
        return;
    const float lineHeight = font.getHeight();
    g.setFont (font);
    float y = area.getY() + 0.5f * (area.getHeight() - lineHeight * (float) layout.lines.size());
    for (const auto& line : layout.lines)
    {
        g.drawText (line, juce::Rectangle<float> (area.getX(), y, area.getWidth(), lineHeight),
                    juce::Justification::centredLeft, false);
        y += lineHeight;
    }
}
} // namespace quor::master::ui
