// The pad panel headless: layout, texts, the mouse on the dot and the rings, the wheel, the
// buttons, the menus (inspected without showing them) and the undo steps the hand makes.
#include "ui/pad/PadPanel.h"
#include "ui/look/HistoryPanel.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/RepaintCounter.h"
#include "tests/support/ScopedLook.h"
#include "tests/support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
using Mods = juce::ModifierKeys;

// A plain copy of what a test checks in one menu item. The texts and flags are copies, but subMenu
// points into the menu the entry was read from, so that menu must outlive every use of the
// pointer.
struct MenuEntry
{
    int id;
    juce::String text;
    bool ticked, header, enabled;
    const juce::PopupMenu* subMenu;
};

// Walks the top level of the menu only, in display order: an item with a submenu is one entry, and
// its contents are read by calling this again on subMenu. Section headers are entries too, so they
// count in the indices the tests use.
std::vector<MenuEntry> entries (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> all;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        all.push_back ({ item.itemID, item.text, item.isTicked, item.isSectionHeader, item.isEnabled,
                         item.subMenu.get() });
    }
    return all;
}

// Gives the first entry whose text matches exactly, or nullptr. The pointer goes into the vector
// passed in, so it is lost when that vector is filled anew; passing a temporary vector would leave
// it dangling at the end of the statement.
const MenuEntry* find (const std::vector<MenuEntry>& all, const juce::String& text)
{
    for (const auto& e : all)
        if (e.text == text)
            return &e;
    return nullptr;
}

// Change gestures of one parameter as a host sees them.
struct Gestures : juce::AudioProcessorParameter::Listener
{
    // Listens for as long as the object lives. The parameter must outlive it, since the destructor
    // takes the listener off again; the tests keep these as locals, which end before TearDown.
    explicit Gestures (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }
    ~Gestures() override { param.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // A host expects gestures in pairs, so begins and ends are counted apart: a gesture left open
    // shows as 1 and 0, one opened twice as 2.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    juce::AudioProcessorParameter& param;
    int begins = 0, ends = 0;
};

// Runs a real panel on the real processor's engine, with no window around it. What the panel would
// ask of its editor (MIDI menus, status texts, closing) is recorded in members. The mouse helpers
// call the panel's handlers directly, and the tests call the timer callbacks by hand, so each test
// decides how many ticks lie between two actions.
class PadPanel : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // The panel is built on the processor's engine, so the base SetUp must have run. The two
        // callbacks take the place of the editor: one stores each MIDI request, the other each
        // status line, in the order they come.
        panel = std::make_unique<quor::pad::Panel> (
            engine(), quor::pad::Style{},
            [this] (const std::vector<int>& letters, const juce::String& title, juce::Component* target) {
                midiAsks.push_back ({ letters, title, target });
            },
            [this] (const juce::String& text) { statuses.add (text); });
        panel->onClose = [this] { ++closes; };
        panel->setSize (700, 300);
        // Setting up may leave steps behind; with the history cleared, steps() lists only what the
        // test itself does.
        processor->undoManager.clearUndoHistory();
    }

    void TearDown() override
    {
        // The panel uses the processor's engine, so it goes before the base class tears its own
        // things down.
        panel.reset();
        ProcessorFixture::TearDown();
    }

    quor::pad::Engine& engine() { return *processor->padEngine; }
    float norm (const juce::String& id) { return processor->apvts.getParameter (id)->getValue(); }
    void setNorm (const juce::String& id, float v)
    {
        processor->apvts.getParameter (id)->setValueNotifyingHost (v);
    }

    juce::MouseEvent event (juce::Point<float> at, Mods mods = Mods::leftButtonModifier)
    {
        return qdtest::mouseEvent (*panel, at, mods);
    }

    // The panel point of a pad value pair.
    juce::Point<float> at (float x, float y)
    {
        // The inverse of what the panel does with a mouse position. y is turned over because pad
        // values grow upwards: with the dot area at (226, 50, 316, 230), the pair (0.25, 0.75)
        // lies at x = 226 + 79 = 305 and y = 280 - 172.5 = 107.5. Values outside 0 to 1 give
        // points outside the pad, which the clamping checks use.
        const auto d = panel->dotArea();
        return { d.getX() + x * d.getWidth(), d.getBottom() - y * d.getHeight() };
    }

    // No engine tick follows, so right after it the tests see what the press alone did.
    void press (juce::Point<float> p, Mods mods = Mods::leftButtonModifier)
    {
        panel->mouseDown (event (p, mods));
    }
    void drag (juce::Point<float> p, Mods mods = Mods::leftButtonModifier)
    {
        panel->mouseDrag (event (p, mods));
        // Targets follow the dot on the engine's tick, so a drag is followed by one. A test that
        // needs a move without a tick calls mouseDrag itself.
        engine().timerCallback();
    }
    // A release carries no button or key, whatever the press had: the panel has to remember from
    // the press what kind of drag it is ending.
    void release (juce::Point<float> p) { panel->mouseUp (event (p, Mods())); }

    // The names of the undo steps as the history list shows them, newest first. The parameter
    // state is flushed before the names are read, so that parameter changes still waiting to enter
    // it are counted as well.
    juce::StringArray steps()
    {
        processor->flushParameterState();
        juce::StringArray labels;
        for (const auto& name : processor->undoManager.getUndoDescriptions())
            labels.add (quor::master::ui::HistoryPanel::labelOf (name));
        return labels;
    }

    struct MidiAsk
    {
        std::vector<int> letters;
        juce::String title;
        // Kept only to compare addresses: the panel itself for the whole pad, or the button whose
        // menu asked.
        juce::Component* target;
    };
    std::unique_ptr<quor::pad::Panel> panel;
    std::vector<MidiAsk> midiAsks;
    juce::StringArray statuses;
    int closes = 0;
};
} // namespace

