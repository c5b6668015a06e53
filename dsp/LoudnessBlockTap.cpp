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

// Both weighting stages on the input and the output at once, held in registers (BiquadRun), the
// two independent signals interleaved.
void LoudnessBlockTap::weighRun (const float* inL, const float* inR, const float* outL, const float* outR,
                                 int n) noexcept
{
    BiquadRun shelfIn (shelf[0]), highIn (highPass[0]), shelfOut (shelf[1]), highOut (highPass[1]);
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
