/*
 * Checks the look of both skins by drawing into images in memory and reading pixels back, besides
 * plain checks of palettes, fonts and tooltip rectangles. The tests select a skin with useSkin
 * before they draw or ask for a skin's fonts, since the drawing code takes its colours and heading
 * font from the current skin. Small controls are drawn at four times their size so that thin
 * strokes fill whole pixels, and coordinates in those images are units times four. A small result
 * of closest means that a colour occurs in a rectangle, a large one that it doesn't. Several
 * images are also saved for a look by eye.
 */
#include "ui/look/LookAndFeel.h"

#include "tests/support/LookFixture.h"
#include "tests/support/Render.h"
#include "ui/look/IconKey.h"
#include "ui/look/Legible.h"
#include "ui/look/MasterSkinButton.h"

#include <gtest/gtest.h>

using quor::master::currentSkin;
using quor::master::getPalette;
using quor::master::Skin;
using LnF = quor::master::LookAndFeel;

namespace
{
class LookAndFeelTest : public qdtest::LookFixture<>
{
protected:
    juce::Image canvas (int w, int h, juce::Colour fill)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        // The temporary Graphics ends with this statement, so the fill is finished before the
        // image is returned.
        juce::Graphics (image).fillAll (fill);
        return image;
    }
};

struct PaletteRow
{
    // The order matters: the rows below are filled by position, and expectPalette lists the same
    // order again.
    juce::uint32 bg, panel, raised, well, face, divider, edge, dim, text, accent, accent2;
    bool glow;
};

void expectPalette (const quor::master::Palette& p, const PaletteRow& r)
{
    const juce::Colour got[] = { p.bg,   p.panel, p.raised, p.well,   p.face,   p.divider,
                                 p.edge, p.dim,   p.text,   p.accent, p.accent2 };
    const juce::uint32 want[] = { r.bg,   r.panel, r.raised, r.well,   r.face,   r.divider,
                                  r.edge, r.dim,   r.text,   r.accent, r.accent2 };
    // The index in the message counts in the order of the two arrays from 0, so "colour 7" is dim
    // and "colour 10" is accent2.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (got[i].getARGB(), want[i]) << "colour " << i;
    EXPECT_EQ (p.glow, r.glow);
}
} // namespace

TEST_F (LookAndFeelTest, PalettesOfBothSkins)
{
    const PaletteRow quor{ 0xff1a1917, 0xff201f1c, 0xff2c2b27, 0xff131211, 0xff242320, 0xff504f49,
                           0xff3a3934, 0xff77756b, 0xffefeee9, 0xffe55c2b, 0xffc8db45, false };
    const PaletteRow space{ 0xff05070b, 0xff0a0e15, 0xff1b2b38, 0xff03050a, 0xff0f1620, 0xff2a3c4e,
                            0xff1a2633, 0xff5f7a8f, 0xffdcf4ff, 0xff3ee6ff, 0xffb06cff, true };
    expectPalette (getPalette (Skin::quor), quor);
    expectPalette (getPalette (Skin::space), space);
    // A skin number outside the known ones falls back to the QUOR palette, above the range as well
    // as below it.
    expectPalette (getPalette (7), quor);
    expectPalette (getPalette (-1), quor);
    // The addresses are compared, not the colours: the number and the enum value must lead to the
    // same palette object.
    EXPECT_EQ (&getPalette (1), &getPalette (Skin::space));
}

TEST_F (LookAndFeelTest, SkinChangeRewritesFrameworkColours)
{
    // The colours that JUCE's own widgets look up are stored in the look and feel, so they have to
    // be written again at a skin change. Starting in QUOR makes sure that the SPACE values below
    // come from a real change and not from the initial state.
    useSkin (Skin::quor);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff131211u);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xffe55c2bu);

    useSkin (Skin::space);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff03050au);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff3ee6ffu);
    // One id for each further palette entry in use here: bg for windows, panel for alerts, raised
    // for the bubble outline.
    EXPECT_EQ (lnf.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xff05070bu);
    EXPECT_EQ (lnf.findColour (juce::AlertWindow::backgroundColourId).getARGB(), 0xff0a0e15u);
    EXPECT_EQ (lnf.findColour (juce::BubbleComponent::outlineColourId).getARGB(), 0xff1b2b38u);

    // A menu drawn after the change shows the new well and its outline.
    auto menu = canvas (60, 40, juce::Colours::magenta);
    {
        juce::Graphics g (menu);
        lnf.drawPopupMenuBackground (g, 60, 40);
    }
    EXPECT_COLOUR_NEAR (menu.getPixelAt (30, 20), juce::Colour (0xff03050a), 0);
    // Column 0 lies on the outline and column 30 in the middle of the fill, so equal pixels would
    // mean that no outline was drawn.
    EXPECT_NE (menu.getPixelAt (0, 20), menu.getPixelAt (30, 20));
}

