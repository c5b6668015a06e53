// The editor in a real window with real X input: runs in the Xvfb pass of the on-screen tests
// and is skipped without a display.
#include "editor/QuorMasterEditor.h"

#include "tests/editor/EditorFixture.h"
#include "tests/support/OnScreen.h"
#include "tests/support/SyntheticMouse.h"
#include "engine/StepName.h"
#include "ui/look/HistoryPanel.h"
#include "ui/look/Knob.h"
#include "ui/look/Pill.h"
#include "ui/look/PowerLed.h"
#include "ui/pages/ModuleView.h"

namespace
{
using qdtest::openMenu;

class OnScreenEditor : public EditorFixture
{
protected:
    void SetUp() override
    {
        QD_NEED_DISPLAY();
        EditorFixture::SetUp();
        auto& e = open();
        e.setTopLeftPosition (40, 40);
        e.addToDesktop (0);
        e.setVisible (true);
        ASSERT_TRUE (pump ([&] { return e.isShowing() && e.getPeer() != nullptr; }, 10000));
        pump ([] { return false; }, 1000); // let the window map and draw on a loaded machine
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump ([] { return false; }, 100);
        EditorFixture::TearDown();
    }

    // Clicks until a menu shows: on a loaded machine a fresh window may miss the first click.
    bool clickForMenu (juce::Component& c, const char* button)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (qdtest::clickOnScreen (c, button) && pump ([] { return openMenu() != nullptr; }, 5000))
                return true;
        return false;
    }

    static bool clickMenuItem (int position)
    {
        auto* menu = openMenu();
        return menu != nullptr && qdtest::clickMenuItem (*menu, position);
    }
};
} // namespace

TEST_F (OnScreenEditor, RightClickOnAStepKeyLearnsItsActionWithoutAGesture)
{
    auto& e = *editor;
    const int counter = e.gestureCounter;
    ASSERT_TRUE (clickForMenu (e.nextButton, "3")) << "no MIDI menu";
    EXPECT_EQ (openMenu()->getNumChildComponents(), 2); // the title and MIDI LEARN
    EXPECT_EQ (e.gestureCounter, counter);
    ASSERT_TRUE (clickMenuItem (1));
    EXPECT_EQ (processor->midiMap->learnTarget.load(), 100000);
    EXPECT_EQ (processor->statusLine,
               "MIDI LEARN  |  NEXT PRESET  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    // The right click did not step the preset.
    EXPECT_EQ (processor->getCurrentProgram(), 0);
}

TEST_F (OnScreenEditor, AMenuOutlivingTheEditorDoesNothing)
{
    ASSERT_TRUE (clickForMenu (editor->presetButton, "1")) << "no preset menu";
    EXPECT_GE (openMenu()->getWidth(), 260);

    // The editor goes while its menu is open: the menu's answer finds nothing to act on.
    editor.reset();
    pump ([] { return false; }, 300);
    juce::PopupMenu::dismissAllActiveMenus();
    pump ([] { return false; }, 300);
    EXPECT_EQ (processor->currentPresetName, "Default (Flat)");
    EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), 0);
}

TEST_F (OnScreenEditor, TheSaveDialogGoesWithTheEditorAndSavesNothing)
{
    auto& e = *editor;
    ASSERT_TRUE (qdtest::clickOnScreen (e.saveButton, "1"));
    auto dialog = []() -> juce::Component*
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->isShowing() && c->getName() == "Save preset")
                return c;
        return nullptr;
    };
    ASSERT_TRUE (pump ([&] { return dialog() != nullptr; }, 10000)) << "no save dialog";
    ASSERT_TRUE (qdtest::xdotool ({ "type", "--delay", "40", "Gone" }));

    editor.reset();
    pump ([] { return false; }, 500);
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (MasterProcessor::getUserPresetFolder().getChildFile ("Gone.quormaster").exists());
    EXPECT_EQ (processor->currentPresetName, "Default (Flat)");
}

