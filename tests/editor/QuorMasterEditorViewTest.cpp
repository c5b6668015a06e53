#include "editor/QuorMasterEditor.h"

#include "tests/editor/EditorFixture.h"
#include "tests/support/Render.h"
#include "ui/look/Legible.h"

namespace
{
using quor::master::currentSkin;
using quor::master::Skin;

class EditorView : public EditorFixture
{
protected:
    static std::vector<int> tickedIds (const juce::PopupMenu& menu)
    {
        std::vector<int> ids;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                ids.push_back (it.getItem().itemID);
        return ids;
    }
};
} // namespace

TEST_F (EditorView, SizeItemsTickTheCurrentScale)
{
    auto& e = open();
    const struct
    {
        int width;
        std::vector<int> ticked; // besides the skin
    } rows[] = { { 1000, { 12 } }, { 1012, { 12 } }, { 1020, { 12 } },
                 { 1021, {} },     { 700, { 10 } },  { 1750, { 16 } } };
    for (const auto& row : rows)
    {
        e.setBounds (0, 0, row.width, juce::roundToInt (row.width / 1.5625));
        auto ids = tickedIds (e.makeViewMenu());
        ASSERT_FALSE (ids.empty());
        EXPECT_EQ (ids.front(), 1); // SPACE
        ids.erase (ids.begin());
        EXPECT_EQ (ids, row.ticked) << row.width;
    }
}

TEST_F (EditorView, SkinSizeAndDisplaySurviveANewEditor)
{
    {
        auto& e = open();
        EXPECT_EQ (currentSkin(), (int) Skin::space);
        e.chooseViewItem (16);
        EXPECT_EQ (e.getWidth(), 1750);
        EXPECT_EQ (e.getHeight(), 1120);
        EXPECT_EQ (processor->statusLine, "VIEW  |  SIZE 175 %");
        e.chooseViewItem (2);
        EXPECT_EQ (processor->statusLine, "VIEW  |  SKIN QUOR");
        e.masterPage.onDisplayChange (0);
        // Dismissed and unknown items change nothing.
        e.chooseViewItem (0);
        e.chooseViewItem (9);
        e.chooseViewItem (17);
        EXPECT_EQ (e.getWidth(), 1750);
    }
    EXPECT_EQ ((double) stored ("scale"), 1.75);
    EXPECT_EQ ((int) stored ("skin"), 0);
    EXPECT_EQ ((int) stored ("masterDisplay"), 0);

    currentSkin() = (int) Skin::space;
    auto& e = open();
    EXPECT_EQ (currentSkin(), (int) Skin::quor);
    EXPECT_EQ (e.getWidth(), 1750);
    EXPECT_EQ (e.masterPage.display(), 0);
    EXPECT_EQ (tickedIds (e.makeViewMenu()), (std::vector<int>{ 2, 16 }));
}

TEST_F (EditorView, SkinChangeLaysTheHeaderOutForTheNewTitle)
{
    auto& e = open();
    for (auto skin : { Skin::quor, Skin::space, Skin::quor })
    {
        e.applySkin (skin);
        EXPECT_EQ (currentSkin(), (int) skin);
        const int T = QuorMasterEditor::titleWidth();
        EXPECT_EQ (e.nameSpot.getWidth(), T + 8);
        EXPECT_EQ (e.presetButton.getX(), juce::jmax (T, 154) + 166);
        EXPECT_EQ (e.lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId),
                   quor::master::getPalette (skin).bg);
        EXPECT_EQ ((int) stored ("skin"), skin == Skin::space ? 1 : 0);
        qdtest::save (qdtest::render (e),
                      "editor-after-skin-" + juce::String (skin == Skin::space ? "space" : "quor"));
    }
}

TEST_F (EditorView, WrapperBarKeyIsLegibleInBothSkins)
{
    // The wrapper's muted-input bar: a pale yellow strip with a "Settings..." key, next to the
    // editor in the same window content.
    struct Bar : juce::Component
    {
        Bar() { addAndMakeVisible (key); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::lightgoldenrodyellow); }
        void resized() override { key.setBounds (getLocalBounds().reduced (5).removeFromRight (70)); }
        juce::TextButton key{ "Settings..." };
    };
    juce::Component window;
    Bar bar;
    window.setSize (1000, 670);
    window.addAndMakeVisible (bar);
    bar.setBounds (0, 0, 1000, 30);
    for (auto skin : { Skin::space, Skin::quor })
    {
        store ("skin", skin == Skin::space ? 1 : 0);
        auto& e = open();
        window.addAndMakeVisible (e);
        e.setTopLeftPosition (0, 30);
        const auto image = qdtest::render (window).getClippedImage ({ 900, 0, 100, 30 });
        qdtest::save (image, "wrapper-bar-" + juce::String (skin == Skin::space ? "space" : "quor"));
        // The key spans x 25 to 95 of this strip: its face left of the text, and the strongest
        // text pixel against it, inside the key's border.
        const auto face = image.getPixelAt (31, 15);
        float best = 1.0f;
        for (int y = 10; y < 21; ++y)
            for (int x = 33; x < 88; ++x)
                best = juce::jmax (best, quor::legible::contrast (image.getPixelAt (x, y), face));
        EXPECT_GE (best, 4.5f) << (int) skin;
        window.removeChildComponent (&e);
        editor.reset();
        // The key is handed back to the wrapper's look when the editor goes.
        EXPECT_EQ (&bar.key.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    }
}

// A scale is limited to what fits the screen's work area with the window's frame; never below
// 70 %, and not limited at all where there is no screen.
TEST (EditorScale, FitsTheWorkArea)
{
    const struct
    {
        float wanted;
        juce::Rectangle<int> area;
        juce::Point<int> frame;
        float fitted;
    } rows[] = {
        { 1.75f, { 0, 0, 1920, 1080 }, { 8, 64 }, 1.587f },  // 1016 / 640 rounded down
        { 1.75f, { 0, 28, 1920, 1052 }, { 8, 34 }, 1.590f }, // a panel at the top
        { 1.75f, { 0, 0, 2560, 1440 }, { 8, 64 }, 1.75f },   // it fits
        { 1.0f, { 0, 0, 1920, 1080 }, { 8, 64 }, 1.0f },     // smaller choices stay
        { 1.75f, { 0, 0, 1280, 1024 }, { 8, 64 }, 1.272f },  // the width decides
        { 1.3f, { 0, 0, 800, 480 }, { 8, 64 }, 0.7f },       // never below the smallest size
        { 1.75f, {}, { 8, 64 }, 1.75f },                     // no screen: no limit
        { 9.0f, {}, {}, 1.75f },
    };
    for (const auto& row : rows)
    {
        const float f = QuorMasterEditor::fitScale (row.wanted, row.area, row.frame);
        EXPECT_NEAR (f, row.fitted, 1.0e-6f) << row.area.toString();
        if (!row.area.isEmpty() && f > 0.7f)
        {
            EXPECT_LE (juce::roundToInt (1000.0f * f) + row.frame.x, row.area.getWidth());
            EXPECT_LE (juce::roundToInt (640.0f * f) + row.frame.y, row.area.getHeight());
        }
    }
}