TEST_F (LookAndFeelTest, FontHeights)
{
    useSkin (Skin::space);
    const struct
    {
        // Text is at least 14 high in both skins. A QUOR heading follows the same rule, while a
        // SPACE heading is 0.72 of the asked size with a lower floor: 20 gives 14.4 and 13.9 gives
        // 10.008, but 12 would give 8.64 and is held at 8.658009.
        float size, font, headingSpace, headingQuor;
    } rows[] = {
        { 0.0f, 14.0f, 8.658009f, 14.0f },  { 11.0f, 14.0f, 8.658009f, 14.0f },
        { 12.0f, 14.0f, 8.658009f, 14.0f }, { 13.9f, 14.0f, 10.008f, 14.0f },
        { 20.0f, 20.0f, 14.4f, 20.0f },     { 22.0f, 22.0f, 15.84f, 22.0f },
    };
    for (const auto& r : rows)
    {
        // The first row asks for this in SPACE and the later ones in the QUOR left by the row
        // before, so the result must not depend on the skin.
        EXPECT_NEAR (LnF::font (r.size).getHeight(), r.font, 1.0e-4f) << r.size;
        useSkin (Skin::space);
        EXPECT_NEAR (LnF::heading (r.size).getHeight(), r.headingSpace, 1.0e-4f) << r.size;
        useSkin (Skin::quor);
        EXPECT_NEAR (LnF::heading (r.size).getHeight(), r.headingQuor, 1.0e-4f) << r.size;
    }
    // The loop ended in QUOR. Text has this spacing there, and the SPACE heading below is set
    // three times as wide.
    EXPECT_NEAR (LnF::font (12.5f).getExtraKerningFactor(), 0.06f, 1.0e-6f);
    useSkin (Skin::space);
    EXPECT_NEAR (LnF::heading (12.5f).getExtraKerningFactor(), 0.18f, 1.0e-6f);
}

TEST_F (LookAndFeelTest, TextAndHeadingUseTheEmbeddedTypefaces)
{
    // Without the look and feel the default face is a system font; with it, the embedded Saira.
    ASSERT_NE (lnf.saira, nullptr);
    EXPECT_EQ (lnf.saira->getName(), "Saira Condensed");
    EXPECT_EQ (lnf.saira->getStyle(), "SemiBold");

    useSkin (Skin::quor);
    for (auto font : { LnF::font (12.5f), LnF::heading (22.0f), lnf.getPopupMenuFont() })
    {
        // Comparing pointers proves that the embedded face itself is used; an installed font of
        // the same name would pass a check of the name alone.
        EXPECT_EQ (font.getTypefacePtr().get(), lnf.saira.get());
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Saira Condensed");
    }

    useSkin (Skin::space);
    const auto heading = LnF::heading (22.0f);
    EXPECT_EQ (heading.getTypefacePtr()->getName(), "Syncopate");
    EXPECT_EQ (heading.getTypefacePtr()->getStyle(), "Bold");
    // Two sizes share one typeface object, since the height belongs to the font and not to the
    // face.
    EXPECT_EQ (LnF::heading (11.0f).getTypefacePtr().get(), heading.getTypefacePtr().get()) << "made once";

    // The system's fallback face measures the title differently.
    const juce::String title ("QUOR DAZURE");
    const juce::Font fallback (juce::Font::getDefaultSansSerifFontName(), 22.0f, juce::Font::plain);
    // JUCE asks the default look and feel for the typeface of a font, so lnf has to step aside
    // while the system face is measured.
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
    // Faces already found stay in JUCE's cache. Without clearing it here, and again after lnf is
    // back, a lookup could return the face chosen under the other look and feel.
    juce::Typeface::clearTypefaceCache();
    const float fallbackWidth = fallback.getStringWidthFloat (title);
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lnf);
    juce::Typeface::clearTypefaceCache();
    // QUOR keeps a heading of 22 at 22, the height of the fallback font. In SPACE it would shrink
    // to 15.84, and the widths would differ for that reason alone.
    useSkin (Skin::quor);
    EXPECT_GT (std::abs (LnF::heading (22.0f).getStringWidthFloat (title) - fallbackWidth), 5.0f);
}