TEST_F (OnScreenEditor, ViewsTickOnlyWhileOnScreen)
{
    auto& e = *editor;
    auto& page = e.masterPage;
    auto ticking = [&]
    {
        juce::StringArray names;
        if (page.spectrum.isTimerRunning())
            names.add ("spectrum");
        if (page.scene.isTimerRunning())
            names.add ("scene");
        if (page.loudness.isTimerRunning())
            names.add ("loudness");
        for (auto& part : page.moduleParts)
            if (auto* view = dynamic_cast<quor::master::ui::ModuleView*> (part.get());
                view && view->isTimerRunning())
                names.add ("view");
        return names.joinIntoString (" ");
    };
    const auto views = juce::String ("loudness view view view view view view");

    e.showPage (0);
    page.showDisplay (1);
    EXPECT_EQ (ticking(), "scene " + views);
    page.showDisplay (0);
    EXPECT_EQ (ticking(), "spectrum " + views);
    e.showPage (1);
    EXPECT_EQ (ticking(), "");
    e.setVisible (false);
    e.showPage (0);
    EXPECT_EQ (ticking(), "");
    e.setVisible (true);
    EXPECT_EQ (ticking(), "spectrum " + views);
}

// The tooltip window is polled on the shared clock, and a press reaches it through the editor.
TEST_F (OnScreenEditor, ATipShowsOnTheClockAndAPressPutsItAway)
{
    auto& e = *editor;
    e.showPage (0);
    auto& tip = e.tooltips.window();
    // Tips show only in the active application, which needs the input focus (no window manager).
    e.getPeer()->grabFocus();
    ASSERT_TRUE (pump ([] { return juce::Process::isForegroundProcess(); }, 5000));
    ASSERT_TRUE (
        qdtest::xdotool (qdtest::pointerTo (e.getScreenBounds().getBottomRight() + juce::Point (40, 40))));
    ASSERT_TRUE (pump ([&] { return !tip.isVisible(); }, 5000));

    auto& tab = e.tabs[0];
    ASSERT_TRUE (qdtest::xdotool (qdtest::pointerTo (tab.getScreenBounds().getCentre())));
    ASSERT_TRUE (pump ([&] { return tip.isVisible() && !tip.getBounds().isEmpty(); }, 5000));
    EXPECT_TRUE (e.getLocalBounds().contains (tip.getBounds()));

    ASSERT_TRUE (qdtest::xdotool ({ "click", "1" }));
    EXPECT_TRUE (pump ([&] { return !tip.isVisible(); }, 5000));
    pump ([] { return false; }, 1000);
    EXPECT_FALSE (tip.isVisible()) << "a tip comes back only when the pointer moves on";
}

TEST_F (OnScreenEditor, APanelMenuOpensAtThePointer)
{
    auto& e = *editor;
    e.showPage (0);
    for (auto& section : e.masterPage.sections)
    {
        // A free spot of the panel near its top, where a click reaches the panel itself.
        juce::Point<int> spot;
        for (int y = 36; y < section->getHeight() / 2 && spot.isOrigin(); y += 2)
            for (int x = section->getWidth() / 2; x < section->getWidth() - 8; x += 4)
                if (section->getComponentAt (x, y) == section.get())
                {
                    spot = { x, y };
                    break;
                }
        ASSERT_FALSE (spot.isOrigin()) << section->title;

        section->mouseDown (
            qdtest::mouseEvent (*section, spot.toFloat(), juce::ModifierKeys::rightButtonModifier));
        ASSERT_TRUE (pump ([] { return openMenu() != nullptr; }, 5000)) << section->title;
        const auto pointer = section->localPointToGlobal (spot);
        const auto menu = openMenu()->getScreenBounds();
        // Its near corner sits at the pointer: below it, or above it when the screen ends first.
        EXPECT_LE (std::abs (menu.getX() - pointer.x), 2) << section->title;
        EXPECT_TRUE (std::abs (menu.getY() - pointer.y) <= 3 || std::abs (menu.getBottom() - pointer.y) <= 3)
            << section->title << ": menu " << menu.toString() << ", pointer " << pointer.toString();
        juce::PopupMenu::dismissAllActiveMenus();
        pump ([] { return openMenu() == nullptr; }, 2000);
    }
}

