#pragma once

#include "ui/look/StaticLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor::master::ui
{
// Keeps a component's whole picture (its paint and its children's) in an image, as the
// framework's buffering does, but also draws it again when the skin, the pixel scale or the
// owner's key changes, which repaint() alone would not tell it. An opaque owner's picture starts
// with what lies behind it. For controls that look the same from frame to frame while the views
// around them animate; while the picture itself changes before every paint it is drawn straight.
// Message thread only.
class CachedPicture : public juce::CachedComponentImage
{
public:
    // key: what the picture depends on beyond what makes the owner repaint itself.
    CachedPicture (juce::Component& owner, std::function<juce::int64()> key);
    ~CachedPicture() override;

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    std::function<juce::int64()> key;
    StaticLayer layer;
    bool changed = false; // invalidated since the last paint
    int streak = 0;       // paints in a row that each followed a change
};
} // namespace quor::master::ui
