/*
 * Builds the processor's parameters and wires them to the pad engine, the MIDI map and the
 * analysis, then answers the host's questions about programs and bus layouts. The constructor
 * works in order of dependence: parameter state, listeners, pad engine, MIDI map, and last the
 * timer. Afterwards a change to a listened parameter only records a position and raises a flag,
 * which the timer side picks up. Meter resets are likewise requested through atomics.
 */
#include "engine/MasterProcessor.h"

#include "engine/ParamHelpers.h"
#include "io/SafeXml.h"
#include "presets/MasterPresets.h"

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    auto layout = ParamHelpers::createLayout();
    static const float defaults[4] = { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int i = 0; i < 4; ++i)
    {
        // The ID prefix is relied on elsewhere: isUnlistened excludes these parameters by it, and
        // the pad engine is given the same prefix.
        const auto letter = quor::pad::axisLetter (i);
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{ "pad" + letter, 1 }, "PAD " + letter,
            juce::NormalisableRange<float> (0.0f, 1.0f), defaults[i]));
    }
    return layout;
}

// Parameters that neither restart the analysis nor serve as pad targets. The prefix test covers
// any ID that begins with pad, so a new parameter named that way is left out as well.
bool isUnlistened (const juce::String& id)
{
    return id == "bypass" || id == "levelMatch" || id.startsWith ("pad");
}

// Only composes the path; no folder is created here.
juce::File productFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Vantrel")
        .getChildFile ("QUOR DAZURE");
}
} // namespace

MasterProcessor::MasterProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "PARAMS", makeLayout())
{
    rawParams = std::make_unique<RawParams> (apvts);

    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (!isUnlistened (ranged->getParameterID()))
                apvts.addParameterListener (ranged->getParameterID(), this);

    {
        quor::pad::Engine::Setup setup;
        setup.candidates = padCandidates (*this);
        // Gets its own copy of the list, so the index it is later called with must be a position
        // in these same candidates.
        setup.groupName = makeGroupName (setup.candidates);
        setup.templates = quor::pad::padTemplates();
        setup.userFile = getUserPresetFolder().getParentDirectory().getChildFile ("Pad Templates.xml");
        setup.prefix = "pad";
        // The setup is moved from here, so nothing may read it afterwards.
        padEngine = std::make_unique<quor::pad::Engine> (apvts, std::move (setup));
    }

    {
        std::vector<juce::RangedAudioParameter*> params;
        for (auto* p : getParameters())
            params.push_back (dynamic_cast<juce::RangedAudioParameter*> (p));
        // A parameter that fails the cast stays in the list as null. Positions therefore equal
        // parameter indices, which handOver below compares against.
        auto map = std::make_unique<quor::MidiMap> (std::move (params), "QUOR DAZURE");
        // Never rewritten here; a file that cannot be used leaves the map empty.
        (void) map->readDefault();
        midiMap = std::move (map);

        // Pad parameters moved by a controller go to the pad engine, which applies them on
        // the message thread outside the undo history.
        midiMap->handOver = [pad = padEngine.get()] (int index, float value)
        {
            for (int slot = 0; slot < 4; ++slot)
                if (pad->padParams[slot] != nullptr && pad->padParams[slot]->getParameterIndex() == index)
                    return pad->handOver (slot, value);
            return false;
        };
    }

    // sampleRate still holds its default of 44100 here, which gives the analyzers a rate before
    // playback is prepared.
    inputAnalyzer.prepare (sampleRate);
    outputAnalyzer.prepare (sampleRate);
    // Started last, so that no tick runs before the objects above exist.
    startTimer (50);
}

MasterProcessor::~MasterProcessor()
{
    // Stopped first, so that no tick runs during teardown. The loop below need not repeat the
    // isUnlistened filter, because removing a listener that was never added has no effect.
    stopTimer();
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            apvts.removeParameterListener (ranged->getParameterID(), this);
}

std::vector<juce::AudioParameterFloat*> MasterProcessor::padCandidates (juce::AudioProcessor& processor)
{
    std::vector<juce::AudioParameterFloat*> list;
    for (auto* p : processor.getParameters())
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (p))
            if (f->getParameterID() != "targetLufs" && !isUnlistened (f->getParameterID()))
                list.push_back (f);
    return list;
}

std::function<juce::String (int)>
MasterProcessor::makeGroupName (std::vector<juce::AudioParameterFloat*> candidates)
{
    // The list is captured by value, so the function outlives the argument, but it holds plain
    // pointers and must not be called once the parameters are gone.
    return [candidates] (int index) -> juce::String
    {
        if (index < 0 || index >= (int) candidates.size() || candidates[(size_t) index] == nullptr)
            return {};
        const auto id = candidates[(size_t) index]->getParameterID();
        // The first module that lists the ID names the group; a parameter found in none of the six
        // falls under INPUT.
        for (int m = 0; m < 6; ++m)
            if (quor::master::getModuleParams ((quor::master::Module) m).contains (id))
                return quor::master::moduleLabel ((quor::master::Module) m);
        return "INPUT";
    };
}

int MasterProcessor::getNumPrograms()
{
    return (int) quor::master::getFactoryPresets().size();
}

void MasterProcessor::setCurrentProgram (int index)
{
    // The cast turns a negative index into a huge one, so a single comparison refuses both ends:
    // -1 becomes 4294967295.
    if ((unsigned) index < (unsigned) getNumPrograms())
        loadFactoryPreset (index);
}

const juce::String MasterProcessor::getProgramName (int index)
{
    const auto& presets = quor::master::getFactoryPresets();
    return (unsigned) index < (unsigned) presets.size() ? presets[(size_t) index].name : juce::String();
}

bool MasterProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Input and output must both be stereo; a mono input with a stereo output is refused too.
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
}

void MasterProcessor::resetMeters()
{
    // Only a request: the meter clears itself at its next process call, on the thread that runs
    // it, so its filter state is not changed from here. The true peak hold is a single atomic and
    // is cleared at once.
    outputLoudness.resetRequest.store (true);
    inputLoudness.resetRequest.store (true);
    truePeakHoldDb.store (-100.0f);
}

juce::File MasterProcessor::getUserPresetFolder()
{
    return productFolder().getChildFile ("Presets");
}

juce::File MasterProcessor::getUserTemplateFolder (int module)
{
    return productFolder()
        .getChildFile ("Templates")
        .getChildFile (quor::master::moduleLabel ((quor::master::Module) module));
}

// The ID and value are ignored, since any listened change makes the earlier analysis outdated. It
// may be called on whichever thread moved the parameter, so it touches atomics only.
void MasterProcessor::parameterChanged (const juce::String&, float)
{
    // Stamp first, then flag: the timer re-reads the stamp after clearing the flag.
    analysisResetAt.store (samplesProcessed.load());
    analysisResetPending.store (true);
}

// The entry point through which JUCE's plug-in wrappers create the processor; the caller takes
// ownership.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MasterProcessor();
}