TEST_F (LookAndFeelTest, NonAsciiTitlesStayIntact)
{
    useSkin (Skin::quor);
    const auto title = juce::String::fromUTF8 ("SPECTRUM  \xc2\xb7  LOUDNESS");
    // 8 letters, 2 spaces, the dot, 2 spaces and 8 letters make 21. The dot takes two bytes in
    // UTF-8, so reading the bytes one by one would give 22 and break the index 10 below.
    ASSERT_EQ (title.length(), 21);
    EXPECT_EQ (title[10], (juce::juce_wchar) 0xb7);
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");
    ASSERT_EQ (dash.length(), 1);
    EXPECT_EQ (dash[0], (juce::juce_wchar) 0x2014);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (LnF::font (13.5f), title, 0.0f, 0.0f);
    // One glyph for each character, spaces included: nothing was dropped or split on the way to
    // the font.
    EXPECT_EQ (glyphs.getNumGlyphs(), 21);
    // The middle dot has its own narrow glyph in Saira, not a missing-glyph box.
    const float dotWidth = LnF::font (13.5f).getStringWidthFloat (title.substring (10, 11));
    EXPECT_GT (dotWidth, 1.0f);
    EXPECT_LT (dotWidth, LnF::font (13.5f).getStringWidthFloat ("M"));
}

TEST_F (LookAndFeelTest, PanelsOfBothSkins)
{
    // The panel covers x 20 to 320 and y 20 to 220. The points below are chosen from that: (170,
    // 20) is the middle of the top edge, (20, 120) lies on the left edge, and (10, 10) is outside
    // and must keep the background.
    const juce::Rectangle<float> area (20.0f, 20.0f, 300.0f, 200.0f);
    const auto title = juce::String::fromUTF8 ("SPECTRUM  \xc2\xb7  LOUDNESS");

    // QUOR: solid panel fill, raised outline, dim-but-legible title.
    useSkin (Skin::quor);
    auto quor = canvas (340, 240, getPalette (Skin::quor).bg);
    {
        juce::Graphics g (quor);
        LnF::drawPanel (g, area, 8.0f, title);
    }
    qdtest::save (quor, "panel-quor");
    EXPECT_COLOUR_NEAR (quor.getPixelAt (170, 150), juce::Colour (0xff201f1c), 0);
    EXPECT_COLOUR_NEAR (quor.getPixelAt (170, 20), juce::Colour (0xff2c2b27), 0);
    EXPECT_COLOUR_NEAR (quor.getPixelAt (20, 120), juce::Colour (0xff2c2b27), 0);
    EXPECT_COLOUR_NEAR (quor.getPixelAt (10, 10), juce::Colour (0xff1a1917), 0);
    // The title isn't drawn in plain dim, which is too weak on the panel, but in dim raised to a
    // contrast of 5. The distance of 8 leaves room for the smoothed edges of the letters.
    const auto quorTitle = quor::legible::reach (juce::Colour (0xff77756b), juce::Colour (0xff201f1c), 5.0f);
    EXPECT_LE (qdtest::closest (quor, { 36, 30, 200, 22 }, quorTitle), 8);

    // SPACE: translucent gradient from the brightened panel to the well, accent brackets.
    useSkin (Skin::space);
    auto space = canvas (340, 240, getPalette (Skin::space).bg);
    {
        juce::Graphics g (space);
        LnF::drawPanel (g, area, 8.0f, title);
    }
    // The alpha 0xeb is about 0.92, so a little of the background shows through: at the top, red
    // is 23 * 0.92 + 5 * 0.08, about 22. The sampled rows lie two pixels inside the edges, clear
    // of the outline.
    qdtest::save (space, "panel-space");
    // Top: panel brightened by 0.06 = (23, 27, 34) at alpha 0xeb over bg (5, 7, 11).
    EXPECT_COLOUR_NEAR (space.getPixelAt (170, 22), juce::Colour (22, 25, 32), 2);
    // Bottom: well (3, 5, 10) at alpha 0xeb over bg.
    EXPECT_COLOUR_NEAR (space.getPixelAt (170, 218), juce::Colour (3, 5, 10), 2);
    // Corner bracket arm in accent (0xa6) against the faint 0x24 outline between the brackets.
    const auto bracket = space.getPixelAt (26, 20);
    const auto plainEdge = space.getPixelAt (170, 20);
    // Green separates the two well because the accent has 230 of it: at alpha 0xa6 the bracket
    // gets about 150 from the accent alone.
    EXPECT_GT (bracket.getGreen(), 130) << qdtest::hex (bracket);
    EXPECT_LT (plainEdge.getGreen(), 60) << qdtest::hex (plainEdge);
    // The accent square before the title.
    EXPECT_COLOUR_NEAR (space.getPixelAt (37, 40), juce::Colour (0xff3ee6ff), 0);
}

