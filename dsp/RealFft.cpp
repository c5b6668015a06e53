/*
 * Keeps two aligned buffers and one FFTW plan bound to them, so each transform reruns that plan on
 * whatever the caller has written to the input.
 */
#include "dsp/RealFft.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace qx
{
namespace
{
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

// An order outside 1 ... 20 is clamped: 0 gives 2 samples, 25 gives 1048576.
RealFft::RealFft (int order) : size (1 << std::clamp (order, 1, 20))
{
    const std::lock_guard<std::mutex> guard (plannerLock());
    input = fftwf_alloc_real ((size_t) size);
    // The size / 2 + 1 complex bins take size + 2 floats: 8 samples give 5 bins, 10 floats.
    output = fftwf_alloc_real ((size_t) size + 2);
    std::fill (input, input + size, 0.0f);
    std::fill (output, output + size + 2, 0.0f);
    // Estimated, not measured: measuring takes half a second for 4096 points and would overwrite
    // the buffers.
    plan = fftwf_plan_dft_r2c_1d (size, input, reinterpret_cast<fftwf_complex*> (output),
                                  FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
}

RealFft::~RealFft()
{
    const std::lock_guard<std::mutex> guard (plannerLock());
    if (plan != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (plan));
    fftwf_free (input);
    fftwf_free (output);
}

const float* RealFft::transform() noexcept
{
    if (plan != nullptr)
        fftwf_execute (static_cast<fftwf_plan> (plan));
    return output;
}
} // namespace qx
