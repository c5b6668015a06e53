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

    // The values the picture is drawn from, in a fixed order per module.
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
