// The area handed to the window: it covers every box added (a box left out would leave stale
// pixels on screen), its rectangles do not overlap and stay within the bounds, and boxes are
// joined only where that adds little.
#include "ui/look/JoinedArea.h"

#include <gtest/gtest.h>

#include <vector>

using quor::master::ui::JoinedArea;

namespace
{
juce::int64 areaOf (const juce::RectangleList<int>& list)
{
    juce::int64 sum = 0;
    for (const auto& r : list)
        sum += (juce::int64) r.getWidth() * r.getHeight();
    return sum;
}

struct Case
{
    const char* name;
    std::vector<juce::Rectangle<int>> boxes;
    int rectangles; // how many the window gets
};
} // namespace

TEST (JoinedArea, CoversEveryBoxWithFewRectanglesThatDoNotOverlap)
{
    const juce::Rectangle<int> bounds (0, 0, 600, 150);
    const std::vector<Case> cases{
        { "a part where it was and where it is", { { 10, 10, 50, 20 }, { 11, 10, 50, 21 } }, 1 },
        { "parts far apart", { { 0, 0, 20, 20 }, { 300, 100, 20, 20 } }, 2 },
        // Joined, the two would cover a 200 x 200 square for 2 x 200 x 20 units.
        { "crossing bars", { { 100, 0, 20, 150 }, { 0, 60, 200, 20 } }, 3 },
        { "a chain, each near the next", { { 0, 0, 30, 30 }, { 28, 2, 30, 30 }, { 56, 4, 30, 30 } }, 1 },
        { "outside the bounds in part", { { -10, -10, 30, 30 }, { 590, 140, 40, 40 } }, 2 },
        { "nothing", { {}, { 5, 5, 0, 9 } }, 0 },
    };
    for (const auto& c : cases)
    {
        JoinedArea joined (1024);
        juce::RectangleList<int> exact;
        for (const auto& box : c.boxes)
        {
            joined.add (box);
            exact.add (box);
        }
        exact.clipTo (bounds);
        const auto area = joined.take (bounds);
        EXPECT_EQ (area.getNumRectangles(), c.rectangles) << c.name;
        EXPECT_TRUE (bounds.contains (area.getBounds()) || area.isEmpty()) << c.name;
        auto left = exact;
        left.subtract (area);
        EXPECT_TRUE (left.isEmpty()) << c.name;
        juce::RectangleList<int> merged;
        for (const auto& r : area)
            merged.add (r);
        EXPECT_EQ (areaOf (merged), areaOf (area)) << c.name << ": rectangles overlap";
        EXPECT_LE (areaOf (area) - areaOf (exact), 1024 * (juce::int64) c.boxes.size()) << c.name;
    }
}

TEST (JoinedArea, MoreBoxesThanItHoldsAreStillCoveredAndTakingStartsAfresh)
{
    const juce::Rectangle<int> bounds (0, 0, 1000, 1000);
    JoinedArea joined (0);
    juce::RectangleList<int> exact;
    for (int i = 0; i < 100; ++i)
    {
        const juce::Rectangle<int> box ((i * 97) % 900, (i * 61) % 900, 9, 9);
        joined.add (box);
        exact.add (box);
    }
    auto left = exact;
    left.subtract (joined.take (bounds));
    EXPECT_TRUE (left.isEmpty());

    joined.add ({ 500, 500, 10, 10 });
    const auto next = joined.take (bounds);
    EXPECT_EQ (next.getNumRectangles(), 1);
    EXPECT_EQ (next.getBounds(), juce::Rectangle<int> (500, 500, 10, 10));
}
