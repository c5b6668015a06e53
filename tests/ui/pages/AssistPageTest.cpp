#include "ui/pages/AssistPage.h"

#include "analysis/Genres.h"
#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/Programme.h"
#include "tests/support/Render.h"
#include "tests/support/RepaintCounter.h"
#include "tests/support/ScopedLook.h"
#include "ui/look/HistoryPanel.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"

using quor::master::currentSkin;
using quor::master::getPalette;
using quor::master::LookAndFeel;
using quor::master::ui::AssistPage;
using quor::master::ui::HistoryPanel;

namespace
{
Assistant::Suggestion advice (const juce::String& id, std::vector<Assistant::ParamChange> changes)
{
    Assistant::Suggestion s;
    s.id = id;
    s.title = "Advice " + id;
    s.detail = "Listen to the kick and bass while you switch.";
    s.changes = std::move (changes);
    return s;
}

class AssistPageTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        savedSkin = currentSkin();
        page = std::make_unique<AssistPage> (*processor);
        page->setSize (952, 552);
    }

    void TearDown() override
    {
        page.reset();
        currentSkin() = savedSkin;
        ProcessorFixture::TearDown();
    }

    // The processor proposes a list, as its assistant run does, and the page shows it.
    void propose (std::vector<Assistant::Suggestion> list)
    {
        processor->suggestions = std::move (list);
        ++processor->suggestionGeneration;
        page->refresh();
    }

    juce::String lastStep() const
    {
        return HistoryPanel::labelOf (processor->undoManager.getUndoDescription());
    }

    int savedSkin = 1;
    std::unique_ptr<AssistPage> page;
};
} // namespace

