/*
 * Turns a running state into stars, four draws each in the order x, y, size, alpha; reordering the
 * draws changes the whole field.
 */
#include "editor/StarField.h"

float StarField::draw()
{
    state = (state * 0x5DEECE66DULL + 11ULL) & ((1ULL << 48) - 1ULL);
    const auto u = (juce::uint32) (state >> 16);
    return juce::jmin ((float) u * (1.0f / 4294967296.0f), 0.99999988f);
}

StarField::Star StarField::next()
{
    Star s;
    s.x = draw() * w;
    s.y = draw() * h;
    s.size = draw() < 0.1f ? 1.6f : 1.0f;
    s.alpha = (juce::uint8) juce::roundToInt ((draw() * 0.25f + 0.08f) * 255.0f);
    return s;
}