// Pins the layout at 700 x 300 to the pixel, then switches to CORNERS and back, since the mode
// changes the target rows. The dot area is the pad area less 8 on each side: 332 - 16 = 316 wide
// and 246 - 16 = 230 high.
TEST_F (PadPanel, LaysOutItsChildrenForEachMode)
{
    using R = juce::Rectangle<int>;
    EXPECT_EQ (panel->closeButton.getBounds(), R (624, 13, 64, 22));
    EXPECT_EQ (panel->padArea, R (218, 42, 332, 246));
    EXPECT_EQ (panel->dotArea(), juce::Rectangle<float> (226, 50, 316, 230));
    const std::pair<juce::Component*, R> fixed[] = {
        { &panel->onButton, { 13, 164, 47, 22 } },         { &panel->modeButton, { 62, 164, 47, 22 } },
        { &panel->holdButton, { 111, 164, 47, 22 } },      { &panel->resetButton, { 160, 164, 47, 22 } },
        { &panel->templatesButton, { 13, 190, 194, 22 } }, { &panel->driveButton, { 560, 42, 128, 30 } },
        { &panel->shapeButton, { 560, 78, 128, 24 } },     { &panel->rateButton, { 560, 106, 128, 24 } },
        { &panel->sizeSlider, { 560, 152, 128, 22 } },
    };
    for (const auto& [c, r] : fixed)
        EXPECT_EQ (c->getBounds(), r) << c->getName();

    const int rows[4] = { 44, 72, 100, 128 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (panel->targetButtons[i].getBounds(), R (12, rows[i], 196, 24));
        EXPECT_FALSE (panel->signButtons[i].isVisible());
    }

    engine().set ("corners", true);
    // The engine's setting alone does not move the children; the panel takes it up, and lays the
    // rows out anew, on a refresh or on its timer tick.
    panel->refresh();
    for (int i = 0; i < 4; ++i)
    {
        // The sign buttons take their room from the target buttons while the right edge stays: 12
        // + 168 = 180, a gap of 3, then 183 + 25 = 208, the same edge as 12 + 196 in AXES.
        EXPECT_EQ (panel->targetButtons[i].getBounds(), R (12, rows[i], 168, 24));
        EXPECT_EQ (panel->signButtons[i].getBounds(), R (183, rows[i], 25, 24));
        EXPECT_TRUE (panel->signButtons[i].isVisible());
    }
    engine().set ("corners", false);
    panel->refresh();
    EXPECT_EQ (panel->targetButtons[0].getBounds(), R (12, 44, 196, 24));
    EXPECT_FALSE (panel->signButtons[0].isVisible());

    // Smaller than any host makes it: later pieces shrink first, nothing goes negative.
    panel->setSize (120, 50);
    EXPECT_GE (panel->padArea.getWidth(), 0);
    // A position must still turn into usable values when there is no proper room for the dot; the
    // answer is then the middle of the pad.
    EXPECT_EQ (panel->valuesAt ({ 10.0f, 10.0f }), juce::Point<float> (0.5f, 0.5f));
}

// Button texts fit their buttons, with room to the outline, for every target a slot can move,
// in both modes and both skins; the header line fits with every factory template. The editor
// scales the panel as a whole, so what fits here fits at every window size.
TEST_F (PadPanel, EveryTextFitsItsBoxInBothSkins)
{
    using quor::master::LookAndFeel;
    for (int skin : { 0, 1 })
    {
        // The look is scoped to one pass, because text widths depend on the skin's fonts. It must
        // be in place before anything is measured.
        qdtest::ScopedLook look (skin);
        const auto buttonFont = LookAndFeel::font (12.5f);
        const auto skinName = qdtest::ScopedLook::name (skin);
        const auto check = [&] (juce::TextButton& b)
        {
            // The sign buttons are hidden in AXES and are skipped there; the added 8 leaves 4
            // units on either side of the text.
            if (b.isVisible())
            {
                EXPECT_LE (buttonFont.getStringWidthFloat (b.getButtonText()) + 8.0f, (float) b.getWidth())
                    << skinName << " \"" << b.getButtonText() << "\" in " << b.getWidth();
            }
        };
        const auto checkAll = [&]
        {
            panel->refresh();
            for (auto* b : { &panel->onButton, &panel->modeButton, &panel->holdButton, &panel->resetButton,
                             &panel->templatesButton, &panel->closeButton, &panel->driveButton,
                             &panel->shapeButton, &panel->rateButton })
                check (*b);
            for (int i = 0; i < 4; ++i)
            {
                check (panel->targetButtons[i]);
                check (panel->signButtons[i]);
            }
        };
        for (bool corners : { false, true })
        {
            engine().set ("corners", corners);
            for (int c = 0; c < engine().numCandidates(); ++c)
            {
                const auto id = engine().candidate (c)->getParameterID();
                // The slots of the two modes are stored under separate keys, t0 to t3 for AXES and
                // c0 to c3 for CORNERS. All four get the same parameter, as each button puts its
                // own letter in front and so has its own width.
                for (int slot = 0; slot < 4; ++slot)
                    engine().set ((corners ? "c" : "t") + juce::String (slot), id);
                checkAll();
            }
        }
        // One run covers the six shapes and the six rates, and shows both texts of the ON and
        // DRIVE buttons by turns: v = 0 is ON with DRIVE off, v = 1 is OFF with DRIVE on.
        for (int v = 0; v < 6; ++v)
        {
            engine().set ("shape", v);
            engine().set ("rate", v);
            engine().set ("on", v % 2 == 0);
            engine().setDrive (v % 2 == 1);
            checkAll();
        }
        engine().setDrive (false);

        const auto lineFont = LookAndFeel::font (11.0f);
        for (const auto& t : quor::pad::padTemplates())
        {
            engine().applyTemplate (t, false);
            EXPECT_LE (lineFont.getStringWidthFloat (panel->headerLine()),
                       (float) panel->headerLineArea().getWidth())
                << skinName << " " << panel->headerLine();
        }
    }
}

