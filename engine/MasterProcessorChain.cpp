// The processor's chain: set-up (prepareToPlay, updateDsp) and the render path.
#include "engine/MasterProcessor.h"

#include "dsp/BandSplit.h"
#include "dsp/LevelMatch.h"
#include "dsp/LoudnessWeighing.h"
#include "dsp/Oversampler.h"
#include "dsp/Saturation.h"
#include "dsp/Silence.h"
#include "dsp/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace
{
float gainToDb (float gain) noexcept
{
    return 20.0f * std::log10 (std::max (gain, 1.0e-9f));
}

float switchValue (float raw) noexcept
{
    return raw > 0.5f ? 1.0f : 0.0f;
}

// A module's switch crossfade; exact at both ends, so a module fully on is its output.
float blend (float in, float processed, float fade) noexcept
{
    return in * (1.0f - fade) + processed * fade;
}

// The render path's working arrays in scratchBuffer, each a chunk long.
enum Scratch
{
    rampA,
    rampB,
    rampC,
    bandGain0,
    bandGain1,
    bandGain2,
    bandLowL,
    bandLowR,
    bandMidL,
    bandMidR,
    bandHighL,
    bandHighR,
    numScratch
};

// Loops of the render path over one channel of a chunk; the arrays never overlap, so they
// vectorise.

// x := x x g
void scaleBy (float* __restrict x, const float* __restrict g, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] *= g[i];
}

// x := blend (x, processed, fade)
void blendTo (float* __restrict x, const float* __restrict processed, const float* __restrict fade,
              int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = blend (x[i], processed[i], fade[i]);
}

// x := blend (x, x x g, fade)
void blendToScaled (float* __restrict x, const float* __restrict g, const float* __restrict fade,
                    int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = blend (x[i], x[i] * g[i], fade[i]);
}

// out := the louder channel's magnitude, the compressors' detector
void linkedPeaks (const float* __restrict l, const float* __restrict r, float* __restrict out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = std::max (std::abs (l[i]), std::abs (r[i]));
}

// x := blend (x, the bands, each times its gain, summed from 0 in band order, fade)
void blendToBands (float* __restrict x, const float* __restrict low, const float* __restrict mid,
                   const float* __restrict high, const float* __restrict lowGain,
                   const float* __restrict midGain, const float* __restrict highGain,
                   const float* __restrict fade, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        sum += low[i] * lowGain[i];
        sum += mid[i] * midGain[i];
        sum += high[i] * highGain[i];
        x[i] = blend (x[i], sum, fade[i]);
    }
}

// Mid and side: l, r := blend towards (M + S x width, M - S x width); side is the side signal
// as the bass-mono sections left it.
void blendToWidth (float* __restrict l, float* __restrict r, const float* __restrict side,
                   const float* __restrict width, const float* __restrict fade, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float mid = (l[i] + r[i]) * 0.5f;
        const float s = side[i] * width[i];
        l[i] = blend (l[i], mid + s, fade[i]);
        r[i] = blend (r[i], mid - s, fade[i]);
    }
}

// x := the bands, each times its gain, summed from 0 in band order (blendToBands at fade 1)
void sumBands (float* __restrict x, const float* __restrict low, const float* __restrict mid,
               const float* __restrict high, const float* __restrict lowGain, const float* __restrict midGain,
               const float* __restrict highGain, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        sum += low[i] * lowGain[i];
        sum += mid[i] * midGain[i];
        sum += high[i] * highGain[i];
        x[i] = sum;
    }
}

// blendToWidth at fade 1
void widen (float* __restrict l, float* __restrict r, const float* __restrict side,
            const float* __restrict width, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float mid = (l[i] + r[i]) * 0.5f;
        const float s = side[i] * width[i];
        l[i] = mid + s;
        r[i] = mid - s;
    }
}

// A module's fade over a chunk: resting at 0, resting at 1, or moving.
enum class Fade
{
    off,
    on,
    moving
};