TEST_F (AssistPageTest, LayoutOfSectionsButtonsBalanceAndCards)
{
    EXPECT_EQ (page->autoSection.getBounds(), juce::Rectangle<int> (0, 0, 440, 552));
    EXPECT_EQ (page->assistSection.getBounds(), juce::Rectangle<int> (452, 0, 500, 552));
    EXPECT_EQ (page->listenButton.getBounds(), juce::Rectangle<int> (14, 90, 100, 26));
    EXPECT_EQ (page->applyButton.getBounds(), juce::Rectangle<int> (122, 90, 100, 26));
    EXPECT_EQ (page->cancelButton.getBounds(), juce::Rectangle<int> (230, 90, 90, 26));
    EXPECT_EQ (page->balance.getBounds(), juce::Rectangle<int> (14, 150, 412, 190));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (page->cards[i].getBounds(), juce::Rectangle<int> (12, 46 + 94 * i, 476, 86)) << i;
    EXPECT_EQ (page->notesArea(), juce::Rectangle<int> (14, 350, 412, 156));
    EXPECT_EQ (page->statusArea(), juce::Rectangle<int> (14, 506, 412, 36));
    EXPECT_EQ (page->genreChip->getBounds(), juce::Rectangle<int> (228, 10, 200, 22));

    // A small page shortens every take instead of overlapping or going negative.
    page->setSize (300, 200);
    EXPECT_EQ (page->autoSection.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (page->assistSection.getWidth(), 0);
    EXPECT_EQ (page->balance.getBounds(), juce::Rectangle<int> (14, 150, 272, 40));
    EXPECT_EQ (page->cards[4].getHeight(), 0);
    EXPECT_GE (page->notesArea().getHeight(), 0);
}

TEST_F (AssistPageTest, ListenCancelAndApplyOnPlayedAudio)
{
    // Too little audio: APPLY only says so.
    page->apply();
    EXPECT_EQ (processor->statusLine, "Need at least 10 s of audio. 0.0 s analysed so far.");
    EXPECT_FALSE (processor->abSlots[0].isValid());

    page->listen();
    EXPECT_TRUE (processor->listening.load());
    EXPECT_EQ (processor->statusLine,
               "Listening: play your song (ideally all of it, at least the loudest part). Apply when ready.");
    qdtest::playProgrammeLive (*processor, 4.0);
    page->refresh();
    EXPECT_TRUE (page->listenButton.getToggleState());
    EXPECT_TRUE (page->cancelButton.isEnabled());
    EXPECT_FALSE (page->applyButton.isEnabled());
    EXPECT_GT (processor->inputAnalyzer.getResult().seconds, 3.0);

    // LISTEN again starts from zero; CANCEL keeps the analysis.
    page->listen();
    EXPECT_EQ (processor->inputAnalyzer.getResult().seconds, 0.0);
    qdtest::playProgrammeLive (*processor, 2.0);
    page->cancel();
    EXPECT_EQ (processor->statusLine, "Listening cancelled.");
    EXPECT_FALSE (processor->listening.load());
    EXPECT_GT (processor->inputAnalyzer.getResult().seconds, 1.5);
    page->refresh();
    EXPECT_FALSE (page->cancelButton.isEnabled());
    EXPECT_FALSE (page->listenButton.getToggleState());

    page->listen();
    qdtest::playProgrammeLive (*processor, 11.0);
    page->refresh();
    EXPECT_TRUE (page->applyButton.isEnabled());

    // The user's own settings, and a suggestion being heard on top of them.
    set ("lowGain", 1.5f);
    set ("width", 120.0f);
    propose ({ advice ("low", { { "lowGain", 0.0f, -4.0f } }) });
    page->hear (0);
    ASSERT_FLOAT_EQ (value ("lowGain"), -4.0f);
    const int generation = processor->suggestionGeneration;

    page->apply();
    EXPECT_FALSE (processor->listening.load());
    EXPECT_EQ (processor->statusLine,
               "Auto-Master applied (Flat). Keep playing: the first loudness pass comes in about 10 s, "
               "the last once the whole song has played at its settings. A = before, B = after.");
    EXPECT_EQ (lastStep(), "AUTO DAZURE");
    EXPECT_FALSE (processor->autoMasterNotes.isEmpty());
    EXPECT_TRUE (processor->autoLoudnessActive);
    EXPECT_EQ (processor->autoLoudnessPass, 0);
    EXPECT_TRUE (processor->suggestions.empty());
    EXPECT_GT (processor->suggestionGeneration, generation);
    EXPECT_EQ (processor->outputAnalyzer.getResult().seconds, 0.0);
    EXPECT_EQ (processor->truePeakHoldDb.load(), -100.0f);

    // Slot A holds the user's settings without the heard move, B is current and still empty.
    EXPECT_EQ (processor->currentSlot, 1);
    EXPECT_FALSE (processor->abSlots[1].isValid());
    auto storedA = [&] (const juce::String& id)
    {
        const auto child = processor->abSlots[0].getChildWithProperty ("id", id);
        return (float) child.getProperty ("value");
    };
    EXPECT_FLOAT_EQ (storedA ("lowGain"), 1.5f);
    EXPECT_FLOAT_EQ (storedA ("width"), 120.0f);

    page->refresh();
    for (auto& card : page->cards)
        EXPECT_FALSE (card.isVisible());

    // A / B: A is the user's, B the Auto-Master's (its target among others).
    const auto after = values();
    processor->selectSlot (0);
    EXPECT_FLOAT_EQ (value ("lowGain"), 1.5f);
    EXPECT_FLOAT_EQ (value ("width"), 120.0f);
    processor->selectSlot (1);
    EXPECT_EQ (values(), after);
}

TEST_F (AssistPageTest, ApplyRefusesNearSilenceAndChangesNothing)
{
    // Eleven seconds of hiss far below any song: the analysis does not count it as music.
    page->listen();
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> hiss (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (7);
    for (int i = 0; i < 48000 * 11 / 512; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 512; ++k)
                hiss.setSample (ch, k, 3.0e-4f * (random.nextFloat() * 2.0f - 1.0f));
        processor->processBlock (hiss, midi);
        if (i % 4 == 0)
            processor->runBackgroundTasks();
    }
    const auto before = values();
    page->apply();
    const auto r = processor->inputAnalyzer.getResult();
    EXPECT_LT (r.seconds, 10.0);
    EXPECT_EQ (processor->statusLine,
               "Need at least 10 s of audio. " + juce::String (r.seconds, 1) + " s analysed so far.");
    EXPECT_TRUE (processor->listening.load());
    EXPECT_FALSE (processor->abSlots[0].isValid());
    EXPECT_EQ (values(), before);
    page->refresh();
    EXPECT_FALSE (page->applyButton.isEnabled());
}

TEST_F (AssistPageTest, CardsFollowTheGeneration)
{
    page->refresh();
    for (auto& card : page->cards)
        EXPECT_FALSE (card.isVisible());

    propose ({ advice ("a", {}), advice ("b", {}), advice ("c", {}) });
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (page->cards[i].isVisible(), i < 3) << i;
        EXPECT_EQ (page->cards[i].index, i);
    }
    EXPECT_EQ (page->cards[2].id, "c");

    // Without a new generation the cards stay as filled; with one they refill.
    processor->suggestions[0].title = "Changed";
    page->refresh();
    EXPECT_EQ (page->cards[0].title, "Advice a");
    ++processor->suggestionGeneration;
    page->refresh();
    EXPECT_EQ (page->cards[0].title, "Changed");
}

