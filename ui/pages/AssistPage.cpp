/*
 * Shows the processor's listening and suggestion state on a page and turns clicks into parameter
 * changes. A timer runs refresh, which copies that state into the chip, the buttons and the cards,
 * and repaints the overlay text when it differs from what was last drawn. The suggestions live in
 * the processor; a card knows its own by id, so a click is looked up again before it acts. Flows
 * that write parameters open an undo step, write, flush, and raise suggestionGeneration so that
 * the next refresh refills the cards.
 */
#include "ui/pages/AssistPage.h"

#include "analysis/Genres.h"
#include "engine/MasterProcessor.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/MenuAfterPress.h"

#include <algorithm>
#include <cmath>

namespace quor::master::ui
{
namespace
{
// Gives an empty string for an index outside the preset list or a preset without a name, so
// callers can pass the stored index unchecked.
juce::String genreName (int genre)
{
    const auto& presets = getGenrePresets();
    if (genre < 0 || genre >= (int) presets.size() || presets[(size_t) genre].name == nullptr)
        return {};
    return presets[(size_t) genre].name;
}

// Rounds rather than truncates: 9.97 reads "10.0".
juce::String oneDecimal (double v)
{
    return juce::String (v, 1);
}

// The trailing space belongs to the bullet, so bulletIndent measures the gap before the text along
// with the sign.
const juce::String bullet = juce::String::fromUTF8 ("\xc2\xb7 ");

// The content area of the AUTO-DAZURE section in its own coordinates.
juce::Rectangle<int> autoContent (const juce::Component& section)
{
    // A section 440 wide and 600 high gives x 14 to 426 and y 50 to 590. The clamps keep a very
    // small section from giving a negative size.
    return { 14, 50, juce::jmax (0, section.getWidth() - 28), juce::jmax (0, section.getHeight() - 60) };
}
} // namespace

AssistPage::AssistPage (MasterProcessor& p) : processor (p), balance (p)
{
    auto& chip = autoSection.addHeader<MenuChip> ("TARGET", 200);
    genreChip = &chip;
    chip.onClick = [this] { showGenreMenu(); };

    auto& showButton = assistSection.addHeader<juce::TextButton> ("SHOW DISMISSED");
    showButton.getProperties().set ("style", "pill");
    showButton.onClick = [this] { showDismissed(); };
    showDismissedButton = &showButton;

    // The three buttons are members placed by resized, unlike the two header controls above, which
    // the sections create and the page only points to.
    for (auto* b : { &listenButton, &applyButton, &cancelButton })
    {
        b->getProperties().set ("style", "pill");
        autoSection.addAndMakeVisible (b);
    }
    listenButton.setTooltip ("Play your unprocessed song (all of it, or at least the loudest part)");
    listenButton.onClick = [this] { listen(); };
    applyButton.onClick = [this] { apply(); };
    cancelButton.onClick = [this] { cancel(); };

    autoSection.addAndMakeVisible (balance);

    // The callbacks carry the card's index, not a suggestion, because what a card shows changes
    // over time. The cards are added without being made visible; refresh passes each one its
    // suggestion, or null, through show.
    for (auto& card : cards)
    {
        card.onHear = [this] (int i) { hear (i); };
        card.onKeep = [this] (int i) { keep (i); };
        card.onDismiss = [this] (int i) { dismiss (i); };
        assistSection.addChildComponent (card);
    }

    addAndMakeVisible (autoSection);
    addAndMakeVisible (assistSection);
    // Started last, when the controls a tick touches have been set up.
    startTimer (125);
}

AssistPage::~AssistPage() = default;

//==============================================================================
void AssistPage::resized()
{
    // The left section takes up to 440 pixels, and the gap shrinks before the right one would go
    // negative. A width of 1000 gives 440, a gap of 12 and 548; a width of 445 gives 440, a gap of
    // 5 and 0.
    const int W = getWidth(), H = getHeight();
    const int aw = juce::jmin (W, 440);
    autoSection.setBounds (0, 0, aw, H);
    const int gap = juce::jmin (12, W - aw);
    assistSection.setBounds (aw + gap, 0, juce::jmax (0, W - aw - gap), H);

    // Within the section the hint takes y 50 to 90, the buttons 90 to 116, the progress strip 116
    // to 150 and the balance 150 to 340. paintOverChildren and notesArea use the same heights as
    // literal numbers, so a change here has to be made there too.
    auto content = autoContent (autoSection);
    content.removeFromTop (40); // hint text
    auto row = content.removeFromTop (26);
    listenButton.setBounds (row.removeFromLeft (100));
    row.removeFromLeft (8);
    applyButton.setBounds (row.removeFromLeft (100));
    row.removeFromLeft (8);
    cancelButton.setBounds (row.removeFromLeft (90));
    content.removeFromTop (34); // progress line
    balance.setBounds (content.removeFromTop (190));

    // Cards repeat every 94 pixels, so five need 462 and the section must be 514 high to show them
    // in full. In a lower one removeFromTop hands out what is left, down to a height of zero.
    auto cardArea = juce::Rectangle<int> (12, 46, juce::jmax (0, assistSection.getWidth() - 24),
                                          juce::jmax (0, assistSection.getHeight() - 52));
    for (auto& card : cards)
    {
        card.setBounds (cardArea.removeFromTop (86));
        cardArea.removeFromTop (8);
    }
}

// The content rectangle is in the section's coordinates; adding the section's position moves it
// into the page's, where the overlay draws.
juce::Rectangle<int> AssistPage::statusArea() const
{
    return autoContent (autoSection).removeFromBottom (36) + autoSection.getPosition();
}

std::vector<int> AssistPage::noteRows (const juce::StringArray& notes, const juce::Font& font, int width,
                                       int room)
{
    std::vector<int> rows;
    for (const auto& note : notes)
    {
        // A row needs 16 pixels. Stopping at the first note that does not fit, rather than
        // skipping it, keeps row i matched to note i for the drawing loop.
        if (room <= 15)
            break;
        const bool tooLong = font.getStringWidthFloat (note) > (float) (width - bulletIndent (font));
        // With room for 60 and two long notes, the first gets 32 and leaves 28; the second then
        // gets only 16, and the 12 left end the list.
        const int h = tooLong && room > 31 ? 32 : 16;
        rows.push_back (h);
        room -= h;
    }
    return rows;
}

// Rounded up to a whole pixel, so the text never starts inside the bullet's own width.
int AssistPage::bulletIndent (const juce::Font& font)
{
    return (int) std::ceil (font.getStringWidthFloat (bullet));
}

juce::String AssistPage::figuresCaption() const
{
    if (processor.suggestions.empty())
        return {};
    // Tested before the listening flag, so a suggestion being heard decides the caption even while
    // the page is listening.
    const bool heard = std::any_of (processor.suggestions.begin(), processor.suggestions.end(),
                                    [] (const Assistant::Suggestion& s) { return s.trying; });
    // Suggestions are made from the output; no new ones are made while one is heard.
    if (heard)
        return "MEASURED ON THE DAZURE BEFORE HEAR IT";
    return processor.listening.load() ? "MEASURED ON THE DAZURE, NOT YOUR MIX" : "MEASURED ON THE DAZURE";
}

juce::Font AssistPage::figuresCaptionFont()
{
    return LookAndFeel::font (12.0f);
}

juce::Rectangle<int> AssistPage::figuresCaptionArea() const
{
    // Between the section's title and its SHOW DISMISSED button.
    const bool glow = getPalette (currentSkin()).glow;
    // The title's font and left offset depend on the skin, so its right edge is measured here.
    // With glow and a title 80 pixels wide it is 107, and the caption starts at 123; a button at x
    // 400 ends it at 390.
    const auto titleFont = glow ? LookAndFeel::heading (11.0f) : LookAndFeel::font (13.5f);
    const int titleRight =
        (glow ? 27 : 16) + (int) std::ceil (titleFont.getStringWidthFloat (assistSection.title));
    const int left = titleRight + 16;
    const int right =
        showDismissedButton != nullptr ? showDismissedButton->getX() - 10 : assistSection.getWidth() - 12;
    return juce::Rectangle<int> (left, 10, juce::jmax (0, right - left), 22) + assistSection.getPosition();
}

juce::Rectangle<int> AssistPage::notesArea() const
{
    auto content = autoContent (autoSection);
    const auto status = content.removeFromBottom (36);
    // The sum is the rows laid out in resized plus 10 pixels of space. In a section 600 high the
    // notes run from y 350 to 554, where the status text begins; one too low for the fixed rows
    // gives an empty area.
    content.removeFromTop (40 + 26 + 34 + 190 + 10);
    return content.withBottom (juce::jmax (content.getY(), status.getY())) + autoSection.getPosition();
}

//==============================================================================
void AssistPage::refresh()
{
    // Compared in upper case, as the chip stores it, so that a tick without a change causes no
    // repaint.
    const auto name = genreName (processor.genreIndex.load()).toUpperCase();
    if (genreChip != nullptr && genreChip->caption != name)
    {
        genreChip->caption = name;
        genreChip->repaint();
    }

    const bool isListening = processor.listening.load();
    // Set without a notification, because a notified change would count as a click and call listen
    // again.
    listenButton.setToggleState (isListening, juce::dontSendNotification);
    cancelButton.setEnabled (isListening);
    // Length alone is not enough: ten seconds measured at -80 LUFS leave APPLY disabled. apply
    // repeats both tests on a fresh result, so the two conditions have to stay the same.
    bool ready = false;
    if (isListening)
    {
        const auto r = processor.inputAnalyzer.getResult();
        ready = r.seconds >= secondsNeeded && r.integratedLufs > -70.0f;
    }
    applyButton.setEnabled (ready);

    // Whoever changes the suggestions must also raise the generation, or the cards go on showing
    // the old list. With three suggestions, cards 0 to 2 get a pointer and cards 3 and 4 get null.
    if (processor.suggestionGeneration != shownGeneration)
    {
        shownGeneration = processor.suggestionGeneration;
        for (int i = 0; i < 5; ++i)
            cards[i].show (
                i < (int) processor.suggestions.size() ? &processor.suggestions[(size_t) i] : nullptr, i);
    }

    // The cards and the balance repaint themselves; the overlay only when what it shows moved.
    auto overlay = overlayText();
    if (overlay != drawnOverlay)
    {
        drawnOverlay = std::move (overlay);
        repaint();
    }
}

// Reads like "4.2 s analysed (10 s needed)". It is both drawn and compared by refresh, so while
// listening the overlay is repainted whenever the tenth of a second moves.
juce::String AssistPage::progressText() const
{
    if (!processor.listening.load())
        return "Not listening";
    const double seconds = processor.inputAnalyzer.getResult().seconds;
    return oneDecimal (seconds) + " s analysed (" + juce::String ((int) secondsNeeded) + " s needed)";
}

// A fingerprint of what paintOverChildren draws from the processor. The closing digit stands for
// the help text, which appears only while the list is empty. Anything further drawn from the
// processor has to be added here, or it stays out of date on screen.
juce::String AssistPage::overlayText() const
{
    return progressText() + "\n" + processor.autoMasterNotes.joinIntoString ("\n") + "\n" +
           processor.statusLine + "\n" + figuresCaption() + (processor.suggestions.empty() ? "\n0" : "\n1");
}

void AssistPage::paintOverChildren (juce::Graphics& g)
{
    const auto& pal = getPalette (currentSkin());
    const auto dimText = legible::reach (pal.dim, pal.panel, 5.0f);
    const auto content = autoContent (autoSection) + autoSection.getPosition();
    const int x0 = content.getX(), iw = content.getWidth(), ay = autoSection.getY();

    g.setColour (dimText);
    g.setFont (LookAndFeel::font (13.0f));
    g.drawFittedText (
        "LISTEN, play your unprocessed song, then APPLY. Auto-Master sets EQ, dynamics, width and "
        "loudness for the target; your settings stay in A, the result goes to B.",
        x0, ay + 50, iw, juce::jmin (content.getHeight(), 40), juce::Justification::topLeft, 2, 1.0f);

    // The bar (126 to 130) and its text (132 to 142) lie inside the 34-pixel strip that resized
    // leaves between the buttons and the balance.
    const juce::Rectangle<float> track ((float) x0, (float) (ay + 126), (float) iw, 4.0f);
    g.setColour (pal.edge);
    g.fillRoundedRectangle (track, 2.0f);
    if (processor.listening.load())
    {
        const double seconds = processor.inputAnalyzer.getResult().seconds;
        // Four of ten seconds fill 0.4 of the width; longer listening stays at full. The colour
        // changes on length alone, so a full bar does not mean that the loudness test for APPLY
        // has passed.
        const float p = (float) juce::jlimit (0.0, 1.0, seconds / secondsNeeded);
        g.setColour (p >= 1.0f ? pal.accent : pal.accent2);
        g.fillRoundedRectangle (track.withWidth (p * (float) iw), 2.0f);
    }
    g.setColour (dimText);
    g.setFont (LookAndFeel::font (12.0f));
    g.drawText (progressText(), x0, ay + 132, iw, 10, juce::Justification::centredLeft, true);

    const auto notes = notesArea();
    const auto noteFont = LookAndFeel::font (12.5f);
    g.setColour (pal.text.withAlpha ((juce::uint8) 0xcc));
    g.setFont (noteFont);
    const auto rows = noteRows (processor.autoMasterNotes, noteFont, notes.getWidth(), notes.getHeight());
    int y = notes.getY();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The bullet stands alone on the first line; a second line hangs under the text.
        const int indent = bulletIndent (noteFont);
        g.drawText (bullet, notes.getX(), y, indent, 16, juce::Justification::centredLeft, false);
        // The row height divided by 16 is the number of lines allowed, 1 or 2. The scale of 1.0
        // keeps the text from being squeezed narrower to fit.
        g.drawFittedText (processor.autoMasterNotes[(int) i], notes.getX() + indent, y,
                          juce::jmax (0, notes.getWidth() - indent), rows[i],
                          juce::Justification::centredLeft, rows[i] / 16, 1.0f);
        y += rows[i];
    }

