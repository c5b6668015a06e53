/*
 * Builds sections on a real processor and checks where their parts land, how they dim with their
 * power parameter, what their menus list, and what a chosen entry does to parameters and undo
 * history. Layout follows from setSize, so the layout tests add the children first and read the
 * bounds afterwards. The menu tests call makeMenu and chooseMenuItem directly rather than through
 * a click. Results are read from the processor's parameters, undo manager and status line, or from
 * the children's bounds and alpha.
 */
#include "ui/pages/Section.h"

#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"
#include "ui/look/HistoryPanel.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Pill.h"
#include "ui/look/TemplatesChip.h"
#include "ui/pages/MasterPage.h"

using quor::master::EQ;
using quor::master::LookAndFeel;
using quor::master::ui::HistoryPanel;
using quor::master::ui::MasterPage;
using quor::master::ui::Section;

namespace
{
// LayoutTable takes its knobs from the front of this list, so it must be at least as long as the
// largest knob count there, which is thirteen.
const juce::StringArray knobIds{ "lowCut",     "lowFreq",     "lowGain",   "midFreq",    "midGain",
                                 "midQ",       "highFreq",    "highGain",  "compThresh", "compRatio",
                                 "compAttack", "compRelease", "compMakeup" };

// A plain value copy of a menu entry, so that whole menus can be compared with one EXPECT_EQ
// instead of field by field.
struct Item
{
    int id;
    juce::String text;
    bool header;
    bool operator== (const Item& o) const { return id == o.id && text == o.text && header == o.header; }
};

// Keeps the menu's own order and includes section headers as entries. The iterator is left at its
// default, which does not descend into submenus.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isSectionHeader });
    return items;
}

class SectionTest : public ProcessorFixture
{
protected:
    // The parameter stores its default normalised to 0..1, so it is converted to real units before
    // a test compares it with value(). The id must name an existing parameter, since the pointer
    // is used unchecked.
    float defaultOf (const juce::String& id) const
    {
        auto* p = processor->apvts.getParameter (id);
        return p->convertFrom0to1 (p->getDefaultValue());
    }

    // Gives the newest undo step as the history panel would label it, which is not the raw
    // description the undo manager holds.
    juce::String lastStep() const
    {
        return HistoryPanel::labelOf (processor->undoManager.getUndoDescription());
    }

    // The value tree state passes parameter changes on to its tree with a delay, so pending ones
    // are flushed before stepping back. A failed ASSERT here leaves only this helper, and the
    // calling test runs on.
    void undo()
    {
        processor->flushParameterState();
        ASSERT_TRUE (processor->undoManager.undo());
    }
};
} // namespace

