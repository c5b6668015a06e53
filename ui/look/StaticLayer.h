#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor::master::ui
{
// The part of a component's picture that does not change from frame to frame, kept in an
// image at the physical pixel size it is shown at and drawn back with one copy. It is drawn
// again only when the skin, the pixel scale, the component's size or place, or the owner's
// key changes. A view that repaints often paints its whole bounds from such a layer, so it can
// be opaque and its repaints leave what lies behind it alone. Message thread only.
class StaticLayer
{
public:
    // Draws the layer over the owner's local bounds, first painting it with paintLayer (in the
    // owner's coordinates) when it is out of date. key: anything else the layer depends on;
    // opacity: the alpha it is drawn with.
    void draw (juce::Component& owner, juce::Graphics& g,
               const std::function<void (juce::Graphics&)>& paintLayer, juce::int64 key = 0,
               float opacity = 1.0f);

    // Paints the layer again when it is out of date, as draw would; true when it did.
    bool update (juce::Component& owner, juce::Graphics& g,
                 const std::function<void (juce::Graphics&)>& paintLayer, juce::int64 key = 0);
    // Draws an image kept at the owner's physical pixel size over its local bounds, as draw draws
    // the layer's.
    static void drawImage (juce::Component& owner, juce::Graphics& g, const juce::Image& image,
                           float opacity = 1.0f);
    // The layer as last painted (invalid before the first draw or update).
    const juce::Image& getImage() const noexcept { return image; }

    // Drops the image; the next draw paints the layer again.
    void invalidate() noexcept { image = {}; }
    bool isValid() const noexcept { return image.isValid(); }
    // True when the kept image was drawn for this key (it may still be out of date otherwise).
    bool isDrawnFor (juce::int64 key) const noexcept { return image.isValid() && shownKey == key; }
    // True when the kept image covers every pixel (it was drawn over an opaque backdrop).
    bool isOpaque() const noexcept { return image.isValid() && !image.hasAlphaChannel(); }

    // Paints what lies behind a component, in its coordinates: every ancestor's own paint up to
    // the first opaque or transformed ancestor, and the visible earlier siblings along the way
    // that overlap it. With that underneath, an opaque component looks as it would if it were
    // not opaque.
    static void paintBehind (juce::Component& c, juce::Graphics& g);

    // The component's place in the ancestor paintBehind stops at.
    static juce::Rectangle<int> placeInBackdrop (const juce::Component& c);

private:
    juce::Image image;
    int skin = -1;
    float scale = 0.0f;
    juce::Rectangle<int> place;
    juce::int64 shownKey = 0;
};
} // namespace quor::master::ui
