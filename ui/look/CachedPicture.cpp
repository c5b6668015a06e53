#include "ui/look/CachedPicture.h"

namespace quor::master::ui
{
namespace
{
// True when an opaque component in front of it covers the whole of it, as a panel open over a
// page covers the knobs under it.
bool coveredWhole (const juce::Component& c)
{
    const juce::Component* child = &c;
    for (auto* parent = c.getParentComponent(); parent != nullptr;
         child = parent, parent = parent->getParentComponent())
    {
        const auto area = parent->getLocalArea (&c, c.getLocalBounds());
        const auto& siblings = parent->getChildren();
        for (int i = siblings.indexOf (const_cast<juce::Component*> (child)) + 1; i < siblings.size(); ++i)
        {
            const auto* s = siblings.getUnchecked (i);
            if (s->isVisible() && s->isOpaque() && !s->isTransformed() && s->getBounds().contains (area))
                return true;
        }
    }
    return false;
}
} // namespace

CachedPicture::CachedPicture (juce::Component& c, std::function<juce::int64()> pictureKey)
    : owner (c), key (std::move (pictureKey))
{
}

CachedPicture::~CachedPicture() = default;

void CachedPicture::paint (juce::Graphics& g)
{
    // A picture that changed before each of the last paints is animating (a knob that DRIVE
    // or automation turns): keeping it would cost a drawing into an image and a copy on every
    // frame, so it is drawn straight until it stands still for a paint.
    streak = changed ? streak + 1 : 0;
    changed = false;
    if (!layer.isValid() && streak >= 2 && owner.getAlpha() >= 1.0f)
    {
        if (owner.isOpaque())
            StaticLayer::paintBehind (owner, g);
        owner.paintEntireComponent (g, true);
        return;
    }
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

bool CachedPicture::invalidateAll()
{
    layer.invalidate();
    changed = true;
    // Covered, the owner's repaint would only make the window paint what covers it; when it
    // shows again, the cover's going repaints it.
    return !coveredWhole (owner);
}

bool CachedPicture::invalidate (const juce::Rectangle<int>&)
{
    return invalidateAll();
}

void CachedPicture::releaseResources()
{
    layer.invalidate();
}
} // namespace quor::master::ui
