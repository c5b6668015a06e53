// The controls in a real window, moved by real pointer input (xdotool on an X display such as
// Xvfb). Without a display or xdotool the test is skipped; run it with
//   xvfb-run -a build/ci/qd_tests --gtest_filter='ControlsWindow*'
#include "tests/ui/look/ControlFixture.h"
#include "ui/look/AbSwitch.h"
#include "ui/look/Knob.h"
#include "ui/look/MenuChip.h"
#include "ui/look/Pill.h"
#include "ui/look/PowerLed.h"
#include "ui/look/PopupClick.h"

#include <cstdlib>
#include <dlfcn.h>

using namespace quor::master::ui;

namespace
{
// Stands in for the editor's routing: hears every press in the window and, for a MIDI learn
// click, notes the "midiTarget" of the nearest control carrying one.
struct LearnRouter : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (!isPopupClick (e))
            return;
        for (auto* c = e.originalComponent; c != nullptr; c = c->getParentComponent())
            if (c->getProperties().contains ("midiTarget"))
            {
                targets.add ((int) c->getProperties()["midiTarget"]);
                return;
            }
    }

    juce::Array<int> targets;
};

class ControlsWindow : public ControlFixture
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || std::getenv ("QD_NO_DISPLAY") != nullptr ||
            !juce::File ("/usr/bin/xdotool").existsAsFile() || !juce::File ("/usr/bin/xprop").existsAsFile())
            GTEST_SKIP() << "needs an X display, xdotool and xprop";
        // A bare X server without a window manager lacks atoms that the framework's windows use
        // (it looks them up without creating them); a window manager would have made them.
        makeWindowManagerAtoms();
        ControlFixture::SetUp();
    }

    void TearDown() override
    {
        ControlFixture::TearDown();
        if (atomConnection != nullptr)
            closeDisplay (atomConnection);
        if (x11 != nullptr)
            dlclose (x11);
    }

    // The connection stays open for the test: a bare server forgets its atoms when its last
    // client leaves.
    void makeWindowManagerAtoms()
    {
        x11 = dlopen ("libX11.so.6", RTLD_LAZY);
        ASSERT_NE (x11, nullptr);
        using Open = void* (*) (const char*);
        using Intern = unsigned long (*) (void*, const char*, int);
        using Close = int (*) (void*);
        auto open = (Open) dlsym (x11, "XOpenDisplay");
        auto intern = (Intern) dlsym (x11, "XInternAtom");
        closeDisplay = (Close) dlsym (x11, "XCloseDisplay");
        ASSERT_TRUE (open != nullptr && intern != nullptr && closeDisplay != nullptr);
        atomConnection = open (nullptr);
        ASSERT_NE (atomConnection, nullptr);
        for (auto* name :
             { "WM_PROTOCOLS", "WM_STATE", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
               "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            intern (atomConnection, name, 0);
    }

    void* x11 = nullptr;
    void* atomConnection = nullptr;
    int (*closeDisplay) (void*) = nullptr;

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // Runs xdotool with the given commands while the message loop keeps running.
    static void xdo (const juce::String& commands)
    {
        juce::ChildProcess proc;
        ASSERT_TRUE (proc.start ("xdotool " + commands)) << commands;
        for (int i = 0; i < 250 && proc.isRunning(); ++i)
            pump (20);
        EXPECT_EQ (proc.getExitCode(), 0u) << commands;
        pump (150);
    }

    static juce::String at (juce::Component& c, int dx = 0, int dy = 0)
    {
        const auto p = c.getScreenBounds().getCentre() + juce::Point<int> (dx, dy);
        return juce::String (p.x) + " " + juce::String (p.y);
    }
};
} // namespace

