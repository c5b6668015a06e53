#pragma once

#include "events/ClockedTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quor::thanks
{
// One row of the credits: 0 heading, 1 name, 4 dedication, any other kind a closing line.
struct Entry
{
    int kind;
    const char* text; // UTF-8
    const char* note; // UTF-8, may be empty
};

const std::vector<Entry>& entries();

// The title's click area in the header; opens the credits page.
class NameSpot : public juce::Component, public juce::SettableTooltipClient
{
public:
    NameSpot();
    ~NameSpot() override;

    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameSpot)
};

// The credits page laid over the whole content: engraved type on a dark warm ground with a
// slowly drifting light; items fade in one after another. Any click, RETURN, ESC or SPACE
// closes it. Its colours are fixed, the same in both skins.
class Page : public juce::Component, private quor::events::ClockedTimer
{
public:
    enum class Style
    {
        lead = 1,
        note = 2,
        label = 3,
        name = 4
    };

    struct Item
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> area;
        Style style;
        float order;
    };

    explicit Page (const juce::String& productName);
    ~Page() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // Opens the page over the whole parent, from the top, with the fade-in from the start.
    void showOver (juce::Component& parent);
    void close();

    static juce::Font engraved (float height, float kerning);
    // The face colour of an item of a style at a brightness factor (near the light, hovered),
    // the footer's colour, and the lightest background any of them is drawn on.
    static constexpr float minContrast = 5.0f;
    static juce::Colour faceColour (Style style, float brightness);
    static juce::Colour footerColour();
    static juce::Colour backgroundBehindText();
    // How far the content can scroll at the current size.
    float maxScroll() const;
    // The base name size the last layout settled on (17 down to 11).
    float baseSize = 17.0f;

    std::function<void()> onClose;
    juce::String name;
    std::vector<Item> items;
    float scroll = 0.0f;
    float elapsed = 0.0f;
    float contentHeight = 0.0f;
    int hover = -1;

    // The layout pass over any table of entries (the page uses entries()).
    void build (const std::vector<Entry>& table);

private:
    void timerCallback() override;
    void scrollBy (float delta);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
} // namespace quor::thanks