TEST_F (AssistPageTest, HearItSwitchesInAndBackToTheValuesOfThatMoment)
{
    qdtest::playProgrammeLive (*processor, 2.0);
    // Proposed while lowGain was 0; the user has moved it to 2.5 since.
    propose ({ advice ("low", { { "lowGain", 0.0f, -3.0f } }),
               advice ("air", { { "highGain", 0.0f, 2.0f }, { "lowGain", 0.0f, 1.0f } }) });
    set ("lowGain", 2.5f);
    set ("highGain", -1.0f);

    page->hear (0);
    EXPECT_EQ (lastStep(), "ASSISTANT  TRY");
    EXPECT_FLOAT_EQ (value ("lowGain"), -3.0f);
    EXPECT_EQ (processor->statusLine,
               "Hearing the suggestion. Toggle Hear it on/off to compare, then Keep or dismiss it.");
    page->refresh();
    EXPECT_EQ (page->cards[0].hearButton.getButtonText(), "HEARING");

    page->hear (0);
    EXPECT_FLOAT_EQ (value ("lowGain"), 2.5f);
    EXPECT_FALSE (processor->suggestions[0].trying);
    EXPECT_EQ (processor->statusLine, "Back to your current settings.");

    // Card 1 while card 0 is heard: card 0 goes back first, then card 1 comes in.
    page->hear (0);
    page->hear (1);
    EXPECT_FALSE (processor->suggestions[0].trying);
    EXPECT_TRUE (processor->suggestions[1].trying);
    EXPECT_FLOAT_EQ (value ("lowGain"), 1.0f);
    EXPECT_FLOAT_EQ (value ("highGain"), 2.0f);
    page->refresh();
    EXPECT_EQ (page->cards[0].hearButton.getButtonText(), "HEAR IT");
    EXPECT_EQ (page->cards[1].hearButton.getButtonText(), "HEARING");

    page->hear (1);
    EXPECT_FLOAT_EQ (value ("lowGain"), 2.5f);
    EXPECT_FLOAT_EQ (value ("highGain"), -1.0f);

    // Undo takes a switch back as one step.
    page->hear (1);
    processor->flushParameterState();
    processor->undoManager.undo();
    EXPECT_FLOAT_EQ (value ("lowGain"), 2.5f);
    EXPECT_FLOAT_EQ (value ("highGain"), -1.0f);
}