// On a screen smaller than the largest size (the test screen is 1280 x 900), a stored or
// chosen 175 % is limited to what fits the screen's work area.
TEST_F (OnScreenEditor, TheScaleIsLimitedToTheScreen)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_LT (area.getHeight(), 1120 + 64) << "the test needs a screen smaller than the largest size";

    store ("scale", 1.75);
    auto& e = open();
    const auto frame = e.windowFrame();
    EXPECT_LE (e.getWidth() + frame.x, area.getWidth());
    EXPECT_LE (e.getHeight() + frame.y, area.getHeight());
    EXPECT_GE (e.getWidth(), 1000) << "no smaller than it has to be";
    const int fittedWidth = e.getWidth();

    e.chooseViewItem (12); // 100 %
    EXPECT_EQ (e.getWidth(), 1000);
    e.chooseViewItem (16); // 175 %
    EXPECT_EQ (e.getWidth(), fittedWidth);
    EXPECT_NEAR ((double) stored ("scale"), fittedWidth / 1000.0, 0.001);
    EXPECT_TRUE (processor->statusLine.endsWith ("%  (THE LARGEST THAT FITS THIS SCREEN)"))
        << processor->statusLine;
}

namespace
{
template <typename Control>
Control* findControl (juce::Component& root, const juce::String& paramId)
{
    for (auto* child : root.getChildren())
    {
        if (auto* c = dynamic_cast<Control*> (child);
            c != nullptr && c->isShowing() && c->getProperties()["quorParam"].toString() == paramId)
            return c;
        if (auto* found = findControl<Control> (*child, paramId))
            return found;
    }
    return nullptr;
}
} // namespace

// The lamp switches on the press, before the editor hears it: its change is a step of its own,
// so ctrl-Z after BYPASS and the lamp takes back the lamp only.
TEST_F (OnScreenEditor, ALampClickIsItsOwnUndoStep)
{
    auto& e = *editor;
    auto* bypass = findControl<quor::master::ui::Pill> (e, "bypass");
    auto* lamp = findControl<quor::master::ui::PowerLed> (e, "eqOn");
    ASSERT_NE (bypass, nullptr);
    ASSERT_NE (lamp, nullptr);
    const auto on = [&] (const char* id) { return value (id) > 0.5f; };
    ASSERT_FALSE (on ("bypass"));
    ASSERT_TRUE (on ("eqOn"));

    ASSERT_TRUE (qdtest::clickOnScreen (*bypass, "1"));
    ASSERT_TRUE (pump ([&] { return on ("bypass"); }, 5000));
    ASSERT_TRUE (qdtest::clickOnScreen (*lamp, "1"));
    ASSERT_TRUE (pump ([&] { return !on ("eqOn"); }, 5000));
    pump ([] { return false; }, 100); // the release and its naming
    const auto lampStep =
        quor::master::ui::HistoryPanel::labelOf (processor->undoManager.getUndoDescription());
    EXPECT_TRUE (lampStep.startsWith ("EQ")) << lampStep;
    EXPECT_TRUE (lampStep.contains (" > ")) << lampStep;

    ASSERT_TRUE (qdtest::xdotool ({ "key", "ctrl+z" }));
    ASSERT_TRUE (pump ([&] { return on ("eqOn"); }, 5000));
    pump ([] { return false; }, 100);
    EXPECT_TRUE (on ("bypass"));
    EXPECT_EQ (processor->statusLine, "UNDO  |  " + lampStep.toUpperCase());
}

