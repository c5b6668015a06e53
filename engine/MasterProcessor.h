#pragma once

#include "events/ClockedTimer.h"
#include "engine/StateFlush.h"
#include "analysis/Analyzer.h"
#include "assistant/Assistant.h"
#include "dsp/Biquad.h"
#include "dsp/Compressor.h"
#include "dsp/DecibelGain.h"
#include "dsp/LR4.h"
#include "dsp/LevelMatch.h"
#include "dsp/LookaheadLimiter.h"
#include "dsp/LoudnessBlockTap.h"
#include "dsp/LoudnessMeter.h"
#include "engine/MidiMap.h"
#include "dsp/Oversampler.h"
#include "engine/RawParams.h"
#include "engine/SongLoudnessModel.h"
#include "dsp/TruePeakGuard.h"
#include "pad/PadEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The one audio processor of the system: parameters, chain, meters, state and the
// message-thread tasks around them.
class MasterProcessor : public juce::AudioProcessor,
                        private quor::events::ClockedTimer,
                        private juce::AudioProcessorValueTreeState::Listener
{
public:
    MasterProcessor();
    ~MasterProcessor() override;

    const juce::String getName() const override { return "QUOR DAZURE"; }
    void prepareToPlay (double rate, int samplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override { return factoryIndex.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void resetMeters();
    // Writes pending parameter changes into the undo history now (the parameter state does it
    // only on its own timer). Call before every undo, redo, history move and step naming.
    void flushParameterState();
    // Ends hearing every suggestion without putting values back; the pages redraw on the
    // generation change.
    void endHearing();
    void updateDsp();
    // A change of one parameter as a gesture of its own (presets, templates, resets, the
    // assistant), to a plain value or to its default.
    void setWithGesture (juce::RangedAudioParameter& param, float plain);
    void resetWithGesture (juce::RangedAudioParameter& param);
    juce::String describeMidiTarget (int targetId) const;
    static juce::String getMidiActionName (int action);
    void loadFactoryPreset (int index);
    juce::ValueTree makeStateTree();
    void runBackgroundTasks();
    // The device may stop calling the processor (the JACK back-end skips its callback while
    // none of the ports is connected; a synchronous JACK server stalls for seconds when a client
    // dies inside its graph): the meters would hold the last block's values. Once no block has
    // come for stallMs, the meters and the scope rings read silence (message thread; the 50 ms
    // tick calls it with the time now).
    void quietMetersWhenStalled (double nowMs);
    static constexpr double stallMs = 300.0;
    bool metersQuieted() const noexcept { return metersQuiet; }
    // LISTEN: a new analysis of the input and a new song record for the loudness passes, both
    // from the audio played from now on (also when the assistant was listening already).
    void startListening();

    // Sets every move of an Auto-Master as one undo step, keeps its notes and starts the
    // loudness passes; false (nothing changed) for an empty result.
    bool applyAutoMaster (const Assistant::AutoMasterResult& result);

    // A preset's plain value for a parameter ID; nothing when the preset does not name it.
    using ValueSource = std::function<std::optional<float> (const juce::String&)>;

    // Presets, templates, state and A / B (message thread). The bool operations return false
    // and change nothing when refused: a module out of range, a file or tree that is no sound
    // preset or state, a non-finite value.
    bool applyPreset (const ValueSource& values, const juce::String& name, int genre, int factory);
    bool loadUserPreset (const juce::File& file);
    bool applyModuleTemplate (int module, const std::vector<std::pair<juce::String, float>>& values,
                              const juce::String& name);
    void stopTrying (bool unused = false); // the flag is not used; some callers pass one
    bool restoreStateTree (const juce::ValueTree& tree);
    // setStateInformation's work; false when the bytes were refused and nothing changed.
    bool restoreStateBytes (const void* data, int sizeInBytes);
    // Whether the last setStateInformation refused its bytes: the host is not told.
    bool lastStateRefused() const noexcept { return stateRefused; }
    void selectSlot (int slot);

    static juce::File getUserPresetFolder();
    static juce::File getUserTemplateFolder (int module);
    // Where a preset of this name is proposed to be saved: directly in the preset folder, the
    // name written as a file name (io/FileName).
    static juce::File getProposedPresetFile (const juce::String& presetName);

    // The pad engine's candidate targets and the menu group of each.
    static std::vector<juce::AudioParameterFloat*> padCandidates (juce::AudioProcessor& processor);
    static std::function<juce::String (int)>
    makeGroupName (std::vector<juce::AudioParameterFloat*> candidates);

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    // Writes the state's parameter changes into its tree on the shared clock.
    quor::master::StateFlush stateFlush{ apvts };
    std::atomic<float> glueReductionDb{ 0.0f };
    std::atomic<float> limiterReductionDb{ 0.0f };
    std::atomic<float> outputPeakDb[2]{ { -100.0f }, { -100.0f } };
    std::atomic<float> truePeakHoldDb{ -100.0f };
    std::atomic<float> inputPeakDb[2]{ { -100.0f }, { -100.0f } };
    std::atomic<float> bandReductionDb[3]{ { 0.0f }, { 0.0f }, { 0.0f } };
    qx::LoudnessMeter outputLoudness;
    qx::LoudnessMeter inputLoudness;
    std::unique_ptr<RawParams> rawParams;
    double sampleRate = 44100.0;
    float blockLimiterGain = 1.0f;
    float blockInputPeak[2]{ 0.0f, 0.0f };
    int preparedBlockSize = 512;
    std::atomic<int> factoryIndex{ 0 };

    // The chain (prepared by prepareToPlay, run by the render path).
    qx::Biquad lowCutFilter, lowShelfFilter, midFilter, highShelfFilter;
    qx::Compressor glueComp;
    qx::LR4 xoLowLowPass, xoLowHighPass, xoHighLowPass, xoHighHighPass, xoHighAllPass;
    qx::Compressor bandComp[3];
    qx::Biquad bassMonoFilter[2];
    qx::LookaheadLimiter limiter;
    qx::TruePeakGuard truePeakGuard;
    std::unique_ptr<qx::Oversampler> oversampler;
    juce::AudioBuffer<float> workBuffer;
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> scratchBuffer; // the render path's per-sample working values
    std::vector<float> dryDelayL, dryDelayR;
    int dryDelayIndex = 0;
    int dryDelayLength = 1;
    juce::SmoothedValue<float> bypassFade;
    qx::GainRamp wetGain, dryGain; // level match: 300 ms ramps that keep their deadline
    // The linear gains of the dB settings the chain reads every chunk.
    qx::DecibelGain inputGainLinear, limGainLinear, ceilingLinear, driveLinear, bandGainLinear[3], wetLinear,
        dryLinear;
    bool hostBypassed = false;
    float dspCache[11]{};

    Analyzer inputAnalyzer;
    Analyzer outputAnalyzer;
    std::atomic<bool> listening{ false };
    std::atomic<bool> analysisResetPending{ false };
    std::atomic<int64_t> samplesProcessed{ 0 };
    // On silence with every stage at rest the modules are passed over, with the same results;
    // off (tests), they run on it. The count is of chunks passed over.
    bool skipSilentChunks = true;
    std::atomic<int64_t> silentChunksSkipped{ 0 };
    std::atomic<int64_t> analysisResetAt{ 0 };
    std::vector<Assistant::Suggestion> suggestions;
    int suggestionGeneration = 0;
    int tickCount = 0;
    juce::StringArray dismissedSuggestions;
    juce::StringArray autoMasterNotes;
    double limiterGrSum = 0.0;
    int limiterGrCount = 0;
    bool autoLoudnessActive = false;
    int autoLoudnessPass = 0;
    float autoLoudnessLastGain = 0.0f;
    float autoLoudnessLastLufs = 0.0f;
    // The loudness passes' view of the song: 100 ms blocks of aligned input and output loudness
    // from the audio thread, and the model that predicts the whole song from them.
    qx::LoudnessBlockTap loudnessTap;
    qx::SongLoudnessModel songLoudness;
    juce::String statusLine;
    std::atomic<int> genreIndex{ 0 };
    juce::String currentPresetName{ "Default (Flat)" };
    std::atomic<float> scope[2][4096]{};
    std::atomic<int> scopeWriteIndex{ 0 };
    std::unique_ptr<quor::MidiMap> midiMap;
    std::atomic<int> midiChannel{ 0 };
    std::atomic<int> midiOutChannel{ 1 };
    std::atomic<bool> programChangeOn{ true };
    std::atomic<bool> midiThru{ false };
    juce::MidiBuffer midiScratch;
    std::unique_ptr<quor::pad::Engine> padEngine;
    juce::ValueTree abSlots[2];
    int currentSlot = 0;

private:
    void timerCallback() override
    {
        runBackgroundTasks();
        quietMetersWhenStalled (juce::Time::getMillisecondCounterHiRes());
    }
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    int64_t blocksSeenAt = -1; // samplesProcessed at the last tick that saw it move
    double blocksSeenMs = 0.0;
    bool metersQuiet = false;
    bool stateRefused = false;

    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void renderChunk (float* left, float* right, int numSamples);
    // The modules from the input gain to the limiter's clamp, in place.
    // silentIn: the chunk is silence (qx::isSilence), where decays settle.
    void renderModules (float* left, float* right, int numSamples, bool limiterOn, bool monoBass,
                        bool silentIn);
    // For a silent chunk: the settings are the last silent chunk's and no module would change on it.
    bool restsOnSilence (bool limiterOn, bool monoBass) noexcept;
    void noteTruePeak (float linear) noexcept;
    // The chain's filter sections: the EQ's four, then the bass mono's two; and the crossovers.
    std::array<qx::Biquad*, 6> filterSections() noexcept;
    std::array<qx::LR4*, 5> crossoverFilters() noexcept;
    void handleMidiInput (const juce::MidiBuffer& midi);
    void updateHostPosition();
    void finishMidiLearn();
    void applyMidiHandOvers();
    void feedAnalyzers();
    void restartAnalysisOrSampleReduction();
    void collectLoudnessBlocks();
    void runLoudnessPass();
    void runAssistant();
    void changeWithGesture (juce::RangedAudioParameter& param, float normalised);

    int64_t chunkPosition = 0; // audio thread: rendered position of the chunk's first sample
    // Audio thread: silence taken with every module at rest and these settings, and how much of
    // it the lines need before they hold nothing else.
    int64_t restingSamples = 0;
    int restingNeeded = 1;
    float restingParams[RawParams::numSlots]{};
    std::vector<qx::LoudnessBlock> loudnessBlocks; // message thread: the blocks of one tick
    int64_t heardFrom = 0;                         // blocks heard at the current settings start here
    int64_t songFrom = 0;                          // blocks join the song from here on
    bool blocksWereListening = false;              // the last block came while the assistant listened
    bool passesWereActive = false;
    int coverageShown = -100; // the coverage the status line last reported, percent
    // The passes have done what a prediction can; they wait to measure the whole song played at
    // the last settings before they claim the target, and pass again if the song as it plays on
    // predicts otherwise.
    bool loudnessChecking = false;
    int checkShown = -1; // the heard seconds the status line last reported, in 4 s steps

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterProcessor)
};
