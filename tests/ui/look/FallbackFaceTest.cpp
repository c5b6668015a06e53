// Text in scripts the embedded faces lack (CJK, symbols) is drawn from a system face that has
// the glyphs; text the embedded faces have is laid out exactly as by them alone.
#include "ui/look/FallbackFace.h"

#include "tests/support/Render.h"
#include "tests/support/ScopedLook.h"
#include "ui/look/LookAndFeel.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace
{
using quor::master::FallbackFace;
using LnF = quor::master::LookAndFeel;

juce::Image draw (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 160, 48, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, image.getBounds(), juce::Justification::centred, false);
    return image;
}

int inked (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0x40 ? 1 : 0;
    return n;
}

juce::Typeface::Ptr bareSaira()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::SairaCondensedSemiBold_ttf,
                                                    (size_t) BinaryData::SairaCondensedSemiBold_ttfSize);
}
} // namespace

TEST (FallbackFace, TextTheEmbeddedFaceHasIsLaidOutByItAlone)
{
    auto saira = bareSaira();
    FallbackFace face (saira);
    EXPECT_EQ (face.getName(), saira->getName());
    EXPECT_EQ (face.getStyle(), saira->getStyle());
    for (const auto& text :
         { juce::String ("QUOR DAZURE  |  PRESET LOADED  AVa Tw"),
           juce::String::fromUTF8 ("SPECTRUM  \xc2\xb7  LOUDNESS \xe2\x80\x94 -14.0 LUFS") })
    {
        EXPECT_TRUE (face.covers (text)) << text;
        juce::Array<int> glyphs, bareGlyphs;
        juce::Array<float> offsets, bareOffsets;
        face.getGlyphPositions (text, glyphs, offsets);
        saira->getGlyphPositions (text, bareGlyphs, bareOffsets);
        EXPECT_EQ (glyphs, bareGlyphs) << text;
        EXPECT_EQ (offsets, bareOffsets) << text; // kerning included
        EXPECT_EQ (face.getStringWidth (text), saira->getStringWidth (text));
    }
}

// A character the embedded face lacks is drawn as that face's box: every such character looks
// the same. Borrowed from a system face, each looks like itself, and the Latin part of a mixed
// name is still Saira's.
TEST (FallbackFace, CjkAndSymbolsAreDrawnFromASystemFace)
{
    qdtest::ScopedLook look (1);
    auto saira = bareSaira();
    FallbackFace face (saira);
    const auto cjk = juce::String::fromUTF8 ("\xe5\xa4\x9c\xe3\x81\xae\xed\x95\x9c"); // 夜の한
    const auto star = juce::String::fromUTF8 ("\xe2\x98\x85");                        // ★
    for (auto c : { cjk[0], cjk[1], cjk[2], star[0] })
    {
        EXPECT_FALSE (face.covers (juce::String::charToString (c))) << (int) c;
        EXPECT_TRUE (face.borrowedFamily (c).isNotEmpty()) << "no installed face draws " << (int) c;
    }
    EXPECT_EQ (face.borrowedFamily ('A'), "");

    const auto font = LnF::font (28.0f);
    ASSERT_EQ (font.getTypefacePtr().get(), look.look.saira.get());
    const juce::Font bare (saira);
    const auto boxA = draw (bare.withHeight (28.0f), cjk.substring (0, 1));
    const auto boxB = draw (bare.withHeight (28.0f), cjk.substring (1, 2));
    ASSERT_EQ (qdtest::differingPixels (boxA, boxB, boxA.getBounds()), 0) << "the embedded face has them now";

    juce::Image shapes[4];
    for (int i = 0; i < 4; ++i)
    {
        shapes[i] = draw (font, i < 3 ? cjk.substring (i, i + 1) : star);
        EXPECT_GT (inked (shapes[i]), 20) << i;
        EXPECT_GT (qdtest::differingPixels (shapes[i], boxA, boxA.getBounds()), 20) << i << " is still a box";
        for (int j = 0; j < i; ++j)
            EXPECT_GT (qdtest::differingPixels (shapes[i], shapes[j], boxA.getBounds()), 20) << i << " " << j;
    }

    // A mixed name: "Mix " keeps Saira's glyphs and advances; the rest is borrowed.
    const auto mixed = "Mix " + cjk;
    juce::Array<int> glyphs, bareGlyphs;
    juce::Array<float> offsets, bareOffsets;
    face.getGlyphPositions (mixed, glyphs, offsets);
    saira->getGlyphPositions ("Mix ", bareGlyphs, bareOffsets);
    ASSERT_EQ (glyphs.size(), mixed.length());
    ASSERT_EQ (offsets.size(), mixed.length() + 1);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (glyphs[i], bareGlyphs[i]);
        EXPECT_FLOAT_EQ (offsets[i + 1], bareOffsets[i + 1]);
    }
    for (int i = 4; i < mixed.length(); ++i)
    {
        EXPECT_NE (glyphs[i], (int) mixed[i]) << "borrowed glyphs are numbered apart";
        EXPECT_GT (offsets[i + 1], offsets[i]);
        juce::Path path;
        EXPECT_TRUE (face.getOutlineForGlyph (glyphs[i], path));
        EXPECT_FALSE (path.isEmpty());
    }
    EXPECT_NEAR (face.getStringWidth (mixed), offsets.getLast(), 1.0e-4f);
}

// A preset name in a script Saira lacks, on the header's preset button, in both skins.
TEST (FallbackFace, APresetNameInTheHeaderShowsItsOwnGlyphs)
{
    const auto name = juce::String::fromUTF8 ("\xe5\xa4\x9c\xe3\x81\xae\xe3\x83\x9e\xe3\x82\xb9\xe3\x82\xbf"
                                              "\xe3\x83\xbc Loud \xe2\x98\x85 \xed\x95\x9c\xea\xb8\x80");
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        juce::Component header;
        header.setSize (420, 44);
        juce::TextButton button (name);
        button.getProperties().set ("style", "preset");
        header.addAndMakeVisible (button);
        button.setBounds (10, 6, 400, 32);
        struct Backdrop : juce::Component
        {
            void paint (juce::Graphics& g) override
            {
                g.fillAll (quor::master::getPalette (quor::master::currentSkin()).bg);
            }
        } backdrop;
        backdrop.setBounds (header.getLocalBounds());
        header.addAndMakeVisible (backdrop);
        backdrop.toBack();
        const auto image = qdtest::render (header);
        qdtest::save (image, "preset-name-cjk-" + look.name (skin));
        // The whole name fits its button.
        EXPECT_LE (LnF::font (16.5f).getStringWidthFloat (name), (float) button.getWidth());
    }
}

// The framework keeps laid-out text across look and feel objects (the editor is made anew on a
// reset): a borrowed glyph laid out under one look is drawn by the next one all the same.
TEST (FallbackFace, TextLaidOutUnderAnEarlierLookStillDraws)
{
    const auto text = juce::String::fromUTF8 ("\xe2\x98\x85 \xe5\xa4\x9c A");
    juce::Image drawn[2];
    for (auto& image : drawn)
    {
        qdtest::ScopedLook look (1);
        image = draw (LnF::font (26.5f), text);
    }
    EXPECT_GT (inked (drawn[0]), 150);
    EXPECT_EQ (qdtest::differingPixels (drawn[0], drawn[1], drawn[0].getBounds()), 0);
}
