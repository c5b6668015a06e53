/*
 * Tests the credits page from three sides: the table of entries, a Page on its own, and the page
 * as the editor opens it. Tests that lay out a Page hold a ScopedLook first, then size the page,
 * after which its items, type size, content height and scroll can be read directly. Input goes in
 * by calling the mouse and key handlers, so no window or event loop is driven here. The last test
 * measures colours, first by calculation and then on a rendered page.
 */
#include "editor/ThanksPage.h"

#include "tests/editor/EditorFixture.h"
#include "tests/support/Render.h"
#include "tests/support/ScopedLook.h"
#include "tests/support/SyntheticMouse.h"
#include "ui/look/Legible.h"

using quor::thanks::Page;

TEST (ThanksEntries, KeepTheirStructure)
{
    const auto& table = quor::thanks::entries();
    // Fatal on purpose: front() and back() below need a table that isn't empty.
    ASSERT_EQ (table.size(), 80u);
    // Kinds in order, as runs: dedication, heading, names, ... closing line.
    std::vector<std::pair<int, int>> runs;
    // An entry of the same kind as the one before lengthens the last run; a different kind starts
    // a new one.
    for (const auto& e : table)
        if (!runs.empty() && runs.back().first == e.kind)
            ++runs.back().second;
        else
            runs.emplace_back (e.kind, 1);
    // The counts add up to the 80 entries: 1 + 1 + 32 + 1 + 20 + 1 + 3 + 1 + 19 + 1. A name moved
    // past a heading changes two runs though the total stays 80.
    const std::vector<std::pair<int, int>> expected{ { 4, 1 }, { 0, 1 }, { 1, 32 }, { 0, 1 },  { 1, 20 },
                                                     { 0, 1 }, { 1, 3 }, { 0, 1 },  { 1, 19 }, { 3, 1 } };
    EXPECT_EQ (runs, expected);
    // Lengths count decoded characters, not UTF-8 bytes, so an accented letter counts once.
    EXPECT_EQ (juce::String::fromUTF8 (table.front().note).length(), 109);
    EXPECT_EQ (juce::String::fromUTF8 (table.back().text).length(), 49);
    EXPECT_EQ (juce::String::fromUTF8 (table.back().note).length(), 52);
}

TEST (ThanksPage, LayoutFitsTheContentOrScrolls)
{
    qdtest::ScopedLook look (1);
    for (auto size : { juce::Point<int> (1000, 640), juce::Point<int> (1000, 300) })
    {
        Page page ("QUOR DAZURE");
        page.setSize (size.x, size.y);
        // 30 px of the height are not available to the content: 610 remain of 640, and 270 of 300.
        const float room = (float) size.y - 30.0f;
        ASSERT_FALSE (page.items.empty());
        EXPECT_EQ (page.items.front().text, "THANK YOU");
        EXPECT_EQ (page.items[1].text, "QUOR DAZURE exists because of these people.");
        // Type shrinks to make the content fit, but not below 11. Content still too tall at that
        // size has to scroll.
        EXPECT_TRUE (page.contentHeight <= room || page.baseSize == 11.0f) << size.y;
        EXPECT_GE (page.baseSize, 11.0f);
        // Items stay within the text column (920 wide at this width) and appear in order.
        for (size_t i = 0; i < page.items.size(); ++i)
        {
            const auto& item = page.items[i];
            EXPECT_EQ (item.order, (float) i);
            EXPECT_GE (item.area.getX(), 40.0f - 2.0f) << item.text;
            EXPECT_LE (item.area.getRight(), 960.0f + 2.0f) << item.text;
        }
        // Scrolling stops at both ends.
        page.mouseWheelMove (qdtest::mouseEvent (page, {}, {}),
                             juce::MouseWheelDetails{ 0.0f, -100.0f, false, false, false });
        EXPECT_FLOAT_EQ (page.scroll, page.maxScroll());
        // The range is just the overflow, and 0 when the content fits; then both ends are the same
        // position.
        EXPECT_FLOAT_EQ (page.maxScroll(), juce::jmax (0.0f, page.contentHeight - room));
        page.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey));
        // One page step has to cover the whole overflow, as a single key press goes from the far
        // end back to the top.
        EXPECT_FLOAT_EQ (page.scroll, 0.0f);
        if (size.y == 300)
        {
            EXPECT_EQ (page.baseSize, 11.0f);
            page.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            // The down key moves 120 px or to the end, whichever is nearer: with an overflow of 80
            // it would stop at 80.
            EXPECT_FLOAT_EQ (page.scroll, juce::jmin (120.0f, page.maxScroll()));
        }
    }
}

TEST (ThanksPage, NotesAndWideNames)
{
    qdtest::ScopedLook look (0);
    Page page ("X");
    page.setSize (1000, 640);
    // The entries keep pointers into these strings, so the strings must outlive the table. 90 and
    // 91 characters lie on either side of the length at which a note gets a taller box.
    const std::string n90 (90, 'a'), n91 (91, 'a');
    const std::string wide (200, 'W');
    const std::vector<quor::thanks::Entry> table{ { 4, "A", n90.c_str() },
                                                  { 4, "B", n91.c_str() },
                                                  { 1, "Ann", "" },
                                                  { 1, wide.c_str(), "" },
                                                  { 1, "Bo", "" } };
    // Has to replace the items of the real table, whose 109-character dedication note would
    // otherwise pass the length filter below as a third note.
    page.build (table);
    // These point into page.items, so the page must not be resized or built again before the last
    // check.
    std::vector<const Page::Item*> notes, names;
    for (const auto& item : page.items)
    {
        if (item.style == Page::Style::note && item.text.length() >= 90)
            notes.push_back (&item);
        if (item.style == Page::Style::name)
            names.push_back (&item);
    }
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0]->area.getHeight(), 20.0f);
    EXPECT_EQ (notes[1]->area.getHeight(), 38.0f);
    EXPECT_EQ (notes[0]->area.getWidth(), 600.0f);
    // The wide name takes a row of its own: three rows.
    ASSERT_EQ (names.size(), 3u);
    // Strictly growing positions show that no two names share a row, and that Bo is not moved up
    // beside Ann to fill the space there.
    EXPECT_LT (names[0]->area.getY(), names[1]->area.getY());
    EXPECT_LT (names[1]->area.getY(), names[2]->area.getY());
}

