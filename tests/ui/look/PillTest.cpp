/*
 * Exercises a toggle button tied to one on/off parameter, together with a plain button that
 * likewise ignores MIDI learn clicks. Simulated presses go through the mouse handlers, change the
 * parameter and come back as the toggle state; parameter writes are followed in the other
 * direction. A click counts only if the button lies under the real mouse pointer, so tests move it
 * there before clicking. Further cases cover undo, an unknown parameter id and the drawn colours
 * in both skins.
 */
#include "ui/look/Pill.h"

#include "presets/MasterPresets.h"
#include "tests/ui/look/ControlFixture.h"
#include "ui/look/ParameterLookup.h"

using quor::master::Skin;
using quor::master::ui::LearnableButton;
using quor::master::ui::ParameterLookup;
using quor::master::ui::Pill;

namespace
{
class PillTest : public ControlFixture
{
protected:
    std::unique_ptr<Pill> make (const juce::String& id, const juce::String& text, bool acid)
    {
        auto pill = std::make_unique<Pill> (*processor, id, text, acid);
        // The snapshot test renders into an image of this same size.
        pill->setBounds (0, 0, 96, 24);
        // A juce::Component starts invisible, and an invisible juce::Button falls back to its
        // normal state, so simulated presses would not register.
        pill->setVisible (true);
        return pill;
    }

    // A press and release where the mouse pointer really is, so the button sees it over itself.
    static void click (juce::Button& b, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Passing nullptr as the source converts from screen coordinates to the button's own.
        const auto at =
            b.getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
        juce::Component& c = b; // the handlers are protected in Button, public in Component
        c.mouseDown (mouse (b, at, mods));
        c.mouseUp (mouse (b, at, mods));
    }

    // Puts the button under the (headless, unmoving) mouse pointer.
    static void placeUnderPointer (juce::Button& b)
    {
        const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt();
        // The pointer ends up at (10, 10) inside the 96 by 24 button. The button has no parent
        // here, so its position is in screen coordinates.
        b.setTopLeftPosition (pointer - juce::Point<int> (10, 10));
    }
};
} // namespace

TEST_F (PillTest, BuiltForTheMonitorSwitches)
{
    const struct
    {
        const char* id;
        const char* text;
        bool acid;
        const char* style;
    } rows[] = { { "levelMatch", "LEVEL MATCH", false, "pill" }, { "bypass", "BYPASS", true, "acid" } };
    for (const auto& r : rows)
    {
        auto pill = make (r.id, r.text, r.acid);
        EXPECT_EQ (pill->getButtonText(), r.text);
        EXPECT_EQ (pill->getProperties()["style"].toString(), r.style);
        EXPECT_EQ (pill->getProperties()["quorParam"].toString(), r.id);
        EXPECT_EQ ((int) pill->getProperties()["midiTarget"], param (r.id).getParameterIndex());
        EXPECT_TRUE (pill->getClickingTogglesState());
        EXPECT_EQ (pill->getTooltip(), quor::master::getHelp (r.id));
        // Both parameters are off to begin with, and the new button has to agree.
        EXPECT_FALSE (pill->getToggleState());
    }
}

TEST_F (PillTest, ToggleFollowsTheParameterBothWays)
{
    for (const char* id : { "bypass", "levelMatch" })
    {
        auto pill = make (id, "X", false);
        placeUnderPointer (*pill);
        auto& p = param (id);
        GestureCounter gestures (p);

        set (id, 1.0f);
        EXPECT_TRUE (pill->getToggleState()) << id;
        set (id, 0.0f);
        EXPECT_FALSE (pill->getToggleState()) << id;

        click (*pill);
        EXPECT_TRUE (pill->getToggleState()) << id;
        EXPECT_EQ (value (id), 1.0f) << id;
        click (*pill);
        EXPECT_EQ (value (id), 0.0f) << id;
        // Two clicks give two complete gestures; the two set() calls before them add none.
        EXPECT_EQ (gestures.begins, 2) << id;
        EXPECT_EQ (gestures.ends, 2) << id;
    }
}