TEST_F (AssistPageTest, KeepDismissAndShowDismissed)
{
    qdtest::playProgrammeLive (*processor, 2.0);
    set ("lowGain", 1.0f);
    propose ({ advice ("low", { { "lowGain", 0.0f, -3.0f } }),
               advice ("width", { { "width", 100.0f, 90.0f } }),
               advice ("air", { { "highGain", 0.0f, 2.0f } }) });

    // KEEP on a card not heard while another is: the other goes back, this one stays.
    page->hear (0);
    page->keep (1);
    EXPECT_EQ (lastStep(), "ASSISTANT  KEEP");
    EXPECT_FLOAT_EQ (value ("lowGain"), 1.0f);
    EXPECT_FLOAT_EQ (value ("width"), 90.0f);
    EXPECT_EQ (processor->statusLine, "Kept: Advice width. Re-analysing...");
    ASSERT_EQ (processor->suggestions.size(), 2u);
    EXPECT_EQ (processor->suggestions[1].id, "air");
    page->refresh();
    EXPECT_FALSE (page->cards[2].isVisible());

    // Dismissing a heard suggestion puts the user's values back and leaves the status alone.
    page->hear (1);
    EXPECT_FLOAT_EQ (value ("highGain"), 2.0f);
    processor->statusLine = "before";
    page->dismiss (1);
    EXPECT_EQ (lastStep(), "ASSISTANT  DISMISS");
    EXPECT_FLOAT_EQ (value ("highGain"), 0.0f);
    EXPECT_EQ (processor->dismissedSuggestions, juce::StringArray ("air"));
    EXPECT_EQ (processor->suggestions.size(), 1u);
    EXPECT_EQ (processor->statusLine, "before");

    page->showDismissed();
    EXPECT_TRUE (processor->dismissedSuggestions.isEmpty());
    EXPECT_EQ (processor->statusLine, "Dismissed suggestions will come back on the next analysis.");
    EXPECT_EQ (processor->suggestions.size(), 1u);
}

TEST_F (AssistPageTest, AListReplacedAfterTheCardsWereFilledNeverGetsTheWrongSuggestion)
{
    qdtest::playProgrammeLive (*processor, 2.0);
    propose (
        { advice ("low", { { "lowGain", 0.0f, -3.0f } }), advice ("width", { { "width", 100.0f, 90.0f } }) });

    // The assistant runs again before the next tick: "low" is gone, "width" moved up.
    processor->suggestions = { advice ("width", { { "width", 100.0f, 90.0f } }),
                               advice ("air", { { "highGain", 0.0f, 2.0f } }) };
    ++processor->suggestionGeneration;

    struct Click
    {
        int card;
        void (AssistPage::*flow) (int);
    };
    for (const auto& click :
         { Click{ 0, &AssistPage::hear }, Click{ 0, &AssistPage::keep }, Click{ 0, &AssistPage::dismiss },
           Click{ 4, &AssistPage::hear }, Click{ -1, &AssistPage::keep }, Click{ 7, &AssistPage::dismiss } })
    {
        const auto before = values();
        processor->statusLine.clear();
        (page.get()->*click.flow) (click.card);
        EXPECT_EQ (values(), before) << click.card;
        EXPECT_EQ (processor->suggestions.size(), 2u);
        EXPECT_TRUE (processor->dismissedSuggestions.isEmpty());
        EXPECT_TRUE (processor->statusLine.startsWith ("That suggestion is no longer on the list"))
            << processor->statusLine;
    }

    // Card 1 showed "width", now first in the list: its own moves are kept, not "air"'s. The
    // click runs at once: a message loop here would let the page's own refresh (a 125 ms
    // timer) refill the cards first, and card 1 would rightly show "air" by then.
    page->cards[1].keepButton.onClick();
    EXPECT_FLOAT_EQ (value ("width"), 90.0f);
    EXPECT_FLOAT_EQ (value ("highGain"), 0.0f);
    ASSERT_EQ (processor->suggestions.size(), 1u);
    EXPECT_EQ (processor->suggestions[0].id, "air");
}

