#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::master
{
enum class Skin : int
{
    quor = 0,
    space = 1
};

// The colours of one skin. Painters fetch it at paint time and never cache it, so a skin
// change is just: set the skin, re-apply the framework colours, repaint.
struct Palette
{
    juce::Colour bg, panel, raised, well, face, divider, edge, dim, text, accent, accent2;
    bool glow = false;
};

// The process-wide current skin value; 1 (SPACE) until the editor reads its setting.
int& currentSkin();

// SPACE for the value 1 only; every other value gets QUOR.
const Palette& getPalette (Skin skin);
const Palette& getPalette (int skin);
} // namespace quor::master
