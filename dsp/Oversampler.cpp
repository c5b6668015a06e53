#include "dsp/Oversampler.h"

#include "dsp/Simd.h"

#include <algorithm>
#include <cstring>

// The wide vectors stay inside functions built for their units (see Simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qx
{
namespace
{
// acc[i] = sum over m of (h[i + m] + h[i + span - 1 - m]) x side[m], in ascending m for every
// i, as the framework's per-sample loop adds them, starting from 0. A tile of outputs keeps its
// sums in registers over all taps; every lane does the arithmetic of the plain loop.
template <typename V>
QX_INLINE void convolveTiles (const float* side, int taps, int span, const float* h, float* acc,
                              int n) noexcept
{
    using namespace simd;
    constexpr int w = lanes<V>, tile = 4;
    int i = 0;
    for (; i + tile * w <= n; i += tile * w)
    {
        V sum[tile]{};
        for (int m = 0; m < taps; ++m)
        {
            const float c = side[m];
            const float* a = h + i + m;
            const float* b = h + i + span - 1 - m;
            for (int t = 0; t < tile; ++t)
                sum[t] += (load<V> (a + t * w) + load<V> (b + t * w)) * c;
        }
        for (int t = 0; t < tile; ++t)
            store (acc + i + t * w, sum[t]);
    }
    for (; i < n; ++i)
    {
        float sum = 0.0f;
        for (int m = 0; m < taps; ++m)
            sum += (h[i + m] + h[i + span - 1 - m]) * side[m];
        acc[i] = sum;
    }
}

void convolveGeneric (const float* side, int taps, int span, const float* h, float* acc, int n) noexcept
{
    convolveTiles<simd::Float4> (side, taps, span, h, acc, n);
}

#if QX_SIMD_DISPATCH
// No fused multiply-add: the sums round exactly as the framework's.
QX_TARGET_AVX2_EXACT void convolveAvx2 (const float* side, int taps, int span, const float* h, float* acc,
                                        int n) noexcept
{
    convolveTiles<simd::Float8> (side, taps, span, h, acc, n);
}

QX_TARGET_AVX512_EXACT void convolveAvx512 (const float* side, int taps, int span, const float* h, float* acc,
                                            int n) noexcept
{
    convolveTiles<simd::Float16> (side, taps, span, h, acc, n);
}

#endif

// One half-band FIR of odd length N in polyphase form: the side taps act on every other
// sample (M of them, symmetric), the centre tap (0.5) on the other phase alone.
struct HalfBand
{
    std::vector<float> side; // fir[0], fir[2], ... up to the centre
    float centre = 0.5f;
    int length = 0; // N
    int span = 0;   // number of same-phase samples the side taps reach: (N + 1) / 2

    explicit HalfBand (const juce::dsp::FIR::Coefficients<float>& c)
    {
        length = (int) c.getFilterOrder() + 1;
        jassert (length % 2 == 1);
        const float* fir = c.getRawCoefficients();
        const int half = length / 2;
        for (int k = 0; k < half; k += 2)
            side.push_back (fir[k]);
        centre = fir[half];
        span = (length + 1) / 2;
    }

    int order() const noexcept { return length - 1; }

    void convolve (const float* h, float* acc, int n) const noexcept
    {
#if QX_SIMD_DISPATCH
        if (simd::cpuTier == simd::Tier::avx512)
        {
            convolveAvx512 (side.data(), (int) side.size(), span, h, acc, n);
            return;
        }
        if (simd::cpuTier == simd::Tier::avx2)
        {
            convolveAvx2 (side.data(), (int) side.size(), span, h, acc, n);
            return;
        }
#endif
        convolveGeneric (side.data(), (int) side.size(), span, h, acc, n);
    }
};

juce::dsp::FIR::Coefficients<float> design (float transition, float stopbandDb)
{
    return *juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transition, stopbandDb);
}
} // namespace

struct Oversampler::Stage
{
    HalfBand up, down;
    int upOddTap;     // same-phase index of the up-sampler's centre output
    int downOddDelay; // samples the down-sampler's centre phase is delayed
    int maxIn = 0;    // input samples per block (this stage's rate)
    // The inputs with the filters' history before them: what the up-sampler reads (the input
    // doubled) and the two phases the down-sampler reads.
    std::vector<float> upHistory[numChannels], downEven[numChannels], downOdd[numChannels];
    std::vector<float> acc;

    explicit Stage (const StageSpec& spec)
        : up (design (spec.upTransition, spec.upStopbandDb)),
          down (design (spec.downTransition, spec.downStopbandDb))
    {
        upOddTap = (up.length / 2 + 1) / 2;
        downOddDelay = (down.length / 2) / 2 + 1;
    }

    float latency() const noexcept { return (float) (up.order() + down.order()) * 0.5f; }