Fade fadeOf (const qx::Smoother& fade) noexcept
{
    if (fade.isSmoothing())
        return Fade::moving;
    const float v = fade.getTargetValue();
    return v == 0.0f ? Fade::off : (v == 1.0f ? Fade::on : Fade::moving);
}

// Moves a smoother on by n values nobody reads; one at rest stays where it is.
void advance (qx::Smoother& smoother, float* scratch, int n) noexcept
{
    if (smoother.isSmoothing())
        qx::fillNext (smoother, scratch, n);
}

// One channel of the dry delay: out[i] is the ring's entry at index + i, which takes in[i] in
// its place, the index wrapping at length; in place of n steps, block copies.
void delayThroughRing (float* ring, const float* in, float* out, int length, int index, int n) noexcept
{
    const int fromRing = std::min (n, length);
    for (int done = 0, at = index; done < fromRing;)
    {
        const int run = std::min (fromRing - done, length - at);
        std::copy (ring + at, ring + at + run, out + done);
        done += run;
        at = 0;
    }
    std::copy (in, in + (n - fromRing), out + fromRing);
    // The last fromRing inputs are what the ring keeps, from (index + n - fromRing) on.
    for (int done = 0, at = (int) ((index + (int64_t) (n - fromRing)) % length); done < fromRing;)
    {
        const int run = std::min (fromRing - done, length - at);
        std::copy (in + n - fromRing + done, in + n - fromRing + done + run, ring + at);
        done += run;
        at = 0;
    }
}

void clampTo (float* x, float ceiling, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = std::clamp (x[i], -ceiling, ceiling);
}

// The monitor: x := x x wet x (1 - bypass) + dry x dryGain x bypass
void monitorMix (float* __restrict x, const float* __restrict dry, const float* __restrict wet,
                 const float* __restrict dryGain, const float* __restrict bypass, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = x[i] * wet[i] * (1.0f - bypass[i]) + dry[i] * dryGain[i] * bypass[i];
}

// monitorMix at rest, playing the chain at unity: x x 1 x 1 + dry x 1 x 0, the same value as
// x + dry x 0 (x itself but for the sign of a zero).
void monitorAtRest (float* __restrict x, const float* __restrict dry, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = x[i] + dry[i] * 0.0f;
}

// The largest magnitude of x, exactly.
float magnitudeOf (const float* x, int n) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (x, n);
    return std::max (-range.getStart(), range.getEnd());
}

// A device can hand over NaN or infinity; one such sample would poison every filter state
// until the next prepareToPlay. Absurdly large values would overflow the chain the same way.
void sanitise (float* x, int n) noexcept
{
    constexpr float limit = 1.0e6f; // +120 dBFS
    for (int i = 0; i < n; ++i)
        x[i] = std::isfinite (x[i]) ? std::clamp (x[i], -limit, limit) : 0.0f;
}

} // namespace

