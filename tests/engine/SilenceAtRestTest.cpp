// The chain passes over silence once every stage rests; nothing observable may tell.
#include "engine/MasterProcessor.h"
#include "tests/dsp/ProgrammeSignal.h"
#include "tests/engine/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <functional>
#include <vector>

namespace
{
// A device: its rate, the blocks it hands over and the block size the processor is prepared for.
struct Device
{
    double rate;
    int block, prepared;

    int at (double seconds) const { return (int) (seconds * rate); }
    int chunksPerBlock() const { return (block + prepared - 1) / prepared; }
};

// Music, a long silence with single odd samples and settings changes in it, music again.
struct Event
{
    double seconds;
    std::function<void (MasterProcessor&)> apply;
};

struct Timeline
{
    juce::AudioBuffer<float> input;
    std::vector<int> oddSamples; // positions of the non-zero (or -0) samples inside the silence
    int musicAgain = 0;          // the first sample of the second piece of music
};

// When the odd samples come: the impulse's decay takes the filters about 8 s to rest again.
const double oddSeconds[] = { 18.3, 32.5, 33.1 };

Timeline makeTimeline (const Device& device)
{
    const auto music = programme::render (
        device.rate, { { 1.0, -12.0f, programme::chords | programme::hats }, { 1.0, 0.0f, programme::all } },
        -2.0f);
    const int musicLength = music.getNumSamples();
    Timeline t;
    // The second piece starts inside a period: its first samples must not be passed over.
    t.musicAgain = device.at (38.0) + 77;
    t.input.setSize (2, t.musicAgain + musicLength);
    t.input.clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        t.input.copyFrom (ch, 0, music, ch, 0, musicLength);
        t.input.copyFrom (ch, t.musicAgain, music, ch, 0, musicLength);
    }
    // Inside the silence: a real impulse, a -0 and a denormal (both read as zero by the chain but
    // not passed over); each on one channel, inside a period.
    const float odd[] = { 1.0e-5f, -0.0f, 1.0e-40f };
    for (int k = 0; k < 3; ++k)
    {
        const int i = device.at (oddSeconds[k]) + 13 * k + 5;
        t.input.setSample (k % 2, i, odd[k]);
        t.oddSamples.push_back (i);
    }
    return t;
}

// Settings moved during the silence (after the chain has come to rest each time).
const std::vector<Event>& silenceEvents()
{
    static const std::vector<Event> events = {
        { 16.0, [] (MasterProcessor& p) { harness::setParam (p, "inputGain", 3.0f); } },
        { 16.5, [] (MasterProcessor& p) { harness::setParam (p, "satOn", 0.0f); } },
        { 17.0, [] (MasterProcessor& p) { harness::setParam (p, "midGain", 4.0f); } },
        { 17.5, [] (MasterProcessor& p) { harness::setParam (p, "limOn", 0.0f); } },
        { 28.0, [] (MasterProcessor& p) { harness::setParam (p, "limOn", 1.0f); } },
        { 29.0, [] (MasterProcessor& p) { harness::setParam (p, "bypass", 1.0f); } },
        { 29.5, [] (MasterProcessor& p) { harness::setParam (p, "levelMatch", 1.0f); } },
        { 30.0, [] (MasterProcessor& p) { harness::setParam (p, "bypass", 0.0f); } },
        { 31.0, [] (MasterProcessor& p) { harness::setParam (p, "mbOn", 0.0f); } },
        { 31.5, [] (MasterProcessor& p) { harness::setParam (p, "compOn", 0.0f); } },
        { 32.0, [] (MasterProcessor& p) { harness::setParam (p, "limCeiling", -3.0f); } },
    };
    return events;
}

// Everything a reader of the processor sees after a period.
struct Readings
{
    float values[18]{};
    int64_t samples = 0;
    int scopeIndex = 0;

