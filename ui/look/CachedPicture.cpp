#include "ui/look/CachedPicture.h"

namespace quor::master::ui
{
CachedPicture::CachedPicture (juce::Component& c, std::function<juce::int64()> pictureKey)
    : owner (c), key (std::move (pictureKey))
{
}

CachedPicture::~CachedPicture() = default;

void CachedPicture::paint (juce::Graphics& g)
{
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
    return true;
}

bool CachedPicture::invalidate (const juce::Rectangle<int>&)
{
    layer.invalidate();
    return true;
}

void CachedPicture::releaseResources()
{
    layer.invalidate();
}
} // namespace quor::master::ui
