// The pad panel's drawing in both skins: snapshots to look at, and pixels that show the dot,
// the DRIVE path and the OFF veil where they belong.
#include "editor/QuorMasterEditor.h"
#include "ui/pad/PadPanel.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/Render.h"
#include "tests/support/RepaintCounter.h"
#include "tests/support/ScopedLook.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
class PadPanelPaint : public ProcessorFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // The editor's look as the desktop default, so texts use the embedded faces as they do
        // in the application (the framework's fallback face is wider and cuts button texts).
        look = std::make_unique<qdtest::ScopedLook> (GetParam());
        style = QuorMasterEditor::makePadStyle();
        panel = std::make_unique<quor::pad::Panel> (engine(), style, nullptr, nullptr);
        panel->setSize (700, 300);
    }

    void TearDown() override
    {
        panel.reset();
        look.reset();
        ProcessorFixture::TearDown();
    }

    quor::pad::Engine& engine() { return *processor->padEngine; }
    void setNorm (const juce::String& id, float v)
    {
        processor->apvts.getParameter (id)->setValueNotifyingHost (v);
    }

    // Moves the dot along a short stroke, as a hand would, so the trail has something to show.
    void stroke (juce::Point<float> from, juce::Point<float> to)
    {
        for (int i = 0; i <= 12; ++i)
        {
            const float t = (float) i / 12.0f;
            setNorm ("padX", from.x + t * (to.x - from.x));
            setNorm ("padY", from.y + t * (to.y - from.y));
            engine().timerCallback();
            panel->timerCallback();
        }
    }

    juce::Point<int> pixelOf (float x, float y)
    {
        const auto d = panel->dotArea();
        return { (int) (d.getX() + x * d.getWidth()), (int) (d.getBottom() - y * d.getHeight()) };
    }

    juce::String skinName() const { return GetParam() == 1 ? "space" : "quor"; }

    // The dot's places at the pad's four corners, where its rings reach past the surface.
    static constexpr std::pair<float, float> corners[4] = {
        { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f }, { 1.0f, 0.0f }
    };

    std::unique_ptr<qdtest::ScopedLook> look;
    quor::pad::Style style;
    std::unique_ptr<quor::pad::Panel> panel;
};
} // namespace

TEST_P (PadPanelPaint, AxesWithTrailRingsAndDrivePath)
{
    engine().set ("size", 0.7);
    setNorm ("padZ", 0.6f);
    setNorm ("padW", 0.3f);
    stroke ({ 0.35f, 0.2f }, { 0.2f, 0.25f });
    engine().endTouch();
    panel->refresh();
    const auto still = qdtest::render (*panel);

    engine().setDrive (true); // a circle of radius 0.35 around the dot
    engine().centre[0] = engine().centre[1] = 0.5f;
    panel->refresh();
    const auto driving = qdtest::render (*panel);
    qdtest::save (driving, "pad-panel-axes-" + skinName());

    // The dot sits where padX / padY say, in the text colour (the accent while held).
    const auto dot = pixelOf (0.2f, 0.25f);
    EXPECT_COLOUR_NEAR (driving.getPixelAt (dot.x, dot.y), style.text, 2);
    engine().held = true;
    EXPECT_COLOUR_NEAR (qdtest::render (*panel).getPixelAt (dot.x, dot.y), style.accent, 2);
    engine().held = false;

    // On the DRIVE path, away from grid, labels and dot: drawn only while DRIVE is on.
    const auto onPath = quor::pad::drivePoint (0, 0.08, 0.7f, 0.5f, 0.5f);
    const auto p = pixelOf (onPath.x, onPath.y);
    int changed = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            changed = juce::jmax (changed, qdtest::distance (driving.getPixelAt (p.x + dx, p.y + dy),
                                                             still.getPixelAt (p.x + dx, p.y + dy)));
    EXPECT_GT (changed, 4);
    EXPECT_COLOUR_NEAR (still.getPixelAt (p.x, p.y), style.well, 2);
}

// The rings, their letters and the readout stay on the surface wherever the dot stands: around
// it the panel looks as it does with the dot in the middle.
TEST_P (PadPanelPaint, NothingThatMovesIsDrawnOffTheSurface)
{
    setNorm ("padZ", 0.6f);
    setNorm ("padW", 0.6f);
    const auto at = [&] (float x, float y)
    {
        setNorm ("padX", x);
        setNorm ("padY", y);
        engine().timerCallback();
        panel->timerCallback();
        return qdtest::render (*panel);
    };
    const auto middle = at (0.5f, 0.5f);
    const auto surface = panel->padArea.reduced (1);
    for (const auto& [x, y] : corners)
    {
        const auto image = at (x, y);
        int off = 0;
        for (int py = 0; py < image.getHeight(); ++py)
            for (int px = 0; px < image.getWidth(); ++px)
                if (!surface.contains (px, py))
                    off +=
                        qdtest::distance (image.getPixelAt (px, py), middle.getPixelAt (px, py)) > 1 ? 1 : 0;
        EXPECT_EQ (off, 0) << skinName() << " with the dot at " << x << ", " << y;
        if (x == 0.0f && y == 1.0f)
            qdtest::save (image, "pad-panel-dot-in-a-corner-" + skinName());
    }
}

