// The window's renderer gives the framework's renderer's pixels, byte for byte: an image drawn
// through its plain copy (whole pixels, full opacity, a clip of rectangles) and everything it
// leaves to the framework, for each pair of formats, and the whole editor painted as the
// window paints it.
#include "ui/look/WindowRenderer.h"

#include "tests/editor/EditorFixture.h"
#include "tests/support/LookFixture.h"
#include "tests/support/Programme.h"

#include <functional>

using quor::master::WindowRenderer;

namespace
{
// Pixels of every kind a layer holds: empty, opaque and translucent (premultiplied).
void scribble (juce::Image& image, juce::Random& random)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // A quarter of the pixels are empty, a quarter opaque, and the rest take an alpha from
            // 0 to 255. For those the generator is drawn from once more, so a pixel's value
            // depends on all the pixels before it.
            const auto kind = random.nextInt (4);
            const auto alpha = kind == 0 ? 0 : kind == 1 ? 255 : random.nextInt (256);
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) alpha));
        }
}

// The number of pixels whose bytes differ; the first one is named.
int differingBytes (const juce::Image& a, const juce::Image& b, const juce::String& name)
{
    // Both images must share size and format: the loop bounds and the number of bytes compared per
    // pixel come from the first one.
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < da.height; ++y)
        for (int x = 0; x < da.width; ++x)
            if (std::memcmp (da.getPixelPointer (x, y), db.getPixelPointer (x, y), (size_t) da.pixelStride) !=
                0)
            {
                // The count goes on after this non-fatal failure, so a mismatch shows up twice:
                // here with its position, and at the caller with the total.
                if (differing++ == 0)
                    ADD_FAILURE() << name << ": first difference at " << x << ", " << y;
            }
    return differing;
}

// One drawing and the setting it is made in. The test runs it once per renderer, on targets that
// start out equal.
struct Case
{
    const char* name;
    juce::Image::PixelFormat target, source;
    // The window's clip, in the target's pixels, as the framework hands it over.
    juce::RectangleList<int> clip;
    // Added to the drawing's coordinates but not to the clip: with an origin of -6, -9 an image
    // drawn at 10, 12 lands on pixel 4, 3.
    juce::Point<int> origin;
    // Called twice with the same image, so it must draw the same both times and leave the image
    // unchanged.
    std::function<void (juce::Graphics&, const juce::Image&)> draw;
    // Equal pixels cannot tell which way an image was drawn, so the count is checked too; 0 means
    // the drawing is left to the framework.
    int copies; // images the plain copy takes
};

// Adding this way keeps the list free of overlaps, as a clip normally is; overlapping() builds the
// exception.
juce::RectangleList<int> rectangles (std::initializer_list<juce::Rectangle<int>> list)
{
    juce::RectangleList<int> out;
    for (const auto& r : list)
        out.add (r);
    return out;
}

juce::RectangleList<int> overlapping()
{
    // Both rectangles stay whole in the list, so the 30 by 30 pixels from 40, 20 are covered
    // twice.
    juce::RectangleList<int> out;
    out.addWithoutMerging ({ 10, 10, 60, 40 });
    out.addWithoutMerging ({ 40, 20, 60, 40 });
    return out;
}

void at (juce::Graphics& g, const juce::Image& image, float x, float y)
{
    // Drawn through a transform because the position may have a fraction, which some cases depend
    // on.
    g.drawImageTransformed (image, juce::AffineTransform::translation (x, y));
}

