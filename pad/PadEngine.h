#pragma once

#include "pad/PadTemplate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace quor::pad
{
// Model and logic of the WXYZ pad. Its settings live in the "PAD" child of the parameter
// state, so they travel with the plug-in state and the A / B slots and every edit is undoable.
class Engine : private juce::Timer,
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

    void set (const juce::String& key, const juce::var& value);
    void applyTemplate (const Template& tpl, bool withUndo);
    void ensureSetup();
    void beginTouch();
    void endTouch();

    juce::ValueTree padState();

    juce::AudioProcessorValueTreeState& apvts;
    Setup setup;
    juce::RangedAudioParameter* padParams[4]{};
    std::atomic<bool> dirty[4]{};
    float last[4]{};
    bool touching = false;
    bool held = false;
    bool ignoreChanges = false;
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
    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    int candidateIndexOf (const juce::String& id) const;
    juce::String padIds[4]; // built once: parameterChanged may run on the audio thread
    float padValue (int slot) const;
};
} // namespace quor::pad