// Three real wheel notches on EQ MID, less than 400 ms apart: one step, named with the values.
TEST_F (OnScreenEditor, AWheelRunOnAKnobIsOneNamedStep)
{
    auto& e = *editor;
    auto* knob = findControl<quor::master::ui::Knob> (e, "midGain");
    ASSERT_NE (knob, nullptr);
    auto* mid = processor->apvts.getParameter ("midGain");
    const float start = mid->getValue();
    const int before = processor->undoManager.getUndoDescriptions().size();

    auto args = qdtest::pointerTo (knob->slider.getScreenBounds().getCentre());
    args.addArray ({ "click", "--repeat", "3", "--delay", "30", "4" });
    ASSERT_TRUE (qdtest::xdotool (args));
    ASSERT_TRUE (pump ([&] { return mid->getValue() > start && !knob->wheelBurst.isRunning(); }, 5000));

    processor->flushParameterState();
    const auto names = processor->undoManager.getUndoDescriptions();
    EXPECT_EQ (names.size(), before + 1) << names.joinIntoString (" / ");
    EXPECT_EQ (quor::master::ui::HistoryPanel::labelOf (names[0]),
               quor::StepName::describe ("EQ MID GAIN", *mid, start, mid->getValue()));
    EXPECT_FALSE (quor::master::ui::HistoryPanel::timeTextOf (names[0]).isEmpty());
}

// Real drags on knobs while DRIVE carries its targets round: each step, the status line and the
// ctrl-Z that follows name the knob the hand moved, whichever page and whether or not DRIVE moves
// it too.
TEST_F (OnScreenEditor, UnderDriveARealKnobDragIsNamedAfterTheKnob)
{
    auto& e = *editor;
    auto& pad = *processor->padEngine;
    pad.setDrive (true); // "WARMTH AND AIR": X on "lowGain", Y on "highGain"
    const struct
    {
        int page;
        const char* id;
        juce::String name, told;
    } cases[] = {
        { 0, "limCeiling", "CEILING", "LIMITER  |  CEILING" },
        { 0, "highGain", "EQ HIGH GAIN", "EQ  |  HIGH GAIN" },
        { 1, "mbLowGain", "MULTIBAND LOW GAIN", "MULTIBAND  |  LOW GAIN" },
    };
    for (const auto& c : cases)
    {
        e.showPage (c.page);
        auto* knob = findControl<quor::master::ui::Knob> (e, c.id);
        ASSERT_NE (knob, nullptr) << c.id;
        auto* p = processor->apvts.getParameter (c.id);
        const float lowBefore = value ("lowGain");
        ASSERT_TRUE (pump ([&] { return value ("lowGain") != lowBefore; }, 5000)) << c.id << ": DRIVE runs";
        const float from = p->getValue();
        const auto centre = knob->slider.getScreenBounds().getCentre();
        auto args = qdtest::pointerTo (centre);
        args.addArray ({ "mousedown", "1", "sleep", "0.2" });
        for (int step = 1; step <= 6; ++step)
            args.addArray ({ "mousemove", juce::String (centre.x), juce::String (centre.y - 8 * step),
                             "sleep", "0.05" });
        args.addArray ({ "sleep", "0.3", "mouseup", "1" });
        ASSERT_TRUE (qdtest::xdotool (args));
        const auto label = [&]
        { return quor::master::ui::HistoryPanel::labelOf (processor->undoManager.getUndoDescription()); };
        ASSERT_TRUE (pump ([&] { return label().startsWith (c.name + "  "); }, 5000)) << label();
        EXPECT_NE (p->getValue(), from) << c.id;
        // Where DRIVE moves the knob's parameter as well, both ends of the move are its own.
        const auto moved = label().fromFirstOccurrenceOf (c.name, false, false);
        EXPECT_TRUE (moved.startsWith ("  ") && moved.contains (" > ")) << label();
        EXPECT_EQ (processor->statusLine, c.told + moved);

        ASSERT_TRUE (qdtest::xdotool ({ "key", "ctrl+z" }));
        EXPECT_TRUE (pump ([&] { return processor->statusLine.startsWith ("UNDO  |  "); }, 5000));
        EXPECT_EQ (processor->statusLine, "UNDO  |  " + (c.name + moved).toUpperCase());
    }
}