// First the texts of a fresh pad, then a batch of changes made straight on the engine, which a
// single panel tick has to pick up. Values that name nothing must still give a readable text.
TEST_F (PadPanel, ShowsTheEngineState)
{
    EXPECT_EQ (panel->targetButtons[0].getButtonText(), "X   LOW GAIN");
    EXPECT_EQ (panel->targetButtons[3].getButtonText(), "W   DRIVE");
    EXPECT_EQ (panel->targetButtons[1].getTooltip(),
               "What Y moves (click to choose; MIDI LEARN is in the same menu)");
    EXPECT_EQ (panel->onButton.getButtonText(), "ON");
    EXPECT_TRUE (panel->onButton.getToggleState());
    EXPECT_EQ (panel->shapeButton.getButtonText(), "CIRCLE");
    EXPECT_EQ (panel->rateButton.getButtonText(), "1 BAR");
    EXPECT_NEAR (panel->sizeSlider.getValue(), 0.7, 1.0e-6);

    // Changes made elsewhere show within one timer tick.
    engine().set ("t1", "noSuchParameter");
    engine().set ("on", false);
    // 9 and -2 lie outside the lists of choices; the buttons then show DRIFT and 1/4 rather than
    // reading past the names.
    engine().set ("shape", 9);
    engine().set ("rate", -2);
    engine().set ("size", 0.35);
    engine().setDrive (true);
    engine().applyTemplate (quor::pad::padTemplates()[8], true); // FOUR MASTERS, corners
    panel->timerCallback();
    // The letters go by the mode: slot 0 is X in AXES but W in CORNERS. The settings made before
    // the template was applied (OFF, shape, rate, size, DRIVE) must still show after it.
    EXPECT_EQ (panel->targetButtons[0].getButtonText(), "W   LOW GAIN");
    EXPECT_EQ (panel->signButtons[0].getButtonText(), "+");
    EXPECT_EQ (panel->modeButton.getButtonText(), "CORNERS");
    EXPECT_EQ (panel->onButton.getButtonText(), "OFF");
    EXPECT_EQ (panel->driveButton.getButtonText(), "DRIVE ON");
    EXPECT_TRUE (panel->driveButton.getToggleState());
    EXPECT_EQ (panel->shapeButton.getButtonText(), "DRIFT");
    EXPECT_EQ (panel->rateButton.getButtonText(), "1/4");
    EXPECT_NEAR (panel->sizeSlider.getValue(), 0.35, 1.0e-6);

    // Back in AXES the slot t1 still holds the unknown id from above, because the corner template
    // left the axis slots alone. An id with no parameter shows as a dash.
    engine().set ("corners", false);
    panel->timerCallback();
    EXPECT_EQ (panel->targetButtons[1].getButtonText(), "Y   -");
}

// Follows one drag twice, without and with HOLD. Without it the target goes back to its value from
// before the press, the dot goes back with it and the history stays untouched; with it the result
// stays as one undo step.
TEST_F (PadPanel, DraggingTheDotMovesTargetsAndLettingGoSpringsBack)
{
    setNorm ("lowGain", 0.3f);
    engine().timerCallback(); // the dot follows the knob: X at 0.3
    ASSERT_FLOAT_EQ (norm ("padX"), 0.3f);
    processor->flushParameterState();
    processor->undoManager.clearUndoHistory();
    // An earlier step of the user, undone: a drag that ends where it began must keep its redo.
    processor->undoManager.beginNewTransaction ("EARLIER");
    setNorm ("inputGain", 0.9f);
    processor->flushParameterState();
    processor->undoManager.undo();

    // A plain press makes the dot jump to the mouse at once. The small tolerance is for the way
    // through pixel positions and back.
    press (at (0.25f, 0.75f));
    EXPECT_TRUE (engine().held);
    EXPECT_NEAR (norm ("padX"), 0.25f, 1.0e-5f);
    EXPECT_NEAR (norm ("padY"), 0.75f, 1.0e-5f);
    drag (at (0.8f, 0.1f));
    EXPECT_NEAR (norm ("lowGain"), 0.8f, 1.0e-5f);
    drag (at (2.0f, -1.0f)); // outside the pad: clamped
    EXPECT_FLOAT_EQ (norm ("padX"), 1.0f);
    EXPECT_FLOAT_EQ (norm ("padY"), 0.0f);

    release (at (2.0f, -1.0f));
    EXPECT_FALSE (engine().held);
    EXPECT_FALSE (engine().touching);
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.3f);
    EXPECT_FLOAT_EQ (norm ("padX"), 0.3f);
    EXPECT_FLOAT_EQ (norm ("padY"), 0.5f);
    // One more tick after the release: the dot's way back is itself a change of padX, and the
    // engine must not take it for a new move of the hand and pass it on to the target.
    engine().timerCallback();
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.3f) << "the dot's return moved the target";
    EXPECT_TRUE (steps().isEmpty());
    // An undo manager drops its redo steps as soon as a new action is performed, so a redo still
    // in place shows that the whole drag left no action behind.
    EXPECT_EQ (processor->undoManager.getRedoDescription(), "EARLIER");

    // With HOLD the hand's work stays, as one named step that undo takes back.
    engine().set ("hold", true);
    processor->undoManager.clearUndoHistory();
    Gestures padX (*processor->apvts.getParameter ("padX")),
        lowGain (*processor->apvts.getParameter ("lowGain"));
    press (at (0.6f, 0.5f));
    drag (at (0.9f, 0.5f));
    panel->mouseDrag (event (at (0.95f, 0.5f))); // no tick before the release
    release (at (0.95f, 0.5f));
    // This drag position had no tick of its own, so the release has to hand it on: without that,
    // lowGain would stay at 0.9 from the tick before.
    EXPECT_NEAR (norm ("lowGain"), 0.95f, 1.0e-5f) << "the last move of the drag reached its target";
    EXPECT_EQ (steps(), juce::StringArray ("PAD  X / Y"));
    EXPECT_EQ (padX.begins, 1); // one gesture per parameter and drag, closed at the release
    EXPECT_EQ (padX.ends, 1);
    EXPECT_EQ (lowGain.begins, 1);
    EXPECT_EQ (lowGain.ends, 1);
    processor->undoManager.undo();
    // The tick after the undo must leave things as they are; if the engine still held the dot at
    // 0.95, it would push lowGain away again here.
    engine().timerCallback();
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.3f);
    EXPECT_FLOAT_EQ (norm ("padX"), 0.3f);
}

