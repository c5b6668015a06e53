#pragma once

// For tests that show components in a real window and move the real pointer with xdotool (the
// on-screen ctest entries run them under Xvfb with QD_REQUIRE_DISPLAY set).
#include "tests/support/Display.h"
#include "tests/support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// In a fixture's SetUp: skips the test without a display, or fails it when the run asked for one.
#define QD_NEED_DISPLAY()                                                                                    \
    if (!qdtest::haveDisplay())                                                                              \
    {                                                                                                        \
        if (std::getenv ("QD_REQUIRE_DISPLAY") != nullptr)                                                   \
            FAIL() << "no display";                                                                          \
        GTEST_SKIP() << "needs a display (run under Xvfb)";                                                  \
    }

namespace qdtest
{
// Runs xdotool with the arguments while the message loop keeps running.
inline bool xdotool (const juce::StringArray& args)
{
    juce::ChildProcess process;
    juce::StringArray command ("xdotool");
    command.addArray (args);
    if (!process.start (command))
        return false;
    if (!waitFor ([&] { return !process.isRunning(); }, 5000))
    {
        ADD_FAILURE() << "xdotool did not finish: " << command.joinIntoString (" ");
        process.kill();
        return false;
    }
    const auto output = process.readAllProcessOutput();
    const auto code = process.getExitCode();
    if (code != 0)
        ADD_FAILURE() << command.joinIntoString (" ") << " -> " << (int) code << ": " << output;
    return code == 0;
}

// Moves the pointer to a point of the screen and lets it rest there.
inline juce::StringArray pointerTo (juce::Point<int> screen)
{
    return { "mousemove", juce::String (screen.x), juce::String (screen.y), "sleep", "0.2" };
}

// Clicks the middle of a component with a button ("1" left, "3" right).
inline bool clickOnScreen (juce::Component& c, const char* button)
{
    auto args = pointerTo (c.getScreenBounds().getCentre());
    args.addArray ({ "click", button });
    return xdotool (args);
}

// The popup menu showing on the desktop, if any.
inline juce::Component* openMenu()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->isShowing() && c->getName() == "menu")
            return c;
    return nullptr;
}

// Clicks the item at a position of an open menu (its items are its children, in order) until
// the menu closes. The menu follows the pointer on its own timer and takes a click only on an
// item it has seen the pointer over; on a loaded machine that can take a while.
inline bool clickMenuItem (juce::Component& menu, int position)
{
    if (position >= menu.getNumChildComponents())
        return false;
    juce::Component::SafePointer<juce::Component> safeMenu (&menu);
    const auto target = menu.getChildComponent (position)->getScreenBounds().getCentre();
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        auto args = pointerTo (target);
        args.addArray ({ "mousemove_relative", "2", "0" });
        if (!xdotool (args))
            return false;
        waitFor ([] { return false; }, 400 * (attempt + 1));
        if (!xdotool ({ "click", "1" }))
            return false;
        if (waitFor ([&] { return safeMenu == nullptr || !safeMenu->isShowing(); }, 4000))
            return true;
    }
    return false;
}
} // namespace qdtest
