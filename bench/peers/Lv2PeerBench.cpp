// The open peers beside the chain's throughput: LV2 plug-ins loaded through lilv play the song
// BM_ChainThroughput plays, in the same 512-frame blocks at 48 kHz stereo, timed by CPU time and
// reported the same way. Each limiter holds -1 dB, the chain's default ceiling (true peak where
// the plug-in measures it). The +6 dB that the chain's benchmark gives its limiter comes from
// the gain stage, or from the limiter's own input gain when it runs alone. Controls not named
// here stay at their defaults. A plug-in that is not installed skips its case.
#include "bench/engine/SongProgramme.h"
#include "bench/peers/PeerChain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace
{
using Peers = std::vector<PeerChain::Peer>;

constexpr float driveDb = 6.0f;
constexpr float ceilingDb = -1.0f;

PeerChain::Peer gainStage (float gainDb)
{
    return { "http://gareus.org/oss/lv2/balance", { { "trim", gainDb } } };
}

PeerChain::Peer x42Dpl (float inputGainDb)
{
    return { "http://gareus.org/oss/lv2/dpl#stereo",
             { { "gain", inputGainDb }, { "threshold", ceilingDb }, { "truepeak", 1.0f } } };
}

// Its gains are linear; its boost would lift the output from the threshold to full scale.
PeerChain::Peer lspLimiter (float inputGainDb)
{
    return { "http://lsp-plug.in/plugins/lv2/limiter_stereo",
             { { "g_in", juce::Decibels::decibelsToGain (inputGainDb) },
               { "th", juce::Decibels::decibelsToGain (ceilingDb) },
               { "boost", 0.0f } } };
}

Peers afterGain (const PeerChain::Peer& limiter)
{
    return { gainStage (driveDb), limiter };
}

// Plays the whole song through the chain once. Each channel must peak where the chain puts it:
// at the ceiling when it ends in a limiter, at the song's peak + 6 dB when it is the gain alone.
// A port left unconnected or a control the plug-in ignores shows here, not as a fast figure.
std::string checkPeaks (PeerChain& chain, bool limits)
{
    const auto& song = qdbench::songProgramme();
    const int block = qdbench::songBlock;
    float outPeak[2] = {};
    for (int start = 0; start + block <= song.getNumSamples(); start += block)
    {
        for (int ch = 0; ch < 2; ++ch)
            chain.input().copyFrom (ch, 0, song, ch, start, block);
        const auto& out = chain.run (block);
        for (int ch = 0; ch < 2; ++ch)
            outPeak[ch] = std::max (outPeak[ch], out.getMagnitude (ch, 0, block));
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        const float inDb =
            juce::Decibels::gainToDecibels (song.getMagnitude (ch, 0, song.getNumSamples())) + driveDb;
        const float expectedDb = limits ? ceilingDb : inDb;
        const float outDb = juce::Decibels::gainToDecibels (outPeak[ch]);
        const float tolerance = limits ? 0.3f : 0.05f;
        if (!(std::abs (outDb - expectedDb) <= tolerance))
            return "peer fault: channel " + std::to_string (ch) + " peaks at " + std::to_string (outDb) +
                   " dBFS, " + std::to_string (expectedDb) + " expected (the input peaks at " +
                   std::to_string (inDb) + ")";
    }
    return {};
}

void BM_PeerThroughput (benchmark::State& state, const Peers& peers, bool limits, const char* label)
{
    static Lv2Host host (qdbench::songRate, qdbench::songBlock);
    PeerChain chain (host, peers, qdbench::songBlock);
    if (!chain.error().empty())
    {
        state.SkipWithError (chain.error().c_str());
        return;
    }
    chain.activate();
    if (const auto fault = checkPeaks (chain, limits); !fault.empty())
    {
        state.SkipWithError (fault.c_str());
        return;
    }
    chain.activate(); // the timed run starts from rest, as the chain's does

    state.SetLabel (label);
    const auto& song = qdbench::songProgramme();
    auto& input = chain.input();
    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            input.copyFrom (ch, 0, song, ch, position, qdbench::songBlock);
        position = qdbench::nextBlockStart (position, song, qdbench::songBlock);
        benchmark::DoNotOptimize (chain.run (qdbench::songBlock).getReadPointer (0));
    }
    qdbench::reportRealtime (state, qdbench::songRate, qdbench::songBlock);
}
} // namespace

BENCHMARK_CAPTURE (BM_PeerThroughput, gain, Peers{ gainStage (driveDb) }, false, "gain");
BENCHMARK_CAPTURE (BM_PeerThroughput, x42_dpl, Peers{ x42Dpl (driveDb) }, true, "x42-dpl");
BENCHMARK_CAPTURE (BM_PeerThroughput, gain_x42_dpl, afterGain (x42Dpl (0.0f)), true, "gain + x42-dpl");
BENCHMARK_CAPTURE (BM_PeerThroughput, lsp_limiter, Peers{ lspLimiter (driveDb) }, true, "LSP limiter");
BENCHMARK_CAPTURE (BM_PeerThroughput, gain_lsp_limiter, afterGain (lspLimiter (0.0f)), true,
                   "gain + LSP limiter");
