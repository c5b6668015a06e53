/*
 * Limits a stereo pair with one shared gain, delaying the audio so that the gain can fall before a
 * peak is heard. For each sample, process derives a target gain, finds the smallest target in the
 * window, applies the release, averages the result and multiplies the delayed audio by it. prepare
 * must come first because it sizes the rings that these steps share; setParameters then sets the
 * ceiling and the release.
 */
#include "engine/LookaheadLimiter.h"

#include <algorithm>
#include <cmath>

namespace qx
{
void LookaheadLimiter::prepare (double newSampleRate, int newLookahead)
{
    sampleRate = newSampleRate;
    lookahead = std::max (1, newLookahead);
    window = lookahead + 1;
    // A new target is queued before the expired one is dropped, so the ring briefly holds window +
    // 1 entries.
    const auto ring = (size_t) lookahead + 2;
    minGains.assign (ring, 1.0f);
    minStamps.assign (ring, 0);
    head = tail = count = 0;
    sampleCounter = 0;
    avgRing.assign ((size_t) window, 1.0f);
    // Must equal the sum of avgRing, which has just been filled with ones, since process only adds
    // differences.
    avgSum = window;
    avgIndex = 0;
    delayL.assign ((size_t) lookahead, 0.0f);
    delayR.assign ((size_t) lookahead, 0.0f);
    delayIndex = 0;
    gain = 1.0f;
    // No longer matches a real release time, so the next setParameters computes the coefficient
    // again.
    releaseFor = -1.0f;
}

void LookaheadLimiter::setParameters (float ceilingLinear, float releaseMs) noexcept
{
    ceiling = ceilingLinear;
    if (releaseMs == releaseFor && sampleRate == rateFor)
        return;
    releaseFor = releaseMs;
    rateFor = sampleRate;
    releaseCoef = (float) std::exp (-1.0 / (std::max ((double) releaseMs, 1.0) * 0.001 * sampleRate));
}

float LookaheadLimiter::process (float* left, float* right, int numSamples, bool on) noexcept
{
    if (delayL.empty())
        return 1.0f;

    const float step = (float) (1.0 / std::max (1.0, 0.02 * sampleRate));
    const int ringSize = lookahead + 2;
    float smallest = 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        amount = on ? std::min (amount + step, 1.0f) : std::max (amount - step, 0.0f);

        const float peak = std::max (std::abs (left[i]), std::abs (right[i]));
        // A peak of 2.0 under a ceiling of 0.5 asks for a gain of 0.25.
        const float target = peak > ceiling ? ceiling / peak : 1.0f;

        // Older targets that are not below the new one can never be the minimum again, as they
        // also expire sooner. Dropping them keeps the smallest target at head.
        while (count > 0)
        {
            const int newest = tail == 0 ? ringSize - 1 : tail - 1;
            if (minGains[(size_t) newest] < target)
                break;
            tail = newest;
            --count;
        }
        minGains[(size_t) tail] = target;
        minStamps[(size_t) tail] = sampleCounter;
        tail = tail + 1 == ringSize ? 0 : tail + 1;
        ++count;

        // The entry just queued carries the current stamp, so this loop stops before the queue is
        // empty.
        while (minStamps[(size_t) head] <= sampleCounter - window)
        {
            head = head + 1 == ringSize ? 0 : head + 1;
            --count;
        }

        ++sampleCounter;
        const float m = minGains[(size_t) head];

        // Falls at once and rises slowly. With a lookahead of 2, a peak read at sample 10 holds
        // the gain down for samples 10, 11 and 12, exactly the three that are averaged when it
        // leaves the delay at sample 12.
        gain = gain > m ? m : m + (gain - m) * releaseCoef;

        // In double: a float difference would round and the running sum would drift.
        avgSum += (double) gain - (double) avgRing[(size_t) avgIndex];
        avgRing[(size_t) avgIndex] = gain;
        avgIndex = avgIndex + 1 == window ? 0 : avgIndex + 1;

        // (avg - 1) x amount + 1, written so that amount 1 gives the average exactly: small
        // gains would otherwise lose relative precision and let loud peaks pass the ceiling.
        const float avg = (float) std::min (avgSum / window, 1.0);
        const float g = avg * amount + (1.0f - amount);

        const float inL = left[i], inR = right[i];
        // The delay runs even when the limiter is off, so the latency does not change with the
        // switch.
        left[i] = delayL[(size_t) delayIndex] * g;
        right[i] = delayR[(size_t) delayIndex] * g;
        delayL[(size_t) delayIndex] = inL;
        delayR[(size_t) delayIndex] = inR;
        delayIndex = delayIndex + 1 == lookahead ? 0 : delayIndex + 1;

        if (g < smallest && amount > 0.0f)
            smallest = g;
    }
    return smallest;
}
} // namespace qx
