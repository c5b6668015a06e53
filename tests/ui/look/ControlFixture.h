#pragma once

// A real processor in a clean user folder with the look and feel installed as the editor
// installs it, plus synthetic mouse events and snapshot strips for the control tests.
#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/LookFixture.h"
#include "tests/support/Render.h"
#include "tests/support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ControlFixture : public qdtest::LookFixture<ProcessorFixture>
{
protected:
    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor->apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    static juce::MouseEvent mouse (juce::Component& c, juce::Point<float> at,
                                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                   std::optional<juce::Point<float>> pressAt = {}, int clicks = 1)
    {
        return qdtest::mouseEvent (c, at, mods, pressAt, clicks);
    }

    static juce::ModifierKeys right() { return juce::ModifierKeys::rightButtonModifier; }
    static juce::ModifierKeys ctrlLeft()
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    }

    // The control drawn once on the panel colour, at its own size.
    juce::Image onPanel (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (palette().panel);
        c.paintEntireComponent (g, false);
        return image;
    }

    // Renders the control once per state, side by side on the panel colour, magnified, and
    // saves the strip as <name>_<skin>.png.
    void snapshotStrip (juce::Component& c, const juce::String& name,
                        const std::vector<std::function<void()>>& states, float zoom = 3.0f)
    {
        const int w = c.getWidth(), h = c.getHeight(), gap = 8;
        const int n = (int) states.size();
        juce::Image strip (juce::Image::ARGB, juce::roundToInt ((float) (n * (w + gap) + gap) * zoom),
                           juce::roundToInt ((float) (h + 2 * gap) * zoom), true);
        juce::Graphics g (strip);
        g.fillAll (palette().panel);
        for (int i = 0; i < n; ++i)
        {
            states[(size_t) i]();
            juce::Graphics::ScopedSaveState save (g);
            g.addTransform (juce::AffineTransform::translation ((float) (gap + i * (w + gap)), (float) gap)
                                .scaled (zoom));
            c.paintEntireComponent (g, false);
        }
        qdtest::save (strip, name + (palette().glow ? "_space" : "_quor"));
    }
};

// Counts the change gestures of one parameter.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p)
    {
        parameter.addListener (this);
    }
    ~GestureCounter() override { parameter.removeListener (this); }

    int begins = 0, ends = 0;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
};
