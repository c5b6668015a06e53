// Kept pictures: a layer is drawn again exactly when what it shows may have changed, and every
// opaque component of the editor covers each pixel of its bounds, at both pixel scales and in
// both skins (a hole would show stale pixels on screen). A skin change through the editor gives
// the picture a fresh editor gives.
#include "ui/look/StaticLayer.h"

#include "ui/look/CachedPicture.h"

#include "tests/editor/EditorFixture.h"
#include "tests/support/Programme.h"
#include "tests/support/Render.h"
#include "tests/support/CoverCases.h"
#include "tests/support/RepaintCounter.h"

using quor::master::currentSkin;
using quor::master::ui::StaticLayer;

namespace
{
class StaticLayerTest : public EditorFixture
{
protected:
    // Plays a few seconds so the views have real values to draw.
    void play()
    {
        for (int second = 0; second < 4; ++second)
        {
            qdtest::playProgramme (*processor, 1.0, 48000.0, 512, (unsigned) second + 1, second + 2);
            processor->runBackgroundTasks();
        }
    }

    // Paints a component the way its window does (through its kept picture, if any; without
    // its children otherwise, which cover only themselves) into a transparent image.
    static juce::Image paintAlone (juce::Component& c, float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                           juce::roundToInt ((float) c.getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        if (auto* cached = c.getCachedComponentImage())
            cached->paint (g);
        else
            c.paint (g);
        return image;
    }

    static void collectOpaque (juce::Component& root, juce::Array<juce::Component*>& out)
    {
        for (auto* child : root.getChildren())
        {
            if (!child->isVisible())
                continue;
            if (child->isOpaque())
                out.add (child);
            collectOpaque (*child, out);
        }
    }
};
} // namespace

TEST_F (StaticLayerTest, DrawsTheLayerAgainOnlyWhenItMayHaveChanged)
{
    juce::Component parent, owner;
    parent.setBounds (0, 0, 100, 80);
    owner.setBounds (10, 10, 40, 30);
    parent.addAndMakeVisible (owner);

    StaticLayer layer;
    int painted = 0;
    auto draw = [&] (float scale, juce::int64 key)
    {
        juce::Image image (juce::Image::RGB, 200, 160, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        layer.draw (
            owner, g,
            [&] (juce::Graphics& lg)
            {
                ++painted;
                lg.fillAll (juce::Colours::red);
            },
            key);
        return image;
    };

    const struct
    {
        const char* change;
        std::function<void()> apply;
        float scale;
        bool paintsAgain;
    } rows[] = {
        { "nothing", [] {}, 1.0f, false },
        { "the pixel scale", [] {}, 2.0f, true },
        { "nothing at scale 2", [] {}, 2.0f, false },
        { "the skin", [] { currentSkin() = 1 - currentSkin(); }, 2.0f, true },
        { "the size", [&] { owner.setSize (41, 30); }, 2.0f, true },
        { "the place", [&] { owner.setTopLeftPosition (12, 10); }, 2.0f, true },
        { "the parent's place only", [&] { parent.setTopLeftPosition (5, 5); }, 2.0f, false },
        { "an invalidation", [&] { layer.invalidate(); }, 2.0f, true },
    };
    draw (1.0f, 7);
    ASSERT_EQ (painted, 1);
    for (const auto& row : rows)
    {
        row.apply();
        const int before = painted;
        const auto image = draw (row.scale, 7);
        EXPECT_EQ (painted - before, row.paintsAgain ? 1 : 0) << row.change;
        // Drawn back at the owner's place, pixel for pixel.
        const int s = (int) row.scale;
        EXPECT_EQ (image.getPixelAt (s * owner.getWidth() - 1, s * owner.getHeight() - 1), juce::Colours::red)
            << row.change;
        EXPECT_EQ (image.getPixelAt (s * owner.getWidth(), s * owner.getHeight()), juce::Colours::black)
            << row.change;
    }
    const int before = painted;
    draw (2.0f, 8);
    EXPECT_EQ (painted - before, 1) << "a new key";
}

TEST_F (StaticLayerTest, EveryOpaqueComponentOfTheEditorCoversItsBounds)
{
    play();
    for (int skin : { 0, 1 })
    {
        store ("skin", skin);
        auto& e = open();
        for (int page : { 0, 1, 2 })
            for (int display : { 0, 1 })
            {
                if (page != 0 && display == 1)
                    continue;
                e.showPage (page);
                e.masterPage.showDisplay (display);
                juce::Array<juce::Component*> opaque;
                collectOpaque (e.content, opaque);
                ASSERT_GE (opaque.size(), page == 0 ? 20 : page == 1 ? 40 : 2); // sections, knobs, views
                // One scale after the other, as a window would: each change of scale draws every
                // kept layer again.
                for (float scale : { 1.0f, 2.0f })
                    for (auto* c : opaque)
                    {
                        const auto image = paintAlone (*c, scale);
                        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
                        int holes = 0;
                        for (int y = 0; y < data.height; ++y)
                        {
                            const auto* row =
                                reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));
                            for (int x = 0; x < data.width; ++x)
                                holes += row[x].getAlpha() < 255 ? 1 : 0;
                        }
                        EXPECT_EQ (holes, 0) << typeid (*c).name() << " at " << c->getBounds().toString()
                                             << ", skin " << skin << ", page " << page << ", scale " << scale;
                    }
            }
    }
}

