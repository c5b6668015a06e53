#pragma once

namespace qx
{
// A gain set in decibels and its linear value. The render path asks for it every chunk while
// the setting seldom moves: the power runs only when the setting changes.
class DecibelGain
{
public:
    // 10^(db / 20), as 10^(db x 0.05) in float; the last value again while db stays the same.
    float linearFor (float db) noexcept;

private:
    float decibels = 0.0f;
    float linear = 1.0f;
};
} // namespace qx