TEST_P (PadPanelPaint, CornersAndTheOffVeil)
{
    engine().applyTemplate (quor::pad::padTemplates()[9], false); // OLD RECORD
    engine().set ("shape", 4);
    engine().set ("size", 0.5);
    stroke ({ 0.6f, 0.4f }, { 0.3f, 0.7f });
    engine().setDrive (true);
    engine().centre[0] = 0.5f;
    engine().centre[1] = 0.5f;
    panel->refresh();
    qdtest::save (qdtest::render (*panel), "pad-panel-corners-" + skinName());

    const auto empty = pixelOf (0.9f, 0.45f);
    const auto before = qdtest::render (*panel).getPixelAt (empty.x, empty.y);
    engine().set ("on", false);
    panel->refresh();
    const auto veiled = qdtest::render (*panel);
    qdtest::save (veiled, "pad-panel-off-" + skinName());
    // bg at 0xB2 over the surface.
    const auto expected = before.interpolatedWith (style.bg, (float) 0xB2 / 255.0f);
    EXPECT_COLOUR_NEAR (veiled.getPixelAt (empty.x, empty.y), expected, 3);
}

// The panel tells the window it is opaque, so nothing under it is painted again while the dot
// moves: then it must cover every pixel of its bounds itself, and show what lies behind its
// rounded corners as a see-through panel would.
TEST_P (PadPanelPaint, CoversEveryPixelItClaimsAndShowsThePageAtItsCorners)
{
    struct Page : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff20c040)); }
    } page;
    page.setBounds (0, 0, 760, 360);
    page.addAndMakeVisible (*panel);
    panel->setTopLeftPosition (30, 30);
    ASSERT_TRUE (panel->isOpaque());
    engine().setDrive (true);
    for (const bool on : { true, false })
    {
        engine().set ("on", on);
        panel->timerCallback();
        juce::Image image (juce::Image::ARGB, 700, 300, true);
        {
            juce::Graphics g (image);
            panel->paintEntireComponent (g, false);
        }
        int seeThrough = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 700; ++x)
                seeThrough += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
        EXPECT_EQ (seeThrough, 0) << skinName() << (on ? " on" : " off");
        // The SPACE skin's frame glows past its corners; the QUOR skin's leaves them bare.
        if (GetParam() == 0)
        {
            EXPECT_LE (qdtest::distance (image.getPixelAt (0, 0), juce::Colour (0xff20c040)), 8)
                << qdtest::hex (image.getPixelAt (0, 0));
        }
    }
    page.removeChildComponent (panel.get());
}

// The panel asks for a repaint of no more than what changed: a window that paints only what was
// asked shows, frame after frame, what a paint of the whole panel shows, while DRIVE moves the
// dot, the dot jumps, a ring turns, DRIVE stops and the trail fades out.
TEST_P (PadPanelPaint, PaintingOnlyWhatItAsksForShowsTheWholePicture)
{
    juce::Component window;
    window.setSize (760, 360);
    window.addAndMakeVisible (*panel);
    panel->setTopLeftPosition (30, 30);
    qdtest::RepaintCounter asked (window);
    engine().set ("size", 0.7);
    setNorm ("padW", 0.3f);
    engine().setDrive (true);
    panel->refresh();

    juce::Image shown (juce::Image::RGB, 760, 360, true);
    auto frame = [&] (const juce::String& when)
    {
        // Two engine ticks of 40 ms per panel tick, so the dot moves far enough between frames.
        for (int tick = 0; tick < 2; ++tick)
        {
            engine().lastTickMs = juce::Time::getMillisecondCounterHiRes() - 40.0;
            engine().timerCallback();
        }
        panel->timerCallback();
        if (!asked.areas.isEmpty())
        {
            juce::LowLevelGraphicsSoftwareRenderer context (shown, {}, asked.areas);
            juce::Graphics g (context);
            window.paintEntireComponent (g, true);
        }
        asked.take();

        juce::Image whole (juce::Image::RGB, 760, 360, true);
        {
            juce::Graphics g (whole);
            window.paintEntireComponent (g, true);
        }
        int differ = 0;
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 760; ++x)
                differ += qdtest::distance (shown.getPixelAt (x, y), whole.getPixelAt (x, y)) > 1 ? 1 : 0;
        EXPECT_EQ (differ, 0) << skinName() << ", " << when;
    };

    frame ("first");
    for (int i = 0; i < 24; ++i)
        frame ("DRIVE");
    setNorm ("padX", 0.9f);
    frame ("a jump");
    setNorm ("padZ", 0.6f);
    frame ("a ring");
    for (int i = 0; i < 8; ++i)
        frame ("DRIVE again");
    engine().setDrive (false);
    // At the edges the rings reach past the surface; leaving, they leave nothing behind.
    for (const auto& [x, y] : corners)
    {
        setNorm ("padX", x);
        setNorm ("padY", y);
        frame ("at a corner");
    }
    setNorm ("padX", 0.5f);
    setNorm ("padY", 0.5f);
    frame ("back in the middle");
    for (int i = 0; i < 30; ++i)
        frame ("the trail fading");
    window.removeChildComponent (panel.get());
}

INSTANTIATE_TEST_SUITE_P (BothSkins, PadPanelPaint, ::testing::Values (0, 1),
                          [] (const ::testing::TestParamInfo<int>& skin)
                          { return skin.param == 1 ? "Space" : "Quor"; });
