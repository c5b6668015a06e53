#pragma once

// Whole-signal measures by libebur128, the meter distributors check loudness and true peak with.
// Without the library (no QD_HAVE_EBUR128) every measure reads nothing.
#if QD_HAVE_EBUR128
#include <ebur128.h>
#endif

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qdtest
{
struct Ebur128Measure
{
    double integratedLufs = -100.0; // -100 where the meter reads nothing
    double truePeak = 0.0;          // linear, the larger of the two channels
};

inline Ebur128Measure ebur128Measure (const float* left, const float* right, size_t frames, double rate)
{
    Ebur128Measure m;
#if QD_HAVE_EBUR128
    ebur128_state* st = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (st == nullptr)
        return m;
    std::vector<float> interleaved (2 * frames);
    for (size_t i = 0; i < frames; ++i)
    {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    ebur128_add_frames_float (st, interleaved.data(), frames);
    double lufs = -100.0, tp[2]{};
    if (ebur128_loudness_global (st, &lufs) == EBUR128_SUCCESS)
        m.integratedLufs = lufs;
    ebur128_true_peak (st, 0, &tp[0]);
    ebur128_true_peak (st, 1, &tp[1]);
    m.truePeak = std::max (tp[0], tp[1]);
    ebur128_destroy (&st);
#else
    (void) left, (void) right, (void) frames, (void) rate;
#endif
    return m;
}
} // namespace qdtest