std::vector<Case> cases()
{
    using F = juce::Image::PixelFormat;
    // The two rectangles leave most of the 120 by 100 target outside the clip, where the old
    // pixels must survive.
    const auto two = rectangles ({ { 5, 4, 50, 30 }, { 70, 40, 40, 50 } });
    const auto whole = rectangles ({ { 0, 0, 120, 100 } });
    // The position is captured by value, since the returned function is kept in the list and runs
    // after this function has ended.
    const auto plain = [] (float x, float y)
    { return [=] (juce::Graphics& g, const juce::Image& i) { at (g, i, x, y); }; };
    std::vector<Case> list;
    for (auto target : { F::ARGB, F::RGB })
        for (auto source : { F::RGB, F::ARGB })
        {
            list.push_back ({ "two rectangles", target, source, two, {}, plain (13.0f, 7.0f), 1 });
            // The 90 by 70 image starts left of and above the target, so the first pixel to show
            // is the image's 20, 15.
            list.push_back ({ "past every edge", target, source, whole, {}, plain (-20.0f, -15.0f), 1 });
            // The image runs past the right and bottom edges and misses the first rectangle
            // altogether; it meets the second from 70, 50 to 110, 90.
            list.push_back ({ "below and right", target, source, two, {}, plain (60.0f, 50.0f), 1 });
            // Nothing is visible at x 200 on a target 120 wide, yet the image still counts as
            // taken by the plain copy.
            list.push_back ({ "outside", target, source, two, {}, plain (200.0f, 5.0f), 1 });
            list.push_back ({ "window origin", target, source, two, { -6, -9 }, plain (10.0f, 12.0f), 1 });
            list.push_back ({ "holes cut",
                              target,
                              source,
                              whole,
                              {},
                              [] (juce::Graphics& g, const juce::Image& i)
                              {
                                  // Cutting rectangles out of a rectangular clip leaves
                                  // rectangles, so the plain copy still applies and must skip both
                                  // holes.
                                  g.excludeClipRegion ({ 20, 20, 10, 10 });
                                  g.excludeClipRegion ({ 40, 25, 30, 5 });
                                  at (g, i, 4.0f, 3.0f);
                              },
                              1 });
            list.push_back ({ "pixel scale 2, layer at device size",
                              target,
                              source,
                              two,
                              {},
                              [] (juce::Graphics& g, const juce::Image& i)
                              {
                                  // The two scales cancel, 2 times 0.5, and the offset of 10.5, 3
                                  // becomes 21, 6: whole pixels once everything is combined,
                                  // though neither transform shows it alone.
                                  g.addTransform (juce::AffineTransform::scale (2.0f));
                                  g.drawImageTransformed (
                                      i, juce::AffineTransform::scale (0.5f).translated (10.5f, 3.0f));
                              },
                              1 });
            list.push_back ({ "part of an image",
                              target,
                              source,
                              two,
                              {},
                              [] (juce::Graphics& g, const juce::Image& i) {
                                  // The clipped image shares the source's pixels, so its rows are
                                  // 40 pixels wide but lie as far apart in memory as those of the
                                  // 90 wide source.
                                  at (g, i.getClippedImage ({ 7, 5, 40, 33 }), 9.0f, 11.0f);
                              },
                              1 });
            list.push_back ({ "fraction, nearest pixel",
                              target,
                              source,
                              two,
                              {},
                              [] (juce::Graphics& g, const juce::Image& i)
                              {
                                  // Without interpolation the position goes to the nearest pixel,
                                  // here 4, 7, which makes it a whole-pixel copy.
                                  g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                                  at (g, i, 3.6f, 7.4f);
                              },
                              1 });
            // At the default quality, offsets as small as 0.05 and 0.02 are still treated as
            // whole, so this draws at 3, 7. The 0.4 of the next case is too much and needs
            // interpolating.
            list.push_back ({ "fraction within the framework's tolerance",
                              target,
                              source,
                              two,
                              {},
                              plain (3.05f, 7.02f),
                              1 });
            list.push_back ({ "fraction, interpolated", target, source, two, {}, plain (3.4f, 7.0f), 0 });
            list.push_back ({ "in a translucent layer",
                              target,
                              source,
                              two,
                              {},
                              [] (juce::Graphics& g, const juce::Image& i)
                              {
                                  // The image goes into the layer at full opacity; the 0.6 applies
                                  // when the layer is ended and laid over the target. That is why
                                  // this counts as a copy while the opacity case below does not.
                                  g.beginTransparencyLayer (0.6f);
                                  at (g, i, 8.0f, 2.0f);
                                  g.endTransparencyLayer();
                              },
                              1 });
            list.push_back ({ "opacity below 1",
                              target,
                              source,
                              two,
                              {},
                              [] (juce::Graphics& g, const juce::Image& i)
                              {
                                  g.setOpacity (0.5f);
                                  at (g, i, 8.0f, 2.0f);
                              },
                              0 });
            list.push_back ({ "gradient fill",
                              target,
                              source,
                              two,
                              {},
                              [] (juce::Graphics& g, const juce::Image& i)
                              {
                                  // Both colours are opaque, so it is the kind of fill and not its
                                  // opacity that leaves this image to the framework.
                                  g.setGradientFill (juce::ColourGradient (
                                      juce::Colours::red, 0, 0, juce::Colours::blue, 100, 0, false));
                                  at (g, i, 8.0f, 2.0f);
                              },
                              0 });
            list.push_back ({ "clip by a path, edges partly covered",
                              target,
                              source,
                              whole,
                              {},
                              [] (juce::Graphics& g, const juce::Image& i)
                              {
                                  juce::Path p;
                                  p.addEllipse (10.0f, 10.0f, 80.0f, 60.0f);
                                  // The ellipse turns the clip into one with partial coverage
                                  // along its edge, where the image must mix with the old pixels;
                                  // the image is still expected to count as a copy.
                                  g.reduceClipRegion (p);
                                  at (g, i, 8.0f, 2.0f);
                              },
                              1 });
            list.push_back (
                { "rotated",
                  target,
                  source,
                  whole,
                  {},
                  [] (juce::Graphics& g, const juce::Image& i)
                  { g.drawImageTransformed (i, juce::AffineTransform::rotation (0.3f, 40.0f, 30.0f)); },
                  0 });
            // The framework fills an overlap of the clip once: a blend there is left to it, a
            // copy is the same twice.
            list.push_back ({ "overlapping clip",
                              target,
                              source,
                              overlapping(),
                              {},
                              plain (5.0f, 6.0f),
                              source == F::RGB ? 1 : 0 });
        }
    return list;
}

