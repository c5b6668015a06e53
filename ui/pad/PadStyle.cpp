/*
 * Picks the font for the pad's text at each call.
 */
#include "ui/pad/PadStyle.h"

namespace quor::pad
{
juce::Font Style::makeFont (float height) const
{
    return font != nullptr ? font (height) : juce::Font (height);
}
} // namespace quor::pad
