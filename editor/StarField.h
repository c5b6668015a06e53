#pragma once

#include <juce_core/juce_core.h>

// The SPACE skin's star field behind the header: 140 stars from a 48-bit linear congruential
// generator that restarts from the same seed at every paint, so the field never moves.
class StarField
{
public:
    struct Star
    {
        float x = 0.0f, y = 0.0f, size = 1.0f;
        juce::uint8 alpha = 0;
    };

    static constexpr int count = 140;

    StarField (float width, float height) : w (width), h (height) {}

    Star next();

private:
    float draw();

    juce::uint64 state = 2026;
    float w, h;
};