TEST_F (StaticLayerTest, ASkinChangeRedrawsEveryKeptPicture)
{
    play();
    store ("skin", 1);
    auto& e = open();
    e.timerCallback();
    qdtest::render (e); // the SPACE pictures are kept now
    e.applySkin (quor::master::Skin::quor);
    const auto changed = qdtest::render (e);

    std::unique_ptr<QuorMasterEditor> fresh (dynamic_cast<QuorMasterEditor*> (processor->createEditor()));
    fresh->timerCallback();
    const auto expected = qdtest::render (*fresh);
    fresh.reset();
    qdtest::save (changed, "static-layer-skin-changed");

    int differ = 0;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            differ += qdtest::distance (changed.getPixelAt (x, y), expected.getPixelAt (x, y)) > 3 ? 1 : 0;
    EXPECT_EQ (differ, 0);
}

// A picture that changes before every paint (a knob turned by DRIVE) is drawn straight instead
// of into its kept image and back: the same pixels either way, and kept again once it rests.
TEST_F (StaticLayerTest, AnAnimatingPictureIsDrawnStraightAndTheSame)
{
    struct Dial : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::darkgrey);
            g.setColour (juce::Colours::orange);
            g.drawLine (20.0f, 20.0f, 20.0f + 14.0f * std::cos (angle), 20.0f + 14.0f * std::sin (angle),
                        2.0f);
        }
        float angle = 0.0f;
        int paints = 0;
    };
    juce::Component parent;
    Dial kept, plain;
    parent.setBounds (0, 0, 100, 50);
    for (auto* d : { &kept, &plain })
    {
        d->setOpaque (true);
        parent.addAndMakeVisible (d);
    }
    kept.setBounds (4, 5, 40, 40);
    plain.setBounds (54, 5, 40, 40);
    kept.setCachedComponentImage (new quor::master::ui::CachedPicture (kept, nullptr));

    for (float scale : { 1.0f, 2.0f })
    {
        for (int frame = 0; frame < 6; ++frame)
        {
            for (auto* d : { &kept, &plain })
            {
                d->angle = 0.7f * (float) frame;
                d->repaint();
            }
            juce::Image image (juce::Image::RGB, (int) (100 * scale), (int) (50 * scale), true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                parent.paintEntireComponent (g, false);
            }
            const auto left = image.getClippedImage ({ 0, 0, (int) (50 * scale), (int) (50 * scale) });
            const auto right =
                image.getClippedImage ({ (int) (50 * scale), 0, (int) (50 * scale), (int) (50 * scale) });
            int differing = 0;
            for (int y = 0; y < left.getHeight(); ++y)
                for (int x = 0; x < left.getWidth(); ++x)
                {
                    // The two dials stand 50 units apart: their edges' coverage may round one level
                    // apart.
                    const auto a = left.getPixelAt (x, y), b = right.getPixelAt (x, y);
                    differing += std::abs (a.getRed() - b.getRed()) > 2 ||
                                         std::abs (a.getGreen() - b.getGreen()) > 2 ||
                                         std::abs (a.getBlue() - b.getBlue()) > 2
                                     ? 1
                                     : 0;
                }
            EXPECT_EQ (differing, 0) << "scale " << scale << ", frame " << frame;
        }

        // At rest: drawn once more into the kept picture, then copied without painting.
        juce::Image image (juce::Image::RGB, (int) (100 * scale), (int) (50 * scale), true);
        for (int frame = 0; frame < 3; ++frame)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            parent.paintEntireComponent (g, false);
        }
        const int paints = kept.paints;
        for (int frame = 0; frame < 3; ++frame)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            parent.paintEntireComponent (g, false);
        }
        EXPECT_EQ (kept.paints, paints) << "scale " << scale;
    }
}

// A kept picture wholly under an opaque component in front of it (a panel open over the page)
// asks the window for no repaint; partly covered, or under a hidden or see-through one, it does.
TEST_F (StaticLayerTest, APictureCoveredWholeAsksNoRepaint)
{
    for (const auto& c : qdtest::coverCases (juce::Rectangle<int>{ 0, 0, 60, 60 }, 25))
    {
        juce::Component page, section, knob;
        qdtest::Cover cover;
        page.setBounds (0, 0, 100, 100);
        page.addAndMakeVisible (section);
        section.setBounds (5, 5, 50, 50);
        section.addAndMakeVisible (knob);
        knob.setBounds (10, 10, 20, 20);
        knob.setCachedComponentImage (new quor::master::ui::CachedPicture (knob, nullptr));
        qdtest::layCover (page, cover, c);
        qdtest::RepaintCounter asked (page);
        knob.repaint();
        knob.repaint (2, 2, 4, 4);
        EXPECT_EQ (asked.take(), 2 * c.requests) << c.what;
    }
}
