// One interface frame per iteration: the spectrum's analysis of both scope rings (it runs
// whichever page shows) and the paint of the whole editor into a 1000 x 640 image (2000 x 1280
// at pixel scale 2), on each page and in both skins, with a programme played through the
// processor so every view draws real values.
// The spectrum's two costs are measured on their own as well.
#include "editor/QuorMasterEditor.h"
#include "engine/MasterProcessor.h"
#include "pad/PadEngine.h"
#include "ui/pad/PadPanel.h"
#include "bench/ui/EditorBenchHome.h"
#include "tests/support/Programme.h"
#include "tests/support/RepaintCounter.h"
#include "ui/pages/DisplayKey.h"
#include "ui/pages/ModuleView.h"
#include "ui/pages/Spectrum.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using qdbench::PrivateHome;

// A context over the window's image within the repaint area: the look's (as the window gets
// it) or the framework's renderer (as a plain Graphics on an image gets it).
std::unique_ptr<juce::LowLevelGraphicsContext> windowContext (juce::Component& editor,
                                                              const juce::Image& image,
                                                              const juce::RectangleList<int>& area, bool look)
{
    if (look)
        return editor.getLookAndFeel().createGraphicsContext (image, {}, area);
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (image, juce::Point<int>(), area);
}

struct Playing
{
    Playing()
    {
        for (int second = 0; second < 6; ++second)
        {
            qdtest::playProgramme (processor, 1.0, 48000.0, 512, (unsigned) second + 1, second + 2);
            processor.runBackgroundTasks();
        }
    }
    MasterProcessor processor;
};

// The editor at 1000 x 640 on a page (0 DAZURE, 1 DETAIL, 2 ASSIST) and display (0 spectrum, 1 dam
// scene) of a processor that has played a while, in a skin (0 quor, 1 space) and painted at a
// pixel scale (1, or 2 for a high-density display).
struct OpenEditor
{
    OpenEditor (int page, int display, int skin = 1, int pixelScale = 1)
        : editor (dynamic_cast<QuorMasterEditor*> (playing.processor.createEditor())), scale (pixelScale),
          image (juce::Image::RGB, 1000 * pixelScale, 640 * pixelScale, true)
    {
        editor->applySkin ((quor::master::Skin) skin);
        editor->setSize (1000, 640);
        editor->showPage (page);
        editor->masterPage.showDisplay (display);
    }
    ~OpenEditor() { editor.reset(); }

    // Thirty frames to settle the views, then the measured ones.
    template <typename Frame>
    void measure (benchmark::State& state, Frame&& frame, juce::Point<int> probe)
    {
        for (int i = 0; i < 30; ++i)
            frame();
        for (auto _ : state)
        {
            frame();
            benchmark::DoNotOptimize (image.getPixelAt (probe.x, probe.y));
        }
    }

    PrivateHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    Playing playing;
    std::unique_ptr<QuorMasterEditor> editor;
    int scale;
    juce::Image image;
};

void BM_EditorFrame (benchmark::State& state)
{
    OpenEditor open ((int) state.range (0), (int) state.range (1), (int) state.range (2),
                     (int) state.range (3));
    auto& editor = open.editor;
    auto& image = open.image;
    auto& spectrum = editor->masterPage.spectrum;
    auto frame = [&]
    {
        spectrum.analyse (false);
        spectrum.analyse (true);
        if (editor->masterPage.scene.isVisible())
            editor->masterPage.scene.step();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) open.scale));
        editor->paintEntireComponent (g, false);
    };
    open.measure (state, frame, { 500, 300 });
}
BENCHMARK (BM_EditorFrame)
    ->ArgNames ({ "page", "display", "skin", "scale" })
    ->ArgsProduct ({ { 0 }, { 0, 1 }, { 0, 1 }, { 1, 2 } })
    ->ArgsProduct ({ { 1, 2 }, { 0 }, { 0, 1 }, { 1, 2 } })
    ->Unit (benchmark::kMillisecond);