namespace
{
// Every button style in its four states, icon keys, sliders and knobs, on a panel: the
// picture to look at after a change of the drawing. Rows of 40 units per style.
juce::Image drawSheet (LnF& lnf)
{
    const auto& p = getPalette (currentSkin());
    juce::Image image (juce::Image::ARGB, 2 * 560, 2 * 330, true);
    juce::Graphics g (image);
    // From here on all positions are in units of a 560 by 330 sheet, and a pixel of the image is
    // half a unit.
    g.addTransform (juce::AffineTransform::scale (2.0f));
    g.fillAll (p.bg);
    LnF::drawPanel (g, { 10.0f, 10.0f, 540.0f, 310.0f }, 10.0f, "CONTROLS");

    const char* styles[] = { "pill", "acid", "tab", "icon", "preset" };
    // Declared before the buttons so that it outlives them; each button leaves its parent when it
    // is destroyed at the end of a round.
    juce::Component parent;
    for (int row = 0; row < 5; ++row)
        for (int state = 0; state < 4; ++state)
        {
            juce::TextButton b (row == 3 ? "<" : row == 4 ? "Default (Flat)" : "LEVEL MATCH");
            b.getProperties().set ("style", styles[row]);
            b.setSize (row == 3 ? 26 : 100, row == 2 ? 36 : 24);
            b.setToggleState (state == 2, juce::dontSendNotification);
            parent.addAndMakeVisible (b);
            // States are 0 idle, 1 hovered, 2 toggled and 3 disabled. A component counts as
            // disabled when its parent is, and the other rounds switch the parent on again.
            parent.setEnabled (state != 3);
            // setOrigin moves relative to the current origin, so without restoring the state after
            // each button the offsets would add up.
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (30 + 110 * state, 40 + 40 * row);
            // Hover is passed in as an argument, so no mouse is needed and the button doesn't have
            // to be on screen.
            lnf.drawButtonBackground (g, b, {}, state == 1, false);
            lnf.drawButtonText (g, b, state == 1, false);
        }

    int x = 30;
    for (int icon = 1; icon <= 6; ++icon)
        for (int state = 0; state < 2; ++state)
        {
            quor::master::ui::IconKey key (icon, "key");
            key.setSize (24, 26);
            key.setToggleState (state == 1, juce::dontSendNotification);
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (x, 245);
            key.paintButton (g, false, false);
            x += 26;
        }
    MasterSkinButton skin ("skin");
    skin.setSize (26, 26);
    {
        juce::Graphics::ScopedSaveState save (g);
        // Twelve keys of 26 units have moved x from 30 to 342, so this button starts at 348, with
        // a small gap after the last key.
        g.setOrigin (x + 6, 245);
        skin.paintButton (g, true, false);
    }

    juce::Slider linear, bipolar;
    linear.setRange (0.0, 1.0);
    bipolar.setRange (-12.0, 12.0);
    lnf.drawLinearSlider (g, 30, 280, 140, 20, 130.0f, 0, 0, juce::Slider::LinearHorizontal, linear);
    // The position is an x coordinate, not a value: the track runs from 190 to 330 with its middle
    // at 260, so 220 shows a value below zero.
    lnf.drawLinearSlider (g, 190, 280, 140, 20, 220.0f, 0, 0, juce::Slider::LinearHorizontal, bipolar);

    juce::Slider knob;
    knob.setSize (60, 60);
    // These are proportions of the sweep in spite of the name: 0.3 stands for -2.4 + 0.3 * 4.8 =
    // -0.96 rad, left of the top.
    const float angles[] = { 0.3f, 0.75f };
    for (int i = 0; i < 2; ++i)
        lnf.drawRotarySlider (g, 380 + 75 * i, 250, 60, 60, angles[i], -2.4f, 2.4f, knob);
    return image;
}
} // namespace