    static Readings of (MasterProcessor& p)
    {
        Readings r;
        const float v[] = { p.glueReductionDb.load(),          p.bandReductionDb[0].load(),
                            p.bandReductionDb[1].load(),       p.bandReductionDb[2].load(),
                            p.limiterReductionDb.load(),       p.outputPeakDb[0].load(),
                            p.outputPeakDb[1].load(),          p.inputPeakDb[0].load(),
                            p.inputPeakDb[1].load(),           p.truePeakHoldDb.load(),
                            p.inputLoudness.momentary.load(),  p.inputLoudness.shortTerm.load(),
                            p.inputLoudness.integrated.load(), p.outputLoudness.momentary.load(),
                            p.outputLoudness.shortTerm.load(), p.outputLoudness.integrated.load(),
                            (float) p.getLatencySamples(),     p.blockLimiterGain };
        std::memcpy (r.values, v, sizeof (v));
        r.samples = p.samplesProcessed.load();
        r.scopeIndex = p.scopeWriteIndex.load();
        return r;
    }

    bool operator== (const Readings& o) const
    {
        return std::memcmp (values, o.values, sizeof (values)) == 0 && samples == o.samples &&
               scopeIndex == o.scopeIndex;
    }
};

struct Played
{
    juce::AudioBuffer<float> output;
    std::vector<Readings> readings;    // after every period
    std::vector<int64_t> skippedAfter; // chunks passed over so far, after every period
    std::vector<qx::LoudnessBlock> blocks;
    AnalysisResult analysedIn, analysedOut;
    std::vector<float> scope[2];
};

Played play (const Timeline& t, const Device& device, const std::function<void (MasterProcessor&)>& setUp,
             bool skip)
{
    MasterProcessor p;
    setUp (p);
    p.prepareToPlay (device.rate, device.prepared);
    p.skipSilentChunks = skip;
    p.startListening();
    Played run;
    size_t next = 0;
    const auto& events = silenceEvents();
    run.output = harness::render (
        p, t.input, device.block, std::numeric_limits<int>::max(),
        [&] (int position)
        {
            if (position > 0)
            {
                run.readings.push_back (Readings::of (p));
                run.skippedAfter.push_back (p.silentChunksSkipped.load());
            }
            if (position % device.at (1.0) < device.block)
            {
                p.inputAnalyzer.pump (150.0f, 4000.0f);
                p.outputAnalyzer.pump (150.0f, 4000.0f);
            }
            for (; next < events.size() && device.at (events[next].seconds) <= position; ++next)
                events[next].apply (p);
        });
    run.readings.push_back (Readings::of (p));
    run.skippedAfter.push_back (p.silentChunksSkipped.load());
    p.loudnessTap.drain (run.blocks);
    p.inputAnalyzer.pump (150.0f, 4000.0f);
    p.outputAnalyzer.pump (150.0f, 4000.0f);
    run.analysedIn = p.inputAnalyzer.getResult();
    run.analysedOut = p.outputAnalyzer.getResult();
    for (int s = 0; s < 2; ++s)
        for (const auto& v : p.scope[s])
            run.scope[s].push_back (v.load());
    return run;
}

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

bool sameBlocks (const std::vector<qx::LoudnessBlock>& a, const std::vector<qx::LoudnessBlock>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (std::memcmp (&a[k].input, &b[k].input, sizeof (double)) != 0 ||
            std::memcmp (&a[k].output, &b[k].output, sizeof (double)) != 0 || a[k].end != b[k].end ||
            a[k].listening != b[k].listening)
            return false;
    return true;
}

bool sameAnalysis (const AnalysisResult& a, const AnalysisResult& b)
{
    // Bit for bit from seconds to highDb (no padding among them), then the flags.
    const size_t numbers = offsetof (AnalysisResult, bandCovered);
    return std::memcmp (&a, &b, numbers) == 0 &&
           std::equal (std::begin (a.bandCovered), std::end (a.bandCovered), std::begin (b.bandCovered));
}
} // namespace

