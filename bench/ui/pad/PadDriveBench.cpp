// What a window does on each frame while the pad panel is open over the DAZURE page with DRIVE
// moving the dot, in both skins: two engine ticks and the panel's tick, then the editor painted
// within exactly the areas that asked to be repainted, as the window would paint them, by the
// framework's renderer (look 0) or by the one the window gets from the look and feel (look 1). The
// counters tell how much was painted (pixels and rectangles per frame) and how many heap blocks
// the ticks and the painting took per frame.
#include "editor/QuorMasterEditor.h"
#include "engine/MasterProcessor.h"
#include "pad/PadEngine.h"
#include "ui/pad/PadPanel.h"
#include "bench/support/MallocCount.h"
#include "bench/ui/EditorBenchHome.h"
#include "tests/support/Programme.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using qdbench::PrivateHome;

// Stands for the window: it keeps the areas its children ask to repaint instead of passing them on.
struct DirtyAreas : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;
    bool all = false;
};

void BM_PadDriveWindow (benchmark::State& state)
{
    PrivateHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    MasterProcessor processor;
    for (int second = 0; second < 3; ++second)
    {
        qdtest::playProgramme (processor, 1.0, 48000.0, 512, (unsigned) second + 1, second + 2);
        processor.runBackgroundTasks();
    }
    std::unique_ptr<QuorMasterEditor> editor (dynamic_cast<QuorMasterEditor*> (processor.createEditor()));
    editor->applySkin ((quor::master::Skin) state.range (0));
    editor->setSize (1000, 640);
    editor->showPage (0);
    editor->masterPage.showDisplay (0);
    editor->togglePad();

    juce::Component window;
    window.setSize (1000, 640);
    window.setVisible (true); // a repaint reaches only a visible component
    window.addAndMakeVisible (*editor);
    auto* dirty = new DirtyAreas();
    window.setCachedComponentImage (dirty);

    auto& panel = *editor->padPanel;
    auto& engine = *processor.padEngine;
    engine.setDrive (true);
    panel.refresh();

    juce::Image image (juce::Image::RGB, 1000, 640, true);
    double pixels = 0.0, rects = 0.0, tickAllocs = 0.0, paintAllocs = 0.0;
    auto frame = [&]
    {
        const auto before = qdbench::allocationsSoFar();
        // Two 16 ms engine ticks per 33 ms panel tick, at their real pace whatever the bench's.
        for (int tick = 0; tick < 2; ++tick)
        {
            engine.lastTickMs = juce::Time::getMillisecondCounterHiRes() - 16.0;
            engine.timerCallback();
        }
        panel.timerCallback();
        const auto ticked = qdbench::allocationsSoFar();
        tickAllocs += (double) (ticked - before);

        auto areas = dirty->all ? juce::RectangleList<int> (window.getLocalBounds()) : dirty->areas;
        dirty->areas.clear();
        dirty->all = false;
        areas.clipTo (window.getLocalBounds());
        if (areas.isEmpty())
            return;
        for (const auto& r : areas)
        {
            pixels += (double) r.getWidth() * r.getHeight();
            rects += 1.0;
        }
        auto context =
            state.range (1) != 0
                ? editor->getLookAndFeel().createGraphicsContext (image, {}, areas)
                : std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (image, juce::Point<int>(), areas);
        juce::Graphics g (*context);
        window.paintEntireComponent (g, true);
        paintAllocs += (double) (qdbench::allocationsSoFar() - ticked);
    };

    for (int i = 0; i < 30; ++i)
        frame();
    pixels = rects = tickAllocs = paintAllocs = 0.0;
    for (auto _ : state)
    {
        frame();
        benchmark::DoNotOptimize (image.getPixelAt (500, 460));
    }
    state.counters["px"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
    state.counters["rects"] = benchmark::Counter (rects, benchmark::Counter::kAvgIterations);
    state.counters["tickAllocs"] = benchmark::Counter (tickAllocs, benchmark::Counter::kAvgIterations);
    state.counters["paintAllocs"] = benchmark::Counter (paintAllocs, benchmark::Counter::kAvgIterations);
    window.removeChildComponent (editor.get());
    editor.reset();
}
BENCHMARK (BM_PadDriveWindow)
    ->ArgNames ({ "skin", "look" })
    ->ArgsProduct ({ { 0, 1 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
} // namespace
