/*
 * Measures how readable one colour is on another and shifts a text colour until it is readable
 * enough. `reach` compares the two luminances, walks the lightness in steps and measures each
 * candidate again, so a candidate is returned on its measured contrast; only the final white or
 * black may fall short.
 */
#include "ui/look/Legible.h"

#include <cmath>

namespace quor::legible
{
namespace
{
float linear (juce::uint8 v) noexcept
{
    const float c = (float) v / 255.0f;
    return c <= 0.03928f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}

// White and black stand out about equally at this luminance: white gives 1.05 / 0.23, near 4.57,
// and black 0.23 / 0.05 = 4.6. Walking away from it therefore heads for the end with more contrast
// to offer.
constexpr float darkBackground = 0.18f;
} // namespace

float luminance (juce::Colour c) noexcept
{
    return 0.2126f * linear (c.getRed()) + 0.7152f * linear (c.getGreen()) + 0.0722f * linear (c.getBlue());
}

float contrast (float l1, float l2) noexcept
{
    return (juce::jmax (l1, l2) + 0.05f) / (juce::jmin (l1, l2) + 0.05f);
}

float contrast (juce::Colour a, juce::Colour b) noexcept
{
    return contrast (luminance (a), luminance (b));
}

juce::Colour reach (juce::Colour fg, juce::Colour bg, float minContrast) noexcept
{
    const auto opaque = fg.withAlpha ((juce::uint8) 255);
    const float lb = luminance (bg);
    if (contrast (luminance (opaque), lb) >= minContrast)
        return opaque;

    // Hue and saturation as the hue-saturation-brightness model gives them; the saturation is
    // deliberately handed to the lightness model below unchanged.
    const int r = opaque.getRed(), g = opaque.getGreen(), b = opaque.getBlue();
    const int hi = juce::jmax (r, g, b), lo = juce::jmin (r, g, b);
    float hue = 0.0f;
    if (hi != 0 && hi != lo)
    {
        const float d = (float) (hi - lo);
        const float rr = (float) (hi - r) / d, gg = (float) (hi - g) / d, bb = (float) (hi - b) / d;
        // Orange 200, 100, 50 has bb 1 and gg 0.667, so its hue is 0.333 / 6, about 0.056. With
        // green and blue swapped it is -0.056 and wraps to 0.944.
        if (r == hi)
            hue = bb - gg;
        else if (g == hi)
            hue = 2.0f + rr - bb;
        else
            hue = 4.0f + gg - rr;
        hue /= 6.0f;
        if (hue < 0.0f)
            hue += 1.0f;
    }
    const float sat = hi == 0 ? 0.0f : (float) (hi - lo) / (float) hi;
    const float light = (float) (hi + lo) / 2.0f / 255.0f;
    const bool upward = lb < darkBackground;

    for (int i = 1; i <= 100; ++i)
    {
        const float step = (float) i / 100.0f;
        const float li = upward ? light + step * (1.0f - light) : (1.0f - step) * light;
        const auto candidate = juce::Colour::fromHSL (hue, sat, li, 1.0f);
        if (contrast (luminance (candidate), lb) >= minContrast)
            return candidate;
    }
    return upward ? juce::Colours::white : juce::Colours::black;
}
} // namespace quor::legible
