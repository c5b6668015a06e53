#pragma once

#include "events/ClockedTimer.h"
#include "ui/look/ShowingWatcher.h"
#include "ui/look/StaticLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class MasterProcessor;

namespace quor::master::ui
{
// A module section's live picture: EQ curve, gain reduction bars, correlation, saturation
// curve, limiter reduction and ceiling. Every paint reads the current values; the timer
// repaints only when one of them changed, and only while the view is on screen. Opaque: its
// backdrop, background and fixed marks are kept in an image.
class ModuleView : public juce::Component, private quor::events::ClockedTimer
{
public:
    ModuleView (MasterProcessor& processor, int module);
    ~ModuleView() override;

    void paint (juce::Graphics& g) override;

    // Which parts of a picture to draw: the fixed ones, the ones that follow the values, or both.
    enum class Parts
    {
        all,
        fixed,
        live
    };

    // A labelled gain-reduction bar ("GR", "LOW", ...), full at 12 dB.
    static void drawReduction (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label,
                               float reductionDb, Parts parts = Parts::all);

    // What a reduction bar in an area of a width shows of a reduction at a pixel scale: the
    // value's text, the lit length of its track, drawn to a step of 1/16 of a device pixel, that
    // length in steps, and whether it is hot.
    struct Reduction
    {
        juce::String text;
        float lit = 0.0f;
        int steps = 0;
        bool hot = false;
    };
    static Reduction reduction (float areaWidth, float reductionDb, float pixelScale);

    // What the picture shows, in a fixed order per module: the parameters it is drawn from, and
    // for the meters what they draw (texts, colours, and lengths and places in the steps they are
    // drawn to at the display's pixel scale), so a meter moving less than a step asks no repaint.
    std::vector<float> shownValues() const;

    // Runs only while the view is on screen.
    using quor::events::ClockedTimer::isTimerRunning;
    // The 66 ms tick: a repaint when a value the view draws has changed, unless a view in front
    // of it covers it whole.
    void timerCallback() override;

    MasterProcessor& processor;
    const int module;

private:
    float plain (const char* id) const;
    void paintParts (juce::Graphics& g, Parts parts);

    StaticLayer fixedLayer;
    std::vector<float> drawn;
    ShowingWatcher showingWatcher{ *this, ShowingWatcher::tickWhileShowing (*this, 66) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleView)
};
} // namespace quor::master::ui
