/*
 * Lays out and runs a panel of tickable chips and hands the ticked keys to its owner in one call.
 * The toggle states of the chip buttons are the only record of the choice: a click flips one, pick
 * sets them all, and roll reads them back. Return and the action button lead to roll, Escape and
 * the close button to onClose; hiding or deleting the panel is left to the owner.
 */
#include "ui/look/RandomDock.h"

#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"

namespace quor::master::ui
{
namespace
{
constexpr int margin = 16, titleBand = 38, keyHeight = 24, gap = 6;
constexpr int actionWidth = 88, closeWidth = 76, amountWidth = 140;

bool plainKey (const juce::KeyPress& key, int code)
{
    // A modifier makes the key fail this test, so Ctrl+Return, for example, is passed on unused by
    // keyPressed.
    return key.getKeyCode() == code && !key.getModifiers().isAnyModifierKeyDown();
}

void stylePill (juce::Button& b)
{
    b.getProperties().set ("style", "pill");
}
} // namespace

RandomDock::RandomDock (std::vector<Chip> chips, std::vector<Quick> quicks,
                        const juce::StringArray& firstTicked, Words w)
    : words (std::move (w))
{
    setWantsKeyboardFocus (true);

    for (const auto& chip : chips)
    {
        auto* b = chipButtons.add (new ChipButton());
        b->key = chip.key;
        b->setButtonText (chip.key);
        b->setTooltip (chip.label);
        b->setClickingTogglesState (true);
        stylePill (*b);
        // The chip has already flipped when this runs, so anyTicked sees the new state.
        b->onClick = [this]
        {
            actionButton.setEnabled (anyTicked());
            repaint();
        };
        addAndMakeVisible (b);
    }

    for (auto& quick : quicks)
    {
        auto b = std::make_unique<juce::TextButton> (quick.label);
        stylePill (*b);
        // The count decides the wording: with 8 chips, a pick of 8 keys reads "Tick everything",
        // while a pick of 3 lists them.
        b->setTooltip ("Tick " + (quick.keys.size() == (int) chips.size()
                                      ? juce::String ("everything")
                                      : quick.keys.joinIntoString (", ")));
        // The keys are copied into the callback because the quicks argument is gone once the
        // constructor returns.
        b->onClick = [this, keys = quick.keys] { pick (keys); };
        addAndMakeVisible (*b);
        quickButtons.emplace_back (std::move (b), quick.keys);
    }

    amount.setSliderStyle (juce::Slider::LinearHorizontal);
    amount.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    amount.setRange (0.0, 100.0, 1.0);
    // Starts at 60, which roll hands on as 0.6; the value is passed even while the slider is
    // hidden.
    amount.setValue (60.0, juce::dontSendNotification);
    addChildComponent (amount);
    amount.setVisible (words.showAmount);

    stylePill (actionButton);
    actionButton.setToggleState (true, juce::dontSendNotification);
    actionButton.setButtonText (words.action);
    actionButton.setTooltip (words.actionTip);
    actionButton.onClick = [this] { roll(); };

    stylePill (closeButton);
    closeButton.setButtonText (words.close);
    closeButton.setTooltip (words.closeTip);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    addAndMakeVisible (actionButton);
    addAndMakeVisible (closeButton);
    // Also gives the action button its first enabled state, so it starts disabled when nothing is
    // ticked.
    pick (firstTicked);

    // A dock without chips has nothing to offer: it shows nothing (Escape still closes it).
    if (chipButtons.isEmpty())
        for (auto* child : getChildren())
            child->setVisible (false);
}

RandomDock::~RandomDock() = default;

bool RandomDock::anyTicked() const
{
    for (auto* b : chipButtons)
        if (b->getToggleState())
            return true;
    return false;
}

void RandomDock::pick (const juce::StringArray& keys)
{
    // No notification, so the chips' onClick does not run for each one; the button state and
    // repaint follow once below.
    for (auto* b : chipButtons)
        b->setToggleState (keys.contains (b->key), juce::dontSendNotification);
    actionButton.setEnabled (anyTicked());
    repaint();
}

void RandomDock::roll()
{
    juce::StringArray keys;
    for (auto* b : chipButtons)
        if (b->getToggleState())
            keys.add (b->key);
    // Return gets here even while the action button is disabled, so the empty choice is refused
    // here too.
    if (keys.isEmpty())
        return;
    if (onRoll)
        onRoll (keys, (float) amount.getValue() / 100.0f);
}

bool RandomDock::keyPressed (const juce::KeyPress& key)
{
    if (plainKey (key, juce::KeyPress::returnKey))
    {
        roll();
        return true;
    }
    if (plainKey (key, juce::KeyPress::escapeKey))
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

int RandomDock::footerControlsX() const
{
    // Relies on resized having placed the controls; paint uses it to keep the footer text clear of
    // them.
    return amount.isVisible() ? amount.getX() : closeButton.getX();
}

void RandomDock::paint (juce::Graphics& g)
{
    if (chipButtons.isEmpty())
        return;

    const auto& p = getPalette (currentSkin());
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (p.bg.withAlpha ((juce::uint8) 0xf0));
    g.fillRoundedRectangle (bounds, 3.0f);
    LookAndFeel::drawPanel (g, bounds, 3.0f, words.title);

    g.setFont (LookAndFeel::font (13.0f));
    if (note.isNotEmpty())
        g.setColour (p.text.withAlpha ((juce::uint8) 0xcc));
    else
        g.setColour (legible::reach (p.dim, p.panel, 5.0f));
    // The text starts at 16 and is footerControlsX() - 28 wide, so it ends 12 short of the first
    // control. The 36 from the bottom matches the footer row in resized and has to change with it.
    g.drawText (
        note.isNotEmpty() ? note : words.hint,
        juce::Rectangle<int> (margin, getHeight() - 36, juce::jmax (0, footerControlsX() - 28), keyHeight),
        juce::Justification::centredLeft, true);
}

void RandomDock::resized()
{
    const int w = getWidth(), h = getHeight();
    auto area = juce::Rectangle<int> (margin, titleBand, juce::jmax (0, w - 2 * margin),
                                      juce::jmax (0, h - titleBand));

    const int n = chipButtons.size();
    if (n > 0)
    {
        // Each chip gets at least 72 plus the gap of 6, unless only one fits. At a width of 540
        // the area is 508, so (508 + 6) / 78 gives 6 per row; 10 chips then take 2 rows, each chip
        // (514 - 36) / 6 = 79 wide.
        const int perRow = juce::jmin (n, juce::jmax (1, (area.getWidth() + gap) / 78));
        const int rows = (n + perRow - 1) / perRow;
        // The last chip needs no gap after it, so one gap is added to the width before the gaps of
        // the whole row are taken off.
        const int chipWidth = juce::jmax (0, (area.getWidth() + gap - gap * perRow) / perRow);
        for (int row = 0; row < rows; ++row)
        {
            auto strip = area.removeFromTop (keyHeight);
            for (int i = row * perRow; i < juce::jmin (n, (row + 1) * perRow); ++i)
            {
                chipButtons[i]->setBounds (strip.removeFromLeft (chipWidth));
                strip.removeFromLeft (gap);
            }
            area.removeFromTop (gap);
        }
    }

    area.removeFromTop (4);
    auto quickRow = area.removeFromTop (keyHeight);
    const int minimum = w >= 540 ? 66 : 56;
    for (auto& [button, keys] : quickButtons)
    {
        // The caption's width plus 22 for padding; a short caption falls back to the minimum
        // above.
        const int text = (int) LookAndFeel::font (12.5f).getStringWidthFloat (button->getButtonText()) + 22;
        button->setBounds (quickRow.removeFromLeft (juce::jmax (minimum, text)));
        quickRow.removeFromLeft (gap);
    }

    wide = w >= 540;

    // Filled from the right: at a width of 540 the action key takes 436 to 524, the close key 354
    // to 430 and the amount 208 to 348. With the amount hidden its space goes to the footer text.
    auto footer = juce::Rectangle<int> (margin, h - 36, juce::jmax (0, w - 2 * margin), keyHeight);
    actionButton.setBounds (footer.removeFromRight (actionWidth));
    footer.removeFromRight (gap);
    closeButton.setBounds (footer.removeFromRight (closeWidth));
    if (amount.isVisible())
    {
        footer.removeFromRight (gap);
        amount.setBounds (footer.removeFromRight (amountWidth));
    }
}
} // namespace quor::master::ui
