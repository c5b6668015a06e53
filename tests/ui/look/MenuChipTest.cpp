/*
 * Tests a small field with a caption and an arrow that reacts to a mouse press: its layout, the
 * presses it accepts, and its drawing in both skins. Mouse events are made by hand and passed
 * straight to the chip's handlers, so no window is needed. The drawing test finds the caption by
 * its text colour and the arrow by the dim colour, and compares their places with the layout that
 * the first test fixes.
 */
#include "ui/look/MenuChip.h"

#include "tests/ui/look/ControlFixture.h"

using quor::master::Skin;
using quor::master::ui::MenuChip;

namespace
{
class MenuChipTest : public ControlFixture
{
protected:
    // Columns holding caption-coloured ink.
    juce::Range<int> captionColumns (const juce::Image& image)
    {
        // Columns are visited from left to right, so the first hit is kept and the last one is
        // overwritten. The end is exclusive, and an image without caption ink gives an empty
        // range.
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (qdtest::distance (image.getPixelAt (x, y), palette().text) < 60)
                {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
    }
};
} // namespace

TEST_F (MenuChipTest, SizeAndCaptionRoom)
{
    const struct
    {
        int width;
        // The caption starts at 10 and gets the width less 30: 140 leaves 110 and 30 leaves 0. A
        // width of 24 also gives 0 and not -6.
        juce::Rectangle<int> caption;
    } rows[] = { { 140, { 10, 0, 110, 22 } }, { 30, { 10, 0, 0, 22 } }, { 24, { 10, 0, 0, 22 } } };
    for (const auto& r : rows)
    {
        MenuChip chip ("TEMPLATES", r.width);
        EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (0, 0, r.width, 22));
        EXPECT_EQ (chip.captionArea(), r.caption) << r.width;
        EXPECT_TRUE (chip.getTooltip().isEmpty());
    }
}

TEST_F (MenuChipTest, PlainClickRunsTheCallbackOnly)
{
    MenuChip chip ("EQ", 120);
    chip.mouseDown (mouse (chip, { 20, 10 })); // no callback set: nothing happens
    int clicks = 0;
    chip.onClick = [&] { ++clicks; };
    const struct
    {
        juce::ModifierKeys mods;
        // A running total: right and ctrl clicks leave it at 1, and a press with shift counts as
        // plain and brings it to 2.
        int clicks;
    } rows[] = {
        { juce::ModifierKeys::leftButtonModifier, 1 },
        { right(), 1 },
        { ctrlLeft(), 1 },
        { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier), 2 }
    };
    for (const auto& r : rows)
    {
        chip.mouseDown (mouse (chip, { 20, 10 }, r.mods));
        EXPECT_EQ (clicks, r.clicks) << r.mods.getRawFlags();
    }
}

TEST_F (MenuChipTest, DrawsFieldCaptionAndArrow)
{
    for (auto skin : { Skin::space, Skin::quor })
    {
        useSkin (skin);
        const auto& p = palette();
        MenuChip chip ("TEMPLATES", 140);
        const auto cold = onPanel (chip);
        chip.mouseEnter (mouse (chip, { 5, 5 }));
        EXPECT_TRUE (chip.isHot());
        const auto hot = onPanel (chip);
        EXPECT_NE (hot.getPixelAt (70, 2), cold.getPixelAt (70, 2)) << "hover draws the field hot";
        chip.mouseExit (mouse (chip, { 5, 5 }));
        EXPECT_FALSE (chip.isHot());

        // The caption is centred in its room; the arrow is dim, centred on width - 13.
        const auto columns = captionColumns (cold);
        ASSERT_FALSE (columns.isEmpty());
        // The room runs from 10 to 120, so its middle is 65.
        EXPECT_NEAR ((columns.getStart() + columns.getEnd()) / 2.0, 65.0, 3.0);
        EXPECT_LE (qdtest::closest (cold, { 126, 10, 2, 3 }, p.dim), 10);
        EXPECT_GT (qdtest::closest (cold, { 116, 3, 4, 16 }, p.dim), 20)
            << "nothing between caption and arrow";

        // Too narrow for a caption: field and arrow only.
        MenuChip narrow ("TEMPLATES", 26);
        // A width of 26 leaves no caption room, and the arrow's centre moves to 26 - 13 = 13.
        const auto small = onPanel (narrow);
        EXPECT_TRUE (captionColumns (small).isEmpty());
        EXPECT_LE (qdtest::closest (small, { 12, 10, 2, 3 }, p.dim), 10);

        // The steps share one chip and leave their changes behind: the third takes back the hover
        // of the second before it sets the long caption, which the disabled chip then still
        // carries.
        snapshotStrip (chip, "menu_chip",
                       { [&] {},
                         [&] {
                             chip.mouseEnter (mouse (chip, { 5, 5 }));
                         },
                         [&]
                         {
                             chip.mouseExit (mouse (chip, { 5, 5 }));
                             chip.caption = "A NAME FAR TOO LONG FOR THIS CHIP";
                         },
                         [&] { chip.setEnabled (false); } });
        snapshotStrip (narrow, "menu_chip_narrow", { [] {} });
    }
}