// A song's silence played with the chain passed over at rest and with it running throughout:
// every output bit, every meter after every period, the loudness blocks, the analyses and the
// scope rings are the same. The skip engages in the silence (again after each settings change)
// and never in a period that holds a non-zero sample.
TEST (SilenceAtRest, PassingOverSilenceChangesNothingObservable)
{
    const Device devices[] = { { 48000.0, 256, 256 }, { 44100.0, 1000, 512 }, { 96000.0, 333, 512 } };
    const struct
    {
        const char* name;
        std::function<void (MasterProcessor&)> setUp;
    } cases[] = {
        { "default chain", [] (MasterProcessor& p) { harness::setParam (p, "limGain", 6.0f); } },
        { "every module on",
          [] (MasterProcessor& p)
          {
              harness::setModules (p, true);
              harness::setParam (p, "limGain", 6.0f);
              harness::setParam (p, "lowGain", 2.0f);
              harness::setParam (p, "highGain", -1.0f);
              harness::setParam (p, "bassMono", 100.0f);
              harness::setParam (p, "width", 120.0f);
              harness::setParam (p, "satDrive", 6.0f);
              harness::setParam (p, "compMakeup", 2.0f);
              harness::setParam (p, "compRelease", 1000.0f);
          } },
    };
    for (const auto& device : devices)
    {
        const Timeline timeline = makeTimeline (device);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (device.rate) + " in blocks of " +
                          juce::String (device.block));
            const Played running = play (timeline, device, c.setUp, false);
            const Played skipping = play (timeline, device, c.setUp, true);

            EXPECT_EQ (running.skippedAfter.back(), 0);
            EXPECT_TRUE (sameBits (skipping.output, running.output));
            ASSERT_EQ (skipping.readings.size(), running.readings.size());
            for (size_t k = 0; k < running.readings.size(); ++k)
                ASSERT_TRUE (skipping.readings[k] == running.readings[k]) << "after period " << k;
            EXPECT_TRUE (sameBlocks (skipping.blocks, running.blocks));
            EXPECT_GT (running.blocks.size(), 200u);
            EXPECT_TRUE (sameAnalysis (skipping.analysedIn, running.analysedIn));
            EXPECT_TRUE (sameAnalysis (skipping.analysedOut, running.analysedOut));
            EXPECT_EQ (skipping.scope[0], running.scope[0]);
            EXPECT_EQ (skipping.scope[1], running.scope[1]);

            // Chunks passed over: never one holding a non-zero sample (its block passes over fewer
            // than all its chunks), some after every settings change, none from the music on.
            const auto& skipped = skipping.skippedAfter;
            const int period = device.block, all = device.chunksPerBlock();
            const auto skippedIn = [&] (int block)
            { return skipped[(size_t) block] - (block > 0 ? skipped[(size_t) block - 1] : 0); };
            for (int i : timeline.oddSamples)
                EXPECT_LT (skippedIn (i / period), all) << "odd sample at " << i;
            EXPECT_LT (skippedIn (timeline.musicAgain / period), all);
            for (size_t k = (size_t) (timeline.musicAgain / period) + 1; k < skipped.size(); ++k)
                EXPECT_EQ (skippedIn ((int) k), 0);
            std::vector<double> checks;
            for (const auto& e : silenceEvents())
                checks.push_back (e.seconds);
            checks.insert (checks.end(), std::begin (oddSeconds), std::end (oddSeconds));
            checks.push_back (38.0);
            std::sort (checks.begin(), checks.end());
            for (size_t k = 0; k + 1 < checks.size(); ++k)
            {
                const int from = device.at (checks[k]) / period, to = device.at (checks[k + 1]) / period;
                EXPECT_GT (skipped[(size_t) to - 1] - skipped[(size_t) from], 0)
                    << "after the change at " << checks[k] << " s";
            }
            // Once at rest after the last odd sample (within a few tens of ms), every period until
            // the music is passed over.
            for (int k = device.at (33.2) / period; k < timeline.musicAgain / period; ++k)
                ASSERT_EQ (skippedIn (k), all) << "block " << k;
        }
    }
}