TEST_F (LookAndFeelTest, ButtonStyles)
{
    for (auto skin : { Skin::quor, Skin::space })
    {
        useSkin (skin);
        const auto sheet = drawSheet (lnf);
        qdtest::save (sheet, skin == Skin::quor ? "controls-quor" : "controls-space");
        // Only the lit tab (third column) carries the accent underline.
        const auto& p = getPalette (skin);
        // The lit tab starts at 30 + 2 * 110 = 250 and is 100 wide, so units 294 to 306 are its
        // middle. Its top is at 40 + 2 * 40 = 120, and 153 to 155 lies just above its bottom edge
        // at 156. The factor 2 turns units into pixels. The next check looks at the same strip of
        // the idle tab in the first column.
        EXPECT_LE (qdtest::closest (sheet, { 2 * (30 + 220 + 44), 2 * (40 + 80 + 33), 24, 4 }, p.accent), 4);
        EXPECT_GT (qdtest::closest (sheet, { 2 * (30 + 44), 2 * (40 + 80 + 33), 24, 4 }, p.accent), 60);
    }

    // Buttons drawn four times magnified so glyph stems cover whole pixels.
    auto draw = [this] (juce::TextButton& b, bool hover, bool toggled)
    {
        b.setToggleState (toggled, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, b.getWidth() * 4, b.getHeight() * 4, true);
        juce::Graphics g (image);
        // The panel colour is the ground against which the disabled text colour is worked out at
        // the end of this test, so the two have to agree.
        g.fillAll (getPalette (currentSkin()).panel);
        g.addTransform (juce::AffineTransform::scale (4.0f));
        lnf.drawButtonBackground (g, b, {}, hover, false);
        lnf.drawButtonText (g, b, hover, false);
        return image;
    };

    juce::TextButton pill ("SAVE"), acid ("BYPASS");
    pill.setSize (50, 24);
    acid.setSize (60, 24);
    acid.getProperties().set ("style", "acid");

    // QUOR lights a pill with a solid accent fill and dark text; "acid" uses accent2.
    useSkin (Skin::quor);
    auto lit = draw (pill, false, true);
    // Six units from the left at half height is inside the fill but before the first letter.
    EXPECT_COLOUR_NEAR (lit.getPixelAt (4 * 6, 4 * 12), juce::Colour (0xffe55c2b), 0);
    EXPECT_LE (qdtest::closest (lit, { 40, 20, 120, 56 }, juce::Colour (0xff131211)), 12);
    auto litAcid = draw (acid, false, true);
    EXPECT_COLOUR_NEAR (litAcid.getPixelAt (4 * 6, 4 * 12), juce::Colour (0xffc8db45), 0);

    // SPACE lights the acid pill in accent2 outline and text.
    useSkin (Skin::space);
    auto glowAcid = draw (acid, false, true);
    EXPECT_LE (qdtest::closest (glowAcid, { 60, 20, 120, 56 }, juce::Colour (0xffb06cff)), 12);

    // A disabled, hovered pill shows the disabled colour, not the hover text colour.
    useSkin (Skin::quor);
    juce::Component parent;
    parent.addAndMakeVisible (pill);
    // Disabling the parent is enough, and it leaves the pill's own flag alone.
    parent.setEnabled (false);
    auto disabled = draw (pill, true, false);
    const auto& p = getPalette (Skin::quor);
    EXPECT_GT (qdtest::closest (disabled, { 0, 0, 200, 96 }, p.text), 60);
    // Mixing dim 35 % towards the panel gives about (88, 87, 79), a contrast of only about 2.3 on
    // the panel. The next line therefore raises it to 3, and the pill must show that raised
    // colour.
    auto disabledColour = p.dim.interpolatedWith (p.panel, 0.35f);
    disabledColour = quor::legible::reach (disabledColour, p.panel, 3.0f);
    EXPECT_LE (qdtest::closest (disabled, { 40, 20, 120, 56 }, disabledColour), 12);
}