void MasterProcessor::prepareToPlay (double rate, int samplesPerBlock)
{
    midiScratch.ensureSize (8192);
    sampleRate = rate;
    preparedBlockSize = juce::jmax (1, samplesPerBlock);

    oversampler = std::make_unique<qx::Oversampler>();
    oversampler->initProcessing ((size_t) preparedBlockSize);
    oversampler->reset();

    workBuffer.setSize (2, preparedBlockSize, false, true, false);
    dryBuffer.setSize (2, preparedBlockSize, false, true, false);
    scratchBuffer.setSize (numScratch, preparedBlockSize, false, true, false);

    for (auto* f : filterSections())
        f->reset();
    for (auto* x : crossoverFilters())
        x->reset();
    for (auto* c : { &glueComp, &bandComp[0], &bandComp[1], &bandComp[2] })
    {
        c->sampleRate = rate;
        c->envelope = 0.0f;
    }

    // The limiter looks about 1.5 ms ahead, rounded up so that its delay plus the oversampler's
    // fractional latency is a whole number of base-rate samples. In double: 0.0015 x 48000 must
    // stay 72.
    const double factor = (double) oversampler->getOversamplingFactor();
    const double u = (double) oversampler->getLatencyInSamples();
    const double base = std::ceil (std::ceil (0.0015 * rate) + u - 0.000001);
    const int lookahead = juce::jmax (1, (int) std::round ((base - u) * factor));
    limiter.prepare (factor * rate, lookahead);
    truePeakGuard.prepare (rate);

    outputLoudness.prepare (rate);
    inputLoudness.prepare (rate);
    loudnessTap.prepare (rate);
    inputAnalyzer.prepare (rate);
    outputAnalyzer.prepare (rate);

    const int totalLatency = (int) base + truePeakGuard.latency();
    dryDelayLength = juce::jmax (1, totalLatency);
    dryDelayL.assign ((size_t) dryDelayLength, 0.0f);
    dryDelayR.assign ((size_t) dryDelayLength, 0.0f);
    dryDelayIndex = 0;
    // Silence at rest this long has passed every delay line, history and ring of the chain
    // (their sum is below twice the latency plus the guard's interpolator).
    restingNeeded = 4 * (totalLatency + qx::TruePeakGuard::numTaps);
    restingSamples = 0;

    auto& rp = *rawParams;
    qx::prepareSmoother (bypassFade, rate, 0.02, switchValue (rp.get (RawParams::bypass)));
    wetGain.reset (rate, 0.3, 1.0f);
    dryGain.reset (rate, 0.3, 1.0f);

    qx::prepareSmoother (rp.inputGainSmooth, rate, 0.05,
                         inputGainLinear.linearFor (rp.get (RawParams::inputGain)));
    qx::prepareSmoother (rp.limGainSmooth, rate, 0.05, limGainLinear.linearFor (rp.get (RawParams::limGain)));
    qx::prepareSmoother (rp.satMixSmooth, rate, 0.05, rp.get (RawParams::satMix) * 0.01f);
    qx::prepareSmoother (rp.widthSmooth, rate, 0.05, rp.get (RawParams::width) * 0.01f);
    qx::prepareSmoother (rp.eqFade, rate, 0.02, switchValue (rp.get (RawParams::eqOn)));
    qx::prepareSmoother (rp.compFade, rate, 0.02, switchValue (rp.get (RawParams::compOn)));
    qx::prepareSmoother (rp.mbFade, rate, 0.02, switchValue (rp.get (RawParams::mbOn)));
    qx::prepareSmoother (rp.satFade, rate, 0.02, switchValue (rp.get (RawParams::satOn)));
    qx::prepareSmoother (rp.stereoFade, rate, 0.02, switchValue (rp.get (RawParams::stereoOn)));
    qx::prepareSmoother (rp.limFade, rate, 0.02, switchValue (rp.get (RawParams::limOn)));
    for (int k = 0; k < 3; ++k)
        qx::prepareSmoother (rp.bandGainSmooth[k], rate, 0.05,
                             bandGainLinear[k].linearFor (rp.get (RawParams::mbLowGain + k)));
    limiter.amount = switchValue (rp.get (RawParams::limOn));

    std::fill (std::begin (dspCache), std::end (dspCache), -12345.0f);
    updateDsp();

    setLatencySamples (totalLatency);
}

void MasterProcessor::releaseResources() {}

