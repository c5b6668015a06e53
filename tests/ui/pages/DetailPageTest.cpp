#include "ui/pages/DetailPage.h"

#include "engine/MasterProcessor.h"
#include "presets/MasterPresets.h"
#include "tests/engine/ProcessorFixture.h"
#include "ui/look/HistoryPanel.h"

using quor::master::ui::DetailPage;
using quor::master::ui::HistoryPanel;
using quor::master::ui::Section;

namespace
{
using Rect = juce::Rectangle<int>;

std::vector<Section*> sectionsOf (DetailPage& page)
{
    return {
        &page.input, &page.eq, &page.multiband, &page.glue, &page.stereo, &page.saturate, &page.limiter
    };
}

std::vector<Rect> boundsOf (DetailPage& page)
{
    std::vector<Rect> all;
    for (auto* s : sectionsOf (page))
        all.push_back (s->getBounds());
    return all;
}
} // namespace

using DetailPageTest = ProcessorFixture;

TEST_F (DetailPageTest, LayoutTable)
{
    struct Case
    {
        int w, h;
        std::vector<Rect> expected; // INPUT, EQ, MULTIBAND, GLUE, STEREO, SATURATE, LIMITER
    };
    const Case cases[] = {
        { 1000,
          600,
          { { 0, 0, 112, 150 },
            { 124, 0, 876, 150 },
            { 0, 162, 1000, 228 },
            { 0, 402, 330, 198 },
            { 342, 402, 152, 198 },
            { 506, 402, 152, 198 },
            { 670, 402, 330, 198 } } },
        // The editor's 952 x 552.
        { 952,
          552,
          { { 0, 0, 112, 150 },
            { 124, 0, 828, 150 },
            { 0, 162, 952, 228 },
            { 0, 402, 330, 150 },
            { 342, 402, 152, 150 },
            { 506, 402, 152, 150 },
            { 670, 402, 282, 150 } } },
        // Narrower than INPUT: it takes the whole width, the rest get none.
        { 100,
          600,
          { { 0, 0, 100, 150 },
            { 100, 0, 0, 150 },
            { 0, 162, 100, 228 },
            { 0, 402, 100, 198 },
            { 100, 402, 0, 198 },
            { 100, 402, 0, 198 },
            { 100, 402, 0, 198 } } },
        // Lower than the top row: the top row takes it all, the other rows get no height.
        { 1000,
          120,
          { { 0, 0, 112, 120 },
            { 124, 0, 876, 120 },
            { 0, 120, 1000, 0 },
            { 0, 120, 330, 0 },
            { 342, 120, 152, 0 },
            { 506, 120, 152, 0 },
            { 670, 120, 330, 0 } } },
    };
    DetailPage page (*processor);
    for (const auto& c : cases)
    {
        page.setSize (c.w, c.h);
        EXPECT_EQ (boundsOf (page), c.expected) << c.w << " x " << c.h;
    }
}

TEST_F (DetailPageTest, EveryParameterOnceWithItsLampAndChip)
{
    DetailPage page (*processor);
    page.setSize (1000, 600);

    // Every layout parameter of the chain has exactly one control here, except the monitor switches.
    juce::StringArray ids;
    for (auto* s : sectionsOf (page))
        Section::collectParams (*s, ids);
    for (auto* p : processor->getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID();
        const bool shown = ids.contains (id);
        EXPECT_EQ (shown, !(id == "bypass" || id == "levelMatch" || id.startsWith ("pad"))) << id;
    }

    // Lamps on every module, template chips on four of them.
    struct Row
    {
        Section* section;
        const char* power;
        size_t chips, knobs;
    };
    const Row rows[] = { { &page.input, "", 0, 1 },          { &page.eq, "eqOn", 1, 8 },
                         { &page.multiband, "mbOn", 1, 13 }, { &page.glue, "compOn", 1, 5 },
                         { &page.stereo, "stereoOn", 0, 2 }, { &page.saturate, "satOn", 0, 2 },
                         { &page.limiter, "limOn", 1, 4 } };
    for (const auto& r : rows)
    {
        EXPECT_EQ (r.section->powerParam, r.power) << r.section->title;
        EXPECT_EQ (r.section->header.size(), r.chips) << r.section->title;
        EXPECT_EQ (r.section->knobs.size(), r.knobs) << r.section->title;
        if (r.chips > 0)
        {
            EXPECT_EQ (r.section->header[0]->getBounds(), Rect (r.section->getWidth() - 132, 10, 120, 22));
        }
    }

    // MULTIBAND: seven knobs (X-OVER LOW to MID GAIN) over six (X-OVER HIGH to RELEASE, centred).
    auto& mb = page.multiband.knobs;
    for (size_t k = 0; k < 13; ++k)
        EXPECT_EQ (mb[k]->getY(), k < 7 ? 50 : 134) << k;
    EXPECT_EQ (mb[0]->getX(), 10);
    EXPECT_EQ (mb[7]->getX(), 80);
    EXPECT_EQ (mb[7]->getProperties()["quorParam"].toString(), "xoHigh");
    // EQ's eight in one row.
    for (auto& k : page.eq.knobs)
        EXPECT_EQ (k->getY(), 50);
}

TEST_F (DetailPageTest, EverySectionResetsItsOwnPart)
{
    DetailPage page (*processor);
    page.setSize (1000, 600);
    // INPUT has no lamp: its menu holds the reset only.
    int items = 0;
    const auto menu = page.input.makeMenu (*processor);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items += it.getItem().isSectionHeader ? 0 : 1;
    EXPECT_EQ (items, 1);

    for (auto* s : sectionsOf (page))
    {
        // Every title names a reset part, so the reset covers the whole part, not only its knobs.
        const auto& parts = quor::master::getResetParts();
        const auto part =
            std::find_if (parts.begin(), parts.end(), [&] (auto& p) { return s->title == p.label; });
        ASSERT_NE (part, parts.end()) << s->title;
        for (const auto& id : part->params)
        {
            auto* p = processor->apvts.getParameter (id);
            p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
        }
        s->chooseMenuItem (*processor, 2, true);
        EXPECT_EQ (HistoryPanel::labelOf (processor->undoManager.getUndoDescription()), "RESET  " + s->title);
        EXPECT_EQ (processor->statusLine, "RESET  " + s->title);
        for (const auto& id : part->params)
        {
            auto* p = processor->apvts.getParameter (id);
            EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue()) << id;
        }
    }
}