TEST_F (PillTest, ClickIsAnUndoStep)
{
    auto pill = make ("levelMatch", "LEVEL MATCH", false);
    placeUnderPointer (*pill);
    // Flushing before the history is cleared keeps earlier parameter changes out of the click's
    // undo step. The flush after the click brings its change into the history, without which
    // undo() would have nothing to take back.
    processor->flushParameterState();
    processor->undoManager.clearUndoHistory();
    processor->undoManager.beginNewTransaction();
    click (*pill);
    processor->flushParameterState();
    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_EQ (value ("levelMatch"), 0.0f);
    EXPECT_FALSE (pill->getToggleState());
    // The click must be exactly one step, so nothing is left to undo.
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (PillTest, LearnClicksNeitherPressNorToggle)
{
    auto pill = make ("bypass", "BYPASS", true);
    placeUnderPointer (*pill);
    LearnableButton step ("<");
    // Sharing the pill's bounds puts this button under the pointer too.
    step.setBounds (pill->getBounds());
    step.setVisible (true);
    int stepClicks = 0;
    step.onClick = [&] { ++stepClicks; };

    for (auto mods : { right(), ctrlLeft() })
    {
        const auto at = pill->getLocalBounds().getCentre().toFloat();
        juce::Component& c = *pill;
        c.mouseDown (mouse (*pill, at, mods));
        EXPECT_EQ (pill->getState(), juce::Button::buttonNormal);
        // juce::Button updates its look on a drag as well, so ignoring the press alone could still
        // show the button held down.
        c.mouseDrag (mouse (*pill, at + juce::Point<float> (2, 0), mods, at));
        EXPECT_EQ (pill->getState(), juce::Button::buttonNormal) << "shown held down";
        c.mouseUp (mouse (*pill, at, mods));
        click (step, mods);
    }
    EXPECT_FALSE (pill->getToggleState());
    EXPECT_EQ (value ("bypass"), 0.0f);
    EXPECT_EQ (stepClicks, 0);

    // The same clicks with the left button alone do act.
    click (*pill);
    click (step);
    EXPECT_EQ (value ("bypass"), 1.0f);
    EXPECT_EQ (stepClicks, 1);

    // A plain press is released as one even when ctrl came down before the release.
    const auto at =
        pill->getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
    juce::Component& c = *pill;
    c.mouseDown (mouse (*pill, at));
    c.mouseUp (mouse (*pill, at, ctrlLeft()));
    // The release has to be judged by how the press began, not by its own modifiers. If it were
    // skipped as a learn click, the button would stay down.
    EXPECT_NE (pill->getState(), juce::Button::buttonDown);
    // Back from 1 to 0: the press and release counted as a full click.
    EXPECT_EQ (value ("bypass"), 0.0f);
}

TEST_F (PillTest, UnknownParameterStaysUnbound)
{
    juce::StringArray reported;
    std::unique_ptr<Pill> pill;
    {
        // The unknown id is reported during construction, so the handler needs to live only that
        // long.
        ParameterLookup::ScopedMissingHandler handler ([&] (const juce::String& id) { reported.add (id); });
        pill = make ("solo", "SOLO", false);
    }
    EXPECT_EQ (reported, juce::StringArray ("solo"));
    // A negative target makes findMidiControl pass over this button and go on to its parents.
    EXPECT_EQ ((int) pill->getProperties()["midiTarget"], -1);
    EXPECT_EQ (pill->attachment, nullptr);
    EXPECT_FALSE (pill->isEnabled()) << "a switch that moves nothing must not look usable";
}

TEST_F (PillTest, SnapshotsInBothSkins)
{
    for (auto skin : { Skin::space, Skin::quor })
    {
        // The skin is chosen before the button is built and before palette() is read for the
        // expected colours.
        useSkin (skin);
        for (bool acid : { false, true })
        {
            const juce::String id = acid ? "bypass" : "levelMatch";
            auto pill = make (id, acid ? "BYPASS" : "LEVEL MATCH", acid);
            // The steps build on one another: off, hovered, on, disabled while on, disabled while
            // off.
            snapshotStrip (*pill, acid ? "pill_acid" : "pill",
                           { [&] { set (id, 0.0f); }, [&] { pill->setState (juce::Button::buttonOver); },
                             [&]
                             {
                                 pill->setState (juce::Button::buttonNormal);
                                 set (id, 1.0f);
                             },
                             [&] { pill->setEnabled (false); }, [&] { set (id, 0.0f); } });

            // On shows the style's colour, off does not.
            const auto colour = acid ? palette().accent2 : palette().accent;
            // The last strip step left the button disabled, which would change the colours
            // measured below.
            pill->setEnabled (true);
            auto onPanel = [&]
            {
                juce::Image image (juce::Image::ARGB, 96, 24, true);
                juce::Graphics g (image);
                // Painting over the panel colour makes translucent parts blend as they would on a
                // panel.
                g.fillAll (palette().panel);
                pill->paintEntireComponent (g, false);
                return image;
            };
            set (id, 1.0f);
            // The same measure must be at most 4 when on and above 30 when off, so the states have
            // to differ clearly and not just by a shade.
            EXPECT_LE (qdtest::closest (onPanel(), { 0, 0, 96, 24 }, colour), 4) << id;
            set (id, 0.0f);
            EXPECT_GT (qdtest::closest (onPanel(), { 0, 0, 96, 24 }, colour), 30) << id;
        }
    }
}
