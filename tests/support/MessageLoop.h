#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace qdtest
{
// Runs the message loop until the condition holds or the time is up; false when it never held.
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
} // namespace qdtest
