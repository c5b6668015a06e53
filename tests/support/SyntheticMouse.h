#pragma once

// Synthetic mouse input for headless interface tests: a press and a release delivered to the
// deepest component under a point, as the framework's mouse dispatch would.
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace qdtest
{
// A mouse event on a component at a position; the press was at pressAt (default: the same), so
// an event away from it is a drag.
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods,
                                    std::optional<juce::Point<float>> pressAt = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    const auto down = pressAt.value_or (at);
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
             down,
             now,
             clicks,
             down != at };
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
