/*
 * Feeds both meters and the tap in shared runs, one filter pass weighing four stereo signals
 * together.
 */
#include "dsp/LoudnessWeighing.h"

#include <algorithm>

namespace qx
{
void weighLoudness (LoudnessMeter& inMeter, LoudnessMeter& outMeter, LoudnessBlockTap& tap,
                    const std::array<const float*, 6>& x, int n, int64_t position, bool listening) noexcept
{
    inMeter.takeResetRequest();
    outMeter.takeResetRequest();
    for (int done = 0; done < n;)
    {
        // Rooms of 4410, 4410 and 300 with n at 512 give runs of 300, then 212, so no block
        // overfills.
        const int run = std::min ({ n - done, inMeter.room(), outMeter.room(), tap.room() });
        const auto at = [&] (int k) { return x[(size_t) k] + done; };
        KWeightingLanes::runFour (inMeter.signal (at (0), at (1)), outMeter.signal (at (4), at (5)),
                                  tap.input (at (2), at (3)), tap.output (at (4), at (5)), run);
        done += run;
        inMeter.advance (run);
        outMeter.advance (run);
        tap.advance (run, position + done, listening);
    }
}
} // namespace qx