    g.setColour (pal.accent);
    g.drawFittedText (processor.statusLine, statusArea(), juce::Justification::bottomLeft, 2, 1.0f);

    g.setColour (dimText);
    g.setFont (figuresCaptionFont());
    g.drawText (figuresCaption(), figuresCaptionArea(), juce::Justification::centredLeft, true);

    if (processor.suggestions.empty())
    {
        const auto s = assistSection.getBounds();
        g.setColour (dimText);
        g.setFont (LookAndFeel::font (14.0f));
        g.drawFittedText (
            "Play the song: about 8 s after the last change the Assistant suggests up to five fixes, "
            "worst first. HEAR IT switches one in, click again to switch back. KEEP commits it.",
            s.getX() + 30, s.getY() + 80, juce::jmax (0, s.getWidth() - 60),
            juce::jmax (0, s.getHeight() - 120), juce::Justification::centredTop, 4, 1.0f);
    }
}

//==============================================================================
juce::PopupMenu AssistPage::makeGenreMenu() const
{
    // Item ids are the genre index plus one, because a popup menu reports 0 when it is dismissed.
    juce::PopupMenu menu;
    const int current = processor.genreIndex.load();
    for (int k = 0; k < 6; ++k)
        menu.addItem (k + 1, genreName (k), true, k == current);
    return menu;
}

