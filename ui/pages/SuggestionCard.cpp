/*
 * Copies a suggestion's texts and state into the card and paints from those copies, while clicks
 * leave through the three callbacks with the index that show last stored. A click changes nothing
 * on the card by itself; its look follows the next show. The buttons and the text share the width
 * by fixed numbers, so resized and paint have to change together.
 */
#include "ui/pages/SuggestionCard.h"

#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"

namespace quor::master::ui
{
SuggestionCard::SuggestionCard()
{
    hearButton.getProperties().set ("style", "pill");
    keepButton.getProperties().set ("style", "pill");
    dismissButton.getProperties().set ("style", "icon");
    dismissButton.setTooltip ("Dismiss (SHOW DISMISSED brings it back)");
    // A click must not flip the toggle; show sets it from trying, so the button follows the
    // suggestion's state.
    hearButton.setClickingTogglesState (false);

    hearButton.onClick = [this]
    {
        // An unset callback makes the click do nothing.
        if (onHear)
            onHear (index);
    };
    keepButton.onClick = [this]
    {
        if (onKeep)
            onKeep (index);
    };
    dismissButton.onClick = [this]
    {
        if (onDismiss)
            onDismiss (index);
    };
    for (auto* b : { &hearButton, &keepButton, &dismissButton })
        addAndMakeVisible (b);
}

SuggestionCard::~SuggestionCard() = default;

void SuggestionCard::show (const Assistant::Suggestion* suggestion, int newIndex)
{
    // Stored before the null test, so a hidden card takes the new index too.
    index = newIndex;
    setVisible (suggestion != nullptr);
    if (suggestion == nullptr)
        return;
    title = suggestion->title;
    detail = suggestion->detail;
    id = suggestion->id;
    trying = suggestion->trying;
    // No notification, so refreshing the card does not set off onClick.
    hearButton.setToggleState (trying, juce::dontSendNotification);
    const juce::String hearText = trying ? "HEARING" : "HEAR IT";
    if (hearButton.getButtonText() != hearText)
        hearButton.setButtonText (hearText);
    repaint();
}

void SuggestionCard::resized()
{
    const int W = getWidth(), H = getHeight();
    const int strip = juce::jmax (0, juce::jmin (W - 20, 190));
    // The group is 190 wide and ends 10 from the right: W = 400 gives gx = 200 and dismiss ending
    // at 390. Narrower cards centre it on the strip, so W = 150 gives gx = -20 and both ends
    // overhang equally.
    const int gx = (W - 10 - strip) + (strip - 190) / 2;
    const int y = (H - 24) / 2;
    hearButton.setBounds (gx + 4, y, 90, 24);
    keepButton.setBounds (gx + 100, y, 60, 24);
    dismissButton.setBounds (gx + 166, y, 24, 24);
}

void SuggestionCard::paint (juce::Graphics& g)
{
    const auto& pal = getPalette (currentSkin());
    const float W = (float) getWidth(), H = (float) getHeight();
    const juce::Rectangle<float> face (0.5f, 0.5f, W - 1.0f, H - 1.0f);
    if (pal.glow)
        LookAndFeel::drawField (g, face, trying);
    else
    {
        g.setColour (trying ? pal.face.brighter (0.08f) : pal.well);
        g.fillRoundedRectangle (face, 8.0f);
        g.setColour (pal.raised.brighter (0.1f));
        g.drawRoundedRectangle (1.0f, 1.0f, W - 2.0f, H - 2.0f, 8.0f, 1.0f);
    }

    // Text runs from 14 to W - 210, which leaves 14 pixels before HEAR IT at W - 196.
    const int textWidth = juce::jmax (0, getWidth() - 224);
    g.setColour (trying ? pal.accent : pal.text);
    g.setFont (LookAndFeel::font (15.0f));
    g.drawFittedText (title, 14, 8, textWidth, juce::jmin (getHeight() - 16, 20),
                      juce::Justification::centredLeft, 1, 0.75f);
    g.setColour (legible::reach (pal.dim, pal.panel, 5.0f));
    g.setFont (LookAndFeel::font (12.5f));
    g.drawFittedText (detail, 14, 28, textWidth, getHeight() - 36, juce::Justification::topLeft, 3, 1.0f);
}
} // namespace quor::master::ui
