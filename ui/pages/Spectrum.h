#pragma once

#include "events/ClockedTimer.h"
#include "dsp/Biquad.h"
#include "dsp/RealFft.h"
#include "ui/look/ShowingWatcher.h"
#include "ui/look/StaticLayer.h"
#include "ui/pages/AreaTint.h"
#include "ui/pages/PathFill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <utility>

class MasterProcessor;

namespace quor::master::ui
{
// Response in dB of one section at a frequency.
double biquadDb (const qx::Biquad& filter, double frequency, double sampleRate);

// The current equaliser settings' response in dB at a frequency, designed with the chain's own
// filter designs so the drawn curve and the sound cannot drift apart; 0 with the EQ off.
double eqDb (MasterProcessor& processor, double frequency);

// The same response with the four sections designed once, for drawing a curve of many points.
class EqResponse
{
public:
    explicit EqResponse (MasterProcessor& processor);
    double at (double frequency) const;

private:
    bool on = false;
    double rate = 48000.0;
    qx::Biquad sections[4];
};

// Input and output spectra of the scope rings on a 160-band log axis with a +3 dB / octave tilt,
// the genre target shape and the EQ curve. Analyses 30 times a second while it is on screen;
// shown again, it first lets the curves fall as far as they would have fallen meanwhile. It
// repaints only what something it draws has changed, and, being opaque (its backdrop and grid
// are kept in an image), without repainting what lies behind it.
class Spectrum : public juce::Component, private quor::events::ClockedTimer
{
public:
    static constexpr int numBands = 160;
    static constexpr int fftSize = 4096;

    explicit Spectrum (MasterProcessor& processor);
    ~Spectrum() override;

    void paint (juce::Graphics& g) override;

    // Updates curves[1] from the output ring (true) or curves[0] from the input ring.
    void analyse (bool output);

    // Plot geometry shared by painting and tests.
    static float xOfFrequency (float frequency, float plotWidth);
    static float yOfLevel (float db, float plotHeight);

    // Runs only while the view is on screen.
    using quor::events::ClockedTimer::isTimerRunning;
    // The 33 ms tick: both analyses (skipped while no audio arrives and the curves have settled on
    // what the rings hold), then a repaint when the picture changed.
    void timerCallback() override;

    // The area round what differs from the last repaint's picture, which it then takes as drawn:
    // everything when the EQ settings, the rate or the genre changed, else one rectangle round
    // the columns' rows the curves and the target moved through, and the strips down to the
    // floor where the input area's ends moved.
    juce::RectangleList<int> changedArea();

    MasterProcessor& processor;
    qx::RealFft fft{ 12 };
    std::array<float, fftSize> window{};
    float curves[2][numBands];

private:
    // Background, grid and frequency labels: what does not move.
    void paintGrid (juce::Graphics& g);
    void showingChanged (bool showing);
    // Keeps the newest samples of both rings; true when they are the ones kept last time.
    bool keepRings();

    StaticLayer grid;
    StaticLayer tintedGrid; // the grid under the input area's tint
    AreaTint areaTint;      // the grid with the area under the input curve tinted
    juce::Image picture;    // that with the curves filled over it, within the last clip
    PathFill pathFill;
    float drawnCurves[2][numBands];
    // The rings' state at the last analysis, and whether it left the curves as they were.
    float previousCurves[2][numBands];
    juce::int64 analysedAt = -1;
    std::array<std::array<float, fftSize>, 2> keptRings{};
    bool analysedQuiet = false;
    // Each band's bins [first, second) at bandsRate, and its tilt in dB.
    float bandsRate = 0.0f;
    std::array<std::pair<int, int>, numBands> bandBins{};
    std::array<float, numBands> bandTilt{};
    bool settled = false;
    std::array<float, 11> drawnSettings{};
    // The EQ curve's stroked outline and what it was made for.
    std::array<float, 13> eqKey{};
    juce::Path eqOutline;
    double hiddenAt = 0.0;
    ShowingWatcher showingWatcher{ *this, [this] (bool showing) { showingChanged (showing); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spectrum)
};
} // namespace quor::master::ui
