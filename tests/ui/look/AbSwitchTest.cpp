/*
 * Checks the two-part A / B switch against a real processor: which half a position belongs to,
 * what a click does to the slots and the status line, and how the current half is painted. The
 * switch is driven through its own mouse handlers, and the outcome is read from the processor or
 * from rendered pixels. Slot 0 is A on the left, slot 1 is B on the right.
 */
#include "ui/look/AbSwitch.h"

#include "tests/ui/look/ControlFixture.h"
#include "ui/look/Legible.h"

using quor::master::Skin;
using quor::master::ui::AbSwitch;

namespace
{
class AbSwitchTest : public ControlFixture
{
protected:
    // Press and release at the same point, halfway down the 22 pixel height; only x decides the
    // half.
    void click (AbSwitch& s, int x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        s.mouseDown (mouse (s, { (float) x, 11.0f }, mods));
        s.mouseUp (mouse (s, { (float) x, 11.0f }, mods));
    }
};
} // namespace

TEST_F (AbSwitchTest, BuiltAsTheAbAction)
{
    AbSwitch ab (*processor);
    EXPECT_EQ (ab.getBounds(), juce::Rectangle<int> (0, 0, 72, 22));
    // The id carried by the component is looked up in the processor too, so the two cannot drift
    // apart unnoticed.
    EXPECT_EQ ((int) ab.getProperties()["midiTarget"], 100002);
    EXPECT_EQ (processor->describeMidiTarget (100002), "A / B");
}

TEST_F (AbSwitchTest, HalvesSelectSlots)
{
    AbSwitch ab (*processor);
    // The pixels on both sides of the middle (72 / 2 = 36) and the two outer edges.
    const struct
    {
        int x;
        int slot;
    } rows[] = { { 35, 0 }, { 36, 1 }, { 0, 0 }, { 71, 1 } };
    for (const auto& r : rows)
        EXPECT_EQ (ab.slotAt (r.x), r.slot) << r.x;
    ab.setSize (73, 22);
    EXPECT_EQ (ab.slotAt (35), 0);
    EXPECT_EQ (ab.slotAt (36), 1) << "the integer half of 73 is 36";
}

TEST_F (AbSwitchTest, ClicksSwapSlotsWithStatus)
{
    AbSwitch ab (*processor);
    set ("width", 140.0f);
    processor->statusLine = "before";

    // The current half: nothing stored, nothing said.
    click (ab, 10);
    EXPECT_EQ (processor->currentSlot, 0);
    EXPECT_FALSE (processor->abSlots[0].isValid());
    EXPECT_EQ (processor->statusLine, "before");

    // MIDI learn clicks on the other half switch nothing.
    for (auto mods : { right(), ctrlLeft() })
        click (ab, 60, mods);
    EXPECT_EQ (processor->currentSlot, 0);
    EXPECT_EQ (processor->statusLine, "before");

    click (ab, 36);
    EXPECT_EQ (processor->currentSlot, 1);
    EXPECT_TRUE (processor->statusLine.startsWith ("A / B  |  B  |  HISTORY CLEARED"))
        << processor->statusLine;
    // Changed while B is current, so the slots now differ: going back to A must bring 140 again,
    // and returning to B must bring 60.
    set ("width", 60.0f);

    click (ab, 35);
    EXPECT_EQ (processor->currentSlot, 0);
    EXPECT_TRUE (processor->statusLine.startsWith ("A / B  |  A  |  HISTORY CLEARED"))
        << processor->statusLine;
    EXPECT_FLOAT_EQ (value ("width"), 140.0f);

    click (ab, 50);
    EXPECT_FLOAT_EQ (value ("width"), 60.0f);
}

TEST_F (AbSwitchTest, CurrentHalfIsMarked)
{
    for (auto skin : { Skin::space, Skin::quor })
    {
        useSkin (skin);
        const auto& p = palette();
        AbSwitch ab (*processor);
        // With glow, the fill is built up in layers: the well at about 70 % over the panel, then
        // the accent at about 18 %. Without it, the fill is the plain accent.
        const auto fill = p.glow ? p.panel.overlaidWith (p.well.withAlpha ((juce::uint8) 0xb2))
                                       .overlaidWith (p.accent.withAlpha ((juce::uint8) 0x2e))
                                 : p.accent;
        const auto quiet = quor::legible::reach (p.dim, p.panel, 5.0f);
        // The boxes for B are those for A moved right by 36, half the width.
        const juce::Rectangle<int> left (6, 5, 10, 12), right (42, 5, 10, 12);
        const juce::Rectangle<int> letterA (12, 4, 12, 14), letterB (48, 4, 12, 14);

        const auto onA = onPanel (ab);
        EXPECT_LE (qdtest::closest (onA, left, fill), 3);
        EXPECT_GT (qdtest::closest (onA, right, fill), 3);
        // Thin letters are mostly blended edge pixels, hence a wider tolerance than for the flat
        // fill.
        EXPECT_LE (qdtest::closest (onA, letterB, quiet), 30);

        processor->selectSlot (1); // from elsewhere: the next paint shows it
        const auto onB = onPanel (ab);
        EXPECT_LE (qdtest::closest (onB, right, fill), 3);
        EXPECT_GT (qdtest::closest (onB, left, fill), 3);
        EXPECT_LE (qdtest::closest (onB, letterB, p.glow ? p.accent : p.well), 30);

        snapshotStrip (ab, "ab_switch",
                       { [&] { processor->selectSlot (0); }, [&] { processor->selectSlot (1); },
                         [&] { ab.setEnabled (false); } });
        // The switch is new for each skin but the processor is not, and the next pass expects A to
        // be current at first.
        processor->selectSlot (0);
    }
}
