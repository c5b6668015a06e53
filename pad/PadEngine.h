#pragma once

#include "events/ClockedTimer.h"
#include "pad/PadDrive.h"
#include "pad/PadTemplate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quor::pad
{
// Model and logic of the WXYZ pad. Its settings live in the "PAD" child of the parameter
// state, so they travel with the plug-in state and the A / B slots and every edit is undoable.
//
// Moves the pad makes by itself (DRIVE, MIDI, a host moving a pad parameter, and the target
// moves they cause) are written past the undo history: a running DRIVE must neither grow the
// history nor cut off the user's redo. Moves made by hand on the panel (`held`, `byHand`) go
// through the history like any other user change.
class Engine : private quor::events::ClockedTimer,
               private juce::AudioProcessorValueTreeState::Listener,
               private juce::ValueTree::Listener
{
public:
    struct Setup
    {
        std::vector<juce::AudioParameterFloat*> candidates;
        std::function<juce::String (int)> groupName;
        std::vector<Template> templates;
        juce::File userFile;
        juce::String prefix{ "pad" };
    };

    // The user template file as read: `readable` is false when the file exists but could not be
    // read or parsed; such a file must not be overwritten by what little was read of it.
    struct UserTemplateFile
    {
        std::vector<Template> list;
        bool readable = true;
    };

    Engine (juce::AudioProcessorValueTreeState& state, Setup setupToUse);
    ~Engine() override;

    bool isOn();
    bool isCorners();
    bool isHold();
    bool isDriveOn();
    int driveRate();
    int driveShape();
    float driveSize();
    juce::String templateName();
    int axisTarget (int i);
    int cornerTarget (int i);
    bool cornerDown (int i);
    int target (int i);
    juce::String valueText (int index, float value) const;
    int numCandidates() const { return (int) setup.candidates.size(); }
    juce::RangedAudioParameter* candidate (int index) const;

    void set (const juce::String& key, const juce::var& value);
    void applyTemplate (const Template& tpl, bool withUndo);
    void ensureSetup();
    void beginTouch();
    void endTouch();
    void setDrive (bool on);

    // A hand (a knob, the dam scene, a change the processor makes) takes a parameter: when it is
    // a target, the pad ends its own gesture on it and writes it no more until the hand leaves;
    // then the pad's point follows the value the hand left. Calls may nest.
    void handTakes (const juce::AudioProcessorParameter& p);
    void handLeaves (const juce::AudioProcessorParameter& p);
    // The pad sets one of its targets back itself (the panel's spring-back): not a change from
    // elsewhere, so its point does not follow.
    void putBack (int index, float value);

    // The 16 ms tick: resynchronisation, moves of the targets, DRIVE and the touch timeout.
    void timerCallback() override;
    // Turns pad parameter moves seen since the last call into target moves (part of the tick;
    // the panel calls it on mouse-up so the last move of a drag lands before the touch closes).
    void applyMoves();

    // Audio thread: a MIDI controller moved pad slot 0 to 3 to a normalised value. The tick
    // applies it on the message thread, outside the undo history. No lock, no allocation.
    bool handOver (int slot, float value) noexcept;

    // User templates in "Pad Templates.xml", read through the guarded reader.
    UserTemplateFile readUserTemplates() const;
    std::vector<Template> userTemplates() const { return readUserTemplates().list; }
    // Writes the whole list; false when the folder or the file could not be written.
    bool writeUserTemplates (const std::vector<Template>& list) const;
    // Saves the current pad under a name (trimmed, upper-cased; entries of that name in
    // any letter case are replaced, the new one at the end; the panel asks before) and names the pad after
    // it. Returns the status text, empty when nothing was asked (a blank name).
    juce::String saveTemplate (const juce::String& typedName);
    // Removes every user template of that name; returns the status text.
    juce::String deleteTemplate (const juce::String& name);

    juce::ValueTree padState();

    // How far the pad's own moves past the history (DRIVE, MIDI, the pad following a target
    // outside a step) have carried a parameter, by its index in the processor, summed since the
    // engine was made. A user's step is named after what moved apart from these. Message thread.
    double quietTravel (int parameterIndex) const;

    juce::AudioProcessorValueTreeState& apvts;
    Setup setup;
    juce::RangedAudioParameter* padParams[4]{};
    std::atomic<bool> dirty[4]{};
    float last[4]{};
    bool touching = false;
    bool held = false;
    // Pad parameter writes made while set are the panel's own (wheel, RESET): user steps.
    bool byHand = false;
    // Pad parameter writes made while set place the pad without moving a target (a setting the
    // processor makes, such as the Auto-Master's, or the pad following a target).
    bool placing = false;
    // Targets set while set (a preset) keep the pad's point where it is: presets leave the pad
    // alone; only a running DRIVE's centre moves, so DRIVE carries on from the preset's values.
    bool keepingPoint = false;
    std::atomic<bool> ignoreChanges{ false };
    std::atomic<bool> stateReplaced{ false };
    float touchOrigin[2]{ 0.5f, 0.5f };
    std::vector<std::pair<int, float>> touched;
    juce::uint32 lastMoveMs = 0;
    int changeCounter = 0;
    std::atomic<double> bpm{ 120.0 };
    std::atomic<double> ppq{ 0.0 };
    std::atomic<bool> playing{ false };
    float centre[2]{ 0.5f, 0.5f };
    double phase = 0.0;
    double lastTickMs = 0.0;
    int driftQuarter = -1;
    float driftFrom[2]{}, driftTo[2]{};
    juce::Random random;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    // Hears one target's value changes, from any thread.
    struct TargetWatch : juce::AudioProcessorParameter::Listener
    {
        TargetWatch (Engine& e, int i) : engine (e), index (i) {}
        void parameterValueChanged (int, float) override { engine.targetChanged (index); }
        void parameterGestureChanged (int, bool) override {}
        Engine& engine;
        int index;
    };

    void targetChanged (int index);
    bool heldByHand (int index) const;
    int candidateIndexOf (const juce::AudioProcessorParameter& p) const;
    void leaveTouch (int index);
    void joinTouch (int index, float start);
    float cornerStartFor (int index, float value);
    void followTargets();
    void followTarget (int index, int from);
    void place (int slot, float normalised, bool recorded);
    int candidateIndexOf (const juce::String& id) const;
    // The candidate a slot's setting names, as last found for that setting (none for no setting).
    struct Found
    {
        juce::String id;
        int index = -1;
    };
    Found axisFound[4], cornerFound[4];
    int slotTarget (const juce::Identifier (&keys)[4], int i, Found (&found)[4]);
    float padValue (int slot) const;
    void moveTargets();
    void blendCorners (bool recorded);
    void writeTarget (int index, float value, bool recorded);
    // True when writing this value would leave the parameter's value as it is.
    static bool landsOnCurrent (const juce::RangedAudioParameter& p, float normalised);
    void runDrive (double dt);
    juce::Point<float> driftPoint (double p);

    // Writing past the undo history: pending user changes are first written into the history
    // (once per tick), then the parameter moves and its stored value follows at once, so the
    // parameter state's own later write finds nothing to record.
    void writeQuietly (juce::RangedAudioParameter& p, float normalised);
    void flushOnce();
    void syncStoredValue (const juce::RangedAudioParameter& p);

    // Hears every parameter's value changes, from any thread: a change the pad did not write
    // quietly itself may wait in the parameter state to be written into the history.
    struct ChangeWatch : juce::AudioProcessorParameter::Listener
    {
        explicit ChangeWatch (Engine& e) : engine (e) {}
        void parameterValueChanged (int index, float) override;
        void parameterGestureChanged (int, bool) override {}
        Engine& engine;
    };
    ChangeWatch changeWatch{ *this };
    std::atomic<bool> unflushed{ true };
    int quietIndex = -1;           // the parameter writeQuietly is writing
    std::vector<double> travelled; // quietTravel, per parameter index

    // Where each parameter's stored value lives in the state, found once per state.
    struct Stored
    {
        const juce::AudioProcessorParameter* parameter;
        juce::String id;
        const std::atomic<float>* raw;
        juce::ValueTree child;
    };
    std::vector<Stored> stored;
    juce::ValueTree padChild; // the "PAD" child as last found

    juce::String padIds[4]; // built once: parameterChanged may run on the audio thread
    bool handMoved[4]{};
    bool writingQuietly = false;
    bool writingTarget = false;
    std::vector<int> handCount;                       // per candidate
    std::unique_ptr<std::atomic<int>[]> setElsewhere; // per candidate: 0, onThread or offThread
    static constexpr int onThread = 1, offThread = 2, keepPoint = 3;
    std::vector<std::unique_ptr<TargetWatch>> targetWatches; // per candidate
    bool flushedThisTick = false;
    std::atomic<float> handedOver[4]{ { -1.0f }, { -1.0f }, { -1.0f }, { -1.0f } };
};
} // namespace quor::pad
