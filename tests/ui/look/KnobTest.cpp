/*
 * Drives a Knob bound to a real processor and checks its layout, text, MIDI badge, undo behaviour
 * and pixels. Each test builds knobs through the fixture, changes a parameter or sends mouse
 * events straight to the dial and the knob, then reads back the parameter, the shown text or a
 * rendered image. Parameter values, the MIDI map and the undo history belong to the processor, so
 * knobs made within one test share them, and a test that reuses them has to put them back itself.
 * The last test compares a knob using its kept image with one drawn directly.
 */
#include "ui/look/Knob.h"

#include "tests/ui/look/ControlFixture.h"
#include "presets/MasterPresets.h"
#include "ui/look/Legible.h"
#include "ui/look/ParameterLookup.h"
#include "tests/support/RepaintCounter.h"

using quor::master::Skin;
using quor::master::ui::Knob;
using quor::master::ui::ParameterLookup;

namespace
{
// Adds knob helpers to the shared control fixture. The knobs are locals of each test, so they are
// destroyed before the fixture's processor that they refer to.
class KnobTest : public ControlFixture
{
protected:
    // The knob has no parent and gets its size here, which lays out the dial. The default 64 x 80
    // gives a dial of 54 x 54 at (5, 4), by the rule the layout test pins.
    std::unique_ptr<Knob> make (const juce::String& id, const juce::String& caption, int w = 64, int h = 80)
    {
        auto knob = std::make_unique<Knob> (*processor, id, caption);
        knob->setSize (w, h);
        return knob;
    }

    // Writes the map's slot directly, without a learn. Channels count from 1 and each takes 128
    // slots, so channel 2, CC 7 lands in slot 135. The stored number is the parameter index plus
    // one, which keeps a link to parameter 0 distinct from a slot holding 0.
    void link (int channel, int cc, int target)
    {
        processor->midiMap->slots[(channel - 1) * 128 + cc] = target + 1;
    }

    // A left-button drag on the dial by (dx, dy) pixels, delivered as the framework delivers it:
    // to the dial, then to its listeners (the knob).
    void drag (Knob& knob, float dx, float dy,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto start = knob.slider.getLocalBounds().getCentre().toFloat();
        const auto end = start + juce::Point<float> (dx, dy);
        const auto down = mouse (knob.slider, start, mods);
        knob.slider.mouseDown (down);
        knob.mouseDown (down);
        // Four even steps, the last one exactly at the end point, so the whole distance has been
        // dragged before the button goes up. Each event carries the press position as its start.
        for (int step = 1; step <= 4; ++step)
            knob.slider.mouseDrag (
                mouse (knob.slider, start + (end - start) * ((float) step / 4.0f), mods, start));
        const auto up = mouse (knob.slider, end, mods, start);
        knob.slider.mouseUp (up);
        knob.mouseUp (up);
    }

    // Filling with the panel colour first lets translucent parts blend as they do in the window,
    // so pixels can be compared with palette colours laid over the panel.
    juce::Image onPanel (Knob& knob)
    {
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (palette().panel);
        knob.paintEntireComponent (g, false);
        return image;
    }

    // The ink of a rendered knob: pixels that differ clearly from the background.
    static juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Ink is judged by alpha alone, so the image must have a transparent background: with an
        // opaque fill, the whole area would count as ink. The result stays empty when nothing was
        // drawn, which the callers test for.
        juce::Rectangle<int> ink;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 40)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                        : ink.getUnion (juce::Rectangle<int> (x, y, 1, 1));
        return ink;
    }
};
} // namespace

