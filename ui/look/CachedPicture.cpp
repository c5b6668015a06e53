#include "ui/look/CachedPicture.h"

#include "ui/look/Covered.h"

#include <algorithm>

namespace quor::master::ui
{
CachedPicture::CachedPicture (juce::Component& c, std::function<juce::int64()> pictureKey, Motion m)
    : owner (c), key (std::move (pictureKey)), motion (std::move (m))
{
}

CachedPicture::~CachedPicture() = default;

void CachedPicture::paint (juce::Graphics& g)
{
    // A picture that changed before each of the last paints is animating (a knob that DRIVE
    // or automation turns): keeping it would cost a drawing into an image and a copy on every
    // frame, so it is drawn straight (or, with a motion, as its still part's image and its moving
    // part) until it stands still for a paint.
    streak = changed ? streak + 1 : 0;
    changed = false;
    if (!layer.isValid() && streak >= 2 && owner.getAlpha() >= 1.0f)
    {
        // At one pixel per unit the kept still part lands exactly as drawn in place; at other
        // scales its edges may round differently, so there the picture is drawn straight.
        if (motion.paint != nullptr && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f)
        {
            // The still part's image changes only with its key, so a frame is one copy and the
            // moving part.
            const auto stillKey = (juce::int64) ((juce::uint64) (key ? key() : 0) * 1000003u ^
                                                 (juce::uint64) motion.stillKey());
            auto& still = stillFor (stillKey);
            still.draw (
                owner, g,
                [this] (juce::Graphics& lg)
                {
                    if (owner.isOpaque())
                        StaticLayer::paintBehind (owner, lg);
                    motion.paint (lg, true);
                },
                stillKey);
            motion.paint (g, false);
            return;
        }
        if (owner.isOpaque())
            StaticLayer::paintBehind (owner, g);
        owner.paintEntireComponent (g, true);
        return;
    }
    // At rest: the still images of looks it left go, but for the latest.
    if (stills.size() > 1)
        stills.resize (1);
    layer.draw (
        owner, g,
        [this] (juce::Graphics& lg)
        {
            // An opaque owner's picture holds what lies behind it, so it is drawn with a copy.
            if (owner.isOpaque())
                StaticLayer::paintBehind (owner, lg);
            owner.paintEntireComponent (lg, true);
        },
        key ? key() : 0, owner.getAlpha());
}

StaticLayer& CachedPicture::stillFor (juce::int64 stillKey)
{
    constexpr size_t kept = 32;
    auto it = std::find_if (stills.begin(), stills.end(),
                            [stillKey] (const StaticLayer& s) { return s.isDrawnFor (stillKey); });
    if (it == stills.end())
    {
        if (stills.size() < kept)
            stills.emplace_back();
        it = stills.end() - 1; // the one used longest ago
    }
    std::rotate (stills.begin(), it, it + 1);
    return stills.front();
}

bool CachedPicture::invalidateAll()
{
    stills.clear();
    return invalidateMoving();
}

bool CachedPicture::invalidate (const juce::Rectangle<int>& area)
{
    if (motion.area == nullptr || !motion.area().contains (area))
        stills.clear();
    return invalidateMoving();
}

bool CachedPicture::invalidateMoving()
{
    layer.invalidate();
    changed = true;
    // Covered, the owner's repaint would only make the window paint what covers it; when it
    // shows again, the cover's going repaints it.
    return !coveredWhole (owner);
}

void CachedPicture::releaseResources()
{
    layer.invalidate();
    stills.clear();
}
} // namespace quor::master::ui