// An unnamed step is opened between the press and the first drag, so a name given at the press
// alone would be lost. The whole drag must still end up in one step under the pad's name.
TEST_F (PadPanel, AStepTheEditorOpensAtThePressIsNamedAfterThePad)
{
    engine().set ("hold", true);
    processor->undoManager.clearUndoHistory();
    press (at (0.7f, 0.5f));
    processor->undoManager.beginNewTransaction(); // what the editor does at every press
    drag (at (0.9f, 0.5f));
    release (at (0.9f, 0.5f));
    EXPECT_EQ (steps(), juce::StringArray ("PAD  X / Y"));
}

// A ring drag turns Z (Option) or W (Shift) by the vertical distance, measured against the full
// height of the pad area, and leaves the dot where it is.
TEST_F (PadPanel, OptionAndShiftDragTheRings)
{
    setNorm ("padZ", 0.3f);
    setNorm ("padW", 0.3f);
    engine().timerCallback();
    engine().endTouch();
    // One pad height is a change of 1.0. From 0.3, a full height up gives 1.3 and is held at 1.0;
    // half a height down gives -0.2 and is held at 0.0; half a height up gives 0.8.
    const float h = (float) panel->padArea.getHeight();
    const auto start = at (0.5f, 0.5f);

    const struct
    {
        Mods mods;
        float dy;
        const char* pad;
        float expected;
    } cases[] = {
        { Mods (Mods::altModifier | Mods::leftButtonModifier), -h, "padZ", 1.0f },
        { Mods (Mods::altModifier | Mods::leftButtonModifier), h / 2.0f, "padZ", 0.0f },
        { Mods (Mods::shiftModifier | Mods::leftButtonModifier), -h / 2.0f, "padW", 0.8f },
    };
    for (const auto& c : cases)
    {
        setNorm (c.pad, 0.3f);
        // The tick lets the target follow the ring to 0.3, and endTouch closes that move, so the
        // drag below starts as a touch of its own.
        engine().timerCallback();
        engine().endTouch();
        press (start, c.mods);
        EXPECT_FLOAT_EQ (norm ("padX"), 0.5f) << "a ring drag does not jump the dot";
        drag (start + juce::Point<float> (0.0f, c.dy), c.mods);
        EXPECT_NEAR (norm (c.pad), c.expected, 1.0e-5f) << c.pad << " by " << c.dy;
        // The release comes at the starting point, not where the drag ended. The ring keeps its
        // value only because the release takes no new position from its event.
        release (start);
        // HOLD off: the ring keeps its value, its target springs back.
        EXPECT_NEAR (norm (c.pad), c.expected, 1.0e-5f);
    }
    EXPECT_FLOAT_EQ (norm ("midGain"), 0.3f); // where the rings' own host moves left it

    // In CORNERS mode Option-drag moves the dot like a plain drag.
    engine().set ("corners", true);
    press (at (0.2f, 0.9f), Mods (Mods::altModifier | Mods::leftButtonModifier));
    EXPECT_NEAR (norm ("padX"), 0.2f, 1.0e-5f);
    release (at (0.2f, 0.9f));
}

// Half of the wheel's delta is added to the ring: 0.1 gives 0.05, and two steps give 0.10. The
// wheel moves the ring at once, while its target waits for the engine's tick.
TEST_F (PadPanel, TheWheelTurnsZOrWInAxesModeOnly)
{
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.1f;
    const auto inside = at (0.5f, 0.5f);
    panel->mouseWheelMove (event (inside, Mods()), wheel);
    EXPECT_NEAR (norm ("padZ"), 0.05f, 1.0e-6f);
    panel->mouseWheelMove (event (inside, Mods()), wheel);
    engine().timerCallback();
    EXPECT_NEAR (norm ("midGain"), 0.1f, 1.0e-6f);                  // Z's target follows
    EXPECT_EQ (steps(), juce::StringArray ("PAD  Z  0.00 > 0.10")); // a run of steps is one undo step

    // Shift turns W; a horizontal delta counts when it is the larger.
    wheel.deltaY = 0.0f;
    // Some systems turn a vertical scroll into a horizontal one while Shift is held, so a panel
    // that read only deltaY would leave W still. Here 0.2 / 2 = 0.1.
    wheel.deltaX = 0.2f;
    panel->mouseWheelMove (event (inside, Mods (Mods::shiftModifier)), wheel);
    EXPECT_NEAR (norm ("padW"), 0.1f, 1.0e-6f);

    engine().set ("corners", true);
    // The delta of 0.2 is still set and would take Z from 0.1 to 0.2; CORNERS has no rings, so Z
    // stays.
    panel->mouseWheelMove (event (inside, Mods()), wheel);
    EXPECT_NEAR (norm ("padZ"), 0.1f, 1.0e-6f);
    panel->mouseWheelMove (event ({ 5.0f, 5.0f }, Mods()), wheel); // outside the pad
    EXPECT_NEAR (norm ("padZ"), 0.1f, 1.0e-6f);
}

