#pragma once

#include <cstdint>
#include <cstring>

namespace qx
{
// Every sample +0, bit for bit: the silence a stopped device hands over. -0 and denormals are
// not: blocks that pass over silence run on them as on any other input.
inline bool isSilence (const float* x, int n) noexcept
{
    uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t b;
        std::memcpy (&b, x + i, sizeof (b));
        bits |= b;
    }
    return bits == 0;
}
} // namespace qx
