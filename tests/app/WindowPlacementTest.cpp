/*
 * Checks the arithmetic that puts a window on a screen, using plain integer rectangles for the
 * work areas so that no real display is needed. Tables of cases give the areas, the window and its
 * frame, and the position that must come out. Each placed window is also handed to the fit check,
 * so the two functions are held to the same idea of what fits. Stored positions are tested
 * separately, as bare points against the same two-screen layout.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using quor::app::WindowPlacement;
using Rect = juce::Rectangle<int>;

namespace
{
const juce::Array<Rect> fullHd{ Rect (0, 0, 1920, 1080) };
const juce::Array<Rect> laptop{ Rect (0, 0, 1366, 768) };
// A panel along the top of the primary screen; a second screen to its right, lower down.
const juce::Array<Rect> twoScreens{ Rect (0, 27, 1366, 741), Rect (1366, 200, 1920, 1080) };

// The window is the content without its frame, and the expected point is the content's top-left
// corner. With a frame of 20 above and 4 at the left, a window at (0, 0) therefore has to move to
// (4, 20).
struct PlaceCase
{
    const char* name;
    juce::Array<Rect> areas;
    Rect window;
    juce::BorderSize<int> frame;
    juce::Point<int> expected;
};

// Starts a window so far out that adding its width or height no longer fits in an int.
const int maxInt = std::numeric_limits<int>::max();
} // namespace

TEST (WindowPlacement, MovesTheWholeWindowIntoTheWorkAreaItOverlapsMost)
{
    // The overlap decides the screen, then the window moves just far enough. At (800, 100) an 800
    // x 600 window covers 566 x 600 of the first screen and 234 x 500 of the second, so it goes to
    // x = 1366 - 800 = 566. With no overlap it is centred on the first area: x = (1366 - 800) / 2
    // = 283, y = 27 + (741 - 600) / 2 = 97, rounded down.
    const PlaceCase cases[] = {
        { "already inside stays", fullHd, { 100, 50, 1000, 700 }, {}, { 100, 50 } },
        { "limited 175 % below the screen", fullHd, { 459, 206, 1642, 1080 }, {}, { 278, 0 } },
        { "stored 175 % on a laptop", laptop, { 132, 3, 1108, 768 }, {}, { 132, 0 } },
        { "grown past the right and bottom edges", laptop, { 300, 100, 1108, 768 }, {}, { 258, 0 } },
        { "left of and above the screen", laptop, { -40, -12, 1000, 700 }, {}, { 0, 0 } },
        { "the frame counts", laptop, { 0, 0, 1000, 700 }, { 20, 4, 4, 4 }, { 4, 20 } },
        { "the frame counts at the far edges", laptop, { 366, 68, 1000, 700 }, { 20, 4, 4, 4 }, { 362, 64 } },
        { "below the panel", twoScreens, { 10, 0, 800, 600 }, {}, { 10, 27 } },
        { "mostly on the second screen stays there", twoScreens, { 1300, 900, 800, 600 }, {}, { 1366, 680 } },
        { "mostly on the first screen goes there", twoScreens, { 800, 100, 800, 600 }, {}, { 566, 100 } },
        { "larger than the screen: top-left corner", laptop, { 50, 50, 1500, 900 }, {}, { 0, 0 } },
        { "on no screen: centred on the primary", twoScreens, { 5000, 5000, 800, 600 }, {}, { 283, 97 } },
        { "far off every screen", laptop, { maxInt - 10, maxInt - 10, 1108, 768 }, {}, { 129, 0 } },
        { "far off to the other side", laptop, { -maxInt, -maxInt, 1000, 600 }, {}, { 183, 84 } },
    };
    for (const auto& c : cases)
    {
        const auto placed = WindowPlacement::place (c.areas, c.window, c.frame);
        EXPECT_EQ (placed.getPosition(), c.expected) << c.name;
        EXPECT_EQ (placed.getWidth(), c.window.getWidth()) << c.name;
        EXPECT_EQ (placed.getHeight(), c.window.getHeight()) << c.name;
        // Placing never resizes, so the result can fit only if some area is at least as large as
        // window and frame together; the 1500 x 900 window on the laptop stays too large.
        const bool fitsAny = std::any_of (c.areas.begin(), c.areas.end(),
                                          [&] (const Rect& a)
                                          {
                                              return c.frame.addedTo (c.window).getWidth() <= a.getWidth() &&
                                                     c.frame.addedTo (c.window).getHeight() <= a.getHeight();
                                          });
        EXPECT_EQ (WindowPlacement::fits (c.areas, placed, c.frame), fitsAny) << c.name;
    }
    EXPECT_EQ (WindowPlacement::place ({}, { 7, 8, 100, 100 }, {}), Rect (7, 8, 100, 100))
        << "no screen known";
}

TEST (WindowPlacement, FitsOnlyWhenFrameAndWindowLieInOneArea)
{
    EXPECT_TRUE (WindowPlacement::fits (laptop, { 0, 0, 1366, 768 }, {}));
    EXPECT_FALSE (WindowPlacement::fits (laptop, { 0, 1, 1366, 768 }, {}));
    // With its frame this one starts at (0, 0) but is 4 + 1366 + 4 = 1374 wide, 8 more than the
    // area.
    EXPECT_FALSE (WindowPlacement::fits (laptop, { 4, 20, 1366, 748 }, { 20, 4, 4, 4 }));
    EXPECT_FALSE (WindowPlacement::fits (twoScreens, { 1300, 300, 200, 200 }, {})) << "across two screens";
    EXPECT_FALSE (WindowPlacement::fits (laptop, { maxInt - 5, 0, 100, 100 }, {}));
}

TEST (WindowPlacement, AStoredPositionCountsOnlyOnAScreen)
{
    struct Case
    {
        // Wider than int, so that a stored number such as 99999999999 arrives whole instead of
        // wrapping round to a position that might be on a screen.
        juce::int64 x, y;
        bool onScreen;
    };
    // Right and bottom edges are exclusive: x = 1365 is the first screen's last column, 1366 the
    // second's first, and 3286 = 1366 + 1920 is just past it. (0, 0) lies under the panel, and
    // (1366, 100) above the second screen's top at 200.
    const Case cases[] = {
        { 132, 30, true },
        { 0, 27, true },
        { 1365, 767, true },
        { 1366, 300, true },
        { 0, 0, false },
        { 1366, 100, false },
        { -12, 40, false },
        { 3286, 500, false },
        { maxInt, maxInt, false },
        { 99999999999LL, 40, false },
        { std::numeric_limits<int>::min(), 40, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WindowPlacement::isOnScreen (twoScreens, c.x, c.y), c.onScreen) << c.x << ", " << c.y;
}
