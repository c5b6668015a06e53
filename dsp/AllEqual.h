#pragma once

namespace qx
{
// True when all n values equal value; no early exit, so the loop vectorises.
inline bool allEqual (const float* x, int n, float value) noexcept
{
    int differ = 0;
    for (int i = 0; i < n; ++i)
        differ |= x[i] != value;
    return differ == 0;
}
} // namespace qx
