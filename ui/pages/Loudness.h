#pragma once

#include "events/ClockedTimer.h"
#include "ui/look/Knob.h"
#include "ui/look/ShowingWatcher.h"
#include "ui/look/StaticLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MasterProcessor;

namespace quor::master::ui
{
// The output loudness against the target, the held true peak against the ceiling, the INPUT
// and TARGET knobs, MATCH TARGET (limiter gain onto the target, one undo step) and RESET.
// Opaque, with its backdrop and captions kept in an image; while on screen its timer repaints
// the figures only when one of their texts or colours changed.
class Loudness : public juce::Component, private quor::events::ClockedTimer
{
public:
    explicit Loudness (MasterProcessor& processor);
    ~Loudness() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void matchTarget();

    // "+0.4 LU vs target"; empty before a measurement.
    static juce::String deltaText (float integrated, float target);
    // A loudness with one decimal, or the dash while nothing is measured (-69 and below).
    static juce::String lufsText (float lufs);
    // The held true peak as "-0.9 dBTP", or the dash alone before one is held.
    static juce::String peakText (float dbtp);

    // The unit and the distance right of the big value (row top and height, content width, the
    // width of the value text, the font of both). The distance stands beside the unit while it
    // has the room there, as in QUOR; the glow skin's display face makes the value about twice
    // as wide, so there it goes under the unit, and near silence, far off the target, it drops
    // its " vs target" rather than be cut.
    struct ValueRow
    {
        juce::Rectangle<float> unit, distance;
        juce::String distanceText;
    };
    static ValueRow valueRow (const juce::Font& font, float contentWidth, float top, float height,
                              float valueWidth, float integrated, float target);
    // Every text the figures show, with their colour choices: what a repaint would change.
    juce::String shownFigures() const;
    // The area the figures are drawn in, left of the knobs and above the buttons.
    juce::Rectangle<int> figuresArea() const;

    // Runs only while the panel is on screen.
    using quor::events::ClockedTimer::isTimerRunning;
    // The 66 ms tick: repaints the figures when shownFigures changed.
    void timerCallback() override;

    MasterProcessor& processor;
    juce::TextButton matchButton{ "MATCH TARGET" };
    juce::TextButton resetButton{ "RESET" };
    Knob inputKnob;
    Knob targetKnob;

private:
    void paintCaptions (juce::Graphics& g);
    // Caption and value rows: their tops and height for the current size.
    struct RowPlaces
    {
        float th, vh, rowTop[3], rowHeight[3];
    };
    RowPlaces rowPlaces() const;

    StaticLayer captions;
    juce::String drawnFigures;
    ShowingWatcher showingWatcher{ *this, ShowingWatcher::tickWhileShowing (*this, 66) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Loudness)
};
} // namespace quor::master::ui