// The expected rows fit one rule: free is the height less 18, the dial's side is the least of
// width - 10, free - 6 and 58, but not below 0, and the dial is centred in the width and in free.
// For 61 x 90, free is 72, the side is 51, and the offsets 5 and 10.5 become 5 and 10.
TEST_F (KnobTest, DialLayoutByKnobSize)
{
    const struct
    {
        int w, h;
        juce::Rectangle<int> dial;
    } rows[] = {
        { 40, 80, { 5, 16, 30, 30 } },    // width - 10 decides
        { 120, 120, { 31, 22, 58, 58 } }, // 58 at most
        { 64, 60, { 14, 3, 36, 36 } },    // free - 6 decides
        { 61, 90, { 5, 10, 51, 51 } },    // odd sizes truncate
        { 8, 12, { 4, -3, 0, 0 } },       // no room: an empty dial, no negative size
    };
    for (const auto& r : rows)
    {
        auto knob = make ("lowGain", "LOW", r.w, r.h);
        EXPECT_EQ (knob->slider.getBounds(), r.dial) << r.w << " x " << r.h;
        EXPECT_EQ (knob->textArea(), juce::Rectangle<int> (0, r.dial.getBottom() + 1, r.w, 16)) << r.w;
        // The badge hugs the top right corner and shrinks with the knob: at 120 wide it starts at
        // x = 86, at 8 wide it covers the full width from x = 0.
        EXPECT_EQ (knob->badgeArea(), juce::Rectangle<int> (r.w - juce::jmin (r.w, 34), 0,
                                                            juce::jmin (r.w, 34), juce::jmin (r.h, 12)));
    }
}

// The properties let other code find the parameter behind a component without knowing the Knob
// type. A range with values on both sides of zero is marked bipolar, one such as limGain's 0 to 24
// is not.
TEST_F (KnobTest, CarriesItsTargetAndRangeShape)
{
    const struct
    {
        const char* id;
        bool bipolar;
    } rows[] = { { "lowGain", true },     { "inputGain", true },   { "limGain", false },
                 { "compThresh", false }, { "limCeiling", false }, { "width", false } };
    for (const auto& r : rows)
    {
        auto knob = make (r.id, "X");
        EXPECT_EQ ((int) knob->getProperties()["midiTarget"], param (r.id).getParameterIndex()) << r.id;
        EXPECT_EQ (knob->getProperties()["quorParam"].toString(), r.id);
        EXPECT_EQ ((bool) knob->slider.getProperties()["bipolar"], r.bipolar) << r.id;
        EXPECT_EQ (knob->parameter, &param (r.id));
        EXPECT_EQ (knob->getNumChildComponents(), 1);
    }
    // Index 0 is a real target, so code reading this property must not take 0 to mean "none"; a
    // knob without a parameter carries -1.
    EXPECT_EQ ((int) make ("inputGain", "IN")->getProperties()["midiTarget"], 0);
    EXPECT_EQ (make ("lowGain", "LOW")->slider.getTooltip(), quor::master::getHelp ("lowGain"));
    EXPECT_TRUE (make ("lowGain", "LOW")->slider.getTooltip().isNotEmpty());
}

// Pins the order of precedence: a running learn for this parameter wins over the value, and the
// value wins over the caption.
TEST_F (KnobTest, TextFollowsHoverDragAndLearn)
{
    useSkin (Skin::quor);
    set ("lowGain", -4.5f);
    auto knob = make ("lowGain", "LOW");
    const auto& p = palette();
    const auto captionColour = quor::legible::reach (p.dim, p.panel, 5.0f);

    EXPECT_EQ (knob->shownText(), "LOW");
    EXPECT_EQ (knob->shownTextColour(), captionColour);

    // The event names the dial as its component although the knob receives it, as happens for a
    // listener. That is what separates hovering the dial from entering the knob's own area.
    knob->mouseEnter (mouse (knob->slider, { 5, 5 }));
    EXPECT_EQ (knob->shownText(), param ("lowGain").getCurrentValueAsText());
    EXPECT_EQ (knob->shownText(), "-4.5 dB");
    EXPECT_EQ (knob->shownTextColour(), p.text);
    knob->mouseExit (mouse (knob->slider, { 5, 5 }));
    EXPECT_EQ (knob->shownText(), "LOW");

    // Entering the knob outside the dial keeps the caption.
    knob->mouseEnter (mouse (*knob, { 1, 70 }));
    EXPECT_EQ (knob->shownText(), "LOW");

    // Learning another parameter leaves the text alone; learning this one asks for a control,
    // with or without the mouse over the dial.
    processor->midiMap->startLearn (param ("midGain").getParameterIndex());
    EXPECT_EQ (knob->shownText(), "LOW");
    processor->midiMap->startLearn (param ("lowGain").getParameterIndex());
    EXPECT_EQ (knob->shownText(), "MOVE A CONTROL");
    EXPECT_EQ (knob->shownTextColour(), p.accent);
    knob->mouseEnter (mouse (knob->slider, { 5, 5 }));
    EXPECT_EQ (knob->shownText(), "MOVE A CONTROL");
    // The mouse is still over the dial, so ending the learn brings back the value and not the
    // caption.
    processor->midiMap->cancelLearn();
    EXPECT_EQ (knob->shownText(), "-4.5 dB");
}

