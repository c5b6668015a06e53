#pragma once

#include <atomic>

namespace qx
{
// Stand-in until the BS.1770 meter lands: publishes "nothing measured" and honours resets.
class LoudnessMeter
{
public:
    void prepare (double sampleRate);
    void reset();
    void process (const float* left, const float* right, int numSamples);

    std::atomic<float> momentary { -100.0f }, shortTerm { -100.0f }, integrated { -100.0f };
    std::atomic<bool> resetRequest { false };

private:
    double rate = 44100.0;
    int blockSize = 4410;
};
} // namespace qx