// Asking for the MIDI menu works even while the pad is OFF and must not move a parameter, so all
// values are compared with a copy taken before. A plain press on an OFF pad only reports why
// nothing happens.
TEST_F (PadPanel, RightClickAsksForTheMidiMenuAndAnOffPadSaysSo)
{
    engine().set ("on", false);
    const auto before = values();
    for (const auto mods :
         { Mods (Mods::rightButtonModifier), Mods (Mods::ctrlModifier | Mods::leftButtonModifier) })
    {
        press (at (0.1f, 0.1f), mods);
        release (at (0.1f, 0.1f));
    }
    // Two clicks, two requests: the press asks and the release does not ask again.
    ASSERT_EQ (midiAsks.size(), 2u);
    EXPECT_EQ (midiAsks[0].letters, (std::vector<int>{ 0, 1, 2, 3 }));
    EXPECT_EQ (midiAsks[0].title, "THE PAD");
    EXPECT_EQ (midiAsks[0].target, panel.get());
    EXPECT_EQ (values(), before);

    press (at (0.1f, 0.1f));
    EXPECT_EQ (statuses, juce::StringArray ("PAD IS OFF  |  PRESS ON"));
    EXPECT_FALSE (engine().held);
    release (at (0.1f, 0.1f));

    // A click on the margin does nothing.
    engine().set ("on", true);
    // x = 215 lies between the target rows, which end at 208, and the pad area, which begins at
    // 218.
    press ({ 215.0f, 100.0f });
    EXPECT_FALSE (engine().held);
    EXPECT_EQ (values(), before);
}

// Calls the buttons' handlers directly and reads the result from the engine and the history. Each
// click is a step with its own name, and RESET gathers the dot, the rings, the targets and DRIVE
// in one step.
TEST_F (PadPanel, ButtonsAreNamedStepsAndResetPutsTheDotHome)
{
    panel->holdButton.onClick();
    panel->modeButton.onClick();
    panel->signButtons[2].onClick();
    EXPECT_TRUE (engine().isHold());
    EXPECT_TRUE (engine().isCorners());
    EXPECT_TRUE (engine().cornerDown (2));
    // The pad no longer matches the template it came from once a setting was changed by hand, so
    // it carries no template name.
    EXPECT_TRUE (engine().templateName().isEmpty());
    EXPECT_EQ (panel->signButtons[2].getButtonText(), "-");
    EXPECT_EQ (steps(), juce::StringArray ({ "PAD  CORNER Y  -", "PAD  CORNERS", "PAD  HOLD ON" }));
    // Back to AXES, so that X moves lowGain again in the part that follows.
    panel->modeButton.onClick();

    setNorm ("padX", 0.9f);
    setNorm ("padZ", 0.7f);
    engine().timerCallback();
    engine().endTouch();
    processor->undoManager.clearUndoHistory();
    panel->driveButton.onClick();
    EXPECT_TRUE (engine().isDriveOn());
    panel->resetButton.onClick();
    EXPECT_FALSE (engine().isDriveOn());
    EXPECT_FLOAT_EQ (norm ("padX"), 0.5f);
    EXPECT_FLOAT_EQ (norm ("padZ"), 0.0f);
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.5f); // RESET moves the dot and so the targets
    // RESET leaves the assignments alone: X still points at candidate 3, LOW GAIN, which the
    // target menu lists with the id 4.
    EXPECT_EQ (engine().axisTarget (0), 3);
    EXPECT_EQ (statuses.strings.getLast(), "PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
    EXPECT_EQ (steps(), juce::StringArray ({ "PAD  RESET", "PAD  DRIVE ON" }));

    // No engine tick follows: the undo itself has to bring back the dot, its target and DRIVE
    // together.
    processor->undoManager.undo();
    EXPECT_FLOAT_EQ (norm ("padX"), 0.9f);
    EXPECT_FLOAT_EQ (norm ("lowGain"), 0.9f);
    EXPECT_TRUE (engine().isDriveOn());

    panel->closeButton.onClick();
    EXPECT_EQ (closes, 1);
}