TEST_F (KnobTest, BadgeNamesTheFirstLinkInKeyOrder)
{
    useSkin (Skin::quor);
    auto knob = make ("lowGain", "LOW");
    const int index = param ("lowGain").getParameterIndex();
    const auto badge = knob->badgeArea();

    const auto badgeColour = palette().accent.withAlpha ((juce::uint8) 0xcc);
    EXPECT_EQ (knob->badgeText(), "");
    // A distance above 40 means no pixel in the badge area comes near the badge colour, so an
    // empty badge draws nothing there.
    EXPECT_GT (qdtest::closest (onPanel (*knob), badge, palette().panel.overlaidWith (badgeColour)), 40);

    // The links go in out of order on purpose. Channel 2, CC 7 is slot 135 and channel 1, CC 20 is
    // slot 20, so the badge must show CC20, neither the link made first nor the lowest CC number.
    // Slot 3 comes earlier still but belongs to another parameter and must be skipped.
    link (2, 7, index);
    link (1, 20, index);
    link (1, 3, param ("midGain").getParameterIndex());
    EXPECT_EQ (knob->badgeText(), "CC20");

    const auto withBadge = onPanel (*knob);
    EXPECT_LE (qdtest::closest (withBadge, badge, palette().panel.overlaidWith (badgeColour)), 12);
    // Right-aligned: the text's last column sits at the knob's right edge.
    const auto tail = badge.withTrimmedLeft (badge.getWidth() - 4);
    EXPECT_LE (qdtest::closest (withBadge, tail, palette().panel.overlaidWith (badgeColour)), 40);

    processor->midiMap->forget (index);
    EXPECT_EQ (knob->badgeText(), "");
}

// At 40 x 160 the dial ends at y = 86 and the text takes rows 87 to 102, leaving 57 rows below
// where a wrapped second line would show up.
TEST_F (KnobTest, LongTextStaysOnOneLine)
{
    auto knob = make ("lowGain", "A VERY LONG CAPTION THAT CANNOT FIT", 40, 160);
    const auto image = qdtest::render (*knob);
    const auto text = knob->textArea();
    const auto below = juce::Rectangle<int> (0, text.getBottom(), 40, 160 - text.getBottom());
    EXPECT_FALSE (inkBounds (image, text).isEmpty());
    EXPECT_TRUE (inkBounds (image, below).isEmpty()) << "wrapped to a second line";
}

