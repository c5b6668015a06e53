#pragma once

#include "dsp/LR4.h"

namespace qx
{
// The MULTIBAND module's three-band split over a stereo block, with exactly the results of
// LR4::process sample by sample:
//   upper = lowHighPass (x); low = highAllPass (lowLowPass (x));
//   mid = highLowPass (upper); high = highHighPass (upper).
// Independent sections run side by side in wide vectors (both channels of two filters at
// once); the filters' state stays in registers over the block.
struct BandSplit
{
    LR4* lowLowPass = nullptr;
    LR4* lowHighPass = nullptr;
    LR4* highLowPass = nullptr;
    LR4* highHighPass = nullptr;
    LR4* highAllPass = nullptr;

    // bands: low left, low right, mid left, mid right, high left, high right; n samples each.
    void process (const float* left, const float* right, float* const* bands, int n) const noexcept;
};
} // namespace qx