// The menu's ids carry the choice: factory templates count from 1, the user's own from 1000,
// deletions from 2000, and 3000 saves. The results are then fed in by hand, along with the list of
// user templates the menu was built from.
TEST_F (PadPanel, TemplatesMenuListsFactoryAndUserTemplates)
{
    auto menu = panel->templatesMenu ({});
    auto all = entries (menu);
    EXPECT_TRUE (all.front().header);
    EXPECT_EQ (all.front().text, "PAD TEMPLATES");
    ASSERT_NE (find (all, "WARMTH AND AIR"), nullptr);
    EXPECT_TRUE (find (all, "WARMTH AND AIR")->ticked);
    ASSERT_NE (find (all, "FOUR MASTERS   (CORNERS)"), nullptr);
    // FOUR MASTERS is the factory template at index 8, so its id is 9; 0 stays free because a menu
    // closed without a choice returns 0.
    EXPECT_EQ (find (all, "FOUR MASTERS   (CORNERS)")->id, 9);
    EXPECT_EQ (find (all, "YOURS"), nullptr);
    EXPECT_EQ (all.back().id, 3000);
    EXPECT_EQ (all.back().text, "SAVE THIS PAD AS A TEMPLATE...");

    quor::pad::Template mine;
    mine.name = "MINE";
    mine.t[0] = "width";
    // Two entries of the same name are written on purpose: they give the list a second index, and
    // show below what a deletion does with a shared name.
    ASSERT_TRUE (engine().writeUserTemplates ({ mine, mine }));
    const auto users = engine().userTemplates();
    menu = panel->templatesMenu (users);
    all = entries (menu);
    ASSERT_NE (find (all, "YOURS"), nullptr);
    EXPECT_TRUE (find (all, "YOURS")->header);
    const auto* deletions = find (all, "DELETE ONE OF YOURS");
    ASSERT_NE (deletions, nullptr);
    ASSERT_NE (deletions->subMenu, nullptr);
    const auto inside = entries (*deletions->subMenu);
    ASSERT_EQ (inside.size(), 2u);
    EXPECT_EQ (inside[1].id, 2001);

    // Results: a user template, then ids that no list holds, then a deletion.
    panel->templatesResult (1001, users);
    EXPECT_EQ (engine().templateName(), "MINE");
    EXPECT_EQ (statuses.strings.getLast(), "PAD  |  MINE");
    // With two user templates the valid ids end at 1001 and 2001, and the factory ones at 12. Each
    // id here falls just outside a range or in a gap, and must change neither the pad, the list
    // nor the status.
    for (const int id : { 0, -4, 13, 999, 1002, 2002, 2999 })
        panel->templatesResult (id, users);
    EXPECT_EQ (statuses.size(), 1);
    EXPECT_EQ (engine().userTemplates().size(), 2u);
    panel->templatesResult (2000, users);
    EXPECT_EQ (statuses.strings.getLast(), "PAD  |  TEMPLATE DELETED");
    // One deletion empties the list, since both entries were called MINE.
    EXPECT_TRUE (engine().userTemplates().empty());

    // LIFT: corners, one step, the status names it.
    processor->undoManager.clearUndoHistory();
    panel->templatesResult (12, {});
    EXPECT_TRUE (engine().isCorners());
    EXPECT_TRUE (engine().cornerDown (2));
    // In CORNERS no axis has a target, which the engine reports as -1.
    EXPECT_EQ (engine().axisTarget (0), -1);
    EXPECT_EQ (statuses.strings.getLast(), "PAD  |  LIFT");
    EXPECT_EQ (steps(), juce::StringArray ("PAD  TEMPLATE LIFT"));

    // Saving from the dialog's answer: CANCEL and blank names save nothing.
    panel->saveResult (0, "NOPE");
    panel->saveResult (1, "  ");
    EXPECT_TRUE (engine().userTemplates().empty());
    // The typed name is trimmed and put in capitals before it is stored, so the list and the
    // status both read LIFTED.
    panel->saveResult (1, " lifted ");
    EXPECT_EQ (statuses.strings.getLast(), "PAD  |  SAVED AS LIFTED");
    EXPECT_EQ (engine().templateName(), "LIFTED");
}

TEST_F (PadPanel, SavingUnderAnExistingNameAsksFirst)
{
    juce::StringArray asked;
    bool answer = false;
    panel->confirmReplace = [&] (const juce::String& name, std::function<void (bool)> reply)
    {
        asked.add (name);
        reply (answer);
    };
    auto names = [this]
    {
        juce::StringArray all;
        for (const auto& t : engine().userTemplates())
            all.add (t.name + (t.t[0].isEmpty() ? "" : ":" + t.t[0]));
        return all.joinIntoString (" ");
    };

    engine().set ("t0", "width");
    panel->saveResult (1, "MY PAD");
    EXPECT_TRUE (asked.isEmpty());
    EXPECT_EQ (names(), "MY PAD:width");

    // The default name again, and the same name in other letters: asked; no keeps the file.
    engine().set ("t0", "lowGain");
    for (const char* typed : { "MY PAD", " my pad " })
    {
        panel->saveResult (1, typed);
        EXPECT_EQ (asked.strings.getLast(), "MY PAD");
        EXPECT_EQ (names(), "MY PAD:width") << typed;
        EXPECT_EQ (statuses.strings.getLast(), "PAD  |  NOT SAVED  |  TEMPLATE KEPT");
    }
    EXPECT_EQ (asked.size(), 2);

    // An entry written by hand in other letters is the same name: replacing it replaces both.
    quor::pad::Template hand;
    hand.name = "Other";
    ASSERT_TRUE (engine().writeUserTemplates ({ hand, engine().userTemplates().front() }));
    answer = true;
    panel->saveResult (1, "other");
    EXPECT_EQ (asked.strings.getLast(), "OTHER");
    // The new entry goes to the end of the list and holds the pad's present t0, lowGain; the entry
    // it replaced had no target at all.
    EXPECT_EQ (names(), "MY PAD:width OTHER:lowGain");
    EXPECT_EQ (statuses.strings.getLast(), "PAD  |  SAVED AS OTHER");
    EXPECT_EQ (engine().templateName(), "OTHER");

    // Letters beyond ASCII are upper-cased too: one name, as the list shows it.
    const auto cafe = juce::String::fromUTF8 ("CAF\xc3\x89");
    // The name goes through fromUTF8 because a juce::String made from a plain char pointer expects
    // ASCII.
    panel->saveResult (1, cafe);
    const int before = asked.size();
    panel->saveResult (1, juce::String::fromUTF8 ("caf\xc3\xa9"));
    EXPECT_EQ (asked.size(), before + 1);
    EXPECT_EQ (asked.strings.getLast(), cafe);
    // The second save was answered with yes and replaced the first, so the name stands in the list
    // once.
    EXPECT_EQ (names(), "MY PAD:width OTHER:lowGain " + cafe + ":lowGain");

    // Nobody to ask: kept.
    panel->confirmReplace = nullptr;
    panel->saveResult (1, "my pad");
    EXPECT_EQ (names(), "MY PAD:width OTHER:lowGain " + cafe + ":lowGain");
    EXPECT_EQ (statuses.strings.getLast(), "PAD  |  NOT SAVED  |  MY PAD EXISTS");
}

