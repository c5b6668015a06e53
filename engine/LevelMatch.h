#pragma once

namespace qx
{
// Level match of the monitor stage: of the processed (wet) and the dry path, only the louder
// one is turned down, by the short-term loudness difference limited to 24 dB. Either meter at
// or below -70 LUFS (silence, or just reset) means no match.
struct LevelMatch
{
    float wetDb = 0.0f;
    float dryDb = 0.0f;

    static LevelMatch between (float inputShortTerm, float outputShortTerm) noexcept;
};
} // namespace qx