void MasterProcessor::updateDsp()
{
    auto& rp = *rawParams;
    const float inputs[11] = { rp.get (RawParams::lowCut),   rp.get (RawParams::lowFreq),
                               rp.get (RawParams::lowGain),  rp.get (RawParams::midFreq),
                               rp.get (RawParams::midGain),  rp.get (RawParams::midQ),
                               rp.get (RawParams::highFreq), rp.get (RawParams::highGain),
                               rp.get (RawParams::xoLow),    rp.get (RawParams::xoHigh),
                               rp.get (RawParams::bassMono) };

    if (!std::equal (std::begin (inputs), std::end (inputs), std::begin (dspCache)))
    {
        const double r = sampleRate;
        lowCutFilter.setHighPass (r, inputs[0], 0.7071);
        lowShelfFilter.setLowShelf (r, inputs[1], inputs[2], 0.7071);
        midFilter.setPeak (r, inputs[3], inputs[4], inputs[5]);
        highShelfFilter.setHighShelf (r, inputs[6], inputs[7], 0.7071);
        const float xoLow = inputs[8];
        const float xoHigh = std::max (2.0f * xoLow, inputs[9]); // at least an octave above
        xoLowLowPass.setup (r, xoLow, qx::LR4::lowPass);
        xoLowHighPass.setup (r, xoLow, qx::LR4::highPass);
        xoHighLowPass.setup (r, xoHigh, qx::LR4::lowPass);
        xoHighHighPass.setup (r, xoHigh, qx::LR4::highPass);
        xoHighAllPass.setup (r, xoHigh, qx::LR4::allPass);
        for (auto& f : bassMonoFilter)
            f.setHighPass (r, std::max (inputs[10], 20.0f), 0.7071);
        std::copy (std::begin (inputs), std::end (inputs), std::begin (dspCache));
    }

    glueComp.threshold = rp.get (RawParams::compThresh);
    glueComp.ratio = std::max (rp.get (RawParams::compRatio), 1.0f);
    glueComp.makeup = rp.get (RawParams::compMakeup);
    glueComp.setTimes (rp.get (RawParams::compAttack), rp.get (RawParams::compRelease));

    for (int k = 0; k < 3; ++k)
    {
        bandComp[k].threshold = rp.get (RawParams::mbLowThresh + k);
        bandComp[k].ratio = std::max (rp.get (RawParams::mbLowRatio + k), 1.0f);
        bandComp[k].makeup = 0.0f;
        bandComp[k].setTimes (rp.get (RawParams::mbAttack), rp.get (RawParams::mbRelease));
        rp.bandGainSmooth[k].setTargetValue (bandGainLinear[k].linearFor (rp.get (RawParams::mbLowGain + k)));
    }

    const float ceiling = ceilingLinear.linearFor (rp.get (RawParams::limCeiling));
    limiter.setParameters (ceiling, rp.get (RawParams::limRelease));
    truePeakGuard.setParameters (ceiling, rp.get (RawParams::limRelease));

    rp.inputGainSmooth.setTargetValue (inputGainLinear.linearFor (rp.get (RawParams::inputGain)));
    rp.limGainSmooth.setTargetValue (limGainLinear.linearFor (rp.get (RawParams::limGain)));
    rp.satMixSmooth.setTargetValue (rp.get (RawParams::satMix) * 0.01f);
    rp.widthSmooth.setTargetValue (rp.get (RawParams::width) * 0.01f);
}

void MasterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    hostBypassed = false;
    renderBlock (buffer, midi);
}

void MasterProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    hostBypassed = true;
    renderBlock (buffer, midi);
}

void MasterProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    handleMidiInput (midi);
    updateHostPosition();
    midi.clear();

    const int n = buffer.getNumSamples();
    for (int ch = getTotalNumInputChannels();
         ch < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, n);

    if (buffer.getNumChannels() < 2 || oversampler == nullptr)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    sanitise (left, n);
    sanitise (right, n);

    glueComp.maxReduction = 0.0f;
    for (auto& c : bandComp)
        c.maxReduction = 0.0f;
    blockInputPeak[0] = blockInputPeak[1] = 0.0f;
    blockLimiterGain = 1.0f;

    const int64_t blockPosition = samplesProcessed.load();
    for (int start = 0; start < n; start += preparedBlockSize)
    {
        chunkPosition = blockPosition + start;
        renderChunk (left + start, right + start, juce::jmin (preparedBlockSize, n - start));
    }

    samplesProcessed.fetch_add (n);

    const float outPeak[2] = { buffer.getMagnitude (0, 0, n), buffer.getMagnitude (1, 0, n) };
    glueReductionDb.store (glueComp.maxReduction);
    for (int k = 0; k < 3; ++k)
        bandReductionDb[k].store (bandComp[k].maxReduction);
    limiterReductionDb.store (std::max (0.0f, -gainToDb (blockLimiterGain)));
    outputPeakDb[0].store (gainToDb (outPeak[0]));
    outputPeakDb[1].store (gainToDb (outPeak[1]));
    inputPeakDb[0].store (gainToDb (blockInputPeak[0]));
    inputPeakDb[1].store (gainToDb (blockInputPeak[1]));
}