TEST_F (AssistPageTest, GenreMenuAndChip)
{
    page->refresh();
    EXPECT_EQ (page->genreChip->caption, "FLAT");

    processor->genreIndex = 3;
    const auto menu = page->makeGenreMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add (item.text);
        EXPECT_EQ (item.isTicked, item.itemID == 4) << item.text;
        EXPECT_TRUE (item.isEnabled);
    }
    EXPECT_EQ (texts, juce::StringArray ({ "Flat", "Weight", "Lustre", "Iron", "Hall", "Drift" }));

    struct Choice
    {
        int result, genre;
        bool refreshed;
    };
    for (const auto& c : { Choice{ 0, 3, false }, Choice{ 7, 3, false }, Choice{ -1, 3, false },
                           Choice{ 4, 3, true }, Choice{ 3, 2, true } })
    {
        const int generation = processor->suggestionGeneration;
        page->chooseGenre (c.result);
        EXPECT_EQ (processor->genreIndex.load(), c.genre) << c.result;
        EXPECT_EQ (processor->suggestionGeneration != generation, c.refreshed) << c.result;
    }
    page->refresh();
    EXPECT_EQ (page->genreChip->caption, "LUSTRE");
}

TEST_F (AssistPageTest, CardsFromTheAssistantsOwnRun)
{
    // The processor's own assistant runs on the played output; the page shows what it proposes.
    qdtest::playProgrammeLive (*processor, 12.0);
    page->refresh();
    ASSERT_FALSE (processor->suggestions.empty()) << "the programme should call for advice";
    for (int i = 0; i < 5; ++i)
    {
        const bool shown = i < (int) processor->suggestions.size();
        EXPECT_EQ (page->cards[i].isVisible(), shown);
        if (shown)
        {
            EXPECT_EQ (page->cards[i].title, processor->suggestions[(size_t) i].title);
        }
    }

    // Hearing the first one holds the assistant's list still until it is switched out.
    page->hear (0);
    const auto heardId = processor->suggestions[0].id;
    const int generation = processor->suggestionGeneration;
    qdtest::playProgrammeLive (*processor, 3.0);
    EXPECT_EQ (processor->suggestionGeneration, generation);
    EXPECT_EQ (processor->suggestions[0].id, heardId);
    EXPECT_TRUE (processor->suggestions[0].trying);
}

TEST_F (AssistPageTest, Snapshots)
{
    // Listening with the balance drawn from the input and no suggestion yet.
    page->listen();
    qdtest::playProgrammeLive (*processor, 6.0);
    processor->suggestions.clear();
    ++processor->suggestionGeneration;
    page->refresh();
    juce::Image empty[2];
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        empty[skin] = qdtest::render (*page);
        qdtest::save (empty[skin], "assist_page_listening_" + look.name (skin));
    }

    qdtest::playProgrammeLive (*processor, 6.0);
    page->apply();
    ASSERT_FALSE (processor->autoMasterNotes.isEmpty()) << processor->statusLine;
    qdtest::playProgrammeLive (*processor, 4.0);
    std::vector<Assistant::Suggestion> five;
    const char* titles[] = { "Low end is 3.1 dB heavier than typical Flat",
                             "Top end is 2.2 dB darker than typical Flat",
                             "Limiter averaging 4.3 dB of gain reduction",
                             "Stereo energy in the low end (-9.0 dB side/mid below 150 Hz)",
                             "Dynamics squashed for Flat (LRA 3.2 LU, typical 6-12)" };
    for (int i = 0; i < 5; ++i)
    {
        auto s = advice (juce::String (i), { { "lowGain", 0.0f, -1.0f } });
        s.title = titles[i];
        s.detail = "Can sound boomy and eat headroom. Listen to the kick and bass: do they get tighter "
                   "without losing weight?";
        five.push_back (s);
    }
    propose (five);
    page->hear (2);
    page->refresh();

    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        const auto image = qdtest::render (*page);
        qdtest::save (image, "assist_page_applied_" + look.name (skin));

        const auto& pal = getPalette (skin);
        // Notes are drawn under the balance only once an Auto-Master has run; the status in
        // the accent colour at the bottom; the hint only while the list is empty.
        const auto notes = page->notesArea().withHeight (16 * processor->autoMasterNotes.size());
        const auto noteColour = pal.text.withAlpha ((juce::uint8) 0xcc);
        EXPECT_LE (qdtest::closest (image, notes, noteColour), 60) << look.name (skin);
        EXPECT_GT (qdtest::closest (empty[skin], notes, noteColour),
                   qdtest::closest (image, notes, noteColour));
        EXPECT_LE (qdtest::closest (image, page->statusArea(), pal.accent), 40);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE (page->cards[i].isVisible());
    }
}

