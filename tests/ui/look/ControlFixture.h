#pragma once

// A real processor in a clean user folder with the look and feel installed as the editor
// installs it, plus synthetic mouse events and snapshot strips for the control tests.
#include "engine/MasterProcessor.h"
#include "tests/support/Render.h"
#include "ui/look/LookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ControlFixture : public ::testing::Test
{
protected:
    static juce::File productFolder() { return MasterProcessor::getUserPresetFolder().getParentDirectory(); }

    void SetUp() override
    {
        savedSkin = quor::master::currentSkin();
        productFolder().deleteRecursively();
        processor = std::make_unique<MasterProcessor>();
        juce::Desktop::getInstance().setDefaultLookAndFeel (&lnf);
    }

    void TearDown() override
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        processor.reset();
        productFolder().deleteRecursively();
        quor::master::currentSkin() = savedSkin;
    }

    void useSkin (quor::master::Skin skin)
    {
        quor::master::currentSkin() = (int) skin;
        lnf.applyColours();
    }

    const quor::master::Palette& palette() const
    {
        return quor::master::getPalette (quor::master::currentSkin());
    }

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor->apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float value (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    void set (const juce::String& id, float plain)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    // A mouse event on a component at a position; the press was at pressAt (default: the same).
    static juce::MouseEvent mouse (juce::Component& c, juce::Point<float> at,
                                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                   std::optional<juce::Point<float>> pressAt = {}, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto down = pressAt.value_or (at);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, clicks, down != at);
    }

    static juce::ModifierKeys right() { return juce::ModifierKeys::rightButtonModifier; }
    static juce::ModifierKeys ctrlLeft()
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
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

    int savedSkin = 1;
    quor::master::LookAndFeel lnf;
    std::unique_ptr<MasterProcessor> processor;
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
