/*
 * Formats a number with its sign added by hand from the rounded value; NaN and infinity give "--".
 */
#include "ui/pages/ValueText.h"

#include <cmath>

namespace quor::master::ui
{
juce::String signedText (double value, int decimals, bool withPlus)
{
    if (!std::isfinite (value))
        return "--";
    const double scale = std::pow (10.0, decimals);
    // With one decimal, -0.04 becomes -0.0 here and ends as "0.0".
    double rounded = std::round (value * scale) / scale;
    if (rounded == 0.0)
        rounded = 0.0; // drops the sign of -0
    const auto text = juce::String (std::abs (rounded), decimals);
    if (rounded < 0.0)
        return "-" + text;
    return withPlus ? "+" + text : text;
}
} // namespace quor::master::ui
