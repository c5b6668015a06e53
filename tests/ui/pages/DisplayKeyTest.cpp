/*
 * Drives a two-half selector key with made-up mouse events and off-screen renders, without opening
 * a window. The click test checks which index reaches onChange and that the key leaves its own
 * selection alone, so the owner has to store the new choice. The two drawing tests switch the
 * global skin, reapply the colours and then compare pixels, once with the palette and once with a
 * hand-written reference painting. Both put the old skin back at the end, since other tests read
 * the same global.
 */
#include "ui/pages/DisplayKey.h"

#include "tests/support/Render.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"

#include <gtest/gtest.h>

using quor::master::currentSkin;
using quor::master::ui::DisplayKey;

namespace
{
// Passes the same point as current and mouse-down position, with one click and no drag, so the
// event reads as a plain press on c. The y of 8 is the middle of the 16 high key, leaving x alone
// to pick the half.
juce::MouseEvent clickAt (juce::Component& c, float x,
                          juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at (x, 8.0f);
    return juce::MouseEvent (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}
} // namespace

TEST (DisplayKey, ReportsTheOtherHalfOnly)
{
    DisplayKey key;
    EXPECT_EQ (key.getWidth(), 128);
    EXPECT_EQ (key.selected, 1);
    // Collects every call rather than the last one, so a repeated or unwanted callback fails the
    // comparison too.
    std::vector<int> told;
    key.onChange = [&] (int c) { told.push_back (c); };

    struct Case
    {
        int selected;
        float x;
        juce::ModifierKeys mods;
        std::vector<int> expected;
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // The halves meet at 128 / 2 = 64: x 63.5 still belongs to choice 0, while 64.0 is already
    // choice 1. The last two rows press the unselected half with the right button and with ctrl
    // held, and must stay silent.
    const Case cases[] = {
        { 1, 63.5f, left, { 0 } },
        { 1, 64.0f, left, {} }, // already REVAZAZ
        { 0, 64.0f, left, { 1 } },
        { 0, 10.0f, left, {} },
        { 1, 10.0f, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), {} },
        { 1,
          10.0f,
          juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
          {} },
    };
    for (const auto& c : cases)
    {
        told.clear();
        key.selected = c.selected;
        key.mouseDown (clickAt (key, c.x, c.mods));
        EXPECT_EQ (told, c.expected) << "selected " << c.selected << " x " << c.x;
        EXPECT_EQ (key.selected, c.selected); // the key never changes its own choice
    }
}

TEST (DisplayKey, LightsAndUnderlinesTheChoice)
{
    // Copied into a plain int because currentSkin() hands out the global itself, which the loop
    // overwrites.
    const int saved = currentSkin();
    quor::master::LookAndFeel laf;
    DisplayKey key;
    for (int skin : { 0, 1 })
    {
        currentSkin() = skin;
        // Must follow the skin change, so that the look and feel and the palette read below belong
        // to the same skin.
        laf.applyColours();
        const auto& pal = quor::master::getPalette (skin);
        for (int choice : { 0, 1 })
        {
            key.selected = choice;
            const auto image = qdtest::render (key, 4.0f);
            qdtest::save (image, "display_key_" + juce::String (skin == 1 ? "space" : "quor") + "_" +
                                     juce::String (choice));
            // The underline row (y 15) of the chosen half is text-coloured, the other half's is not.
            const int chosenX = (choice == 0 ? 32 : 96) * 4, otherX = (choice == 0 ? 96 : 32) * 4;
            EXPECT_COLOUR_NEAR (image.getPixelAt (chosenX, 15 * 4 + 2), pal.text, 8);
            EXPECT_GT (qdtest::distance (image.getPixelAt (otherX, 15 * 4 + 2), pal.text), 30);
        }
    }
    currentSkin() = saved;
}

// The key keeps its labels laid out; painted over a backdrop that varies under it, whole or in
// part, it gives the very pixels the framework's drawText gives.
TEST (DisplayKey, KeptLabelsPaintAsDrawTextDoes)
{
    const int saved = currentSkin();
    quor::master::LookAndFeel laf;
    DisplayKey key;
    // Spells out the expected painting, so a change to the key's colours, insets or font has to be
    // made here as well.
    auto reference = [&key] (juce::Graphics& g)
    {
        const auto& pal = quor::master::getPalette (currentSkin());
        const float w = (float) key.getWidth(), h = (float) key.getHeight(), half = w / 2.0f;
        g.setFont (quor::master::LookAndFeel::font (10.0f));
        const char* labels[2] = { "SPECTRUM", "REVAZAZ" };
        const auto idle = quor::legible::reach (pal.dim.interpolatedWith (pal.panel, 0.35f), pal.panel, 3.0f);
        for (int choice = 0; choice < 2; ++choice)
        {
            const float x = half * (float) choice;
            g.setColour (pal.well.withAlpha ((juce::uint8) 0xbf));
            g.fillRect (x + 1.0f, 0.0f, half - 2.0f, h);
            const bool on = choice == key.selected;
            g.setColour (on ? pal.text : idle);
            g.drawText (labels[choice], juce::Rectangle<float> (x, 0.0f, half, h),
                        juce::Justification::centred, true);
            // The underline is inset by 10 on both sides: 44 wide, from x 10 to 54 in the left
            // half and from 74 to 118 in the right.
            if (on)
                g.fillRect (x + 10.0f, h - 1.0f, half - 20.0f, 1.0f);
        }
    };
    // Both variants go through the same image, scale, backdrop and clip, leaving the painting
    // itself as the only possible difference. At scale 1.5 the image is 192 x 24, which puts label
    // positions on fractional pixels.
    auto paint = [&] (float scale, juce::Rectangle<int> clip, bool kept)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (128 * scale), juce::roundToInt (16 * scale),
                           true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colours::darkblue,
                                                 128.0f, 16.0f, false));
        g.fillAll();
        // Clipped only after the backdrop is filled, so pixels outside the clip hold the gradient
        // in both images and painting beyond the clip would show up as a difference.
        g.reduceClipRegion (clip);
        if (kept)
            key.paint (g);
        else
            reference (g);
        return image;
    };
    // Covers 2 skins, 2 choices, 3 scales and 2 clips, 24 pairs in all. The small clip runs from x
    // 40 to 90 and y 3 to 12, so it cuts through both labels and leaves out the underline.
    for (int skin : { 0, 1 })
    {
        currentSkin() = skin;
        laf.applyColours();
        for (int choice : { 0, 1 })
            for (float scale : { 1.0f, 2.0f, 1.5f })
                for (auto clip :
                     { juce::Rectangle<int> (0, 0, 128, 16), juce::Rectangle<int> (40, 3, 50, 9) })
                {
                    key.selected = choice;
                    const auto a = paint (scale, clip, true), b = paint (scale, clip, false);
                    EXPECT_EQ (qdtest::differingPixels (a, b, a.getBounds()), 0)
                        << "skin " << skin << ", choice " << choice << ", scale " << scale << ", clip "
                        << clip.toString();
                }
    }
    currentSkin() = saved;
}
