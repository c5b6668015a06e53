#pragma once

namespace qx
{
// The forward DFT of a real block of 2^order samples, through FFTW planned for aligned, separate
// input and output: the framework's transform plans in place on unaligned data and takes about
// twice as long. The output holds bins 0 ... size / 2 of the unnormalised DFT
// (X[j] = sum x[n] e^(-2 pi i j n / size)) as re / im pairs. Construct and destroy off the audio
// thread (FFTW's planner is not thread-safe; a lock keeps instances apart); transform allocates
// nothing.
class RealFft
{
public:
    explicit RealFft (int order);
    ~RealFft();
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }
    // getSize() samples, zero at construction; transform leaves them as they are.
    float* getInput() noexcept { return input; }
    // Transforms the input; returns getSize() + 2 floats, valid until the next call.
    const float* transform() noexcept;

private:
    int size;
    float* input = nullptr;
    float* output = nullptr;
    void* plan = nullptr;
};
} // namespace qx