// The numbers follow from 8 pixels kept free at each side and whole-pixel knob widths. With 300
// wide and three knobs, (300 - 16) / 3 gives 94, the row takes 282, and centring it starts it at
// 9. Vertically the title band ends at 50, the 54-high view at 104, knobs start 6 lower at 110,
// and the footer ends 10 above the bottom.
TEST_F (SectionTest, LayoutTable)
{
    struct Case
    {
        int w, h, knobs, rows, viewHeight, footerHeight;
        juce::Rectangle<int> view, footer;
        std::vector<juce::Rectangle<int>> expected; // first knob of each row, then the last knob
    };
    const Case cases[] = {
        // Three knobs in one centred row under a 54-high view, over a 22-high footer.
        { 300,
          200,
          3,
          1,
          54,
          22,
          { 12, 50, 276, 54 },
          { 12, 168, 276, 22 },
          { { 9, 110, 94, 58 }, { 197, 110, 94, 58 } } },
        // Thirteen knobs over two rows: seven, then six centred.
        { 1000,
          228,
          13,
          2,
          0,
          0,
          {},
          {},
          { { 10, 50, 140, 84 }, { 80, 134, 140, 84 }, { 780, 134, 140, 84 } } },
        // A DAZURE module column: three knobs in at most two rows give two and one.
        { 148,
          324,
          3,
          2,
          54,
          22,
          { 12, 50, 124, 54 },
          { 12, 292, 124, 22 },
          { { 8, 110, 66, 91 }, { 41, 201, 66, 91 }, { 41, 201, 66, 91 } } },
        // Lower than the title band: nothing has height, nothing is negative.
        { 100,
          40,
          2,
          1,
          54,
          22,
          { 12, 50, 76, 0 },
          { 12, 50, 76, 0 },
          { { 8, 50, 42, 0 }, { 50, 50, 42, 0 } } },
        // Rows asked as 0 count as 1.
        { 200, 160, 2, 0, 0, 0, {}, {}, { { 8, 50, 92, 100 }, { 100, 50, 92, 100 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + ", " + juce::String (c.knobs) +
                      " knobs");
        Section section ("EQ", c.rows);
        juce::Component view, footer;
        // A height of 0 in the table means the section gets no view at all, and the empty
        // rectangle in that row is never compared. The footer works the same way.
        if (c.viewHeight > 0)
        {
            section.addAndMakeVisible (view);
            section.view = &view;
            section.viewHeight = c.viewHeight;
        }
        if (c.footerHeight > 0)
        {
            section.addAndMakeVisible (footer);
            section.footer = &footer;
            section.footerHeight = c.footerHeight;
        }
        for (int i = 0; i < c.knobs; ++i)
            section.addKnob (*processor, knobIds[i], knobIds[i]);
        // Sizing comes last because it triggers the layout, which has to see the knobs, the view
        // and the footer already in place.
        section.setSize (c.w, c.h);

        if (c.viewHeight > 0)
        {
            EXPECT_EQ (view.getBounds(), c.view);
        }
        if (c.footerHeight > 0)
        {
            EXPECT_EQ (footer.getBounds(), c.footer);
        }

        // First knob of every row, then the last knob.
        const int rows = juce::jmax (1, c.rows), cols = (c.knobs + rows - 1) / rows;
        std::vector<juce::Rectangle<int>> got;
        // Columns are rounded up, so thirteen knobs over two rows give 7 and the loop visits knobs
        // 0 and 7. When the last row holds a single knob, as with three knobs over two rows, that
        // knob is listed twice, once as row start and once as last knob.
        for (int k = 0; k < c.knobs; k += cols)
            got.push_back (section.knobs[(size_t) k]->getBounds());
        got.push_back (section.knobs.back()->getBounds());
        EXPECT_EQ (got, c.expected);
    }
}

// The control added last sits furthest right, 12 from the edge, and each earlier one ends 6 to the
// left of its neighbour: 500 - 12 - 120 = 368 for the chip, then 368 - 6 - 56 = 306 for the
// sizeless one.
TEST_F (SectionTest, HeaderControlsRunLeftwardsFromTheRightEdge)
{
    Section section ("GLUE", 1);
    auto& shortButton = section.addHeader<juce::TextButton> ("I");
    auto& longButton = section.addHeader<juce::TextButton> ("LEVEL MATCH");
    auto& sizeless = section.addHeader<juce::Component>();
    auto& chip = section.addHeader<quor::master::ui::TemplatesChip> (*processor, EQ, 120);
    section.setSize (500, 200);

    // The chip keeps its 120, a sizeless control gets 56, a button its text width + 22 (at least 44).
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (368, 10, 120, 22));
    EXPECT_EQ (sizeless.getBounds(), juce::Rectangle<int> (306, 10, 56, 22));
    const int textWidth = (int) LookAndFeel::font (12.5f).getStringWidthFloat ("LEVEL MATCH");
    // Guarantees that the long label plus 22 exceeds the 44 minimum, so the next check tests the
    // text-based width and not the lower limit.
    ASSERT_GT (textWidth, 22);
    EXPECT_EQ (longButton.getBounds(), juce::Rectangle<int> (300 - textWidth - 22, 10, textWidth + 22, 22));
    EXPECT_EQ (shortButton.getBounds(), juce::Rectangle<int> (longButton.getX() - 6 - 44, 10, 44, 22));

    // Laid out again, nothing creeps.
    section.setSize (501, 200);
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (369, 10, 120, 22));
    EXPECT_EQ (sizeless.getWidth(), 56);
}

