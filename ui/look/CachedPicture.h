#pragma once

#include "ui/look/StaticLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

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
    // For an owner with a small moving part over parts that stay (a dial's pointer over its
    // ticks): while the picture animates, what stays is kept in an image of its own and only
    // the moving part is drawn over it on each frame.
    struct Motion
    {
        // Where the moving part lies, in the owner's coordinates: a repaint within it leaves
        // the still image alone.
        std::function<juce::Rectangle<int>()> area;
        // What the still part depends on beyond the picture's key.
        std::function<juce::int64()> stillKey;
        // Paints the owner with its children as they look without the moving part, or only the
        // moving part, in the owner's coordinates.
        std::function<void (juce::Graphics&, bool still)> paint;
    };

    // key: what the picture depends on beyond what makes the owner repaint itself.
    CachedPicture (juce::Component& owner, std::function<juce::int64()> key, Motion motion = {});
    ~CachedPicture() override;

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    // Drops the whole picture, the still part's image kept.
    bool invalidateMoving();
    // The still image kept for this key, or the one to draw it in, made the latest.
    StaticLayer& stillFor (juce::int64 stillKey);

    juce::Component& owner;
    std::function<juce::int64()> key;
    Motion motion;
    StaticLayer layer;
    // The parts that stay while the picture animates, one image per look they took lately (a
    // dial's lit ticks), the latest first: a dial swinging to and fro draws each once.
    std::vector<StaticLayer> stills;
    bool changed = false; // invalidated since the last paint
    int streak = 0;       // paints in a row that each followed a change
};
} // namespace quor::master::ui
