#include "engine/Smoothing.h"

namespace qx
{
void prepareSmoother (Smoother& smoother, double sampleRate, double seconds, float value) noexcept
{
    smoother.reset (sampleRate, seconds);
    smoother.setCurrentAndTargetValue (value);
}
} // namespace qx
