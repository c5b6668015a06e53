#include "ui/look/Knob.h"

#include "engine/MasterProcessor.h"
#include "engine/StepName.h"
#include "presets/MasterPresets.h"
#include "ui/look/CachedPicture.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/ParameterLookup.h"
#include "ui/look/PopupClick.h"

namespace quor::master::ui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

Knob::Knob (MasterProcessor& p, const juce::String& paramId, const juce::String& captionText)
    : processor (p), parameter (ParameterLookup::find (p, paramId)), caption (captionText),
      wheelBurst (p.undoManager, [&p] { p.flushParameterState(); })
{
    getProperties().set ("midiTarget", ParameterLookup::midiTargetOf (parameter));
    getProperties().set ("quorParam", paramId);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    slider.setMouseDragSensitivity (220);

    const auto range =
        parameter != nullptr ? parameter->getNormalisableRange() : juce::NormalisableRange<float>();
    slider.getProperties().set ("bipolar", range.start < 0.0f && range.end > 0.0f);
    // The dial repaints itself as it moves; the text follows the value only while it shows it.
    slider.onValueChange = [this]
    {
        if (showsValue())
            repaint (textArea());
    };
    addAndMakeVisible (slider);
    slider.addMouseListener (this, false);

    // Drawn from a kept picture, since the views around it repaint many times a second; opaque,
    // the picture holding the panel behind it. The dial repaints itself when it moves or is
    // hovered; the MIDI learn text and badge come from the MIDI map, so they are part of the
    // picture's key. While DRIVE or automation turns the dial, only its moving parts are drawn
    // over a kept image of the rest.
    setOpaque (true);
    setCachedComponentImage (new CachedPicture (
        *this,
        [this]
        {
            // Hashed apart, not joined: the key is read on every paint of a turning dial.
            return (juce::int64) ((juce::uint64) shownText().hashCode64() * 1000003u ^
                                  (juce::uint64) badgeText().hashCode64()) ^
                   (juce::int64) shownTextColour().getARGB();
        },
        { [this] { return slider.getBounds(); }, [this] { return LookAndFeel::dialStillKey (slider); },
          [this] (juce::Graphics& g, bool still) { paintDial (g, still); } }));

    if (parameter == nullptr)
    {
        // Inert: nothing to bind, so the dial cannot be moved and shows its caption only.
        slider.setEnabled (false);
        return;
    }

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts,
                                                                                         paramId, slider);
    slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                      juce::ModifierKeys::altModifier);
    slider.setTooltip (master::getHelp (paramId));
    slider.onWheel = [this] (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    { wheelNotch (e, wheel); };

    // The hand wins over a driving pad: the pad lets go of this parameter before the dial's
    // gesture begins and takes it up again from where the hand left it.
    slider.onHand = [this] (bool taken)
    {
        if (auto* pad = processor.padEngine.get())
            taken ? pad->handTakes (*parameter) : pad->handLeaves (*parameter);
    };
}

Knob::~Knob()
{
    slider.removeMouseListener (this);
}

int Knob::parameterIndex() const noexcept
{
    return ParameterLookup::midiTargetOf (parameter);
}

juce::String Knob::shownText() const
{
    const int index = parameterIndex();
    if (index >= 0 && processor.midiMap != nullptr && processor.midiMap->learnTarget.load() == index)
        return "MOVE A CONTROL";
    if (parameter != nullptr && showsValue())
        return parameter->getCurrentValueAsText().trim();
    return caption.trim();
}

juce::Colour Knob::shownTextColour() const
{
    const auto& p = getPalette (currentSkin());
    const int index = parameterIndex();
    if (index >= 0 && processor.midiMap != nullptr && processor.midiMap->learnTarget.load() == index)
        return p.accent;
    if (!slider.isEnabled() || !isEnabled())
    {
        // The disabled text of the look and feel: dim sunk toward the panel, still readable.
        auto c = p.dim.withAlpha ((juce::uint8) 255).interpolatedWith (p.panel, 0.35f);
        return legible::contrast (c, p.panel) < 3.0f ? legible::reach (c, p.panel, 3.0f) : c;
    }
    if (parameter != nullptr && showsValue())
        return p.text;
    // Asked on every paint of a turning dial: worked out again only when the skin's colours change.
    if (p.dim != captionFrom[0] || p.panel != captionFrom[1] || !captionKnown)
    {
        captionFrom[0] = p.dim;
        captionFrom[1] = p.panel;
        captionColour = legible::reach (p.dim, p.panel, 5.0f);
        captionKnown = true;
    }
    return captionColour;
}

juce::String Knob::badgeText() const
{
    int channel = 0, cc = 0;
    const int index = parameterIndex();
    if (index < 0 || processor.midiMap == nullptr || !processor.midiMap->findLink (index, channel, cc))
        return {};
    return "CC" + juce::String (cc);
}