TEST (ThanksPage, ClosesOnClicksAndPlainKeysOnly)
{
    qdtest::ScopedLook look (1);
    juce::Component parent;
    parent.setSize (1000, 640);
    Page page ("QUOR DAZURE");
    int closed = 0;
    page.showOver (parent);
    EXPECT_EQ (page.getBounds(), parent.getLocalBounds());
    EXPECT_TRUE (page.isVisible());
    page.onClose = [&] { ++closed; };

    using Mods = juce::ModifierKeys;
    // A modifier disarms even a key that closes the page, and an ordinary letter does nothing.
    const struct
    {
        int code, mods;
        bool closes;
    } rows[] = { { juce::KeyPress::escapeKey, Mods::ctrlModifier, false },
                 { juce::KeyPress::spaceKey, Mods::shiftModifier, false },
                 { 'a', 0, false },
                 { juce::KeyPress::escapeKey, 0, true },
                 { juce::KeyPress::returnKey, 0, true },
                 { juce::KeyPress::spaceKey, 0, true } };
    for (const auto& row : rows)
    {
        const int before = closed;
        // The result tells JUCE whether the key was used; a refused key returns false and can go
        // on to other handlers.
        EXPECT_EQ (page.keyPressed (juce::KeyPress (row.code, Mods (row.mods), 0)), row.closes) << row.code;
        EXPECT_EQ (closed, before + (row.closes ? 1 : 0)) << row.code;
    }
    page.mouseUp (qdtest::mouseEvent (page, { 10.0f, 10.0f }, Mods::rightButtonModifier));
    // Three closing keys and this click make 4. The right button closes the page too, though it
    // does not open it from the title.
    EXPECT_EQ (closed, 4);
}

class ThanksInEditor : public EditorFixture
{
};

TEST_F (ThanksInEditor, TitleOpensThePageOverTheContent)
{
    for (int skin : { 1, 0 })
    {
        // Both skins go through the same steps, each with an editor opened after its skin is
        // stored.
        store ("skin", skin);
        auto& e = open();
        // A right click on the title is not a credits click.
        e.nameSpot.mouseUp (
            qdtest::mouseEvent (e.nameSpot, { 4.0f, 4.0f }, juce::ModifierKeys::rightButtonModifier));
        EXPECT_FALSE (e.thanksPage.isVisible());
        e.nameSpot.mouseUp (qdtest::mouseEvent (e.nameSpot, { 4.0f, 4.0f }, {}));
        ASSERT_TRUE (e.thanksPage.isVisible());
        // The page is a child of the content, not of the editor itself, so the bounds below are in
        // the content's coordinates.
        EXPECT_EQ (e.thanksPage.getParentComponent(), &e.content);
        EXPECT_EQ (e.thanksPage.getBounds(), juce::Rectangle<int> (0, 0, 1000, 640));
        e.thanksPage.elapsed = 4.0f; // every item faded in
        qdtest::save (qdtest::render (e), "editor-credits-" + juce::String (skin == 1 ? "space" : "quor"));
        e.thanksPage.mouseUp (qdtest::mouseEvent (e.thanksPage, {}, {}));
        EXPECT_FALSE (e.thanksPage.isVisible());
    }
}

// Every text of the page, the engraved headings and notes at their dimmest and the footer,
// keeps the contrast the rest of the program keeps, against the lightest spot of the page.
TEST (ThanksPage, TextsKeepTheContrastRule)
{
    const auto bg = Page::backgroundBehindText();
    for (auto style : { Page::Style::lead, Page::Style::note, Page::Style::label, Page::Style::name })
        for (float brightness : { 0.86f, 1.0f, 1.06f, 1.25f })
            EXPECT_GE (quor::legible::contrast (Page::faceColour (style, brightness), bg), Page::minContrast)
                << (int) style << " at " << brightness;
    EXPECT_GE (quor::legible::contrast (Page::footerColour(), bg), Page::minContrast);

    // Nothing behind the texts is lighter than that spot: the page drawn before any text shows.
    qdtest::ScopedLook look (1);
    Page page ("QUOR DAZURE");
    page.setSize (1000, 640);
    // At time 0 no text has faded in, so the image holds the background alone.
    page.elapsed = 0.0f;
    const auto image = qdtest::render (page);
    float lightest = 0.0f;
    // Every second pixel in both directions, a quarter of the image, keeps the scan short.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            lightest = juce::jmax (lightest, quor::legible::luminance (image.getPixelAt (x, y)));
    // This makes bg the worst case for the contrasts above: light text on a lighter spot would
    // stand out less than measured. The 0.001 allows for rounding in the rendered colours.
    EXPECT_LE (lightest, quor::legible::luminance (bg) + 0.001f);
}
