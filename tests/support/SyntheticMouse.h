#pragma once

// Synthetic mouse input for headless interface tests: a press and a release delivered to the
// deepest component under a point, as the framework's mouse dispatch would.
#include <juce_gui_basics/juce_gui_basics.h>

namespace qdtest
{
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             at,
             now,
             1,
             false };
}

// Clicks the component of root that lies under a point of root; returns that component.
// Hit testing skips invisible components, so the root is made visible (no window needed).
inline juce::Component* clickAt (juce::Component& root, juce::Point<int> at,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    root.setVisible (true);
    auto* target = root.getComponentAt (at);
    if (target == nullptr)
        return nullptr;
    const auto local = target->getLocalPoint (&root, at).toFloat();
    target->mouseDown (mouseEvent (*target, local, mods));
    target->mouseUp (mouseEvent (*target, local, mods.withoutMouseButtons()));
    return target;
}

inline juce::Component* clickCentre (juce::Component& root, juce::Component& child)
{
    return clickAt (root, root.getLocalArea (&child, child.getLocalBounds()).getCentre());
}
} // namespace qdtest