TEST_F (LookAndFeelTest, RotaryTicksAndArcs)
{
    useSkin (Skin::space);
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // The odd size puts the centre at 30.5, which becomes the whole pixel 122 at four times the
    // size, so the middle tick can be read at one column.
    knob.setSize (61, 61);

    auto draw = [this, &knob] (float proportion)
    {
        juce::Image image (juce::Image::ARGB, 61 * 4, 61 * 4, true);
        juce::Graphics g (image);
        g.fillAll (getPalette (currentSkin()).bg);
        g.addTransform (juce::AffineTransform::scale (4.0f));
        lnf.drawRotarySlider (g, 0, 0, 61, 61, proportion, -2.4f, 2.4f, knob);
        return image;
    };

    // Big knob (57 across), bipolar, at its middle: only the middle tick (straight up) is lit.
    knob.getProperties().set ("bipolar", true);
    auto middle = draw (0.5f);
    const auto lit = juce::Colour (0xff3ee6ff);
    EXPECT_LE (qdtest::distance (middle.getPixelAt (122, 19), lit), 40)
        << qdtest::hex (middle.getPixelAt (122, 19));
    // Its neighbours, 4.8 / 36 rad either side, stay dark.
    for (int x : { 108, 136 })
        EXPECT_GT (qdtest::distance (middle.getPixelAt (x, 19), lit), 120)
            << qdtest::hex (middle.getPixelAt (x, 19));

    // Unipolar at the top: the first tick (lower left) is lit, the track arc carries the value.
    knob.getProperties().remove ("bipolar");
    auto full = draw (1.0f);
    auto empty = draw (0.0f);
    qdtest::save (full, "knob-space-full");
    // Angles count clockwise from straight up, hence sine for x and minus cosine for y. For -2.4
    // rad this gives about (13.6, 48.9), lower left, or pixel (54, 196).
    const juce::Point<float> firstTick (30.5f + 25.0f * std::sin (-2.4f), 30.5f - 25.0f * std::cos (-2.4f));
    const auto at = (firstTick * 4.0f).roundToInt();
    // The 3 by 3 square takes up the rounding of the tick's position to whole pixels.
    EXPECT_LE (qdtest::closest (full, juce::Rectangle<int> (3, 3).withCentre (at), lit), 40);
    EXPECT_LE (qdtest::closest (empty, juce::Rectangle<int> (3, 3).withCentre (at), lit), 40)
        << "the start tick is always within the span";

    // QUOR: value arc in accent along the track at radius R - 1.5.
    useSkin (Skin::quor);
    auto plain = draw (1.0f);
    qdtest::save (plain, "knob-quor-full");
    // The knob is 57 across, so R is 28.5 and the track lies 27 units from the centre. Straight up
    // is half the sweep: the value arc covers this point at 1.0, while at 0.0 the bare track in
    // the edge colour shows there.
    const juce::Point<float> onTrack (30.5f, 30.5f - 27.0f);
    EXPECT_LE (qdtest::closest (plain, juce::Rectangle<int> (5, 5).withCentre ((onTrack * 4.0f).roundToInt()),
                                juce::Colour (0xffe55c2b)),
               4);
    auto plainEmpty = draw (0.0f);
    EXPECT_LE (qdtest::closest (plainEmpty,
                                juce::Rectangle<int> (5, 5).withCentre ((onTrack * 4.0f).roundToInt()),
                                juce::Colour (0xff3a3934)),
               4);
}

TEST_F (LookAndFeelTest, TooltipBounds)
{
    useSkin (Skin::space);
    const juce::Rectangle<int> area (0, 0, 1000, 640);
    const juce::String tip (
        "RESET: choose what to reset (SOUND ONLY, ALL BUT THE TARGET, EVERYTHING, or module by "
        "module). Everything else stays; UNDO takes it back.");

    const auto topLeft = lnf.getTooltipBounds (tip, { 10, 10 }, area);
    // Away from the edges the tip sits 16 right of and 20 below the pointer: 10 + 16 = 26 and 10 +
    // 20 = 30.
    EXPECT_EQ (topLeft.getPosition(), juce::Point<int> (26, 30));
    EXPECT_LE (topLeft.getWidth(), 322);
    // The limit of 44 separates one line from several: this long tip must be higher, and the short
    // one further down must stay lower.
    EXPECT_GT (topLeft.getHeight(), 16 + 2 * 14) << "a long tip wraps";

    // Bottom right: above and to the left of the pointer, inside the area.
    const auto bottomRight = lnf.getTooltipBounds (tip, { 995, 635 }, area);
    // With no room to the right or below, the tip changes sides and keeps 12 and 8 units away from
    // the pointer.
    EXPECT_EQ (bottomRight.getRight(), 995 - 12);
    EXPECT_EQ (bottomRight.getBottom(), 635 - 8);
    EXPECT_TRUE (area.contains (bottomRight));

    // Near the left edge but right of nothing: pushed back inside the area.
    const auto pushed = lnf.getTooltipBounds (tip, { 990, 5 }, { 700, 0, 300, 640 });
    EXPECT_TRUE (juce::Rectangle<int> (700, 0, 300, 640).contains (pushed));
    EXPECT_EQ (pushed.getY(), 25);

    // A short tip stays on one line.
    const auto shortTip = lnf.getTooltipBounds ("UNDO (cmd-Z)", { 10, 10 }, area);
    EXPECT_LT (shortTip.getHeight(), 16 + 2 * 14);

    juce::Image image (juce::Image::ARGB, topLeft.getWidth(), topLeft.getHeight(), true);
    {
        juce::Graphics g (image);
        lnf.drawTooltip (g, tip, topLeft.getWidth(), topLeft.getHeight());
    }
    qdtest::save (image, "tooltip-space");
    // The border is cut off so that just the text can match. The wide tolerance is needed because
    // this image isn't magnified and thin strokes don't reach their full colour.
    EXPECT_LE (qdtest::closest (image, image.getBounds().reduced (8), juce::Colour (0xffdcf4ff)), 40);
}