class WindowRendererTest : public qdtest::LookFixture<>
{
};

TEST_F (WindowRendererTest, DrawsImagesAsTheFrameworkDoes)
{
    for (const auto& c : cases())
    {
        const auto name = juce::String (c.name) +
                          (c.target == juce::Image::ARGB ? ", onto ARGB" : ", onto RGB") +
                          (c.source == juce::Image::ARGB ? " from ARGB" : " from RGB");
        // Seeded afresh for each case, so a case gets the same pixels whatever runs before it.
        juce::Random random (42);
        juce::Image framework (c.target, 120, 100, true), window (c.target, 120, 100, true);
        juce::Image source (c.source, 90, 70, true);
        scribble (framework, random);
        scribble (source, random);
        // A real copy is needed: assigning a juce::Image shares its pixels, and both renderers
        // would then paint into one image and never differ.
        window = framework.createCopy();

        {
            juce::LowLevelGraphicsSoftwareRenderer context (framework, c.origin, c.clip);
            juce::Graphics g (context);
            c.draw (g, source);
        }
        auto context = lnf.createGraphicsContext (window, c.origin, c.clip);
        // Taken from the context that owns it, which must live until the count is read below.
        auto* renderer = dynamic_cast<WindowRenderer*> (context.get());
        // This has to stop the test, because the pointer is used below.
        ASSERT_NE (renderer, nullptr) << "the look hands the window its own renderer";
        {
            juce::Graphics g (*context);
            c.draw (g, source);
        }
        EXPECT_EQ (renderer->copies(), c.copies) << name;
        EXPECT_EQ (differingBytes (framework, window, name), 0) << name;
    }
}

class WindowRendererEditorTest : public EditorFixture
{
};

// The editor on the DAZURE page, scene and spectrum, in both skins and at pixel scales 1 and 2,
// painted into the window's ARGB image within a few repaint rectangles, once through the look's
// renderer and once through the framework's.
TEST_F (WindowRendererEditorTest, PaintsTheEditorAsTheFrameworkDoes)
{
    auto& shell = open();
    shell.setSize (1000, 640);
    // All playing is done before the first paint, and nothing is played between two paints that
    // are compared.
    for (int second = 0; second < 3; ++second)
        qdtest::playProgramme (*processor, 1.0, 48000.0, 512, (unsigned) second + 1, second + 2);
    int copies = 0;
    for (int skin : { 0, 1 })
        for (int shown : { 0, 1 })
            for (int scale : { 1, 2 })
            {
                // Skin and display are chosen before the display's bounds are read, so the repaint
                // area follows what is shown.
                shell.applySkin ((quor::master::Skin) skin);
                shell.masterPage.showDisplay (shown);
                const auto name =
                    juce::String::formatted ("skin %d, display %d, scale %d", skin, shown, scale);
                juce::Component& display =
                    shown == 0 ? (juce::Component&) shell.masterPage.spectrum : shell.masterPage.scene;
                const auto view = shell.getLocalArea (&display, display.getLocalBounds());
                juce::RectangleList<int> repaint;
                // The clip is in the image's pixels while the bounds are in the editor's units,
                // hence the scale. Leaving out the bottom third makes the clip's edge run through
                // the display.
                repaint.add (view.withTrimmedBottom (view.getHeight() / 3) * scale);
                repaint.add (juce::Rectangle<int> (30, 20, 300, 90) * scale);
                repaint.add (juce::Rectangle<int> (600, 500, 333, 111) * scale);
                juce::Image framework (juce::Image::ARGB, 1000 * scale, 640 * scale, true);
                {
                    // The first paint after a change draws the kept layers; both compared paints
                    // then find them drawn.
                    juce::Graphics g (framework);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    shell.paintEntireComponent (g, false);
                    // The other image starts out transparent, so what this paint left outside the
                    // repaint rectangles would otherwise count as a difference.
                    framework.clear (framework.getBounds());
                }
                juce::Image window (juce::Image::ARGB, 1000 * scale, 640 * scale, true);
                {
                    // The clip is handed over before the scale is added, so the transform does not
                    // enlarge it a second time.
                    juce::LowLevelGraphicsSoftwareRenderer context (framework, {}, repaint);
                    juce::Graphics g (context);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    shell.paintEntireComponent (g, false);
                }
                auto context = shell.getLookAndFeel().createGraphicsContext (window, {}, repaint);
                {
                    juce::Graphics g (*context);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    shell.paintEntireComponent (g, false);
                }
                // The cast is to a reference, so a context of another type throws here and fails
                // the test.
                copies += dynamic_cast<WindowRenderer&> (*context).copies();
                EXPECT_EQ (differingBytes (framework, window, name), 0) << name;
            }
    // There are eight combinations, so one copy in each would not be enough. The sum is what is
    // checked, not the count of any single combination.
    EXPECT_GT (copies, 8) << "the kept layers go through the plain copy";
}
} // namespace
