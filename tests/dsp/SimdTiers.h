#pragma once

// Runs a check once for every instruction-set tier this CPU offers, so the generic and the
// AVX2 paths are tested on a machine that would otherwise only take the widest.
#include "dsp/Simd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace simdtest
{
inline const char* nameOf (qx::simd::Tier tier)
{
    switch (tier)
    {
    case qx::simd::Tier::avx512:
        return "AVX-512";
    case qx::simd::Tier::avx2:
        return "AVX2";
    case qx::simd::Tier::generic:
        break;
    }
    return "generic";
}

inline void forEachTier (const std::function<void (qx::simd::Tier)>& check)
{
    using qx::simd::Tier;
    const Tier detected = qx::simd::detectTier();
    for (Tier tier : { Tier::generic, Tier::avx2, Tier::avx512 })
    {
        if ((int) tier > (int) detected)
            break;
        qx::simd::cpuTier = tier;
        SCOPED_TRACE (nameOf (tier));
        check (tier);
    }
    qx::simd::cpuTier = detected;
}
} // namespace simdtest