void MasterProcessor::renderChunk (float* L, float* R, int c)
{
    auto& rp = *rawParams;
    updateDsp();

    dryBuffer.copyFrom (0, 0, L, c);
    dryBuffer.copyFrom (1, 0, R, c);
    const float* dryL = dryBuffer.getReadPointer (0);
    const float* dryR = dryBuffer.getReadPointer (1);
    const bool listeningNow = listening.load();
    if (listeningNow)
        inputAnalyzer.push (dryL, dryR, c);

    rp.eqFade.setTargetValue (switchValue (rp.get (RawParams::eqOn)));
    rp.compFade.setTargetValue (switchValue (rp.get (RawParams::compOn)));
    rp.mbFade.setTargetValue (switchValue (rp.get (RawParams::mbOn)));
    rp.satFade.setTargetValue (switchValue (rp.get (RawParams::satOn)));
    rp.stereoFade.setTargetValue (switchValue (rp.get (RawParams::stereoOn)));
    rp.limFade.setTargetValue (switchValue (rp.get (RawParams::limOn)));
    const bool limiterOn = rp.get (RawParams::limOn) > 0.5f;
    const bool monoBass = rp.get (RawParams::bassMono) >= 20.0f;

    // On silence with every stage at rest the modules would give +0 (the chunk as it is) and
    // change nothing but their positions and the compressors' release; only those move on then.
    const bool silentIn = qx::isSilence (L, c) && qx::isSilence (R, c);
    const bool resting = silentIn && restsOnSilence (limiterOn, monoBass);
    if (resting && skipSilentChunks && restingSamples >= restingNeeded)
    {
        for (auto* comp : { &glueComp, &bandComp[0], &bandComp[1], &bandComp[2] })
            comp->releaseOnSilence (c);
        blockLimiterGain = std::min (blockLimiterGain, limiter.passSilence (c));
        noteTruePeak (truePeakGuard.passSilence (c));
        silentChunksSkipped.fetch_add (1, std::memory_order_relaxed);
    }
    else
        renderModules (L, R, c, limiterOn, monoBass, silentIn);
    restingSamples = resting ? restingSamples + c : 0;

    outputAnalyzer.push (L, R, c);

    // The dry input delayed by the reported latency, for the monitor and the block tap.
    float* const delayed[2] = { workBuffer.getWritePointer (0), workBuffer.getWritePointer (1) };
    delayThroughRing (dryDelayL.data(), dryL, delayed[0], dryDelayLength, dryDelayIndex, c);
    delayThroughRing (dryDelayR.data(), dryR, delayed[1], dryDelayLength, dryDelayIndex, c);
    dryDelayIndex = (int) ((dryDelayIndex + (int64_t) c) % dryDelayLength);
    // The input's meter runs here, beside the output's and the tap's: nothing reads it before.
    qx::weighLoudness (inputLoudness, outputLoudness, loudnessTap,
                       { dryL, dryR, delayed[0], delayed[1], L, R }, c, chunkPosition, listeningNow);

    // Monitor: delay-compensated bypass and level match; a host bypass forces both to unity.
    qx::LevelMatch match;
    if (rp.get (RawParams::levelMatch) > 0.5f && !hostBypassed)
        match = qx::LevelMatch::between (inputLoudness.shortTerm.load(), outputLoudness.shortTerm.load());
    wetGain.setTargetValue (wetLinear.linearFor (match.wetDb));
    dryGain.setTargetValue (dryLinear.linearFor (match.dryDb));
    bypassFade.setTargetValue (hostBypassed ? 1.0f : switchValue (rp.get (RawParams::bypass)));

    const bool atRest = !bypassFade.isSmoothing() && bypassFade.getTargetValue() == 0.0f &&
                        !wetGain.isSmoothing() && wetGain.getTargetValue() == 1.0f &&
                        !dryGain.isSmoothing() && dryGain.getTargetValue() == 1.0f;
    if (atRest)
    {
        monitorAtRest (L, delayed[0], c);
        monitorAtRest (R, delayed[1], c);
    }
    else
    {
        float* const* scratch = scratchBuffer.getArrayOfWritePointers();
        float* bypassRamp = scratch[rampA];
        float* wetRamp = scratch[rampB];
        float* dryRamp = scratch[rampC];
        qx::fillNext (bypassFade, bypassRamp, c);
        wetGain.fillNext (wetRamp, c);
        dryGain.fillNext (dryRamp, c);
        monitorMix (L, delayed[0], wetRamp, dryRamp, bypassRamp, c);
        monitorMix (R, delayed[1], wetRamp, dryRamp, bypassRamp, c);
    }

    blockInputPeak[0] = std::max (blockInputPeak[0], magnitudeOf (dryL, c));
    blockInputPeak[1] = std::max (blockInputPeak[1], magnitudeOf (dryR, c));
    // The scope rings: the input's and the output's mono sums.
    int s = scopeWriteIndex.load (std::memory_order_relaxed);
    for (int done = 0; done < c;)
    {
        const int run = std::min (c - done, 4096 - s);
        for (int i = 0, j = done; i < run; ++i, ++j)
        {
            scope[0][s + i].store ((dryL[j] + dryR[j]) * 0.5f, std::memory_order_relaxed);
            scope[1][s + i].store ((L[j] + R[j]) * 0.5f, std::memory_order_relaxed);
        }
        done += run;
        s = (s + run) & 4095;
    }
    scopeWriteIndex.store (s);
}

