// One frame per iteration: an animation tick plus the paint of the dam scene at the editor's
// 624 x 152, at pixel scale 1 and 2, into an opaque image as the window's renderer would.
// Quiet: no audio, the reservoir drained. Limiting: loud, the limiter working, spray flying.
// A tick does what the window does 30 times a second: the scene's step with the area it
// changed, and the paint within that area only, into an ARGB image cleared there first; driven,
// with the EQ shelves moving on every tick as the pad's DRIVE moves them. Playing (limiting 2):
// loud and limiting as above, the meters moving from tick to tick as they do under music, so
// the readout and the gauge change too.
#include "engine/MasterProcessor.h"
#include "ui/pages/Revazaz.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
void setLevels (MasterProcessor& processor, bool limiting)
{
    processor.outputLoudness.momentary = limiting ? -7.5f : -100.0f;
    processor.outputPeakDb[0] = limiting ? -0.3f : -100.0f;
    processor.outputPeakDb[1] = limiting ? -0.5f : -100.0f;
    processor.glueReductionDb = limiting ? 3.0f : 0.0f;
    processor.limiterReductionDb = limiting ? 4.0f : 0.0f;
    for (auto& band : processor.bandReductionDb)
        band = limiting ? 2.5f : 0.0f;
}

// The scene at the editor's size, its levels set by the arguments (scale, limiting), and an image
// of that scale to paint it into.
struct SceneAtScale
{
    SceneAtScale (benchmark::State& state, juce::Image::PixelFormat format)
        : scale ((float) state.range (0)),
          image (format, juce::roundToInt (624 * scale), juce::roundToInt (152 * scale), true)
    {
        setLevels (processor, state.range (1) != 0);
        scene.setSize (624, 152);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    MasterProcessor processor;
    const float scale;
    quor::master::ui::Revazaz scene{ processor };
    juce::Image image;
};

void BM_RevazazFrame (benchmark::State& state)
{
    SceneAtScale at (state, juce::Image::RGB);
    auto& scene = at.scene;
    auto& image = at.image;
    const float scale = at.scale;
    auto frame = [&]
    {
        scene.step();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        scene.paintEntireComponent (g, false);
    };
    for (int i = 0; i < 60; ++i) // the levels settle and the spray fills
        frame();

    for (auto _ : state)
    {
        frame();
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    state.counters["drops"] = (double) scene.drops.size();
}
BENCHMARK (BM_RevazazFrame)
    ->ArgNames ({ "scale", "limiting" })
    ->Args ({ 1, 0 })
    ->Args ({ 1, 1 })
    ->Args ({ 2, 0 })
    ->Args ({ 2, 1 })
    ->Unit (benchmark::kMillisecond);

// driven: the EQ shelves move on every tick, as the pad's DRIVE moves them, so the floodlight
// and the lamp's colour change with each frame. cold: between ticks (not timed) 4 MB of other
// memory are walked, as the audio thread and the rest do in the 33 ms the window sleeps, so each
// tick starts with the scene's buffers out of the caches.
void tickScene (benchmark::State& state, bool driven, bool cold = false)
{
    SceneAtScale at (state, juce::Image::ARGB);
    auto& scene = at.scene;
    auto& image = at.image;
    const float scale = at.scale;
    auto& processor = at.processor;
    auto* low = processor.apvts.getParameter ("lowGain");
    auto* high = processor.apvts.getParameter ("highGain");
    int ticks = 0;

    double rectangles = 0, pixels = 0; // what the window would clear, paint and send per tick
    auto tick = [&]
    {
        if (state.range (1) == 2)
        {
            // Loudness and peaks wander as a programme's would; the readout's tenth of a dB moves.
            const float wave = std::sin (0.37f * (float) ticks) + 0.5f * std::sin (1.3f * (float) ticks);
            processor.outputLoudness.momentary = -8.0f + 1.5f * wave;
            processor.outputPeakDb[0] = -0.3f - 0.4f * std::abs (wave);
            processor.limiterReductionDb = 4.0f + 1.5f * wave;
            if (!driven)
                ++ticks;
        }
        if (driven)
        {
            const float phase = 0.2f * (float) ticks++;
            low->setValueNotifyingHost (0.5f + 0.25f * std::sin (phase));
            high->setValueNotifyingHost (0.5f + 0.25f * std::cos (phase));
        }
        auto area = scene.advance();
        rectangles += area.getNumRectangles();
        for (const auto& part : area)
            pixels += (double) part.getWidth() * part.getHeight();
        area.transformAll (juce::AffineTransform::scale (scale));
        for (const auto& part : area)
            image.clear (part);
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        g.addTransform (juce::AffineTransform::scale (scale));
        scene.paintEntireComponent (g, false);
    };
    for (int i = 0; i < 60; ++i)
        tick();

    rectangles = pixels = 0;
    std::vector<std::uint64_t> other (cold ? (4 << 20) / sizeof (std::uint64_t) : 0, 1);
    for (auto _ : state)
    {
        if (!cold)
        {
            tick();
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
            continue;
        }
        for (auto& word : other) // read and written, so the scene's lines leave every level
            word = word * 3 + 1;
        benchmark::DoNotOptimize (other.data());
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        tick();
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        state.SetIterationTime (
            std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rectangles"] = benchmark::Counter (rectangles, benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
}

// Scale 1 and 2, each quiet, limiting and limiting hard.
void everyScaleAndLimiting (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "scale", "limiting" });
    for (int scale : { 1, 2 })
        for (int limiting : { 0, 1, 2 })
            b->Args ({ scale, limiting });
}

void BM_RevazazTick (benchmark::State& state)
{
    tickScene (state, false);
}
BENCHMARK (BM_RevazazTick)->Apply (everyScaleAndLimiting)->Unit (benchmark::kMillisecond);

// BM_RevazazTick with each tick starting from cold caches, as in the application: only the tick
// is timed.
void BM_RevazazColdTick (benchmark::State& state)
{
    tickScene (state, false, true);
}
BENCHMARK (BM_RevazazColdTick)
    ->Apply (everyScaleAndLimiting)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

void BM_RevazazDrivenTick (benchmark::State& state)
{
    tickScene (state, true);
}
BENCHMARK (BM_RevazazDrivenTick)
    ->ArgNames ({ "scale", "limiting" })
    ->Args ({ 1, 0 })
    ->Args ({ 1, 1 })
    ->Args ({ 2, 0 })
    ->Unit (benchmark::kMillisecond);
} // namespace