void AssistPage::chooseGenre (int result)
{
    // Result 3 stores genre 2. The upper bound is the list of genre targets, not the presets the
    // names come from. The chip's caption follows on the next refresh.
    if (result <= 0 || result - 1 >= (int) getGenreTargets().size())
        return;
    processor.genreIndex.store (result - 1);
    ++processor.suggestionGeneration;
}

void AssistPage::showGenreMenu()
{
    if (genreChip == nullptr)
        return;
    // The choice arrives after this method has returned, when the page may already be deleted; the
    // safe pointer is null by then.
    juce::Component::SafePointer<AssistPage> self (this);
    showMenuAfterPress (makeGenreMenu(),
                        juce::PopupMenu::Options().withTargetComponent (genreChip).withMinimumWidth (200),
                        [self] (int result)
                        {
                            if (self != nullptr)
                                self->chooseGenre (result);
                        });
}

//==============================================================================
void AssistPage::setPlain (const juce::String& paramId, float value)
{
    // An id without a parameter is skipped silently. Values are in the parameter's own units, as
    // hear reads them with getRawParameterValue, not normalised to 0 to 1.
    if (auto* param = processor.apvts.getParameter (paramId))
        processor.setWithGesture (*param, value);
}

void AssistPage::beginStep (const juce::String& name)
{
    // Changes still pending in the parameter state belong to the step before this one.
    processor.flushParameterState();
    // Only marks where the next undo step starts, so a flow that finds its suggestion gone leaves
    // no empty step behind.
    processor.undoManager.beginNewTransaction (name);
}

