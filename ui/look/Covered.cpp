/*
 * Climbs from the component through its parents and, at each level, tests the siblings in front of
 * the branch it came from.
 */
#include "ui/look/Covered.h"

namespace quor::master::ui
{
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
            // One sibling must contain the whole area by itself: two that each hide half don't
            // count.
            if (s->isVisible() && s->isOpaque() && !s->isTransformed() && s->getBounds().contains (area))
                return true;
        }
    }
    return false;
}
} // namespace quor::master::ui