// Switching the power parameter must change the alpha of existing children without another layout,
// and switching it back must restore full alpha.
TEST_F (SectionTest, KnobsAndViewDimWhileTheModuleIsOff)
{
    Section section ("EQ", 1);
    section.setPower (*processor, "eqOn");
    section.addKnob (*processor, "lowGain", "LOW");
    section.addKnob (*processor, "highGain", "HIGH");
    juce::Component view;
    section.addAndMakeVisible (view);
    section.view = &view;
    section.viewHeight = 54;
    section.setSize (200, 200);

    // Alpha is kept in 8 bits: 0.75 reads back as 191 / 255.
    auto alphas = [&]
    {
        return std::vector<int>{ juce::roundToInt (section.knobs[0]->getAlpha() * 100),
                                 juce::roundToInt (section.knobs[1]->getAlpha() * 100),
                                 juce::roundToInt (view.getAlpha() * 100) };
    };
    EXPECT_EQ (alphas(), (std::vector<int>{ 100, 100, 100 }));
    set ("eqOn", 0.0f);
    EXPECT_EQ (alphas(), (std::vector<int>{ 75, 75, 75 }));
    EXPECT_TRUE (section.knobs[0]->isEnabled()); // dimmed, still usable
    set ("eqOn", 1.0f);
    EXPECT_EQ (alphas(), (std::vector<int>{ 100, 100, 100 }));

    // A section built while its module is already off starts dimmed once laid out.
    Section off ("GLUE", 1);
    // The parameter goes off before setPower connects it, so no later change arrives to trigger
    // the dimming.
    set ("compOn", 0.0f);
    off.setPower (*processor, "compOn");
    off.addKnob (*processor, "compThresh", "THRESH");
    off.setSize (200, 200);
    EXPECT_NEAR (off.knobs[0]->getAlpha(), 0.75f, 0.005f);
}

// Entry ids are fixed by meaning and not by position: 0 is the header, 1 the switch and 2 the
// reset. A section without a lamp therefore goes straight from 0 to 2, and chooseMenuItem can rely
// on the number.
TEST_F (SectionTest, MenuOffersWhatTheSectionHas)
{
    const juce::String reset = "  (its settings back to the start; UNDO takes it back)";
    Section eq ("EQ", 1);
    eq.setPower (*processor, "eqOn");
    eq.addKnob (*processor, "lowGain", "LOW");
    const std::vector<Item> on{ { 0, "EQ", true },
                                { 1, "TURN OFF  (every setting stays)", false },
                                { 2, "RESET EQ" + reset, false } };
    EXPECT_EQ (itemsOf (eq.makeMenu (*processor)), on);
    set ("eqOn", 0.0f);
    EXPECT_EQ (itemsOf (eq.makeMenu (*processor))[1], (Item{ 1, "TURN ON", false }));

    // No lamp (the DETAIL page's INPUT): only the reset.
    Section input ("INPUT", 1);
    input.addKnob (*processor, "inputGain", "INPUT");
    EXPECT_EQ (itemsOf (input.makeMenu (*processor)),
               (std::vector<Item>{ { 0, "INPUT", true }, { 2, "RESET INPUT" + reset, false } }));

    // No parameter controls: a reset part still offers its reset, any other title opens nothing.
    EXPECT_EQ (itemsOf (Section ("TARGET", 1).makeMenu (*processor)).size(), 2u);
    EXPECT_TRUE (itemsOf (Section ("AUTO-DAZURE", 1).makeMenu (*processor)).empty());
    EXPECT_TRUE (itemsOf (Section ("", 1).makeMenu (*processor)).empty());
}