TEST_F (LookAndFeelTest, IconKeyStates)
{
    quor::master::ui::IconKey key (quor::master::ui::IconKey::midi, "MIDI");
    key.setSize (24, 26);
    // The one string given to the constructor serves as tooltip and as component name.
    EXPECT_EQ (key.getTooltip(), "MIDI");
    EXPECT_EQ (key.getName(), "MIDI");

    auto paint = [&key]
    {
        juce::Image image (juce::Image::ARGB, 24 * 4, 26 * 4, true);
        juce::Graphics g (image);
        g.fillAll (getPalette (currentSkin()).bg);
        g.addTransform (juce::AffineTransform::scale (4.0f));
        key.paintButton (g, false, false);
        return image;
    };

    useSkin (Skin::quor);
    const auto& p = getPalette (Skin::quor);
    auto idle = paint();
    // This point lies near the left edge at half height, beside the icon. An idle key draws no
    // background of its own, so the fill must be untouched.
    EXPECT_COLOUR_NEAR (idle.getPixelAt (4 * 3, 4 * 13), p.bg, 0);
    EXPECT_LE (qdtest::closest (idle, idle.getBounds(), p.dim), 3);

    // Toggled on (a MIDI learn waits): accent background and accent ink.
    key.setToggleState (true, juce::dontSendNotification);
    auto on = paint();
    // An alpha of 0x33 is one fifth, so the expected colour is about (67, 38, 27): red is 229 *
    // 0.2 + 26 * 0.8.
    EXPECT_COLOUR_NEAR (on.getPixelAt (4 * 3, 4 * 13),
                        p.bg.overlaidWith (p.accent.withAlpha ((juce::uint8) 0x33)), 1);
    EXPECT_LE (qdtest::closest (on, on.getBounds(), p.accent), 3);

    // Disabled and toggled: still the background, but translucent dim ink, never accent.
    juce::Component parent;
    parent.addAndMakeVisible (key);
    parent.setEnabled (false);
    auto off = paint();
    EXPECT_COLOUR_NEAR (off.getPixelAt (4 * 3, 4 * 13), on.getPixelAt (4 * 3, 4 * 13), 0);
    // The background is tinted with accent even here, so the limit has to tell that faint tint
    // from full accent ink.
    EXPECT_GT (qdtest::closest (off, off.getBounds(), p.accent), 40);
}

// Menu headings are grey captions too: they keep the contrast rule on the menu's well.
TEST_F (LookAndFeelTest, MenuHeadingsKeepTheContrastRule)
{
    for (auto skin : { Skin::quor, Skin::space })
    {
        useSkin (skin);
        // Both colours are read after useSkin, which rewrites them; values fetched earlier would
        // belong to the skin before.
        const auto heading = lnf.findColour (juce::PopupMenu::headerTextColourId);
        const auto well = lnf.findColour (juce::PopupMenu::backgroundColourId);
        EXPECT_GE (quor::legible::contrast (heading, well), 5.0f)
            << (int) skin << " " << qdtest::hex (heading);
        // Still the skin's grey, walked no further than needed.
        EXPECT_EQ (heading, quor::legible::reach (palette().dim, well, 5.0f));
    }
}
