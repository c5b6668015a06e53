#pragma once

#include "dsp/LoudnessBlockTap.h"
#include "dsp/LoudnessMeter.h"

#include <array>
#include <cstdint>

namespace qx
{
// The chain's input and output meters and its block tap weighed in one pass (their six signals:
// the meters' input and output, the tap's delayed input and output), cut where any of them
// completes a block. Real-time safe. position is the rendered position of the first sample.
void weighLoudness (LoudnessMeter& inMeter, LoudnessMeter& outMeter, LoudnessBlockTap& tap,
                    const std::array<const float*, 6>& x, int n, int64_t position, bool listening) noexcept;
} // namespace qx
