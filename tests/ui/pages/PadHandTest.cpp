// A knob or the dam scene dragged on a target the driving pad moves: the hand wins. While it
// holds the parameter the pad leaves it alone (its other targets keep moving), each side opens
// and closes its own gesture, and a host never sees two gestures on one parameter.
#include "tests/support/GestureWatch.h"
#include "tests/ui/look/ControlFixture.h"
#include "ui/look/Knob.h"
#include "ui/pages/Revazaz.h"

using quor::master::ui::Knob;
using quor::master::ui::Revazaz;

namespace
{
class PadHand : public ControlFixture
{
protected:
    quor::pad::Engine& pad() { return *processor->padEngine; }
    float norm (const juce::String& id) { return param (id).getValue(); }
    int indexOf (const juce::String& id) { return processor->getParameters().indexOf (&param (id)); }

    // One tick of the pad with the host's play position a little further on, so DRIVE moves.
    void drive()
    {
        pad().ppq = pad().ppq.load() + 0.05;
        pad().timerCallback();
    }

    // A hand on one parameter: press, a few moves, release, as a control receives them.
    struct Hand
    {
        const char* name;
        std::function<void (int step)> press, move, release;
    };
};
} // namespace

TEST_F (PadHand, TheHandWinsOverDriveAndGesturesNeverNest)
{
    // AXES with X on "lowGain" and Y on "highGain", DRIVE running at the host's position.
    ASSERT_EQ (pad().candidate (pad().axisTarget (0))->getParameterID(), "lowGain");
    ASSERT_EQ (pad().candidate (pad().axisTarget (1))->getParameterID(), "highGain");
    pad().playing = true;
    pad().setDrive (true);
    pad().set ("shape", 3); // BOUNCE: both axes move at an even pace

    auto knob = std::make_unique<Knob> (*processor, "lowGain", "LOW");
    knob->setSize (64, 80);
    const auto centre = knob->slider.getLocalBounds().getCentre().toFloat();
    auto scene = std::make_unique<Revazaz> (*processor);
    scene->setSize (624, 150);
    const juce::Point<float> lamp{ 376.0f, 24.0f }; // sideways on the lamp: "lowGain"
    auto sceneEvent = [&] (juce::Point<float> at)
    { return qdtest::mouseEvent (*scene, at, juce::ModifierKeys::leftButtonModifier, lamp); };

    const Hand hands[] = {
        { "knob", [&] (int) { knob->slider.mouseDown (mouse (knob->slider, centre)); },
          [&] (int step)
          {
              knob->slider.mouseDrag (mouse (knob->slider,
                                             centre + juce::Point<float> (0.0f, -6.0f * (float) step),
                                             juce::ModifierKeys::leftButtonModifier, centre));
          },
          [&] (int step)
          {
              knob->slider.mouseUp (mouse (knob->slider,
                                           centre + juce::Point<float> (0.0f, -6.0f * (float) step),
                                           juce::ModifierKeys::leftButtonModifier, centre));
          } },
        { "scene", [&] (int) { scene->mouseDown (sceneEvent (lamp)); },
          [&] (int step)
          { scene->mouseDrag (sceneEvent (lamp + juce::Point<float> (6.0f * (float) step, 1.0f))); },
          [&] (int step)
          { scene->mouseUp (sceneEvent (lamp + juce::Point<float> (6.0f * (float) step, 1.0f))); } },
    };

    qdtest::GestureWatch watch;
    processor->addListener (&watch);
    const int low = indexOf ("lowGain");
    for (const auto& hand : hands)
    {
        const float driven = norm ("lowGain");
        for (int i = 0; i < 4; ++i)
            drive();
        ASSERT_TRUE (pad().touching) << hand.name;
        ASSERT_NE (norm ("lowGain"), driven) << hand.name << ": DRIVE moves the target";
        const int lowBegins = watch.begins[low];

        hand.press (0);
        int step = 0;
        for (int i = 0; i < 4; ++i)
        {
            hand.move (++step);
            const float left = norm ("lowGain");
            const float high = norm ("highGain");
            drive();
            drive();
            EXPECT_FLOAT_EQ (norm ("lowGain"), left) << hand.name << ": the pad wrote the held target";
            EXPECT_NE (norm ("highGain"), high) << hand.name << ": the other target stopped";
        }
        const float left = norm ("lowGain");
        hand.release (step);
        EXPECT_FLOAT_EQ (norm ("lowGain"), left) << hand.name;
        EXPECT_EQ (watch.begins[low], lowBegins + 1) << hand.name << ": the hand's gesture";
        EXPECT_EQ (watch.open.count (low), 0u)
            << hand.name << ": the pad took it up inside the hand's gesture";

        // DRIVE carries on from where the hand left the target, in a gesture of the pad's own.
        drive();
        EXPECT_NEAR (norm ("lowGain"), left, 0.05f) << hand.name;
        EXPECT_NEAR (norm ("lowGain"), norm ("padX"), 0.005f) << hand.name; // on the gain's steps
        EXPECT_EQ (watch.begins[low], lowBegins + 2) << hand.name;
        EXPECT_EQ (watch.open.count (low), 1u) << hand.name;
    }

    // A / B closes the pad's touch: every end has its begin.
    processor->selectSlot (1);
    drive();
    processor->selectSlot (0);
    processor->removeListener (&watch);
    EXPECT_EQ (watch.nested, 0);
    EXPECT_EQ (watch.unmatched, 0);
}