    void init (int maxInput)
    {
        maxIn = maxInput;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            upHistory[ch].assign ((size_t) (up.span - 1 + maxIn), 0.0f);
            downEven[ch].assign ((size_t) (down.span - 1 + maxIn), 0.0f);
            downOdd[ch].assign ((size_t) (downOddDelay + maxIn), 0.0f);
        }
        acc.assign ((size_t) maxIn, 0.0f);
    }

    void clear() noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (auto* v : { &upHistory[ch], &downEven[ch], &downOdd[ch] })
                std::fill (v->begin(), v->end(), 0.0f);
    }

    // Where the up-sampler takes its n input samples: doubled, after its history.
    float* upInput (int ch) noexcept { return upHistory[ch].data() + up.span - 1; }
    // Where the down-sampler takes its 2n input samples: the even ones and the odd ones.
    float* downEvenInput (int ch) noexcept { return downEven[ch].data() + down.span - 1; }
    float* downOddInput (int ch) noexcept { return downOdd[ch].data() + downOddDelay; }

    // The n samples at upInput -> 2n samples at out: doubled where they are the next stage's
    // upInput, as they are where they leave the oversampler.
    template <bool doubled>
    void processUp (int ch, float* out, int n) noexcept
    {
        const int keep = up.span - 1;
        float* h = upHistory[ch].data();
        up.convolve (h, acc.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const float even = acc[(size_t) i];
            const float odd = h[i + upOddTap] * up.centre;
            out[2 * i] = doubled ? 2.0f * even : even;
            out[2 * i + 1] = doubled ? 2.0f * odd : odd;
        }
        std::memmove (h, h + n, sizeof (float) * (size_t) keep);
    }

    // Takes 2n interleaved samples to the down-sampler's inputs.
    void takeDown (int ch, const float* in, int n) noexcept
    {
        float* e = downEvenInput (ch);
        float* o = downOddInput (ch);
        for (int i = 0; i < n; ++i)
        {
            e[i] = in[2 * i];
            o[i] = in[2 * i + 1];
        }
    }

    // The 2n samples at the down-sampler's inputs -> n samples, to y, or (y null) the even ones
    // to even and the odd ones to odd: the previous stage's down-sampler inputs.
    void processDown (int ch, int n, float* y, float* even, float* odd) noexcept
    {
        const int keep = down.span - 1, delay = downOddDelay;
        float* e = downEven[ch].data();
        float* o = downOdd[ch].data();
        down.convolve (e, acc.data(), n);
        if (y != nullptr)
            for (int i = 0; i < n; ++i)
                y[i] = acc[(size_t) i] + o[i] * down.centre;
        else
            for (int i = 0; i < n / 2; ++i)
            {
                even[i] = acc[(size_t) (2 * i)] + o[2 * i] * down.centre;
                odd[i] = acc[(size_t) (2 * i + 1)] + o[2 * i + 1] * down.centre;
            }
        std::memmove (e, e + n, sizeof (float) * (size_t) keep);
        std::memmove (o, o + n, sizeof (float) * (size_t) delay);
    }
};

Oversampler::Oversampler()
{
    for (const auto& spec : stageSpecs)
        stages.push_back (std::make_unique<Stage> (spec));
}

Oversampler::~Oversampler() = default;

void Oversampler::initProcessing (size_t maxBlock)
{
    int n = (int) maxBlock;
    for (auto& s : stages)
    {
        s->init (n);
        n *= 2;
    }
    for (auto& block : upBlock)
        block.assign ((size_t) n, 0.0f);
    reset();
}

void Oversampler::reset() noexcept
{
    for (auto& s : stages)
        s->clear();
    for (auto& block : upBlock)
        std::fill (block.begin(), block.end(), 0.0f);
}

float Oversampler::getLatencyInSamples() const noexcept
{
    float latency = 0.0f;
    float order = 1.0f;
    for (auto& s : stages)
    {
        order *= 2.0f;
        latency += s->latency() / order;
    }
    return latency;
}

juce::dsp::AudioBlock<float>
Oversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const int n = (int) input.getNumSamples();
    jassert (n <= stages.front()->maxIn && input.getNumChannels() >= (size_t) numChannels);
    const size_t last = stages.size() - 1;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* x = input.getChannelPointer ((size_t) ch);
        float* in = stages[0]->upInput (ch);
        for (int i = 0; i < n; ++i)
            in[i] = 2.0f * x[i];
        int m = n;
        for (size_t s = 0; s < last; ++s, m *= 2)
            stages[s]->processUp<true> (ch, stages[s + 1]->upInput (ch), m);
        stages[last]->processUp<false> (ch, upBlock[ch].data(), m);
        upChannels[ch] = upBlock[ch].data();
    }
    return juce::dsp::AudioBlock<float> (upChannels, (size_t) numChannels, (size_t) n << stages.size());
}

void Oversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const int n = (int) output.getNumSamples();
    const size_t last = stages.size() - 1;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        int m = n << last;
        stages[last]->takeDown (ch, upBlock[ch].data(), m);
        for (size_t s = last; s > 0; --s, m /= 2)
            stages[s]->processDown (ch, m, nullptr, stages[s - 1]->downEvenInput (ch),
                                    stages[s - 1]->downOddInput (ch));
        stages[0]->processDown (ch, n, output.getChannelPointer ((size_t) ch), nullptr, nullptr);
    }
}

std::unique_ptr<juce::dsp::Oversampling<float>> Oversampler::makeFrameworkEquivalent()
{
    using OS = juce::dsp::Oversampling<float>;
    auto os = std::make_unique<OS> ((size_t) numChannels);
    os->clearOversamplingStages();
    for (const auto& s : stageSpecs)
        os->addOversamplingStage (OS::filterHalfBandFIREquiripple, s.upTransition, s.upStopbandDb,
                                  s.downTransition, s.downStopbandDb);
    os->setUsingIntegerLatency (false);
    return os;
}
} // namespace qx