// A candidate's id is its index plus 1, grouped in submenus by section. The two fixed entries use
// 90000 (MIDI LEARN) and 90001 (NOTHING), far above the candidates, so that targetResult can tell
// them apart.
TEST_F (PadPanel, TargetMenuGroupsTheCandidatesAndSetsTheSlot)
{
    auto menu = panel->targetMenu (0);
    auto all = entries (menu);
    EXPECT_EQ (all[0].text, "X (left / right)");
    EXPECT_EQ (all[1].id, 90000);
    EXPECT_EQ (all[1].text, "MIDI LEARN X  -  right-click the pad for all four");
    EXPECT_EQ (all[2].id, 90001);
    EXPECT_FALSE (all[2].ticked);
    juce::StringArray groups;
    for (const auto& e : all)
        if (e.subMenu != nullptr)
            groups.add (e.text);
    // In the order the candidates first name them (host order: drive before width).
    EXPECT_EQ (groups.joinIntoString (","), "INPUT,EQ,GLUE,MULTIBAND,SATURATE,STEREO,LIMITER");
    const auto eq = entries (*find (all, "EQ")->subMenu);
    ASSERT_NE (find (eq, "LOW GAIN"), nullptr);
    EXPECT_TRUE (find (eq, "LOW GAIN")->ticked);
    EXPECT_EQ (find (eq, "LOW GAIN")->id, 4);

    EXPECT_EQ (entries (panel->targetMenu (3))[0].text, "W (Shift+scroll, Shift-drag)");
    // The key Z takes is named as this keyboard labels it.
    EXPECT_EQ (entries (panel->targetMenu (2))[0].text, "Z (scroll, Alt-drag)");
    EXPECT_TRUE (panel->headerLine().contains ("   ALT-DRAG Z   ")) << panel->headerLine();
    engine().set ("corners", true);
    menu = panel->targetMenu (0);
    all = entries (menu);
    EXPECT_EQ (all[0].text, "CORNER W");
    // CORNERS offers no MIDI LEARN in this menu, so NOTHING moves up to index 1; it is ticked
    // because this corner has no target yet.
    EXPECT_EQ (all[1].text, "NOTHING");
    EXPECT_TRUE (all[1].ticked);
    engine().set ("corners", false);

    panel->targetResult (1, 90001);
    EXPECT_EQ (engine().padState()["t1"].toString(), "");
    EXPECT_TRUE (engine().templateName().isEmpty());
    EXPECT_EQ (panel->targetButtons[1].getButtonText(), "Y   -");
    panel->targetResult (1, 1); // inputGain
    EXPECT_EQ (engine().padState()["t1"].toString(), "inputGain");
    EXPECT_EQ (steps()[0], "PAD  Y > INPUT");
    // Ids that stand for no candidate and neither fixed entry must leave the slot as it was.
    for (const int id : { 35, 1000, -1 })
        panel->targetResult (1, id);
    EXPECT_EQ (engine().padState()["t1"].toString(), "inputGain");

    panel->targetResult (2, 90000);
    ASSERT_EQ (midiAsks.size(), 1u);
    EXPECT_EQ (midiAsks[0].letters, std::vector<int>{ 2 });
    EXPECT_EQ (midiAsks[0].title, "PAD Z");
    // Asked for from a slot's menu, the request names that slot alone and points at its button,
    // where the right-click on the pad names all four and points at the panel.
    EXPECT_EQ (midiAsks[0].target, &panel->targetButtons[2]);

    const auto choice =
        entries (quor::pad::Panel::choiceMenu ("DRIVE SHAPE", 6, 4, quor::pad::driveShapeName));
    // One header and six choices. The current index 4 is the entry at position 5 with the id 5,
    // since ids are again index plus 1.
    ASSERT_EQ (choice.size(), 7u);
    EXPECT_TRUE (choice[0].header);
    EXPECT_EQ (choice[5].text, "SQUARE");
    EXPECT_TRUE (choice[5].ticked);
    EXPECT_EQ (choice[5].id, 5);
}

// A trail entry counts as visible while its age is below 1.0. The panel records a new one only
// when the dot's place has changed since the last tick, and reads that place without an engine
// tick.
TEST_F (PadPanel, TrailAndKeys)
{
    for (int i = 0; i < 3; ++i)
        panel->timerCallback();
    int live = 0;
    for (const auto& t : panel->trail)
        live += t.age < 1.0f ? 1 : 0;
    EXPECT_EQ (live, 1); // the first tick records where the dot is, then it stays still

    setNorm ("padX", 0.1f);
    panel->timerCallback();
    setNorm ("padX", 0.9f);
    panel->timerCallback();
    live = 0;
    for (const auto& t : panel->trail)
        live += t.age < 1.0f ? 1 : 0;
    EXPECT_EQ (live, 3);
    for (int i = 0; i < 25; ++i)
        panel->timerCallback();
    // Compared exactly, because the age is held at 1.0 once it gets there rather than growing on.
    for (const auto& t : panel->trail)
        EXPECT_EQ (t.age, 1.0f);

    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    // Returning false lets the key travel on to the parent component, so only the bare Escape key
    // may be taken here.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, Mods::shiftModifier, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, Mods::commandModifier, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closes, 1);
}

