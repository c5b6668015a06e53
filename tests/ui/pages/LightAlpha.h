#pragma once

#include "ui/pages/AnimaLight.h"

namespace qdtest
{
// The alpha a light holds at a pixel of its buffer.
inline float alphaAt (const quor::anima::Light& light, int x, int y)
{
    return light.pixels[((size_t) y * (size_t) light.width + (size_t) x) * 4 + 3];
}
} // namespace qdtest
