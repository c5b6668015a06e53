/*
 * Exercises a small lamp that shows an on/off parameter and switches it when clicked. Clicks are
 * sent straight to the mouse handlers, and the tests then compare the parameter, the lit flag, the
 * gesture counts and the onChange calls. Drawing is checked by rendering the lamp over the panel
 * colour and sampling pixels at known places. Undo and an unknown parameter id are covered too.
 */
#include "ui/look/PowerLed.h"

#include "presets/MasterPresets.h"
#include "tests/ui/look/ControlFixture.h"
#include "ui/look/ParameterLookup.h"

using quor::master::Skin;
using quor::master::ui::ParameterLookup;
using quor::master::ui::PowerLed;

namespace
{
class PowerLedTest : public ControlFixture
{
protected:
    std::unique_ptr<PowerLed> make (const juce::String& id)
    {
        auto led = std::make_unique<PowerLed> (*processor, id);
        // Sample points and click positions in these tests assume this size, with the lamp centred
        // at (10, 10).
        led->setSize (20, 20);
        return led;
    }

    void click (PowerLed& led, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The centre of the lamp. Unlike the pill's clicks, these do not depend on where the real
        // pointer is.
        led.mouseDown (mouse (led, { 10, 10 }, mods));
        led.mouseUp (mouse (led, { 10, 10 }, mods));
    }

    // Renders the lamp enlarged: zoom 4 turns 20 by 20 units into 80 by 80 pixels, so thin
    // outlines cover enough pixels to sample. The panel fill beneath lets translucent parts blend
    // to a predictable colour.
    juce::Image onPanel (PowerLed& led, float zoom)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (20 * zoom), juce::roundToInt (20 * zoom),
                           true);
        juce::Graphics g (image);
        g.fillAll (palette().panel);
        g.addTransform (juce::AffineTransform::scale (zoom));
        led.paintEntireComponent (g, false);
        return image;
    }
};
} // namespace

