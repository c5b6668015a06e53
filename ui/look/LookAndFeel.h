#pragma once

#include "ui/look/FontOptions.h"
#include "ui/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor::master
{
// The look of the whole interface: the embedded type, the two skins' colours and the drawing
// of the framework's stock widgets. The editor owns one and makes it the desktop default, so
// menus, tooltips and dialogs opened anywhere use it. Message thread only.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    // Writes the current skin's palette into the framework's colour ids.
    void applyColours();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // Which parts of a rotary dial its paint draws, set as the slider's dialPartsId property:
    // all, those that stay while the value moves (ticks, track, disc), or those that move with
    // it (lit span, pointer). The still parts drawn first and the moving ones over them give
    // the whole dial.
    enum class DialParts
    {
        all,
        still,
        moving
    };
    static const juce::Identifier dialPartsId;
    // What a rotary slider's still parts look like now, beyond the skin and its place: equal keys,
    // equal still parts.
    static juce::int64 dialStillKey (juce::Slider& slider);
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    // The dialogs' box: its icon sits whole in the column the window leaves for it, beside the
    // title, instead of the stock 130-pixel one that starts outside the window and is cut off.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    // Side of the dialogs' icon and its place from the window's top left.
    static constexpr int alertIconSize = 34;
    static constexpr int alertIconLeft = 24;
    static constexpr int alertIconTop = 28;
    // The context the window paints through (the framework asks the look for it): its software
    // renderer with a plain copy for images that land on whole pixels.
    std::unique_ptr<juce::LowLevelGraphicsContext>
    createGraphicsContext (const juce::Image& target, juce::Point<int> origin,
                           const juce::RectangleList<int>& clip) override;

    // The text face (Saira Condensed SemiBold) at a size; never smaller than 14.
    static juce::Font font (float size);
    // The heading face: the text face in QUOR, the embedded Syncopate Bold in SPACE.
    static juce::Font heading (float size);
    static FontOptions fontOptions (float size);
    static FontOptions headingOptions (float size);

    // A rounded well that a value, chip or switch sits in; hot = hovered or active.
    static void drawField (juce::Graphics& g, juce::Rectangle<float> area, bool hot);
    // The background of a view (spectrum, mini view, balance): the field in the glow skin, a
    // well with a lit edge in the plain skin. area starts at the origin.
    static void drawViewBackground (juce::Graphics& g, juce::Rectangle<float> area);
    // The framed module panel with its title (nothing drawn for an empty title).
    static void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float radius,
                           const juce::String& title);
    static juce::TextLayout tooltipLayout (const juce::String& text, float maxWidth);

    juce::Typeface::Ptr saira;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace quor::master
