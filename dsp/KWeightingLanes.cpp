#include "dsp/KWeightingLanes.h"

#include "dsp/Simd.h"

#include <initializer_list>
#include <utility>

// The wide vectors stay inside functions built for their units (see Simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
namespace
{
bool sameCoefficients (const Biquad& x, const Biquad& y) noexcept
{
    return x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a1 == y.a1 && x.a2 == y.a2;
}

bool sameDesign (const KWeightingLanes::Signal& a, const KWeightingLanes::Signal& b) noexcept
{
    return sameCoefficients (a.shelf, b.shelf) && sameCoefficients (a.highPass, b.highPass);
}

#if QX_SIMD_DISPATCH
using simd::Double4;

// One section's coefficients on four lanes.
struct Coefficients
{
    Double4 b0, b1, b2, a1, a2;

    explicit Coefficients (const Biquad& q) noexcept
        : b0 (Double4{} + q.b0), b1 (Double4{} + q.b1), b2 (Double4{} + q.b2), a1 (Double4{} + q.a1),
          a2 (Double4{} + q.a2)
    {
    }
};

// The state of one section for two signals: lanes a left, a right, b left, b right.
struct State
{
    Double4 z1, z2;

    State (const Biquad& p, const Biquad& q) noexcept
        : z1{ p.z1[0], p.z1[1], q.z1[0], q.z1[1] }, z2{ p.z2[0], p.z2[1], q.z2[0], q.z2[1] }
    {
    }

    void saveTo (Biquad& p, Biquad& q) const noexcept
    {
        p.z1[0] = z1[0];
        p.z1[1] = z1[1];
        q.z1[0] = z1[2];
        q.z1[1] = z1[3];
        p.z2[0] = z2[0];
        p.z2[1] = z2[1];
        q.z2[0] = z2[2];
        q.z2[1] = z2[3];
    }
};

// One section on the four lanes, with Biquad::process's arithmetic; no fused multiply-add, so every
// lane rounds as the scalar steps do.
QX_TARGET_AVX2_EXACT QX_INLINE Double4 step (const Coefficients& c, State& s, const Double4& x) noexcept
{
    const Double4 y = c.b0 * x + s.z1;
    s.z1 = c.b1 * x - c.a1 * y + s.z2;
    s.z2 = c.b2 * x - c.a2 * y;
    // Explicit conversions: the compiler may drop a (float) round trip on vectors.
    return (Double4) _mm256_cvtps_pd (_mm256_cvtpd_ps ((__m256d) y));
}

// One sample of two signals as lanes a left, a right, b left, b right; float to double is exact.
QX_TARGET_AVX2_EXACT QX_INLINE Double4 samplesOf (const KWeightingLanes::Signal& a,
                                                  const KWeightingLanes::Signal& b, int i) noexcept
{
    return (Double4) _mm256_cvtps_pd (_mm_setr_ps (a.left[i], a.right[i], b.left[i], b.right[i]));
}

// Sums held in lanes 0 (a) and 2 (b) of one vector: each gets yL² + yR² added as the scalar
// sum += l x l + r x r does. Lanes 1 and 3 are scrap.
struct Sums
{
    Double4 v;

    Sums (double a, double b) noexcept : v{ a, 0.0, b, 0.0 } {}

    QX_TARGET_AVX2_EXACT QX_INLINE void add (const Double4& y) noexcept
    {
        const Double4 e = y * y;
        v += e + __builtin_shufflevector (e, e, 1, 0, 3, 2);
    }

