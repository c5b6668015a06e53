/*
 * Turns two loudness readings into a pair of gains in dB, neither above zero.
 */
#include "engine/LevelMatch.h"

#include <algorithm>

namespace qx
{
LevelMatch LevelMatch::between (float inputShortTerm, float outputShortTerm) noexcept
{
    // Written as a negation so that a NaN reading also gives no match.
    if (!(inputShortTerm > -70.0f && outputShortTerm > -70.0f))
        return {};
    const float d = std::clamp (inputShortTerm - outputShortTerm, -24.0f, 24.0f);
    return { std::min (d, 0.0f), std::min (-d, 0.0f) };
}
} // namespace qx
