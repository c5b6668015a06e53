#include "dsp/Simd.h"

namespace qx::simd
{
Tier detectTier() noexcept
{
#if QX_SIMD_DISPATCH
    // These also check that the operating system saves the wide registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") &&
        __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw") &&
        __builtin_cpu_supports ("fma"))
        return Tier::avx512;
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return Tier::avx2;
#endif
    return Tier::generic;
}

Tier cpuTier = detectTier();
} // namespace qx::simd