TEST_F (AssistPageTest, ALongNotesListStopsAtWholeRowsAboveTheStatus)
{
    qdtest::ScopedLook look (0);
    for (int i = 0; i < 12; ++i)
        processor->autoMasterNotes.add ("Note " + juce::String (i) + ": EQ bell +2.1 dB @ 250 Hz");
    processor->statusLine.clear();
    const auto image = qdtest::render (*page);
    const auto notes = page->notesArea();
    ASSERT_EQ (notes.getHeight(), 156); // nine rows of 16 fit; the tenth would leave 12
    const auto noteColour = getPalette (0).text.withAlpha ((juce::uint8) 0xcc);
    auto inked = [&] (int top, int height)
    { return qdtest::closest (image, notes.withTrimmedTop (top).withHeight (height), noteColour) <= 60; };
    EXPECT_TRUE (inked (8 * 16, 16));
    EXPECT_FALSE (inked (9 * 16, 12));
    EXPECT_FALSE (inked (156, 36)); // nothing spills into the (empty) status area
}

// A note too long for its row takes a second one, so it is read to its end; the list still
// stops at whole rows above the status.
TEST_F (AssistPageTest, ANoteTooLongForItsRowWrapsOntoASecondRow)
{
    qdtest::ScopedLook look (1);
    const auto font = LookAndFeel::font (12.5f);
    const auto longNote =
        juce::String ("Limiter gain +4.8 dB toward -14.0 LUFS  (source was -18.8 LUFS; fine-tunes "
                      "itself after ~10 s of playback)");
    const int width = page->notesArea().getWidth();
    ASSERT_GT (font.getStringWidthFloat (juce::String::fromUTF8 ("\xc2\xb7 ") + longNote), (float) width);

    juce::StringArray notes{ "EQ mid bell flat", longNote, "Bass mono below 100 Hz" };
    EXPECT_EQ (AssistPage::noteRows (notes, font, width, 156), (std::vector<int>{ 16, 32, 16 }));
    // Too little room left for two rows: one, cut with an ellipsis as before.
    EXPECT_EQ (AssistPage::noteRows (notes, font, width, 47), (std::vector<int>{ 16, 16 }));
    EXPECT_EQ (AssistPage::noteRows (notes, font, width, 15), std::vector<int>{});

    // Its two rows hold the whole text.
    juce::GlyphArrangement glyphs;
    const int indent = AssistPage::bulletIndent (font);
    glyphs.addFittedText (font, longNote, 0.0f, 0.0f, (float) (width - indent), 32.0f,
                          juce::Justification::centredLeft, 2, 1.0f);
    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        drawn += glyphs.getGlyph (i).getCharacter();
    EXPECT_TRUE (drawn.endsWith ("playback)")) << drawn;

    processor->autoMasterNotes = notes;
    processor->statusLine.clear();
    const auto image = qdtest::render (*page);
    qdtest::save (image, "assist_page_long_note_space");
    const auto noteColour = getPalette (1).text.withAlpha ((juce::uint8) 0xcc);
    const auto area = page->notesArea();
    // The third note sits below the long note's two rows.
    EXPECT_LE (qdtest::closest (image, area.withTrimmedTop (48).withHeight (16), noteColour), 60);
    EXPECT_GT (qdtest::closest (image, area.withTrimmedTop (64).withHeight (16), noteColour), 60);
    // Its second line hangs under its text, not under the bullet: the bullet's column stays
    // empty there, while the first line has the bullet in it.
    const auto bulletColumn = area.withWidth (indent - 1);
    const int background = qdtest::brightest (image, area.withTrimmedTop (96).withHeight (16));
    EXPECT_GT (qdtest::brightest (image, bulletColumn.withTrimmedTop (16).withHeight (16)), background + 90);
    EXPECT_LE (qdtest::brightest (image, bulletColumn.withTrimmedTop (32).withHeight (16)), background + 15);
}