// What the window repaints 30 times a second while the DAZURE page is shown: the display's tick
// (the spectrum's analysis, or the scene's step) and the editor painted within the display's
// area only, as the window paints the area a view asked to repaint. display 0 spectrum, 1 scene.
void BM_DisplayFrame (benchmark::State& state)
{
    OpenEditor open (0, (int) state.range (0));
    auto& editor = open.editor;
    auto& image = open.image;
    auto& page = editor->masterPage;
    juce::Component& view = state.range (0) == 0 ? (juce::Component&) page.spectrum : page.scene;
    const auto area = editor->getLocalArea (&view, view.getLocalBounds());
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    auto frame = [&]
    {
        if (state.range (0) == 0)
        {
            page.spectrum.analyse (false);
            page.spectrum.analyse (true);
        }
        else
        {
            page.scene.step();
        }
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        editor->paintEntireComponent (g, false);
    };
    open.measure (state, frame, { 300, 150 });
}
BENCHMARK (BM_DisplayFrame)->ArgName ("display")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The dam scene's tick as the window runs it in silence (the meters at rest): the scene's step
// with the area it changed, that area in the window's ARGB image cleared and the editor painted
// within it (the copy to the screen is the display server's work). scale: pixel scale; look 1
// paints through the look's context as the window does, 0 through the framework's renderer.
void BM_SceneTickFrame (benchmark::State& state)
{
    const int scale = (int) state.range (0);
    OpenEditor open (0, 1, 1, scale);
    auto& editor = open.editor;
    auto& scene = editor->masterPage.scene;
    auto& processor = open.playing.processor;
    processor.outputLoudness.momentary = -100.0f;
    processor.outputPeakDb[0] = processor.outputPeakDb[1] = -100.0f;
    processor.glueReductionDb = processor.limiterReductionDb = 0.0f;
    for (auto& band : processor.bandReductionDb)
        band = 0.0f;
    juce::Image window (juce::Image::ARGB, 1000 * scale, 640 * scale, true);
    {
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        editor->paintEntireComponent (g, false);
    }
    const auto key =
        editor->getLocalArea (&editor->masterPage.displayKey, editor->masterPage.displayKey.getLocalBounds());
    double rectangles = 0.0, pixels = 0.0, keyed = 0.0;
    auto frame = [&]
    {
        juce::RectangleList<int> area;
        for (const auto& part : scene.advance())
            area.add (editor->getLocalArea (&scene, part) * scale);
        keyed += area.intersectsRectangle (key * scale) ? 1.0 : 0.0;
        for (const auto& part : area)
        {
            window.clear (part);
            rectangles += 1.0;
            pixels += (double) part.getWidth() * part.getHeight();
        }
        auto context = windowContext (*editor, window, area, state.range (1) != 0);
        juce::Graphics g (*context);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        editor->paintEntireComponent (g, false);
    };
    for (int i = 0; i < 90; ++i)
        frame();
    rectangles = pixels = keyed = 0.0;
    for (auto _ : state)
    {
        frame();
        benchmark::DoNotOptimize (window.getPixelAt (300 * scale, 150 * scale));
    }
    // The share of ticks that repaint under the display key.
    state.counters["key"] = benchmark::Counter (keyed, benchmark::Counter::kAvgIterations);
    state.counters["rectangles"] = benchmark::Counter (rectangles, benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_SceneTickFrame)
    ->ArgNames ({ "scale", "look" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

// The DAZURE page's meters as the window runs them once the music stops: a tick's worth of
// silence through the processor (not timed, nor the second of programme before each 45 ticks),
// the module views', loudness panel's, page's and header's timers, then what they asked to
// repaint cleared and painted as in BM_SceneTickFrame. The spectrum is shown and not ticked, so
// only the meters repaint. Counters: repaint requests and pixels per tick.
void BM_SilentMetersFrame (benchmark::State& state)
{
    OpenEditor open (0, 0);
    auto& editor = open.editor;
    auto& processor = open.playing.processor;
    juce::Image window (juce::Image::ARGB, 1000, 640, true);
    {
        juce::Graphics g (window);
        editor->paintEntireComponent (g, false);
    }
    std::vector<quor::master::ui::ModuleView*> views;
    for (auto& part : editor->masterPage.moduleParts)
        if (auto* view = dynamic_cast<quor::master::ui::ModuleView*> (part.get()))
            views.push_back (view);
    qdtest::RepaintCounter asked (*editor);
    auto timers = [&]
    {
        for (auto* view : views)
            view->timerCallback();
        editor->masterPage.loudness.timerCallback();
        editor->masterPage.timerCallback();
        editor->timerCallback();
    };
    timers(); // the first tick shows what the views were opened with
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    unsigned tick = 0;
    double requests = 0.0, pixels = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (tick++ % 45 == 0)
            qdtest::playProgramme (processor, 1.0, 48000.0, 512, tick % 64 + 1, 2);
        for (int block = 0; block < 6; ++block) // 64 ms
            processor.processBlock (silence, midi);
        processor.runBackgroundTasks();
        asked.take();
        state.ResumeTiming();
        timers();
        const auto area = asked.areas;
        requests += (double) asked.requests;
        for (const auto& r : area)
        {
            window.clear (r);
            pixels += (double) r.getWidth() * r.getHeight();
        }
        if (!area.isEmpty())
        {
            auto context = windowContext (*editor, window, area, true);
            juce::Graphics g (*context);
            editor->paintEntireComponent (g, false);
        }
        benchmark::DoNotOptimize (window.getPixelAt (500, 500));
    }
    state.counters["requests"] = benchmark::Counter (requests, benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_SilentMetersFrame)->Unit (benchmark::kMicrosecond);

// The spectrum's tick as the window paints it while music plays: a tick's worth of programme
// through the processor (not timed), both analyses, then the editor painted within the area
// the view asked to repaint, cleared first as the window clears it. skin 0 quor, 1 space; at
// pixel scale 1 or 2; into an RGB image, or an ARGB one as the window paints where the display
// takes shared-memory images of 32 bits (copies of opaque images are then blends, not moves);
// look as for BM_SceneTickFrame.
void BM_SpectrumTickFrame (benchmark::State& state)
{
    const int scale = (int) state.range (1);
    OpenEditor open (0, 0, (int) state.range (0), scale);
    auto& editor = open.editor;
    juce::Image image (state.range (2) != 0 ? juce::Image::ARGB : juce::Image::RGB, 1000 * scale, 640 * scale,
                       true);
    auto& spectrum = editor->masterPage.spectrum;
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        editor->paintEntireComponent (g, false);
    }
    const auto origin = editor->getLocalPoint (&spectrum, juce::Point<int>());
    unsigned tick = 0;
    double pixels = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        qdtest::playProgramme (open.playing.processor, 0.033, 48000.0, 512, ++tick % 64 + 1, 2);
        state.ResumeTiming();
        spectrum.analyse (false);
        spectrum.analyse (true);
        juce::RectangleList<int> area (spectrum.changedArea()), physical;
        area.offsetAll (origin);
        for (const auto& r : area)
        {
            physical.add (r * scale);
            pixels += (double) r.getWidth() * r.getHeight();
        }
        for (const auto& r : physical)
            image.clear (r);
        auto context = windowContext (*editor, image, physical, state.range (3) != 0);
        juce::Graphics g (*context);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        editor->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt ((origin.x + 300) * scale, (origin.y + 80) * scale));
    }
    // The share of the view's area a tick repaints.
    state.counters["area"] =
        pixels / (double) state.iterations() / (spectrum.getWidth() * spectrum.getHeight());
}
BENCHMARK (BM_SpectrumTickFrame)
    ->ArgNames ({ "skin", "scale", "argb", "look" })
    ->ArgsProduct ({ { 0, 1 }, { 1, 2 }, { 0, 1 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

// What the window repaints on each tick while the pad panel is open over the DAZURE page with
// DRIVE moving the dot: the engine's and the panel's ticks, and the editor painted within the
// pad's area (what lies under the panel is painted too wherever the panel lets it show); look
// as for BM_SceneTickFrame.
void BM_PadDriveFrame (benchmark::State& state)
{
    OpenEditor open (0, 0);
    auto& editor = open.editor;
    auto& image = open.image;
    editor->togglePad();
    auto& panel = *editor->padPanel;
    auto& engine = *open.playing.processor.padEngine;
    engine.setDrive (true);
    const auto area = editor->getLocalArea (&panel, panel.padArea.expanded (4));
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    auto frame = [&]
    {
        engine.timerCallback();
        panel.timerCallback();
        auto context = windowContext (*editor, image, area, state.range (0) != 0);
        juce::Graphics g (*context);
        editor->paintEntireComponent (g, false);
    };
    open.measure (state, frame, area.getCentre());
}
BENCHMARK (BM_PadDriveFrame)->ArgName ("look")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The display key over the display, painted as each tick of the view under it repaints it: at
// pixel scale 1 and 2, over a window image that already holds the view.
void BM_DisplayKeyPaint (benchmark::State& state)
{
    PrivateHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    quor::master::LookAndFeel look;
    look.applyColours();
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        quor::master::ui::DisplayKey key;
        const int scale = (int) state.range (0);
        juce::Image image (juce::Image::ARGB, 128 * scale, 16 * scale, true);
        image.clear (image.getBounds(), juce::Colour (0xff203040));
        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            key.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
BENCHMARK (BM_DisplayKeyPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// Both rings: two 4096-point transforms and 320 band searches.
void BM_SpectrumAnalyse (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Playing playing;
    quor::master::ui::Spectrum spectrum (playing.processor);
    for (auto _ : state)
    {
        spectrum.analyse (false);
        spectrum.analyse (true);
        benchmark::DoNotOptimize (spectrum.curves[1][80]);
    }
}
BENCHMARK (BM_SpectrumAnalyse)->Unit (benchmark::kMicrosecond);

// The spectrum view alone at the DAZURE page's 624 x 152, at pixel scale 1 and 2.
void BM_SpectrumPaint (benchmark::State& state)
{
    PrivateHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    Playing playing;
    quor::master::LookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        quor::master::ui::Spectrum spectrum (playing.processor);
        spectrum.setSize (624, 152);
        spectrum.analyse (false);
        spectrum.analyse (true);
        const float scale = (float) state.range (0);
        juce::Image image (juce::Image::RGB, juce::roundToInt (624 * scale), juce::roundToInt (152 * scale),
                           true);
        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            spectrum.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
BENCHMARK (BM_SpectrumPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// A page alone at the editor's 952 x 552, without the editor's backdrop and header: what the
// page itself costs to paint. 0 DAZURE (spectrum shown), 1 DETAIL.
void BM_PagePaint (benchmark::State& state)
{
    PrivateHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    Playing playing;
    quor::master::LookAndFeel look;
    look.applyColours();
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        quor::master::ui::MasterPage master (playing.processor);
        quor::master::ui::DetailPage detail (playing.processor);
        master.showDisplay (0);
        master.spectrum.analyse (false);
        master.spectrum.analyse (true);
        juce::Component& page = state.range (0) == 0 ? (juce::Component&) master : detail;
        page.setBounds (0, 0, 952, 552);
        page.setVisible (true);
        juce::Image image (juce::Image::RGB, 952, 552, true);
        for (auto _ : state)
        {
            juce::Graphics g (image);
            page.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (100, 100));
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
BENCHMARK (BM_PagePaint)->ArgName ("page")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
