/*
 * Paints a 14-pixel ring centred in the button with one half filled, using the skin's text colour
 * while hovered and its dim colour otherwise.
 */
#include "ui/look/MasterSkinButton.h"

#include "ui/look/Palette.h"

MasterSkinButton::MasterSkinButton (const juce::String& name) : juce::Button (name) {}

MasterSkinButton::~MasterSkinButton() = default;

void MasterSkinButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& p = quor::master::getPalette (quor::master::currentSkin());
    const juce::Rectangle<float> box (((float) getWidth() - 14.0f) / 2.0f,
                                      ((float) getHeight() - 14.0f) / 2.0f, 14.0f, 14.0f);
    g.setColour (highlighted ? p.text : p.dim);
    g.drawEllipse (box, 1.3f);
    juce::Path half;
    // Angles run clockwise from the top, so 0 to pi fills the right half.
    half.addPieSegment (box, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath (half);
}