// The cards' figures come from the output as analysed when the cards were made; the balance
// beside them shows YOUR MIX while listening. Beside the ASSISTANT title the page says what
// the cards measure, in a box between the title and SHOW DISMISSED, in both skins.
TEST_F (AssistPageTest, SaysWhatTheCardsFiguresMeasure)
{
    EXPECT_EQ (page->figuresCaption(), "");
    propose (
        { advice ("sub", { { "lowGain", 0.0f, -2.0f } }), advice ("high", { { "highGain", 0.0f, 1.0f } }) });
    EXPECT_EQ (page->figuresCaption(), "MEASURED ON THE DAZURE");
    page->listen();
    EXPECT_EQ (page->figuresCaption(), "MEASURED ON THE DAZURE, NOT YOUR MIX");
    const juce::String longest = "MEASURED ON THE DAZURE BEFORE HEAR IT";
    page->hear (0);
    EXPECT_EQ (page->figuresCaption(), longest);

    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        const auto area = page->figuresCaptionArea();
        const auto section = page->assistSection.getPosition();
        EXPECT_LE (AssistPage::figuresCaptionFont().getStringWidthFloat (longest), (float) area.getWidth())
            << look.name (skin);
        EXPECT_LE (area.getRight(), section.x + page->showDismissedButton->getX());
        // Clear of the title: the title's own box ends left of it.
        const auto titleFont = skin == 1 ? LookAndFeel::heading (11.0f) : LookAndFeel::font (13.5f);
        const int titleLeft = skin == 1 ? 27 : 16;
        EXPECT_GE (area.getX(),
                   section.x + titleLeft + (int) titleFont.getStringWidthFloat ("ASSISTANT") + 8);

        const auto dim = quor::legible::reach (getPalette (skin).dim, getPalette (skin).panel, 5.0f);
        const auto shown = qdtest::render (*page);
        qdtest::save (shown, "assist_page_caption_" + look.name (skin));
        EXPECT_LE (qdtest::closest (shown, area, dim), 40) << look.name (skin);
    }

    // Without cards there is nothing to say.
    propose ({});
    qdtest::ScopedLook look (1);
    const auto dim = quor::legible::reach (getPalette (1).dim, getPalette (1).panel, 5.0f);
    EXPECT_GT (qdtest::closest (qdtest::render (*page), page->figuresCaptionArea(), dim), 40);
}

// The page draws its texts over its children: it repaints when one of them changes, not on
// every tick (its cards and balance repaint themselves).
TEST_F (AssistPageTest, RepaintsOnlyWhenWhatItDrawsChanges)
{
    qdtest::RepaintCounter counter (*page);
    page->refresh();
    counter.take();
    for (int i = 0; i < 20; ++i)
        page->refresh();
    EXPECT_EQ (counter.take(), 0);

    struct Change
    {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes{
        { "status line", [this] { processor->statusLine = "SOMETHING ELSE"; } },
        { "notes", [this] { processor->autoMasterNotes.add ("A NOTE"); } },
        { "listening", [this] { processor->listening = true; } },
        { "suggestions", [this] { propose ({ advice ("eq.low", {}) }); } },
    };
    for (const auto& change : changes)
    {
        change.make();
        page->refresh();
        EXPECT_GE (counter.take(), 1) << change.what;
        for (int i = 0; i < 5; ++i)
            page->refresh();
        EXPECT_EQ (counter.take(), 0) << "after " << change.what;
    }
}