TEST_F (ControlsWindow, RealPointerMovesControlsAndLeavesLearnClicksToTheRouter)
{
    juce::Component window;
    Knob knob (*processor, "compThresh", "THRESH");
    PowerLed led (*processor, "compOn");
    Pill pill (*processor, "levelMatch", "LEVEL MATCH", false);
    AbSwitch ab (*processor);
    MenuChip chip ("TEMPLATES", 120);
    int chipClicks = 0;
    chip.onClick = [&] { ++chipClicks; };
    knob.setBounds (10, 10, 80, 90);
    led.setBounds (100, 20, 20, 20);
    pill.setBounds (130, 20, 100, 24);
    ab.setTopLeftPosition (240, 20);
    chip.setTopLeftPosition (130, 60);
    for (juce::Component* c : { (juce::Component*) &knob, (juce::Component*) &led, (juce::Component*) &pill,
                                (juce::Component*) &ab, (juce::Component*) &chip })
        window.addAndMakeVisible (c);
    LearnRouter router;
    window.addMouseListener (&router, true);
    window.setBounds (40, 40, 340, 120);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    pump (400);

    auto& thresh = *processor->apvts.getParameter ("compThresh");
    GestureCounter gestures (thresh);
    processor->flushParameterState();
    processor->undoManager.clearUndoHistory();
    const float before = thresh.getValue();

    // A real drag: 30 right and 25 up is 55 of the 220 pixels of the whole range.
    processor->undoManager.beginNewTransaction();
    xdo ("mousemove " + at (knob.slider) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
         at (knob.slider, 15, -12) + " sleep 0.05 mousemove " + at (knob.slider, 30, -25) +
         " sleep 0.1 mouseup 1 sleep 0.05 mousemove 5 5");
    processor->flushParameterState();
    EXPECT_NEAR (thresh.getValue(), before + 0.25f, 0.02f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_FLOAT_EQ (thresh.getValue(), before);
    EXPECT_FALSE (processor->undoManager.canUndo());

    // Right and ctrl clicks (and a right drag) move nothing and reach the router with the target.
    xdo ("mousemove " + at (knob.slider) +
         " click 3 sleep 0.1 keydown ctrl click 1 keyup ctrl sleep 0.1 "
         "mousedown 3 mousemove " +
         at (knob.slider, 40, -40) + " mouseup 3");
    for (auto* c : { (juce::Component*) &led, (juce::Component*) &pill, (juce::Component*) &chip })
        xdo ("mousemove " + at (*c) + " click 3 sleep 0.1 keydown ctrl click 1 keyup ctrl");
    xdo ("mousemove " + at (ab, 20) + " click 3 sleep 0.1 keydown ctrl click 1 keyup ctrl");
    EXPECT_FLOAT_EQ (thresh.getValue(), before);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_TRUE (led.lit);
    EXPECT_FALSE (pill.getToggleState());
    EXPECT_EQ (processor->currentSlot, 0);
    EXPECT_EQ (chipClicks, 0);
    const int k = thresh.getParameterIndex(),
              on = processor->apvts.getParameter ("compOn")->getParameterIndex(),
              lm = processor->apvts.getParameter ("levelMatch")->getParameterIndex();
    EXPECT_EQ (router.targets, juce::Array<int> ({ k, k, k, on, on, lm, lm, 100002, 100002 }));

    // Plain clicks act.
    xdo ("mousemove " + at (led) + " click 1 sleep 0.1 mousemove " + at (pill) +
         " click 1 sleep 0.1 mousemove " + at (ab, 20) + " click 1 sleep 0.1 mousemove " + at (chip) +
         " click 1");
    EXPECT_FALSE (led.lit);
    EXPECT_EQ (processor->apvts.getRawParameterValue ("compOn")->load(), 0.0f);
    EXPECT_TRUE (pill.getToggleState());
    EXPECT_EQ (processor->currentSlot, 1);
    EXPECT_EQ (chipClicks, 1);

    // Hovering the dial shows the value, leaving it shows the caption.
    xdo ("mousemove " + at (knob.slider));
    EXPECT_EQ (knob.shownText(), thresh.getCurrentValueAsText());
    xdo ("mousemove 5 5");
    EXPECT_EQ (knob.shownText(), "THRESH");

    window.removeMouseListener (&router);
    window.removeFromDesktop();
}