TEST_F (KnobTest, DragIsOneUndoStepThatUndoRestores)
{
    auto knob = make ("compThresh", "THRESH");
    auto& p = param ("compThresh");
    GestureCounter gestures (p);
    // Pending parameter changes go into the state before the history is cleared. Otherwise they
    // could be recorded later and count as a step of the drag.
    processor->flushParameterState();
    processor->undoManager.clearUndoHistory();
    const float before = p.getValue();

    processor->undoManager.beginNewTransaction(); // as the editor does at every press
    // Rightward and upward movement add up: 40 + 15 = 55 pixels, and 55 / 220 is the 0.25 of the
    // normalised range expected below.
    drag (*knob, 40.0f, -15.0f);                  // 55 pixels of a 220-pixel travel
    // The drag has to reach the state tree before the undo manager can have a step to take back.
    processor->flushParameterState();

    EXPECT_NEAR (p.getValue(), before + 0.25f, 0.01f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_TRUE (processor->undoManager.canUndo());

    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_FLOAT_EQ (p.getValue(), before);
    EXPECT_FLOAT_EQ (value ("compThresh"), -18.0f);
    EXPECT_FALSE (processor->undoManager.canUndo()) << "the drag made more than one step";

    ASSERT_TRUE (processor->undoManager.redo());
    EXPECT_NEAR (p.getValue(), before + 0.25f, 0.01f);
}

// The drags build on each other. Half the travel from 0 gives 12 of 24; 500 pixels more would
// overshoot and stop at 24; 220 pixels back must then reach 0, which shows that the overshoot is
// not carried into the next drag.
TEST_F (KnobTest, FullTravelIsTwoHundredTwentyPixels)
{
    auto knob = make ("limGain", "GAIN");
    drag (*knob, 110.0f, 0.0f);
    EXPECT_NEAR (value ("limGain"), 12.0f, 0.15f);
    drag (*knob, 0.0f, -500.0f);
    EXPECT_FLOAT_EQ (value ("limGain"), 24.0f);
    drag (*knob, -220.0f, 0.0f);
    EXPECT_NEAR (value ("limGain"), 0.0f, 1.0e-4f);
}

// A press meant for the context menu must not start a drag, reset the value, open an automation
// gesture or switch the text to the value.
TEST_F (KnobTest, PopupClicksLeaveTheValueAlone)
{
    auto knob = make ("lowGain", "LOW");
    auto& p = param ("lowGain");
    GestureCounter gestures (p);
    for (auto mods : { right(), ctrlLeft() })
    {
        drag (*knob, 60.0f, -60.0f, mods);
        knob->slider.mouseDoubleClick (mouse (knob->slider, { 10, 10 }, mods));
        EXPECT_FLOAT_EQ (value ("lowGain"), 0.0f);
        EXPECT_FALSE (knob->showsValue());
    }
    EXPECT_EQ (gestures.begins, 0);
}

TEST_F (KnobTest, DoubleClickAndAltClickReturnToDefault)
{
    auto knob = make ("midQ", "Q");
    set ("midQ", 3.0f);
    knob->slider.mouseDoubleClick (mouse (knob->slider, { 10, 10 }));
    EXPECT_NEAR (value ("midQ"), 0.7f, 1.0e-4f);

    // The double click left the value at its default, so it is moved away again; otherwise the
    // alt-click check would pass without any reset.
    set ("midQ", 2.0f);
    const auto alt =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    knob->slider.mouseDown (mouse (knob->slider, { 10, 10 }, alt));
    knob->slider.mouseUp (mouse (knob->slider, { 10, 10 }, alt));
    EXPECT_NEAR (value ("midQ"), 0.7f, 1.0e-4f);
}

TEST_F (KnobTest, FollowsTheParameterFromElsewhere)
{
    auto knob = make ("width", "WIDTH");
    set ("width", 150.0f);
    EXPECT_DOUBLE_EQ (knob->slider.getValue(), 150.0);
    knob->mouseEnter (mouse (knob->slider, { 5, 5 }));
    EXPECT_EQ (knob->shownText(), "150 %");
}

TEST_F (KnobTest, UnknownParameterGivesAnInertKnob)
{
    juce::StringArray reported;
    std::unique_ptr<Knob> knob;
    {
        // The handler is replaced only while the knob is built, which is when the lookup happens.
        // Comparing the whole list afterwards also proves that the missing id was reported once,
        // not repeatedly.
        ParameterLookup::ScopedMissingHandler handler ([&] (const juce::String& id) { reported.add (id); });
        knob = make ("noSuchParam", "GHOST");
    }
    EXPECT_EQ (reported, juce::StringArray ("noSuchParam"));
    EXPECT_EQ (knob->parameter, nullptr);
    EXPECT_EQ (knob->attachment, nullptr);
    EXPECT_EQ ((int) knob->getProperties()["midiTarget"], -1);
    EXPECT_EQ (knob->getProperties()["quorParam"].toString(), "noSuchParam");
    EXPECT_FALSE (knob->slider.isEnabled());

    // Nothing a user does reaches a parameter, and it still draws its caption.
    const auto before = processor->makeStateTree();
    drag (*knob, 50.0f, -50.0f);
    knob->mouseEnter (mouse (knob->slider, { 5, 5 }));
    // Parameter 0 exists, so a knob that mistook "no parameter" for index 0 would now ask for a
    // control and show CC1.
    processor->midiMap->startLearn (0);
    link (1, 1, 0);
    EXPECT_EQ (knob->shownText(), "GHOST");
    EXPECT_EQ (knob->badgeText(), "");
    EXPECT_TRUE (processor->makeStateTree().isEquivalentTo (before));
    EXPECT_FALSE (inkBounds (qdtest::render (*knob), knob->textArea()).isEmpty());
}

TEST_F (KnobTest, SnapshotsInBothSkins)
{
    for (auto skin : { Skin::space, Skin::quor })
    {
        useSkin (skin);
        auto knob = make ("lowGain", "LOW");
        auto unipolar = make ("limGain", "GAIN");
        const int index = param ("lowGain").getParameterIndex();
        // The steps run in order on the same knob and their effects pile up: the hover lasts until
        // the exit in the fifth step, and the link made there stays through the learning and
        // disabled pictures.
        snapshotStrip (*knob, "knob",
                       { [&] { set ("lowGain", 0.0f); }, [&] { set ("lowGain", 7.5f); },
                         [&] { set ("lowGain", -9.0f); },
                         [&] {
                             knob->mouseEnter (mouse (knob->slider, { 5, 5 }));
                         },
                         [&]
                         {
                             knob->mouseExit (mouse (knob->slider, { 5, 5 }));
                             link (1, 74, index);
                         },
                         [&] { processor->midiMap->startLearn (index); },
                         [&]
                         {
                             processor->midiMap->cancelLearn();
                             knob->setEnabled (false);
                         } });
        snapshotStrip (*unipolar, "knob_unipolar",
                       { [&] { set ("limGain", 0.0f); }, [&] { set ("limGain", 6.0f); },
                         [&] { set ("limGain", 24.0f); } });

        // The bipolar arc grows from the top: at 0 dB nothing is lit on either side of it.
        set ("lowGain", 0.0f);
        // Undoes what the strip left behind. The link lives in the processor's map, so it would
        // otherwise also put a badge on the knob made for the next skin.
        knob->setEnabled (true);
        processor->midiMap->forgetAll();
        const auto flat = onPanel (*knob);
        set ("lowGain", 9.0f);
        const auto up = onPanel (*knob);
        const auto dial = knob->slider.getBounds();
        // The halves leave out six columns around the middle, where the arc starts. With a
        // 54-pixel dial, each half is 24 wide.
        const auto rightHalf = dial.withTrimmedLeft (dial.getWidth() / 2 + 3);
        const auto leftHalf = dial.withWidth (dial.getWidth() / 2 - 3);
        const auto accent = palette().accent;
        EXPECT_GT (qdtest::closest (flat, rightHalf, accent), 40);
        EXPECT_LE (qdtest::closest (up, rightHalf, accent), 40);
        EXPECT_GT (qdtest::closest (up, leftHalf, accent), 40);
    }
}

// A dial that DRIVE or automation turns repaints only itself (and its value text while that is
// shown), and is drawn as a kept image of its still parts with its moving parts over it: the
// picture must be the knob drawn straight, pixel for pixel, in both skins and at both scales.
TEST_F (KnobTest, ATurningDialIsDrawnAsItsStillPartsAndItsMovingParts)
{
    // Counts full paints of the knob itself; a dial refreshed without calling the knob's paint
    // leaves the count alone.
    struct CountingKnob : Knob
    {
        using Knob::Knob;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            Knob::paint (g);
        }
        int paints = 0;
    };
    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
    };
    const struct
    {
        const char* id;
        float lo, hi;
    } params[] = { { "lowGain", -12.0f, 12.0f }, { "limGain", 0.0f, 24.0f } };

    for (auto skin : { Skin::space, Skin::quor })
        for (const auto& p : params)
            for (bool hovered : { false, true })
                for (float scale : { 1.0f, 2.0f })
                {
                    useSkin (skin);
                    // Declared before the knobs so that the knobs are destroyed first and leave
                    // their parents while those still exist; the panels do not own them.
                    Panel kept, straight;
                    CountingKnob knob (*processor, p.id, "CAP");
                    Knob plain (*processor, p.id, "CAP");
                    for (auto [panel, k] :
                         { std::pair<Panel*, Knob*>{ &kept, &knob }, { &straight, &plain } })
                    {
                        panel->setBounds (0, 0, 80, 100);
                        panel->addAndMakeVisible (*k);
                        k->setBounds (7, 5, 66, 91);
                        if (hovered)
                            k->mouseEnter (mouse (k->slider, { 5, 5 }));
                    }
                    // The reference: drawn straight over its panel.
                    plain.setCachedComponentImage (nullptr);
                    // JUCE skips painting a parent behind an opaque child, so the flag is cleared
                    // to have the panel drawn under the reference.
                    plain.setOpaque (false);

                    qdtest::RepaintCounter asked (kept);
                    const auto dial = knob.slider.getBounds();
                    // The exact area expected in panel coordinates. The dial is (5, 8, 56, 56) in
                    // the knob, so a plain turn asks for (12, 13, 56, 56); with the text row
                    // joined in, it is (7, 13, 66, 73).
                    const auto asks = (hovered ? dial.getUnion (knob.textArea()) : dial) + knob.getPosition();
                    // Up, then back down over the same values: on the way down every still
                    // picture is kept already.
                    std::vector<float> values;
                    for (int i = 0; i <= 24; ++i)
                        values.push_back (p.lo + (p.hi - p.lo) * (float) i / 24.0f);
                    // Frames 0 to 24 go up and frames 25 to 46 come down. The descent stops at
                    // index 2 because the first two values were shown while the whole picture was
                    // still being drawn.
                    for (int i = 23; i >= 2; --i)
                        values.push_back (values[(size_t) i]);
                    // 0.51 lies between two of the 24 steps, so frame 0 is a real change and must
                    // ask for a repaint even if the parameter already stood at its lowest value.
                    // The repaint caused here is then discarded.
                    set (p.id, p.lo + (p.hi - p.lo) * 0.51f);
                    asked.take();
                    for (size_t frame = 0; frame < values.size(); ++frame)
                    {
                        // Paints on the way up fill the kept pictures and are allowed; only those
                        // from the first downward frame on are counted.
                        if (frame == 25)
                            knob.paints = 0;
                        set (p.id, values[frame]);
                        // Both knobs follow the same parameter. If one lagged behind, the pixel
                        // comparison would mean nothing, so the test stops here.
                        ASSERT_EQ (knob.slider.getValue(), plain.slider.getValue());
                        EXPECT_EQ (asked.area, asks) << p.id << " frame " << frame;
                        asked.take();
                        // Rendering also moves the kept image on, so it has to happen for the
                        // first two frames too, before they are left out of the comparison.
                        const auto a = qdtest::render (kept, scale), b = qdtest::render (straight, scale);
                        // The first two frames after rest draw the whole picture into its kept
                        // image, whose edges may round a level off; from then on it animates.
                        if (frame < 2)
                            continue;
                        int differing = 0;
                        for (int y = 0; y < a.getHeight(); ++y)
                            for (int x = 0; x < a.getWidth(); ++x)
                                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
                        EXPECT_EQ (differing, 0) << p.id << " skin " << (int) skin << " hovered " << hovered
                                                 << " frame " << frame << " scale " << scale;
                    }
                    // Without text that follows the value, the knob itself was not painted again
                    // (at one pixel per unit: at other scales it is drawn straight).
                    if (!hovered && scale == 1.0f)
                    {
                        EXPECT_EQ (knob.paints, 0) << p.id << " skin " << (int) skin << " scale " << scale;
                    }
                }
}
