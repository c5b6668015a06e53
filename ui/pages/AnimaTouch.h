#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quor::anima
{
struct Touch;

// The geometry of one touch, plain values.
struct Drag
{
    juce::Point<float> start; // where the touch began
    juce::Point<float> delta; // the movement since, already scaled
    juce::Point<float> now;   // start + delta
    int axis = 0;             // 0 undecided, 1 vertical, 2 sideways
};

// One grabbable part of a picture; copyable, its functions travel with it.
struct Zone
{
    juce::String id;
    juce::String hint;
    std::function<bool (juce::Point<float>)> hit;
    bool twoAxis = false;
    int cursor = juce::MouseCursor::DraggingHandCursor;
    std::function<void (juce::Point<float>)> press;
    std::function<void (const Drag&, Touch&)> drag;
    std::function<juce::String (int axis)> label;
    std::function<juce::RangedAudioParameter*(int axis)> param;
};

// The zones of a picture and the touch in progress. The picture's owner runs the protocol;
// this only holds the records.
struct Touch
{
    std::vector<Zone> zones; // in hit-test priority order
    std::function<void (const juce::String&)> onBegin;
    std::function<void (juce::RangedAudioParameter*, const juce::MouseEvent&)> onMenu;
    juce::String readout;
    float fine = 0.25f;
    float wheelStep = 60.0f;
    const Zone* hover = nullptr;
    const Zone* active = nullptr;
    bool begun = false;
    Drag current;
    juce::Array<juce::RangedAudioParameter*> gestures; // opened change gestures, in order
    juce::Array<float> starts;                         // each one's normalised value when opened
};
} // namespace quor::anima
