#include "ui/pages/MasterPage.h"

#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/Render.h"
#include "tests/support/ScopedLook.h"
#include "tests/support/SyntheticMouse.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"

using quor::master::getPalette;
using quor::master::ui::MasterPage;

namespace
{
using Rect = juce::Rectangle<int>;

class MasterPageTest : public ProcessorFixture
{
protected:
    std::vector<Rect> sectionBounds (MasterPage& page)
    {
        std::vector<Rect> all;
        for (auto& s : page.sections)
            all.push_back (s->getBounds());
        return all;
    }
};
} // namespace

TEST_F (MasterPageTest, HeaderAndModuleSectionsAtTheEditorsSize)
{
    MasterPage page (*processor);
    page.setSize (952, 552);
    EXPECT_EQ (sectionBounds (page), (std::vector<Rect>{ { 0, 228, 148, 324 },
                                                         { 160, 228, 148, 324 },
                                                         { 320, 228, 148, 324 },
                                                         { 480, 228, 148, 324 },
                                                         { 640, 228, 148, 324 },
                                                         { 800, 228, 148, 324 } }));

    // Header chips from the right: BYPASS, LEVEL MATCH, then A / B (72 wide).
    auto& header = page.displaySection.header;
    ASSERT_EQ (header.size(), 3u);
    EXPECT_EQ (header[2]->getRight(), 940);
    EXPECT_EQ (header[1]->getRight(), header[2]->getX() - 6);
    EXPECT_EQ (header[0]->getBounds(), Rect (header[1]->getX() - 6 - 72, 10, 72, 22));
    EXPECT_EQ (page.abSwitch, header[0].get());

    // Each module section: lamp, view 54 high under the title, chip 22 high at the bottom.
    const char* titles[] = { "EQ", "GLUE", "MULTIBAND", "STEREO", "SATURATE", "LIMITER" };
    for (size_t m = 0; m < 6; ++m)
    {
        auto& s = *page.sections[m];
        EXPECT_EQ (s.title, titles[m]);
        ASSERT_NE (s.view, nullptr);
        ASSERT_NE (s.footer, nullptr);
        EXPECT_EQ (s.view->getBounds(), Rect (12, 50, 124, 54)) << titles[m];
        EXPECT_EQ (s.footer->getBounds(), Rect (12, 292, 124, 22)) << titles[m];
        EXPECT_EQ (s.power->getBounds(), Rect (12, 11, 20, 20)) << titles[m];
    }
    EXPECT_EQ (page.moduleParts.size(), 12u);
}