void MasterProcessor::renderModules (float* L, float* R, int c, bool limiterOn, bool monoBass, bool silentIn)
{
    auto& rp = *rawParams;
    // Base-rate modules, one after the other over the chunk. Every module computes while it is
    // off and every smoother advances once per sample, so the result equals a per-sample loop.
    // The smoothers' values go to arrays first, so the loops over the samples vectorise. A fade
    // that rests at 0 or 1 for the whole chunk makes its blend the module's input or its output
    // (to the sign of a zero), so neither the blend nor the gains it would discard run; the
    // state the module keeps warm and meters (filters, envelopes) still advances.
    float* const* scratch = scratchBuffer.getArrayOfWritePointers();
    float* a = scratch[rampA];
    float* b = scratch[rampB];

    // At rest at unity (0 dB, the default) the input gain changes nothing.
    if (rp.inputGainSmooth.isSmoothing() || rp.inputGainSmooth.getTargetValue() != 1.0f)
    {
        qx::fillNext (rp.inputGainSmooth, a, c);
        scaleBy (L, a, c);
        scaleBy (R, a, c);
    }

    qx::Biquad* const eq[] = { &lowCutFilter, &lowShelfFilter, &midFilter, &highShelfFilter };
    if (fadeOf (rp.eqFade) == Fade::on)
        qx::Biquad::processCascade (eq, 4, L, R, c);
    else
    {
        float* eqL = scratch[bandLowL];
        float* eqR = scratch[bandLowR];
        std::copy (L, L + c, eqL);
        std::copy (R, R + c, eqR);
        qx::Biquad::processCascade (eq, 4, eqL, eqR, c);
        if (fadeOf (rp.eqFade) == Fade::moving)
        {
            qx::fillNext (rp.eqFade, a, c);
            blendTo (L, eqL, a, c);
            blendTo (R, eqR, a, c);
        }
    }

    // Both compressor modules off: the glue leaves the chunk as it is, so its envelope waits for
    // the split and advances beside the bands' in one run.
    const bool compressorsOff = fadeOf (rp.compFade) == Fade::off && fadeOf (rp.mbFade) == Fade::off;
    float* glue = scratch[compressorsOff ? rampC : bandGain0];
    linkedPeaks (L, R, glue, c);
    switch (fadeOf (rp.compFade))
    {
    case Fade::off:
    {
        if (compressorsOff)
            break;
        qx::Compressor* comp = &glueComp;
        const float* peaks = glue;
        qx::Compressor::advanceEnvelopes (&comp, &peaks, &glue, 1, c);
        break;
    }
    case Fade::on:
        glueComp.computeGains (glue, glue, c);
        scaleBy (L, glue, c);
        scaleBy (R, glue, c);
        break;
    case Fade::moving:
        glueComp.computeGains (glue, glue, c);
        qx::fillNext (rp.compFade, a, c);
        blendToScaled (L, glue, a, c);
        blendToScaled (R, glue, a, c);
        break;
    }

    {
        float* const bands[6] = { scratch[bandLowL], scratch[bandLowR],  scratch[bandMidL],
                                  scratch[bandMidR], scratch[bandHighL], scratch[bandHighR] };
        const qx::BandSplit split{ &xoLowLowPass, &xoLowHighPass, &xoHighLowPass, &xoHighHighPass,
                                   &xoHighAllPass };
        split.process (L, R, bands, c);
        float* const gains[3] = { scratch[bandGain0], scratch[bandGain1], scratch[bandGain2] };
        for (int k = 0; k < 3; ++k)
            linkedPeaks (bands[2 * k], bands[2 * k + 1], gains[k], c);
        qx::Compressor* const comps[3] = { &bandComp[0], &bandComp[1], &bandComp[2] };
        const Fade fade = fadeOf (rp.mbFade);
        if (fade == Fade::off)
        {
            if (compressorsOff)
            {
                qx::Compressor* const all[4] = { &glueComp, comps[0], comps[1], comps[2] };
                float* const work[4] = { glue, gains[0], gains[1], gains[2] };
                qx::Compressor::advanceEnvelopes (all, work, work, 4, c);
            }
            else
                qx::Compressor::advanceEnvelopes (comps, gains, gains, 3, c);
            for (auto& smoother : rp.bandGainSmooth)
                advance (smoother, a, c);
        }
        else
        {
            qx::Compressor::computeGains (comps, gains, gains, 3, c);
            for (int k = 0; k < 3; ++k)
            {
                qx::fillNext (rp.bandGainSmooth[k], a, c);
                scaleBy (gains[k], a, c);
            }
            if (fade == Fade::on)
            {
                sumBands (L, bands[0], bands[2], bands[4], gains[0], gains[1], gains[2], c);
                sumBands (R, bands[1], bands[3], bands[5], gains[0], gains[1], gains[2], c);
            }
            else
            {
                qx::fillNext (rp.mbFade, a, c);
                blendToBands (L, bands[0], bands[2], bands[4], gains[0], gains[1], gains[2], a, c);
                blendToBands (R, bands[1], bands[3], bands[5], gains[0], gains[1], gains[2], a, c);
            }
        }
    }

    {
        const Fade fade = fadeOf (rp.stereoFade);
        float* side = scratch[bandGain0];
        if (fade != Fade::off || monoBass)
            for (int i = 0; i < c; ++i)
                side[i] = (L[i] - R[i]) * 0.5f;
        if (monoBass)
        {
            qx::Biquad* const sections[] = { &bassMonoFilter[0], &bassMonoFilter[1] };
            qx::Biquad::processCascade (sections, 2, side, 0, c);
        }
        qx::fillNext (rp.widthSmooth, a, c);
        if (fade == Fade::on)
            widen (L, R, side, a, c);
        else if (fade == Fade::moving)
        {
            qx::fillNext (rp.stereoFade, b, c);
            blendToWidth (L, R, side, a, b, c);
        }
    }

    // Saturation and limiter at four times the rate (the oversampler's fixed factor), straight
    // from the chunk and back into it.
    float* const chunk[2] = { L, R };
    const juce::dsp::AudioBlock<const float> input (chunk, 2, (size_t) c);
    auto up = oversampler->processSamplesUp (input);
    const int upN = (int) up.getNumSamples();
    float* ul = up.getChannelPointer (0);
    float* ur = up.getChannelPointer (1);
    const float drive = driveLinear.linearFor (rp.get (RawParams::satDrive));
    // The four smoothers of this section advance once per base-rate sample.
    {
        float* mix = scratch[rampA];
        float* limGain = scratch[rampB];
        float* fade = scratch[rampC];
        qx::fillNext (rp.satMixSmooth, mix, c);
        qx::fillNext (rp.limGainSmooth, limGain, c);
        qx::fillNext (rp.satFade, fade, c);
        for (int i = 0; i < c; ++i)
            mix[i] = fade[i] * mix[i];
        qx::fillNext (rp.limFade, fade, c);
        for (int i = 0; i < c; ++i)
            limGain[i] = (limGain[i] - 1.0f) * fade[i] + 1.0f;
        qx::saturate (ul, mix, limGain, drive, c);
        qx::saturate (ur, mix, limGain, drive, c);
    }
    blockLimiterGain = std::min (blockLimiterGain, limiter.process (ul, ur, upN, limiterOn));
    juce::dsp::AudioBlock<float> output (chunk, 2, (size_t) c);
    oversampler->processSamplesDown (output);

    noteTruePeak (truePeakGuard.process (L, R, c, limiterOn));

    // Decays on silence end at rest (see Biquad::settle).
    if (silentIn)
    {
        for (auto* f : filterSections())
            f->settle();
        for (auto* x : crossoverFilters())
            x->settle();
    }

    if (limiterOn)
    {
        const float ceiling = ceilingLinear.linearFor (rp.get (RawParams::limCeiling));
        clampTo (L, ceiling, c);
        clampTo (R, ceiling, c);
    }
}

