#pragma once

#include "ui/pages/AnimaLight.h"

namespace qdtest
{
// The alpha a light holds at a pixel of its buffer: the moving lines' and the held layers'.
inline float alphaAt (const quor::anima::Light& light, int x, int y)
{
    const size_t at = ((size_t) y * (size_t) light.width + (size_t) x) * 4 + 3;
    float sum = light.pixels[at];
    for (const auto& layer : light.held)
        sum += layer.pixels[at];
    return sum;
}
} // namespace qdtest