// If a parameter stood at -18 when hearing began and the proposal set -24, this writes -18,
// whatever it reads by now. A change without a finite earlier value is left alone. The caller
// flushes and raises the generation.
void AssistPage::switchOut (Assistant::Suggestion& s)
{
    // `from` holds what the user had when hearing began (see hear), not the proposal's values.
    for (const auto& change : s.changes)
        if (std::isfinite (change.from))
            setPlain (change.paramId, change.from);
    s.trying = false;
}

// The pointer leads into the processor's own list, so it must not be used once an entry has been
// erased. A card with an empty id shows nothing and counts as not found.
Assistant::Suggestion* AssistPage::shownSuggestion (int cardIndex)
{
    if (cardIndex >= 0 && cardIndex < 5 && cards[cardIndex].id.isNotEmpty())
        for (auto& s : processor.suggestions)
            if (s.id == cards[cardIndex].id)
                return &s;
    processor.statusLine = "That suggestion is no longer on the list: the Assistant has analysed again. "
                           "Nothing was changed.";
    return nullptr;
}

void AssistPage::listen()
{
    processor.startListening();
    processor.statusLine =
        "Listening: play your song (ideally all of it, at least the loudest part). Apply when ready.";
}

void AssistPage::cancel()
{
    // Clearing the flag is enough for the controls: the next refresh disables APPLY and CANCEL.
    processor.listening.store (false);
    processor.statusLine = "Listening cancelled.";
}