    void saveTo (double& a, double& b) const noexcept
    {
        a = v[0];
        b = v[2];
    }
};

QX_TARGET_AVX2_EXACT void runTwoAvx2 (const KWeightingLanes::Signal& a, const KWeightingLanes::Signal& b,
                                      int n) noexcept
{
    const Coefficients shelf (a.shelf), high (a.highPass);
    State shelfState (a.shelf, b.shelf), highState (a.highPass, b.highPass);
    Sums sums (a.sum, b.sum);
    // Pipelined: the high-pass takes sample i - 1 while the shelf takes sample i.
    Double4 shelved{};
    for (int i = 0; i <= n; ++i)
    {
        if (i > 0)
            sums.add (step (high, highState, shelved));
        if (i < n)
            shelved = step (shelf, shelfState, samplesOf (a, b, i));
    }
    shelfState.saveTo (a.shelf, b.shelf);
    highState.saveTo (a.highPass, b.highPass);
    sums.saveTo (a.sum, b.sum);
}

// Two vectors of two signals each, side by side.
QX_TARGET_AVX2_EXACT void runFourAvx2 (const KWeightingLanes::Signal& a, const KWeightingLanes::Signal& b,
                                       const KWeightingLanes::Signal& c, const KWeightingLanes::Signal& d,
                                       int n) noexcept
{
    const Coefficients shelf (a.shelf), high (a.highPass);
    State shelfAB (a.shelf, b.shelf), highAB (a.highPass, b.highPass);
    State shelfCD (c.shelf, d.shelf), highCD (c.highPass, d.highPass);
    Sums sumsAB (a.sum, b.sum), sumsCD (c.sum, d.sum);
    // Pipelined as in runTwoAvx2.
    Double4 shelvedAB{}, shelvedCD{};
    for (int i = 0; i <= n; ++i)
    {
        if (i > 0)
        {
            sumsAB.add (step (high, highAB, shelvedAB));
            sumsCD.add (step (high, highCD, shelvedCD));
        }
        if (i < n)
        {
            shelvedAB = step (shelf, shelfAB, samplesOf (a, b, i));
            shelvedCD = step (shelf, shelfCD, samplesOf (c, d, i));
        }
    }
    shelfAB.saveTo (a.shelf, b.shelf);
    highAB.saveTo (a.highPass, b.highPass);
    shelfCD.saveTo (c.shelf, d.shelf);
    highCD.saveTo (c.highPass, d.highPass);
    sumsAB.saveTo (a.sum, b.sum);
    sumsCD.saveTo (c.sum, d.sum);
}
#endif
} // namespace

void KWeightingLanes::runOne (const Signal& s, int n) noexcept
{
    using simd::Double2;
    // Both channels in one pair: the lanes of runTwo's vectors, spelled for two-lane units.
    struct Section
    {
        double b0, b1, b2, a1, a2;
        Double2 z1, z2;
    };
    const auto load = [] (const Biquad& q) {
        return Section{
            q.b0, q.b1, q.b2, q.a1, q.a2, Double2{ q.z1[0], q.z1[1] }, Double2{ q.z2[0], q.z2[1] }
        };
    };
    Section shelf = load (s.shelf), high = load (s.highPass);
    double sum = s.sum;
    for (int i = 0; i < n; ++i)
    {
        Double2 x{ (double) s.left[i], (double) s.right[i] };
        for (Section* f : { &shelf, &high })
        {
            const Double2 y = f->b0 * x + f->z1;
            f->z1 = f->b1 * x - f->a1 * y + f->z2;
            f->z2 = f->b2 * x - f->a2 * y;
            x = simd::roundPair (y);
        }
        const Double2 e = x * x;
        sum += e[0] + e[1];
    }
    for (auto [f, q] : { std::pair (&shelf, &s.shelf), std::pair (&high, &s.highPass) })
    {
        q->z1[0] = f->z1[0];
        q->z1[1] = f->z1[1];
        q->z2[0] = f->z2[0];
        q->z2[1] = f->z2[1];
    }
    s.sum = sum;
}

void KWeightingLanes::runTwo (const Signal& a, const Signal& b, int n) noexcept
{
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic && sameDesign (a, b))
    {
        runTwoAvx2 (a, b, n);
        return;
    }
#endif
    runOne (a, n);
    runOne (b, n);
}

void KWeightingLanes::runFour (const Signal& a, const Signal& b, const Signal& c, const Signal& d,
                               int n) noexcept
{
#if QX_SIMD_DISPATCH
    if (simd::cpuTier != simd::Tier::generic && sameDesign (a, b) && sameDesign (a, c) && sameDesign (a, d))
    {
        runFourAvx2 (a, b, c, d, n);
        return;
    }
#endif
    runTwo (a, b, n);
    runTwo (c, d, n);
}
} // namespace qx
