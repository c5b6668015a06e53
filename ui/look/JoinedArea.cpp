#include "ui/look/JoinedArea.h"

namespace quor::master::ui
{
namespace
{
juce::int64 areaOf (juce::Rectangle<int> r) noexcept
{
    return (juce::int64) r.getWidth() * (juce::int64) r.getHeight();
}
} // namespace

void JoinedArea::add (juce::Rectangle<int> box) noexcept
{
    if (box.isEmpty())
        return;
    if (count == capacity) // full: the last box grows instead, still covering all
    {
        boxes[(size_t) count - 1] = boxes[(size_t) count - 1].getUnion (box);
        return;
    }
    boxes[(size_t) count++] = box;
}

juce::RectangleList<int> JoinedArea::take (juce::Rectangle<int> bounds)
{
    // Joins pairs until none is worth joining; a joined box may now be worth joining with another.
    for (bool joined = true; joined;)
    {
        joined = false;
        for (int i = 0; i < count && !joined; ++i)
            for (int j = i + 1; j < count; ++j)
            {
                const auto a = boxes[(size_t) i], b = boxes[(size_t) j];
                const auto both = a.getUnion (b);
                const auto covered = areaOf (a) + areaOf (b) - areaOf (a.getIntersection (b));
                if (areaOf (both) - covered > slack)
                    continue;
                boxes[(size_t) i] = both;
                boxes[(size_t) j] = boxes[(size_t) --count];
                joined = true;
                break;
            }
    }
    juce::RectangleList<int> list;
    for (int i = 0; i < count; ++i)
        list.add (boxes[(size_t) i]);
    list.clipTo (bounds);
    count = 0;
    return list;
}
} // namespace quor::master::ui