void AssistPage::apply()
{
    processor.inputAnalyzer.pump (processor.rawParams->get (RawParams::xoLow),
                                  processor.rawParams->get (RawParams::xoHigh));
    const auto r = processor.inputAnalyzer.getResult();
    // Written as negated comparisons so that a result that is not a number is refused as well.
    if (!(r.seconds >= secondsNeeded) || !(r.integratedLufs > -70.0f))
    {
        processor.statusLine = "Need at least " + juce::String ((int) secondsNeeded) + " s of audio. " +
                               oneDecimal (r.seconds) + " s analysed so far.";
        return;
    }

    // The result's new values do not depend on the current settings, so it can be asked for
    // before anything changes: a refused analysis leaves everything as it was.
    const int genre = processor.genreIndex.load();
    const auto result = Assistant::computeAutoMaster (r, genre, processor.apvts);
    if (result.changes.empty())
    {
        // An analysis that proposes no change can give its reason as the first note, which then
        // becomes the status.
        processor.statusLine =
            result.notes.isEmpty() ? juce::String ("Auto-Master found nothing to set.") : result.notes[0];
        return;
    }

    // Cleared only after both refusals above, so listening goes on when there was not yet enough
    // audio.
    processor.listening.store (false);

    // A suggestion being heard goes back first, so slot A holds the user's own settings.
    bool hearing = false;
    for (const auto& s : processor.suggestions)
        hearing = hearing || s.trying;
    if (hearing)
    {
        beginStep ("ASSISTANT  TRY");
        for (auto& s : processor.suggestions)
            if (s.trying)
                switchOut (s);
        // Flushed while the TRY step is still open and before slot A is captured below.
        processor.flushParameterState();
    }

    // The order matters: slot A must be captured before applyAutoMaster overwrites the settings.
    // Slot B gets an empty tree, since from here on the live settings are B.
    processor.abSlots[0] = processor.makeStateTree();
    processor.abSlots[1] = juce::ValueTree();
    processor.currentSlot = 1;

    processor.applyAutoMaster (result);

    // The old suggestions were measured on the output before this change, so they are dropped and
    // the output measurement starts afresh.
    processor.suggestions.clear();
    ++processor.suggestionGeneration;
    processor.outputAnalyzer.reset();
    processor.resetMeters();
    processor.statusLine =
        "Auto-Master applied (" + genreName (genre) +
        "). Keep playing: the first loudness pass comes in about 10 s, the last once the whole song "
        "has played at its settings. A = before, B = after.";
}

