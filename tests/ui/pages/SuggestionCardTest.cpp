/*
 * Checks one suggestion card three ways: where its buttons land for a given size, what it takes
 * over from a suggestion and reports on clicks, and how it is painted in both skins. Suggestions
 * come from one small builder, so titles can be compared as literal text. The card is fed through
 * show(), which sets the index later passed to the callbacks, and clicks need the message loop to
 * run before their effect can be checked.
 */
#include "ui/pages/SuggestionCard.h"

#include "tests/support/Render.h"
#include "tests/support/ScopedLook.h"
#include "ui/look/LookAndFeel.h"

#include <gtest/gtest.h>

using quor::master::currentSkin;
using quor::master::getPalette;
using quor::master::ui::SuggestionCard;

namespace
{
// The title is built from the id, so "bass" gives "Tame the low end of bass", the literal the
// tests compare with.
Assistant::Suggestion suggestion (const juce::String& id, bool trying = false)
{
    Assistant::Suggestion s;
    s.id = id;
    s.title = "Tame the low end of " + id;
    s.detail = "Your bass is 4 dB louder than the genre's typical shape; a gentle shelf brings it back.";
    s.trying = trying;
    s.changes.push_back ({ "lowGain", 0.0f, -2.0f });
    return s;
}
} // namespace

TEST (SuggestionCard, ButtonLayoutOnWideAndNarrowCards)
{
    SuggestionCard card;
    struct Case
    {
        int w, h, hearX, keepX, dismissX, y;
    };
    // At 600 wide the dismiss button ends at 566 + 24 = 590, 10 short of the edge, with gaps of 6
    // between buttons. At 100 wide that margin no longer holds and HEAR starts left of the card. y
    // centres the 24 high buttons: (86 - 24) / 2 = 31, (40 - 24) / 2 = 8.
    for (const auto& c : { Case{ 600, 86, 404, 500, 566, 31 }, Case{ 100, 86, -41, 55, 121, 31 },
                           Case{ 211, 40, 15, 111, 177, 8 } })
    {
        card.setSize (c.w, c.h);
        EXPECT_EQ (card.hearButton.getBounds(), juce::Rectangle<int> (c.hearX, c.y, 90, 24)) << c.w;
        EXPECT_EQ (card.keepButton.getBounds(), juce::Rectangle<int> (c.keepX, c.y, 60, 24)) << c.w;
        EXPECT_EQ (card.dismissButton.getBounds(), juce::Rectangle<int> (c.dismissX, c.y, 24, 24)) << c.w;
    }
}

TEST (SuggestionCard, ShowCopiesTheSuggestionAndButtonsReportTheIndex)
{
    SuggestionCard card;
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (card.index, -1);
    // Callbacks never set: clicks do nothing.
    card.hearButton.triggerClick();
    // triggerClick() only posts the click, so without running the loop the check would pass
    // untested.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    std::vector<std::pair<juce::String, int>> calls;
    card.onHear = [&] (int i) { calls.push_back ({ "hear", i }); };
    card.onKeep = [&] (int i) { calls.push_back ({ "keep", i }); };
    card.onDismiss = [&] (int i) { calls.push_back ({ "dismiss", i }); };

    auto s = suggestion ("bass", true);
    card.show (&s, 2);
    EXPECT_TRUE (card.isVisible());
    EXPECT_EQ (card.id, "bass");
    EXPECT_EQ (card.hearButton.getButtonText(), "HEARING");
    EXPECT_TRUE (card.hearButton.getToggleState());

    // The card keeps its copy when the suggestion changes under it.
    s.title = "changed";
    EXPECT_EQ (card.title, "Tame the low end of bass");

    card.hearButton.triggerClick();
    card.keepButton.triggerClick();
    card.dismissButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const std::vector<std::pair<juce::String, int>> expected = { { "hear", 2 },
                                                                 { "keep", 2 },
                                                                 { "dismiss", 2 } };
    EXPECT_EQ (calls, expected);
    // Clicking does not toggle HEAR IT by itself; only show() does.
    EXPECT_TRUE (card.hearButton.getToggleState());

    auto off = suggestion ("bass", false);
    card.show (&off, 2);
    EXPECT_EQ (card.hearButton.getButtonText(), "HEAR IT");
    EXPECT_FALSE (card.hearButton.getToggleState());

    // A null suggestion hides the card and still takes the new index, but leaves the last title in
    // place.
    card.show (nullptr, 3);
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (card.index, 3);
    EXPECT_EQ (card.title, "Tame the low end of bass");
}

TEST (SuggestionCard, HearingCardLooksLitInBothSkins)
{
    SuggestionCard card;
    card.setSize (600, 86);
    auto idle = suggestion ("bass");
    auto heard = suggestion ("width", true);
    heard.title =
        "A very long title that will need to be squeezed and then cut because it does not fit the room left";
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        // Sent after the skin switch and before painting, so that colours set on a look change
        // belong to this skin.
        card.sendLookAndFeelChange();
        card.show (&idle, 0);
        const auto a = qdtest::render (card, 2.0f);
        card.show (&heard, 1);
        const auto b = qdtest::render (card, 2.0f);
        const auto name = look.name (skin);
        qdtest::save (a, "suggestion_card_" + name);
        qdtest::save (b, "suggestion_card_hearing_" + name);
        // The hearing title is in the accent colour; the idle one is not.
        const auto& pal = getPalette (skin);
        // In pixels of the 2x image: 14 to 364 across and 8 to 28 down on the card itself.
        const juce::Rectangle<int> titleRow (28, 16, 700, 40);
        EXPECT_LE (qdtest::closest (b, titleRow, pal.accent), 20);
        EXPECT_GT (qdtest::closest (a, titleRow, pal.accent), 40);
    }
}