// Each switch must be an undo step of its own, so two switches need two undos, and the dimming
// must follow the parameter through both.
TEST_F (SectionTest, SwitchingFromTheMenuIsOneNamedStepThatDims)
{
    Section eq ("EQ", 1);
    eq.setPower (*processor, "eqOn");
    eq.addKnob (*processor, "lowGain", "LOW");
    eq.setSize (200, 200);

    // Here the last argument matches the state before the choice: true while the EQ is on switches
    // it off, and false further down switches it on.
    eq.chooseMenuItem (*processor, 1, true);
    EXPECT_EQ (value ("eqOn"), 0.0f);
    EXPECT_EQ (lastStep(), "EQ  OFF");
    // The raw description carries a control character that the label compared above does not show.
    EXPECT_TRUE (processor->undoManager.getUndoDescription().containsChar ((juce::juce_wchar) 0x1f));
    EXPECT_NEAR (eq.knobs[0]->getAlpha(), 0.75f, 0.005f);

    eq.chooseMenuItem (*processor, 1, false);
    EXPECT_EQ (value ("eqOn"), 1.0f);
    EXPECT_EQ (lastStep(), "EQ  ON");

    undo();
    EXPECT_EQ (value ("eqOn"), 0.0f);
    undo();
    EXPECT_EQ (value ("eqOn"), 1.0f);
    EXPECT_EQ (eq.knobs[0]->getAlpha(), 1.0f);
}

// For a title that is a reset part, the title decides what is reset and not the knobs present:
// midQ has no knob here and still returns to its default, while width stays. One undo brings both
// values back.
TEST_F (SectionTest, ResetOfAResetPartGoesThroughTheResetOfParts)
{
    Section eq ("EQ", 1);
    eq.setPower (*processor, "eqOn");
    eq.addKnob (*processor, "lowGain", "LOW");
    set ("lowGain", 5.0f);
    set ("midQ", 3.0f); // part of EQ though not a control of this section
    set ("width", 150.0f);

    eq.chooseMenuItem (*processor, 2, true);
    EXPECT_EQ (value ("lowGain"), defaultOf ("lowGain"));
    EXPECT_EQ (value ("midQ"), defaultOf ("midQ"));
    EXPECT_EQ (value ("width"), 150.0f);
    EXPECT_EQ (lastStep(), "RESET  EQ");
    EXPECT_EQ (processor->statusLine, "RESET  EQ");

    undo();
    EXPECT_EQ (value ("lowGain"), 5.0f);
    EXPECT_EQ (value ("midQ"), 3.0f);
}

TEST_F (SectionTest, ResetOfAnyOtherTitleLeavesTheMonitorAlone)
{
    // The DAZURE page's display panel holds both monitor pills and the INPUT and TARGET knobs.
    MasterPage page (*processor);
    page.setSize (952, 552);
    auto& panel = page.displaySection;
    for (const auto& [id, v] : { std::pair<const char*, float>{ "inputGain", 3.0f },
                                 { "targetLufs", -9.0f },
                                 { "bypass", 1.0f },
                                 { "levelMatch", 1.0f },
                                 { "limGain", 7.0f } })
        set (id, v);
    // A known text is planted so that the check below can tell an untouched status line from one
    // the reset has written, as it does for EQ.
    processor->statusLine = "before";

    juce::StringArray collected;
    Section::collectParams (panel, collected);
    // Sorting makes the comparison independent of the order in which the child controls are
    // visited.
    collected.sort (false);
    EXPECT_EQ (collected, (juce::StringArray{ "bypass", "inputGain", "levelMatch", "targetLufs" }));

    // The two monitor parameters are among those collected, yet must survive the reset. limGain
    // has no control in the panel, so it stays at 7.
    panel.chooseMenuItem (*processor, 2, false);
    EXPECT_EQ (value ("inputGain"), defaultOf ("inputGain"));
    EXPECT_EQ (value ("targetLufs"), defaultOf ("targetLufs"));
    EXPECT_EQ (value ("bypass"), 1.0f);
    EXPECT_EQ (value ("levelMatch"), 1.0f);
    EXPECT_EQ (value ("limGain"), 7.0f);
    EXPECT_EQ (lastStep(), "RESET  " + panel.title);
    EXPECT_EQ (processor->statusLine, "before");

    undo();
    EXPECT_EQ (value ("inputGain"), 3.0f);
    EXPECT_EQ (value ("targetLufs"), -9.0f);
}
