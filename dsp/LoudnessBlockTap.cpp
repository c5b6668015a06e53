#include "dsp/LoudnessBlockTap.h"

#include "dsp/LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace qx
{
LoudnessBlockTap::LoudnessBlockTap() : storage ((size_t) capacity) {}

void LoudnessBlockTap::prepare (double sampleRate)
{
    for (int k = 0; k < 2; ++k)
    {
        LoudnessMeter::designKWeighting (sampleRate, shelf[k], highPass[k]);
        shelf[k].reset();
        highPass[k].reset();
    }
    blockSize = (int) std::max (1L, std::lround (std::min (0.1 * sampleRate, 1.0e9)));
    sum[0] = sum[1] = 0.0;
    fill = 0;
}

void LoudnessBlockTap::process (const float* inL, const float* inR, const float* outL, const float* outR,
                                int numSamples, int64_t position, bool listening) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const int run = std::min (numSamples - done, blockSize - fill);
        weighRun (inL + done, inR + done, outL + done, outR + done, run);
        fill += run;
        done += run;
        if (fill < blockSize)
            continue;

        LoudnessBlock block{ sum[0] / blockSize, sum[1] / blockSize, position + done, listening };
        sum[0] = sum[1] = 0.0;
        fill = 0;
        if (!std::isfinite (block.input) || !std::isfinite (block.output))
        {
            for (int k = 0; k < 2; ++k)
            {
                shelf[k].reset();
                highPass[k].reset();
            }
            continue;
        }
        const auto scope = fifo.write (1);
        if (scope.blockSize1 > 0)
            storage[(size_t) scope.startIndex1] = block;
    }
}

// Both weighting stages on the input and the output at once, with Biquad::process's arithmetic
// but the coefficients and state held in registers (members would be stored and reloaded every
// sample), and the two independent signals interleaved.
void LoudnessBlockTap::weighRun (const float* inL, const float* inR, const float* outL, const float* outR,
                                 int n) noexcept
{
    struct Stage
    {
        double b0, b1, b2, a1, a2, z1L, z2L, z1R, z2R;

        explicit Stage (const Biquad& q) noexcept
            : b0 (q.b0), b1 (q.b1), b2 (q.b2), a1 (q.a1), a2 (q.a2), z1L (q.z1[0]), z2L (q.z2[0]),
              z1R (q.z1[1]), z2R (q.z2[1])
        {
        }

        void saveTo (Biquad& q) const noexcept
        {
            q.z1[0] = z1L;
            q.z2[0] = z2L;
            q.z1[1] = z1R;
            q.z2[1] = z2R;
        }

        // One sample of both channels; the outputs rounded to float, as a cascade hands them on.
        void run (double& l, double& r) noexcept
        {
            const double yL = b0 * l + z1L;
            const double yR = b0 * r + z1R;
            z1L = b1 * l - a1 * yL + z2L;
            z1R = b1 * r - a1 * yR + z2R;
            z2L = b2 * l - a2 * yL;
            z2R = b2 * r - a2 * yR;
            l = (float) yL;
            r = (float) yR;
        }
    };
    Stage shelfIn (shelf[0]), highIn (highPass[0]), shelfOut (shelf[1]), highOut (highPass[1]);
    double sumIn = sum[0], sumOut = sum[1];
    for (int i = 0; i < n; ++i)
    {
        double l = inL[i], r = inR[i], ol = outL[i], orr = outR[i];
        shelfIn.run (l, r);
        shelfOut.run (ol, orr);
        highIn.run (l, r);
        highOut.run (ol, orr);
        sumIn += l * l + r * r;
        sumOut += ol * ol + orr * orr;
    }
    shelfIn.saveTo (shelf[0]);
    highIn.saveTo (highPass[0]);
    shelfOut.saveTo (shelf[1]);
    highOut.saveTo (highPass[1]);
    sum[0] = sumIn;
    sum[1] = sumOut;
}

void LoudnessBlockTap::drain (std::vector<LoudnessBlock>& out)
{
    out.clear();
    const auto scope = fifo.read (fifo.getNumReady());
    for (int i = 0; i < scope.blockSize1; ++i)
        out.push_back (storage[(size_t) (scope.startIndex1 + i)]);
    for (int i = 0; i < scope.blockSize2; ++i)
        out.push_back (storage[(size_t) (scope.startIndex2 + i)]);
}
} // namespace qx