void AssistPage::hear (int cardIndex)
{
    beginStep ("ASSISTANT  TRY");
    auto* s = shownSuggestion (cardIndex);
    if (s == nullptr)
        return;

    // A second click on the suggestion being heard takes it out again.
    if (s->trying)
    {
        switchOut (*s);
        processor.statusLine = "Back to your current settings.";
    }
    else
    {
        // Another suggestion being heard goes back first (the list itself stays as it is).
        processor.stopTrying();
        // What the user has now is what switching out puts back.
        for (auto& change : s->changes)
            if (auto* value = processor.apvts.getRawParameterValue (change.paramId))
                change.from = value->load();
        // A loop of its own, so that every earlier value is read before any parameter moves.
        for (const auto& change : s->changes)
            setPlain (change.paramId, change.to);
        s->trying = true;
        processor.statusLine =
            "Hearing the suggestion. Toggle Hear it on/off to compare, then Keep or dismiss it.";
    }
    processor.flushParameterState();
    // The list is the same, but the trying flags have changed, and the cards show that only after
    // a refill.
    ++processor.suggestionGeneration;
}

void AssistPage::keep (int cardIndex)
{
    beginStep ("ASSISTANT  KEEP");
    auto* s = shownSuggestion (cardIndex);
    if (s == nullptr)
        return;

    // A copy, because the id is compared while remove_if moves the entries about, and s no longer
    // points at this suggestion afterwards.
    const auto kept = *s;
    // If this suggestion is the one being heard, its values stay in; otherwise another one being
    // heard goes back first, so that it is not kept along with this one.
    if (!kept.trying)
        processor.stopTrying();
    // Written even when already heard, so a knob moved in the meantime returns to the proposed
    // value.
    for (const auto& change : kept.changes)
        setPlain (change.paramId, change.to);
    processor.flushParameterState();
    processor.statusLine = "Kept: " + kept.title + ". Re-analysing...";

    auto& list = processor.suggestions;
    list.erase (std::remove_if (list.begin(), list.end(),
                                [&kept] (const Assistant::Suggestion& x) { return x.id == kept.id; }),
                list.end());
    ++processor.suggestionGeneration;
}

void AssistPage::dismiss (int cardIndex)
{
    beginStep ("ASSISTANT  DISMISS");
    auto* s = shownSuggestion (cardIndex);
    if (s == nullptr)
        return;

    // Only the dismissed suggestion is put back; another one being heard stays in.
    if (s->trying)
        switchOut (*s);
    processor.flushParameterState();
    // Copied before the erase, which compares against it while the entries shift.
    const auto id = s->id;
    processor.dismissedSuggestions.addIfNotAlreadyThere (id);

    auto& list = processor.suggestions;
    list.erase (std::remove_if (list.begin(), list.end(),
                                [&id] (const Assistant::Suggestion& x) { return x.id == id; }),
                list.end());
    ++processor.suggestionGeneration;
}

void AssistPage::showDismissed()
{
    // Only forgets the ids. The current list is unchanged, so the generation is not raised and the
    // cards stay as they are until new suggestions are made.
    processor.dismissedSuggestions.clear();
    processor.statusLine = "Dismissed suggestions will come back on the next analysis.";
}
} // namespace quor::master::ui
