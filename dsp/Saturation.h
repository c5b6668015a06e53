#pragma once

namespace qx
{
// The SATURATE module and the limiter's input gain on the four-times oversampled chunk:
// x := (x + (tanh (drive x) / drive - x) x mix) x limGain, with tanhFast. Base-rate sample i owns the four
// oversampled samples 4i .. 4i + 3 and its own mix[i] and limGain[i]. Every sample computes the
// same operations wherever it lies in the chunk; a chunk whose mix is 0 throughout is only scaled.
void saturate (float* x, const float* mix, const float* limGain, float drive, int numBase) noexcept;
} // namespace qx