TEST_F (PowerLedTest, BuiltForTheModuleSwitch)
{
    auto led = make ("satOn");
    EXPECT_EQ (led->getProperties()["quorParam"].toString(), "satOn");
    EXPECT_EQ ((int) led->getProperties()["midiTarget"], param ("satOn").getParameterIndex());
    EXPECT_EQ (led->getTooltip(), quor::master::getHelp ("satOn"));
    EXPECT_EQ (led->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_TRUE (led->lit) << "follows the parameter from construction on";
    // A lamp of 10 centred in 20 leaves a margin of 5 on each side, where the halo is drawn.
    EXPECT_EQ (led->lampArea(), juce::Rectangle<float> (5, 5, 10, 10));
}

TEST_F (PowerLedTest, ClicksGiveExactlyZeroOrOneAsOneGesture)
{
    auto led = make ("compOn");
    auto& p = param ("compOn");
    GestureCounter gestures (p);
    int changes = 0;
    led->onChange = [&] { ++changes; };

    // The module starts switched on, so the first click turns it off.
    click (*led);
    EXPECT_EQ (p.getValue(), 0.0f);
    EXPECT_FALSE (led->lit);
    click (*led);
    EXPECT_EQ (p.getValue(), 1.0f);
    EXPECT_TRUE (led->lit);
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
    EXPECT_EQ (changes, 2);

    // MIDI learn clicks belong to the editor.
    for (auto mods : { right(), ctrlLeft() })
        click (*led, mods);
    EXPECT_EQ (p.getValue(), 1.0f);
    // Still 2: a learn click must not even open a gesture, since a host could record that as a
    // touch.
    EXPECT_EQ (gestures.begins, 2);
}

TEST_F (PowerLedTest, LitAboveHalf)
{
    // "padX" is a plain 0..1 parameter, so the half-way value can be set exactly.
    auto led = make ("padX");
    int changes = 0;
    led->onChange = [&] { ++changes; };
    const struct
    {
        float value;
        bool lit;
    } rows[] = { { 0.0f, false }, { 0.5f, false }, { 0.5001f, true }, { 1.0f, true }, { 0.25f, false } };
    // The threshold is strict: exactly 0.5 stays dark and 0.5001 lights up.
    for (const auto& r : rows)
    {
        set ("padX", r.value);
        EXPECT_EQ (led->lit, r.lit) << r.value;
    }
    // onChange reports each new value, not each flip of the lamp: five writes give five calls,
    // though after the first row lit changes only at 0.5001 and at 0.25.
    EXPECT_EQ (changes, 5);
}

TEST_F (PowerLedTest, FollowsUndoAndOtherWriters)
{
    auto led = make ("eqOn");
    // Pending changes are flushed first, so that the new transaction holds the click alone.
    processor->flushParameterState();
    processor->undoManager.beginNewTransaction();
    click (*led);
    // Brings the click into the undo history before undo() is called.
    processor->flushParameterState();
    EXPECT_FALSE (led->lit);
    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_EQ (value ("eqOn"), 1.0f);
    EXPECT_TRUE (led->lit);
}

TEST_F (PowerLedTest, DrawingOfEachState)
{
    for (auto skin : { Skin::space, Skin::quor })
    {
        useSkin (skin);
        const auto& p = palette();
        auto led = make ("limOn");
        const float zoom = 4.0f;
        // Converts lamp units to image pixels, cutting off fractions: (14.2, 9.0) becomes (56,
        // 36).
        const auto at = [zoom] (float x, float y)
        { return juce::Point<int> ((int) (x * zoom), (int) (y * zoom)); };
        auto pixel = [&] (const juce::Image& image, float x, float y)
        {
            const auto pt = at (x, y);
            return image.getPixelAt (pt.x, pt.y);
        };
        // A patch of 4 by 8 pixels, from x 14 to 15 and y 9 to 11 in lamp units, just inside the
        // lamp's right edge at 15, where the outline runs.
        const auto ring = juce::Rectangle<int> (at (14.2f, 9.0f).x, at (14.2f, 9.0f).y, 4, 8);

        // Lit: accent lamp, translucent halo, the same with or without hover.
        const auto lit = onPanel (*led, zoom);
        EXPECT_COLOUR_NEAR (pixel (lit, 10.0f, 10.0f), p.accent, 2);
        // 16.5 is outside the lamp, so this samples the halo: accent at 0x40 of 255, about a
        // quarter, over the panel.
        EXPECT_COLOUR_NEAR (pixel (lit, 16.5f, 10.0f),
                            p.panel.overlaidWith (p.accent.withAlpha ((juce::uint8) 0x40)), 3);
        led->mouseEnter (mouse (*led, { 10, 10 }));
        const auto litHover = onPanel (*led, zoom);
        // Centre, edge and halo. The edge at 14.6 matters most, because that is where hovering
        // changes a dark lamp.
        for (float x : { 10.0f, 14.6f, 16.5f })
            EXPECT_EQ (pixel (litHover, x, 10.0f), pixel (lit, x, 10.0f)) << x;
        led->mouseExit (mouse (*led, { 10, 10 }));

        // Dark: well inside, dim outline; hover turns the outline to translucent text.
        set ("limOn", 0.0f);
        const auto dark = onPanel (*led, zoom);
        EXPECT_COLOUR_NEAR (pixel (dark, 10.0f, 10.0f), p.well, 2);
        // The outline is antialiased, so the best match within the patch is taken instead of one
        // fixed pixel.
        EXPECT_LE (qdtest::closest (dark, ring, p.dim), 6);
        led->mouseEnter (mouse (*led, { 10, 10 }));
        EXPECT_TRUE (led->isHovered());
        const auto hover = onPanel (*led, zoom);
        // 0xb2 is 178 of 255, so about 70 percent text colour over the panel.
        const auto hoverRing = p.panel.overlaidWith (p.text.withAlpha ((juce::uint8) 0xb2));
        EXPECT_LE (qdtest::closest (hover, ring, hoverRing), 6);
        // Shows that the hover colour is absent without hover; otherwise the check before it could
        // pass on the plain outline.
        EXPECT_GT (qdtest::closest (dark, ring, hoverRing), 20);

        // Ends the hover so that the strip starts from a neutral lamp. Its steps then build on one
        // another: lit, dark, dark with hover, dark and disabled, lit and disabled.
        led->mouseExit (mouse (*led, { 10, 10 }));
        snapshotStrip (*led, "power_led",
                       { [&] { set ("limOn", 1.0f); }, [&] { set ("limOn", 0.0f); },
                         [&] {
                             led->mouseEnter (mouse (*led, { 10, 10 }));
                         },
                         [&]
                         {
                             led->mouseExit (mouse (*led, { 10, 10 }));
                             led->setEnabled (false);
                         },
                         [&] { set ("limOn", 1.0f); } },
                       4.0f);
    }
}

TEST_F (PowerLedTest, UnknownParameterGivesAnInertLamp)
{
    juce::StringArray reported;
    std::unique_ptr<PowerLed> led;
    {
        ParameterLookup::ScopedMissingHandler handler ([&] (const juce::String& id) { reported.add (id); });
        led = make ("glowOn");
    }
    EXPECT_EQ (reported, juce::StringArray ("glowOn"));
    EXPECT_EQ (led->attachment, nullptr);
    EXPECT_EQ ((int) led->getProperties()["midiTarget"], -1);
    EXPECT_FALSE (led->lit);

    // Comparing the whole state shows that a click on an unbound lamp changes no other parameter
    // either.
    const auto before = processor->makeStateTree();
    click (*led);
    EXPECT_FALSE (led->lit);
    EXPECT_TRUE (processor->makeStateTree().isEquivalentTo (before));
    // The unbound lamp is drawn faded: its dark fill covers the panel at 45 percent, leaving 55
    // percent of the panel colour.
    EXPECT_COLOUR_NEAR (onPanel (*led, 1.0f).getPixelAt (10, 10),
                        palette().panel.interpolatedWith (palette().well, 0.45f), 3);
}