std::array<qx::Biquad*, 6> MasterProcessor::filterSections() noexcept
{
    return { &lowCutFilter,    &lowShelfFilter,    &midFilter,
             &highShelfFilter, &bassMonoFilter[0], &bassMonoFilter[1] };
}

std::array<qx::LR4*, 5> MasterProcessor::crossoverFilters() noexcept
{
    return { &xoLowLowPass, &xoLowHighPass, &xoHighLowPass, &xoHighHighPass, &xoHighAllPass };
}

void MasterProcessor::noteTruePeak (float linear) noexcept
{
    const float truePeakDb = gainToDb (linear);
    if (truePeakDb > truePeakHoldDb.load())
        truePeakHoldDb.store (truePeakDb);
}

bool MasterProcessor::restsOnSilence (bool limiterOn, bool monoBass) noexcept
{
    // Settings held since the last silent chunk (else the count starts again; a change that keeps
    // every state at rest may still change what silence leaves in the lines). After music the
    // count starts again anyway.
    auto& rp = *rawParams;
    bool held = true;
    for (int k = 0; k < RawParams::numSlots; ++k)
    {
        const float v = rp.get (k);
        held = held && v == restingParams[k];
        restingParams[k] = v;
    }
    if (!held)
        return false;

    for (const auto* s : { &rp.inputGainSmooth, &rp.limGainSmooth, &rp.satMixSmooth, &rp.widthSmooth,
                           &rp.eqFade, &rp.compFade, &rp.mbFade, &rp.satFade, &rp.stereoFade, &rp.limFade,
                           &rp.bandGainSmooth[0], &rp.bandGainSmooth[1], &rp.bandGainSmooth[2] })
        if (s->isSmoothing())
            return false;
    // The bass mono's sections run only while it is on.
    const auto sections = filterSections();
    if (!std::all_of (sections.begin(), sections.begin() + (monoBass ? 6 : 4),
                      [] (const qx::Biquad* f) { return f->restsOnSilence(); }))
        return false;
    for (const auto* x : crossoverFilters())
        if (!x->restsOnSilence())
            return false;
    // The compressors' envelopes need not rest: their gains only scale zeros.
    return limiter.restsOnSilence (limiterOn) && truePeakGuard.restsOnSilence();
}
