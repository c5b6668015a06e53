#pragma once

#include "events/ClockedTimer.h"
#include "ui/pages/AnimaLight.h"
#include "ui/pages/AnimaTouch.h"
#include "ui/look/ShowingWatcher.h"
#include "ui/look/StaticLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

class MasterProcessor;

namespace quor::master::ui
{
class JoinedArea;

// The dam scene: the output's loudness as a reservoir, peaks as spray, limiting as light
// pouring over the crest, the EQ shelves as a floodlight, the ceiling as the crest's height.
// The floodlight, crest, face and water can be dragged to move parameters. Everything is
// drawn as lines of light into one float buffer. Message thread only; the meters are the
// processor's atomics. It animates only while showing. A right click on a zone leaves the
// zone's parameter index in the property "midiTarget", where the editor's right-click
// routing (which runs after this component's own handler) finds it and opens the MIDI menu.
class Revazaz : public juce::Component, private quor::events::ClockedTimer
{
public:
    explicit Revazaz (MasterProcessor& processor);
    ~Revazaz() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // Runs only while the scene is on screen.
    using quor::events::ClockedTimer::isTimerRunning;
    // One animation tick of 1/30 s; the argument is not used.
    void step (float unused = 0.0f);
    // A tick as the timer runs it: the step, and the area that changed with it (all of the
    // scene when the dam, the floodlight or the colours did), which the timer repaints.
    juce::RectangleList<int> advance();

    // Where things are, in component units, for the current size, levels and parameters.
    struct Geometry
    {
        float W = 0, H = 0, s = 0;
        float damX = 0, topY = 0, floorY = 0;
        float depth = 0; // 0 at a 0 dBTP ceiling, 1 at -3 dBTP
        float crestY = 0, waterY = 0, surfaceY = 0;
        juce::Point<float> lamp;
        float hi = 0, lo = 0, lampStrength = 0;

        // The downstream face's x at a height: it curves out towards the floor.
        float faceX (float y) const noexcept;
        float outletY (int band) const noexcept { return floorY - (46.0f - 16.0f * (float) band) * s; }
    };
    Geometry geometry() const;

    struct Colours
    {
        juce::Colour plate, text, soft, accent, lamp;
    };
    Colours colours() const;

    // The text of the readout plate at the top left.
    juce::String readoutText() const;

    void buildTouch();

    struct Drop
    {
        float x = 0, y = 0, vx = 0, vy = 0, life = 1;
    };

    MasterProcessor& processor;
    anima::Light lightBuffer;
    anima::Touch touch;
    std::vector<Drop> drops;
    juce::Random random;
    float waterLevel = 0, peakLevel = 0, glueLevel = 0, limiterLevel = 0;
    float clock = 0;
    float bandLevels[3]{};
    float startValues[2]{};

private:
    void setZoneValue (anima::Touch& t, const juce::String& parameterId, float value,
                       const juce::String& label);
    const anima::Zone* zoneAt (juce::Point<float> p) const;
    void endGestures();
    // The lines that stand while the size, ceiling and skin stay (the shore, the dam with its
    // gates, the floodlight's mast), the beams that stand while the EQ shelves also stay (the
    // still key covers both), and those that move with the clock and the levels.
    static juce::int64 damKey (const Geometry& geo, const Colours& c, float scale);
    static juce::int64 stillKey (const Geometry& geo, const Colours& c, float scale);
    void addDamLines (const Geometry& geo, const Colours& c, float scale);
    void addBeams (const Geometry& geo, const Colours& c, float scale);
    void addMovingLines (const Geometry& geo, const Colours& c, float scale);
    // A strip of joined lines, its points (device pixels) gathered first and drawn together.
    void stripStart (float x, float y);
    void stripTo (float x, float y);
    void stripDraw (float r, float g, float b, float a, bool covered);
    std::vector<float> stripX, stripY;
    // The sky at a time of its own, which follows the clock in steps of a tenth of a second.
    float skyClock() const noexcept;
    void addSky (const Geometry& geo, const Colours& c, float scale, float time);
    // The strands of a row share one path, offset downwards per strand: its steps for a size and
    // sky time, and where each row's strands lie (component units). The last one is kept: a sky
    // step asks for the old and the new, and the paint after it for the new.
    static constexpr int skyRows = 8, skyPieces = 18;
    struct SkyPath
    {
        float W = -1, H = -1, time = 0;
        float dx[skyRows][skyPieces]{}, dy[skyRows][skyPieces]{};
        juce::Rectangle<float> rows[skyRows];
    };
    const SkyPath& skyPath (const Geometry& geo, float time);
    SkyPath skyKept;
    float plain (const std::atomic<float>* value) const;

    const std::atomic<float>* lowGainValue = nullptr;
    const std::atomic<float>* highGainValue = nullptr;
    const std::atomic<float>* ceilingValue = nullptr;

    // Where the parts that move on every tick are now: the waves, jets, spill, river and spray.
    void movingArea (JoinedArea& area) const;
    // Where the floodlight's beams and head can light, for the current size and ceiling.
    void floodlightArea (JoinedArea& area) const;
    juce::int64 standingKey = 0; // what the dam and colours were at the last tick
    juce::int64 lampKey = 0;     // what the floodlight's light was at the last tick
    juce::String readout;        // the readout's text at the last tick
    // readoutText, made again only when the loudness or the ceiling it reads moved.
    const juce::String& currentReadout();
    juce::String readoutNow;
    float readoutFor[2]{};
    std::vector<juce::Rectangle<int>> runs; // the tiles a paint shows, kept for its storage

    void showingChanged (bool showing);
    // Whether the window is minimised is a round trip to the display server: the ticks ask it
    // about twice a second, not each time.
    int ticksToMinimisedCheck = 0;
    bool onScreen = false;
    // What shows through the plate's rounded corners.
    StaticLayer behind;
    ShowingWatcher showingWatcher{ *this, [this] (bool showing) { showingChanged (showing); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Revazaz)
};
} // namespace quor::master::ui
