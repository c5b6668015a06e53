#include "engine/LoudnessMeter.h"

namespace qx
{
void LoudnessMeter::prepare (double sampleRate)
{
    rate = sampleRate;
    blockSize = (int) (sampleRate * 0.1);
    reset();
}

void LoudnessMeter::reset()
{
    momentary = -100.0f;
    shortTerm = -100.0f;
    integrated = -100.0f;
}

void LoudnessMeter::process (const float*, const float*, int)
{
    if (resetRequest.exchange (false))
        reset();
}
} // namespace qx
