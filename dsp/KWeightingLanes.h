#pragma once

#include "dsp/Biquad.h"

namespace qx
{
// Stereo signals through the K-weighting (a shelf then a high-pass section), several at once.
// Each lane does Biquad::process's arithmetic with its output rounded to float, as a cascade
// hands it on (explicitly: the compiler may drop a float round trip), so the results equal
// separate runs bit for bit; with the channels in wide vectors the filters' chains of dependent
// steps overlap instead of following each other. Each sample's yL² + yR² is added to its
// signal's sum in turn, so the sums do not depend on how the caller cuts the stream.
struct KWeightingLanes
{
    struct Signal
    {
        Biquad& shelf;
        Biquad& highPass;
        const float* left;
        const float* right;
        double& sum;
    };

    static void runOne (const Signal& s, int n) noexcept;
    // Signals of different designs (coefficients) run one after the other.
    static void runTwo (const Signal& a, const Signal& b, int n) noexcept;
    static void runFour (const Signal& a, const Signal& b, const Signal& c, const Signal& d, int n) noexcept;
};
} // namespace qx
