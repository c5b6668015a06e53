#pragma once

#include "events/ClockedTimer.h"
#include "ui/look/MenuChip.h"
#include "ui/pages/Section.h"
#include "ui/pages/SuggestionCard.h"
#include "ui/pages/TonalBalance.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MasterProcessor;

namespace quor::master::ui
{
// The ASSIST page: AUTO-DAZURE on the left (genre, LISTEN / APPLY / CANCEL, progress, tonal
// balance, the last Auto-Master's notes and the status line) and the ASSISTANT's ranked
// suggestion cards on the right. Everything it changes lives in the processor; the page keeps
// only the suggestion generation its cards were last filled for.
class AssistPage : public juce::Component, private quor::events::ClockedTimer
{
public:
    static constexpr double secondsNeeded = 10.0;

    explicit AssistPage (MasterProcessor& processor);
    ~AssistPage() override;

    void paint (juce::Graphics&) override {}
    // What every tick does: genre chip, button states, cards when the generation moved, and a
    // repaint when what the page draws over its children changed.
    void refresh();
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // The genre menu as it opens now, and what its choice does (0 = dismissed).
    juce::PopupMenu makeGenreMenu() const;
    void chooseGenre (int result);
    void showGenreMenu();

    void listen();
    void cancel();
    void apply();
    // The card flows act on the suggestion the card shows (its id), wherever it now stands in
    // the processor's list; one that is gone changes nothing and says so.
    void hear (int cardIndex);
    void keep (int cardIndex);
    void dismiss (int cardIndex);
    void showDismissed();

    // Where the overlay draws the notes (one 16-pixel row each) and the status text, in page
    // coordinates.
    juce::Rectangle<int> notesArea() const;
    juce::Rectangle<int> statusArea() const;

    // The height each note gets, in order, for notes drawn in a font and width with a height
    // of room, each after a "· " bullet that its text hangs from: 16, or 32 for a note too long
    // for one row when two still fit, so its end is read rather than cut. Notes that no longer
    // fit are left out.
    static std::vector<int> noteRows (const juce::StringArray& notes, const juce::Font& font, int width,
                                      int room);
    // How far a note's text stands right of its bullet's left edge, on every line.
    static int bulletIndent (const juce::Font& font);

    // What the cards' figures measure, drawn beside the ASSISTANT title while cards show: the
    // output (THE DAZURE) as analysed when they were made, which the balance view, showing
    // YOUR MIX while listening or a heard suggestion's output, may no longer show. Empty
    // without suggestions. The box it is drawn in, in page coordinates, and its font.
    juce::String figuresCaption() const;
    juce::Rectangle<int> figuresCaptionArea() const;
    static juce::Font figuresCaptionFont();

    MasterProcessor& processor;
    Section autoSection{ "AUTO-DAZURE", 1 };
    Section assistSection{ "ASSISTANT", 1 };
    MenuChip* genreChip = nullptr;
    juce::TextButton* showDismissedButton = nullptr;
    juce::TextButton listenButton{ "LISTEN" };
    juce::TextButton applyButton{ "APPLY" };
    juce::TextButton cancelButton{ "CANCEL" };
    TonalBalance balance;
    SuggestionCard cards[5];
    int shownGeneration = -1;
    juce::String drawnOverlay;

private:
    void timerCallback() override { refresh(); }
    // The listening progress line, and every text the overlay draws from the processor.
    juce::String progressText() const;
    juce::String overlayText() const;

    // The suggestion card i shows, looked up by its id; null (and the status says so) when the
    // card index is out of range or the suggestion is no longer in the list.
    Assistant::Suggestion* shownSuggestion (int cardIndex);
    void setPlain (const juce::String& paramId, float value);
    void switchOut (Assistant::Suggestion& s);
    void beginStep (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssistPage)
};
} // namespace quor::master::ui
