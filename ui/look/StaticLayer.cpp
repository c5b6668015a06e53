#include "ui/look/StaticLayer.h"

#include "ui/look/Palette.h"

#include <cmath>

namespace quor::master::ui
{
namespace
{
constexpr int stripHeight = 32; // in the owner's units

// Where the walk towards the backdrop ends: past an opaque ancestor nothing shows through, and
// past a transformed one the offsets are no longer plain sums.
bool endsBackdrop (const juce::Component& c)
{
    return c.isOpaque() || c.isTransformed() || c.getParentComponent() == nullptr;
}
} // namespace

juce::Rectangle<int> StaticLayer::placeInBackdrop (const juce::Component& c)
{
    auto place = c.getLocalBounds();
    const juce::Component* child = &c;
    for (auto* a = c.getParentComponent(); a != nullptr; a = a->getParentComponent())
    {
        place += child->getPosition();
        if (endsBackdrop (*a))
            break;
        child = a;
    }
    return place;
}

void StaticLayer::paintBehind (juce::Component& c, juce::Graphics& g)
{
    juce::Array<juce::Component*> chain;
    for (auto* a = c.getParentComponent(); a != nullptr; a = a->getParentComponent())
    {
        chain.add (a);
        if (endsBackdrop (*a))
            break;
    }

    for (int i = chain.size(); --i >= 0;)
    {
        auto& ancestor = *chain.getUnchecked (i);
        const auto& towardsC = i > 0 ? *chain.getUnchecked (i - 1) : c;
        const auto origin = ancestor.getLocalPoint (&c, juce::Point<int>());
        const juce::Rectangle<int> target (origin.x, origin.y, c.getWidth(), c.getHeight());

        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (-origin);
        ancestor.paint (g);
        for (auto* sibling : ancestor.getChildren())
        {
            if (sibling == &towardsC)
                break;
            if (!sibling->isVisible() || sibling->isTransformed() ||
                !sibling->getBounds().intersects (target))
                continue;
            juce::Graphics::ScopedSaveState siblingState (g);
            g.setOrigin (sibling->getPosition());
            if (g.reduceClipRegion (sibling->getLocalBounds()))
                sibling->paintEntireComponent (g, false);
        }
    }
}

bool StaticLayer::update (juce::Component& owner, juce::Graphics& g,
                          const std::function<void (juce::Graphics&)>& paintLayer, juce::int64 key)
{
    const int w = owner.getWidth(), h = owner.getHeight();
    if (w <= 0 || h <= 0)
        return false;
    const float s = juce::jlimit (0.125f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto where = placeInBackdrop (owner);
    if (!image.isValid() || skin != currentSkin() || scale != s || place != where || shownKey != key)
    {
        juce::Image layer (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) w * s)),
                           juce::jmax (1, juce::roundToInt ((float) h * s)), true);
        {
            juce::Graphics lg (layer);
            lg.addTransform (juce::AffineTransform::scale ((float) layer.getWidth() / (float) w,
                                                           (float) layer.getHeight() / (float) h));
            paintLayer (lg);
        }
        // A layer that covers every pixel is kept without alpha, so drawing it is a plain copy.
        bool covered = true;
        {
            const juce::Image::BitmapData data (layer, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < data.height && covered; ++y)
            {
                const auto* row = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));
                for (int x = 0; x < data.width && covered; ++x)
                    covered = row[x].getAlpha() == 255;
            }
        }
        image = covered ? layer.convertedToFormat (juce::Image::RGB) : layer;
        skin = currentSkin();
        scale = s;
        place = where;
        shownKey = key;
        return true;
    }
    return false;
}

void StaticLayer::draw (juce::Component& owner, juce::Graphics& g,
                        const std::function<void (juce::Graphics&)>& paintLayer, juce::int64 key,
                        float opacity)
{
    update (owner, g, paintLayer, key);
    if (image.isValid())
        drawImage (owner, g, image, opacity);
}

void StaticLayer::drawImage (juce::Component& owner, juce::Graphics& g, const juce::Image& image,
                             float opacity)
{
    const int w = owner.getWidth(), h = owner.getHeight();
    if (w <= 0 || h <= 0 || !image.isValid())
        return;
    const float s = juce::jlimit (0.125f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());

    // At the size it was drawn for, the image lands pixel for pixel; nearest-pixel sampling
    // keeps it so where the transform is a hair off one.
    juce::Graphics::ScopedSaveState state (g);
    g.setColour (juce::Colours::black.withAlpha (opacity)); // an image is drawn at the colour's alpha
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto placed = juce::AffineTransform::scale ((float) w / (float) image.getWidth(),
                                                      (float) h / (float) image.getHeight());
    // The framework clips an image by cutting every hole of the clip (each opaque child) out of
    // every line the image covers, a cost that grows with the square of the holes in a line. In
    // strips, each copy meets only the holes within its strip.
    // Where the image is exactly one to one on the device, only the columns the clip reaches
    // are copied (a thin clip at an edge otherwise still costs the whole width).
    const auto clip = g.getClipBounds().getIntersection (owner.getLocalBounds());
    if (clip.isEmpty())
        return;
    const int rows = image.getHeight(), columns = image.getWidth();
    const bool exact = (float) columns == (float) w * s && (float) rows == (float) h * s;
    const int strip = juce::roundToInt ((float) stripHeight * (float) rows / (float) h);
    const int top = juce::jlimit (0, rows, (int) std::floor ((float) clip.getY() * (float) rows / (float) h));
    const int bottom =
        juce::jlimit (0, rows, (int) std::ceil ((float) clip.getBottom() * (float) rows / (float) h));
    const int left = exact ? juce::jlimit (0, columns, clip.getX() * columns / w - 1) : 0;
    const int right = exact ? juce::jlimit (0, columns, clip.getRight() * columns / w + 1) : columns;
    auto copy = [&] (int y, int n)
    {
        g.drawImageTransformed (
            image.getClippedImage ({ left, y, right - left, n }),
            juce::AffineTransform::translation ((float) left, (float) y).followedBy (placed));
    };
    if (bottom - top <= 2 * strip)
    {
        if (exact)
            copy (top, bottom - top);
        else
            g.drawImageTransformed (image, placed);
        return;
    }
    for (int y = top; y < bottom; y += strip)
        copy (y, juce::jmin (strip, bottom - y));
}
} // namespace quor::master::ui