TEST_F (MasterPageTest, LayoutAtEverySize)
{
    struct Case
    {
        int w, h;
        Rect display, spectrum, key, loudness;
        int rowY, rowHeight, column;
    };
    // clang-format off
    const Case cases[] = {
        // The editor's size.
        { 952, 552, { 0, 0, 952, 216 }, { 10, 48, 624, 152 }, { 498, 54, 128, 16 }, { 648, 48, 294, 152 }, 228, 324, 148 },
        // Narrower than the margins: no display, no loudness; the key keeps its size, left of the area.
        { 10, 552, { 0, 0, 10, 216 }, { 10, 48, 0, 152 }, { -126, 54, 128, 16 }, { 24, 48, 0, 152 }, 228, 324, 0 },
        // No room for the module row: the display takes the whole height.
        { 952, 200, { 0, 0, 952, 200 }, { 10, 48, 624, 136 }, { 498, 54, 128, 16 }, { 648, 48, 294, 136 }, 200, 0, 148 },
        // Lower than the display's margins.
        { 952, 50, { 0, 0, 952, 50 }, { 10, 48, 624, 0 }, { 498, 54, 128, 16 }, { 648, 48, 294, 0 }, 50, 0, 148 },
        // Loudness narrower than its 308.
        { 200, 222, { 0, 0, 200, 216 }, { 10, 48, 0, 152 }, { -126, 54, 128, 16 }, { 24, 48, 166, 152 }, 222, 0, 23 },
        // Columns of 149: 954 used, one unit left.
        { 955, 552, { 0, 0, 955, 216 }, { 10, 48, 627, 152 }, { 501, 54, 128, 16 }, { 651, 48, 294, 152 }, 228, 324, 149 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        MasterPage page (*processor);
        page.setSize (c.w, c.h);
        const auto context = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (page.displaySection.getBounds(), c.display) << context;
        EXPECT_EQ (page.spectrum.getBounds(), c.spectrum) << context;
        EXPECT_EQ (page.scene.getBounds(), c.spectrum) << context;
        EXPECT_EQ (page.displayKey.getBounds(), c.key) << context;
        EXPECT_EQ (page.loudness.getBounds(), c.loudness) << context;
        int x = 0;
        for (auto& s : page.sections)
        {
            const int w = juce::jmin (c.column, c.w - x);
            EXPECT_EQ (s->getBounds(), Rect (x, c.rowY, w, c.rowHeight)) << context << " " << s->title;
            x += w + juce::jmin (12, c.w - x - w);
        }
        // Six columns and their gaps never pass the right edge; at most 5 units stay empty.
        EXPECT_LE (page.sections.back()->getRight(), c.w) << context;
        if (c.column > 0)
        {
            EXPECT_EQ (page.sections.back()->getRight(), 6 * c.column + 60) << context;
        }
    }
}

TEST_F (MasterPageTest, DisplayKeyChoosesSpectrumOrScene)
{
    MasterPage page (*processor);
    page.setSize (952, 552);
    std::vector<int> told;
    page.onDisplayChange = [&] (int c) { told.push_back (c); };

    // Until the editor applies the stored choice, the spectrum shows while the key reads 1.
    EXPECT_EQ (page.display(), 1);
    EXPECT_TRUE (page.spectrum.isVisible());
    EXPECT_FALSE (page.scene.isVisible());

    const juce::Point<int> spectrumHalf (498 + 30, 62), sceneHalf (498 + 100, 62);
    // The key only reports a different choice: in that constructed state REVAZAZ reports nothing.
    EXPECT_EQ (qdtest::clickAt (page, sceneHalf), &page.displayKey);
    EXPECT_TRUE (told.empty());

    page.showDisplay (1); // as the editor does with the stored choice
    struct Step
    {
        juce::Point<int> at;
        int display;
        std::vector<int> told;
    };
    const Step consistent[] = {
        { sceneHalf, 1, {} },
        { spectrumHalf, 0, { 0 } },
        { spectrumHalf, 0, { 0 } },
        { sceneHalf, 1, { 0, 1 } },
    };
    for (const auto& s : consistent)
    {
        auto* hit = qdtest::clickAt (page, s.at);
        EXPECT_EQ (hit, &page.displayKey);
        EXPECT_EQ (page.display(), s.display);
        EXPECT_EQ (page.spectrum.isVisible(), s.display == 0);
        EXPECT_EQ (page.scene.isVisible(), s.display == 1);
        EXPECT_EQ (told, s.told);
    }

    // A right or ctrl click belongs to the MIDI routing.
    qdtest::clickAt (page, spectrumHalf, juce::ModifierKeys::rightButtonModifier);
    qdtest::clickAt (
        page, spectrumHalf,
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (page.display(), 1);
    EXPECT_EQ (told, (std::vector<int>{ 0, 1 }));

    // Restoring a choice shows it without reporting it.
    page.showDisplay (0);
    EXPECT_TRUE (page.spectrum.isVisible());
    EXPECT_FALSE (page.scene.isVisible());
    EXPECT_EQ (told.size(), 2u);
    // The key stays clickable over the scene.
    EXPECT_EQ (page.displaySection.getIndexOfChildComponent (&page.displayKey),
               page.displaySection.getNumChildComponents() - 1);
}

TEST_F (MasterPageTest, StatusStripFollowsTheStatusLine)
{
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        const auto& pal = getPalette (skin);
        const auto ink = quor::legible::reach (pal.dim, pal.panel, 5.0f);
        MasterPage page (*processor);
        page.setSize (952, 552);
        // The header band's free rows, from the title to the A / B switch.
        const Rect strip (250, 5, page.abSwitch->getX() - 12 - 250, 34);
        ASSERT_GE (strip.getWidth(), 372);
        auto inked = [&]
        {
            const auto image = qdtest::render (page);
            int n = 0;
            for (int y = strip.getY(); y < strip.getBottom(); ++y)
                for (int x = strip.getX(); x < strip.getRight(); ++x)
                    n += qdtest::distance (image.getPixelAt (x, y), ink) <= 20 ? 1 : 0;
            return n;
        };

        EXPECT_EQ (inked(), 0) << skin;
        processor->statusLine = "PAD  |  TEMPLATE DELETED";
        page.timerCallback();
        EXPECT_EQ (page.statusText, "PAD  |  TEMPLATE DELETED");
        EXPECT_GT (inked(), 20) << skin;

        // A report fits the strip's width, a long one wraps inside it, and one longer still is cut
        // there, after a whole word.
        const struct
        {
            const char* name;
            juce::String text;
            int lines;
            bool whole;
        } reports[] = {
            { "pass",
              "Fine-tuning loudness (pass 3): measured -15.7 LUFS over the whole song, limiter gain now 6.4 "
              "dB. Keep playing...",
              1, true },
            { "checking",
              "Checking loudness over the whole song: measured -15.3 LUFS over 74 s (41 % of the song) "
              "since the last change, 1.3 LU below the target; the whole song predicts at -14.2 LUFS. "
              "Keep playing...",
              2, true },
            { "repeated", juce::String::repeatedString ("LIMITER GAIN SET ", 24), 2, false },
        };
        for (const auto& report : reports)
        {
            processor->statusLine = report.text;
            page.timerCallback();
            const auto layout = page.statusLayout();
            EXPECT_EQ (layout.lines.size(), report.lines) << report.name;
            EXPECT_EQ (layout.cut, !report.whole) << report.name;
            const auto image = qdtest::render (page);
            qdtest::save (image.getClippedImage ({ 0, 0, 952, 48 }), juce::String ("master-page-status-") +
                                                                         report.name +
                                                                         (skin == 1 ? "-space" : "-quor"));
            for (int y = 0; y < 48; ++y)
                for (int x = strip.getRight() + 1; x < strip.getRight() + 8; ++x)
                    EXPECT_GT (qdtest::distance (image.getPixelAt (x, y), ink), 20) << x << "," << y;
            for (int x = strip.getX(); x < strip.getRight(); ++x)
                for (int y : { strip.getY() - 1, strip.getBottom() })
                    EXPECT_GT (qdtest::distance (image.getPixelAt (x, y), ink), 20) << x << "," << y;
        }

        processor->statusLine = {};
        page.timerCallback();
        EXPECT_TRUE (page.statusText.isEmpty());
        EXPECT_EQ (inked(), 0) << skin;
    }
}