// What stands still is not drawn again: once the trail has faded, ticks with nothing changing
// ask for no repaint; a moved dot, a turned ring or a target moved from elsewhere each repaint
// the pad, and only the pad.
TEST_F (PadPanel, RepaintsThePadOnlyWhenItsPictureChanges)
{
    qdtest::RepaintCounter counter (*panel);
    // The pad with 4 units around it, here (214, 38, 340, 254): the largest area a change on the
    // pad may ask for.
    const auto pad = panel->padArea.expanded (4).getIntersection (panel->getLocalBounds());
    auto settle = [this]
    {
        // 30 ticks are more than the 25 after which the trail has faded in the test above, so what
        // follows starts from a still picture.
        for (int i = 0; i < 30; ++i)
            panel->timerCallback();
    };
    settle();
    counter.take();
    for (int i = 0; i < 60; ++i)
        panel->timerCallback();
    EXPECT_EQ (counter.take(), 0);

    struct Change
    {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes{
        { "dot moved", [this] { setNorm ("padX", 0.2f); } },
        { "ring turned", [this] { setNorm ("padZ", 0.6f); } },
        { "readout's target moved elsewhere",
          [this]
          {
              auto* p = engine().candidate (engine().axisTarget (0));
              ASSERT_NE (p, nullptr);
              // Picks the end further from the present value, so the move is at least 0.4 wherever
              // the parameter stands: 0.5 goes to 0.9, and 0.6 goes to 0.1. The engine is not
              // ticked, so the dot stays and only the readout has news.
              p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.1f : 0.9f);
          } },
    };
    for (const auto& change : changes)
    {
        change.make();
        panel->timerCallback();
        EXPECT_GE (counter.requests, 1) << change.what;
        EXPECT_TRUE (pad.contains (counter.area)) << change.what << ": " << counter.area.toString();
        // A moved dot leaves a trail that asks for repaints while it fades; only after that must
        // the ticks be silent again.
        settle();
        counter.take();
        for (int i = 0; i < 10; ++i)
            panel->timerCallback();
        EXPECT_EQ (counter.take(), 0) << "after " << change.what;
    }
}

// A running DRIVE moves the dot on every engine tick, which counts as a change of the pad: the
// panel repaints the pad, and the whole panel only when one of its own lines reads differently.
TEST_F (PadPanel, ARunningDriveRepaintsOnlyThePad)
{
    qdtest::RepaintCounter counter (*panel);
    const auto pad = panel->padArea.expanded (4).getIntersection (panel->getLocalBounds());
    engine().setDrive (true);
    // Switching DRIVE on changes a button's text as well, which concerns more than the pad. This
    // tick and the take() below get that out of the way before counting begins.
    panel->timerCallback();
    for (int i = 0; i < 4; ++i)
    {
        // The engine moves the dot by the time that has really passed, so without a pause it would
        // hardly move between ticks.
        juce::Thread::sleep (20);
        engine().timerCallback();
        engine().timerCallback();
    }
    counter.take();
    for (int i = 0; i < 10; ++i)
    {
        juce::Thread::sleep (20);
        const int changes = engine().changeCounter;
        engine().timerCallback();
        engine().timerCallback();
        // Makes sure there was a change to react to; otherwise the checks on the repainted area
        // would prove nothing about DRIVE.
        ASSERT_NE (engine().changeCounter, changes) << "DRIVE moved the dot";
        panel->timerCallback();
        EXPECT_GE (counter.requests, 1);
        EXPECT_TRUE (pad.contains (counter.area)) << counter.area.toString();
        counter.take();
    }

    engine().set ("size", 0.4);
    panel->timerCallback();
    EXPECT_EQ (counter.area, panel->getLocalBounds()) << "the size label reads differently";
}

// The hint offers only what works in the mode: CORNERS has no rings, so no Alt / Shift drags.
// The OFF message keeps clear of the dot, its rings and ring letters and (AXES) its readout,
// wherever the dot stands, and fits its box.
TEST_F (PadPanel, TheHintAndTheOffMessageSuitTheModeAndTheDot)
{
    EXPECT_TRUE (panel->headerLine().contains ("SHIFT-DRAG W")) << panel->headerLine();
    engine().set ("corners", true);
    const auto corners = panel->headerLine();
    EXPECT_TRUE (corners.contains ("DRAG THE DOT")) << corners;
    // Both names of the key are looked for, since the label depends on the keyboard. The spaces
    // around Z and W keep letters inside other words from matching.
    for (const char* word : { "ALT", "OPTION", "SHIFT", " Z ", " W " })
        EXPECT_FALSE (corners.contains (word)) << corners;

    engine().set ("on", false);
    // The middle and places just above and below it, where the message has to choose a side, then
    // the corners and edges, where the dot leaves the least room on one side.
    const juce::Point<float> spots[] = { { 0.5f, 0.5f },  { 0.5f, 0.52f }, { 0.5f, 0.48f }, { 0.0f, 0.0f },
                                         { 1.0f, 1.0f },  { 0.0f, 1.0f },  { 1.0f, 0.0f },  { 0.3f, 0.75f },
                                         { 0.8f, 0.25f }, { 0.5f, 0.0f },  { 0.5f, 1.0f } };
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        const auto font = quor::master::LookAndFeel::font (14.0f);
        const float textWidth = font.getStringWidthFloat (quor::pad::Panel::offText());
        for (bool cornersMode : { false, true })
        {
            engine().set ("corners", cornersMode);
            for (auto spot : spots)
            {
                setNorm ("padX", spot.x);
                setNorm ("padY", spot.y);
                const auto area = panel->offMessageArea();
                const auto where = juce::String (cornersMode ? "corners " : "axes ") + spot.toString();
                EXPECT_TRUE (panel->padArea.contains (area)) << where;
                EXPECT_LE (textWidth, (float) area.getWidth()) << where;
                // The box the letters really fill, centred in the message area. The area itself
                // may be larger, so checking the whole of it would be stricter than needed.
                const auto text = juce::Rectangle<float> (textWidth, font.getHeight())
                                      .withCentre (area.toFloat().getCentre());
                const auto dot = panel->dotPosition();
                // Rings of radius 16 with their strokes, and the letters 25 units either side.
                const auto rings = juce::Rectangle<float> (dot.x - 36.0f, dot.y - 20.0f, 72.0f, 40.0f);
                EXPECT_FALSE (text.intersects (rings)) << where << ": " << text.toString();
                if (!cornersMode)
                {
                    EXPECT_FALSE (text.intersects (panel->readoutArea (dot).toFloat())) << where;
                }
            }
        }
    }
}