juce::Rectangle<int> Knob::textArea() const
{
    return { 0, slider.getBottom() + 1, getWidth(), 16 };
}

juce::Rectangle<int> Knob::badgeArea() const
{
    const int w = juce::jmin (getWidth(), 34);
    return { getWidth() - w, 0, w, juce::jmin (getHeight(), 12) };
}

void Knob::paint (juce::Graphics& g)
{
    g.setFont (LookAndFeel::font (13.0f));
    g.setColour (shownTextColour());
    g.drawFittedText (shownText(), textArea(), juce::Justification::centredTop, 1, 0.75f);

    const auto badge = badgeText();
    if (badge.isEmpty())
        return;
    g.setFont (LookAndFeel::font (10.0f));
    g.setColour (getPalette (currentSkin()).accent.withAlpha ((juce::uint8) 0xcc));
    g.drawText (badge, badgeArea(), juce::Justification::centredRight, true);
}

void Knob::paintDial (juce::Graphics& g, bool still)
{
    auto& parts = slider.getProperties();
    parts.set (LookAndFeel::dialPartsId,
               (int) (still ? LookAndFeel::DialParts::still : LookAndFeel::DialParts::moving));
    if (still)
    {
        paintEntireComponent (g, true);
    }
    else if (slider.isVisible())
    {
        // As the framework paints a child: clipped to it, at its place.
        juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (slider.getBounds()))
        {
            g.setOrigin (slider.getPosition());
            slider.paint (g);
        }
    }
    parts.remove (LookAndFeel::dialPartsId);
}

void Knob::resized()
{
    const int free = getHeight() - 18;
    const int size = juce::jmax (0, juce::jmin (free - 6, getWidth() - 10, 58));
    slider.setBounds (getWidth() / 2 - size / 2, (free - size) / 2, size, size);
}

void Knob::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent != &slider)
        return;
    overDial = true;
    repaint();
}

void Knob::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent != &slider)
        return;
    overDial = false;
    repaint();
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != &slider || isPopupClick (e) || !slider.isEnabled())
        return;
    dragging = true;
    repaint();
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != &slider || !dragging)
        return;
    dragging = false;
    repaint();
}

//==============================================================================
void Knob::Dial::mouseDown (const juce::MouseEvent& e)
{
    ignoringPress = isPopupClick (e);
    if (!ignoringPress)
        juce::Slider::mouseDown (e);
}

void Knob::Dial::mouseDrag (const juce::MouseEvent& e)
{
    if (!ignoringPress)
        juce::Slider::mouseDrag (e);
}

void Knob::Dial::mouseUp (const juce::MouseEvent& e)
{
    if (!ignoringPress)
        juce::Slider::mouseUp (e);
    ignoringPress = false;
}

void Knob::Dial::startedDragging()
{
    if (onHand != nullptr)
        onHand (true);
}

void Knob::Dial::stoppedDragging()
{
    if (onHand != nullptr)
        onHand (false);
}

void Knob::Dial::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!isPopupClick (e))
        juce::Slider::mouseDoubleClick (e);
}

void Knob::Dial::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (onWheel && isEnabled())
        onWheel (e, wheel);
    else
        juce::Slider::mouseWheelMove (e, wheel);
}

void Knob::wheelNotch (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The framework may deliver one notch twice; a held button makes it no notch.
    if (e.eventTime == lastWheelTime || e.mods.isAnyMouseButtonDown() || parameter == nullptr)
        return;
    lastWheelTime = e.eventTime;

    // As the slider steps: 15 % of the dial's travel per unit of wheel, at least one interval,
    // stopping at the ends.
    const double amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY) *
                          (wheel.isReversed ? -1.0 : 1.0);
    const double value = slider.getValue();
    const double position = juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (value) + amount * 0.15);
    const double delta = slider.proportionOfLengthToValue (position) - value;
    if (delta == 0.0)
        return;
    const double target =
        value + juce::jmax (slider.getInterval(), std::abs (delta)) * (delta < 0.0 ? -1.0 : 1.0);

    wheelBurst.notch (
        *parameter,
        [&]
        {
            // A notch is a hand on the parameter too: the driving pad lets go first.
            if (slider.onHand != nullptr)
                slider.onHand (true);
            parameter->beginChangeGesture();
            slider.setValue (slider.snapValue (target, juce::Slider::notDragging),
                             juce::sendNotificationSync);
            parameter->endChangeGesture();
            if (slider.onHand != nullptr)
                slider.onHand (false);
        },
        // Named as a drag of the knob is, and told on the status line as one.
        [this] (float from, float to)
        {
            return StepName::describe (StepName::nameOf (*parameter, processor.getParameters()), *parameter,
                                       from, to);
        });
    processor.statusLine = StepName::report (*parameter, processor.getParameters(), wheelBurst.startValue(),
                                             parameter->getValue());
}
} // namespace quor::master::ui
