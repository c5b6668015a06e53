// The processor's settings as a whole: the state tree and bytes, presets and templates, A / B.
#include "engine/MasterProcessor.h"

#include "io/FileName.h"
#include "io/NameText.h"
#include "io/PresetFile.h"
#include "io/SafeXml.h"
#include "presets/MasterPresets.h"
#include "engine/StepName.h"

#include <cmath>
#include <map>
#include <cstring>
#include <limits>

namespace
{
constexpr int numGenres = 6; // genre indices are 0 to 5 everywhere

// Carries a preset's identity (name, genre, factory index) through undo and redo. The first
// perform does nothing: applyPreset has set the identity itself by then.
class IdentitySwap : public juce::UndoableAction
{
public:
    IdentitySwap (std::function<void()> applyFn, std::function<void()> revertFn)
        : apply (std::move (applyFn)), revert (std::move (revertFn))
    {
    }

    bool perform() override
    {
        if (!skipFirstPerform)
            apply();
        skipFirstPerform = false;
        return true;
    }

    bool undo() override
    {
        revert();
        return true;
    }

    std::function<void()> apply;
    std::function<void()> revert;
    bool skipFirstPerform = true;
};

// Monitoring switches and the pad belong to the session, not to a preset.
bool keptByPresets (const juce::String& id)
{
    return id == "bypass" || id == "levelMatch" || id.startsWith ("pad");
}

// Parameter changes reach the undo history only when the parameter state writes them into its
// tree, on its own timer. Copying the state forces that write now.
void flushParameterWrites (juce::AudioProcessorValueTreeState& state)
{
    (void) state.copyState();
}

// The parameter state reads a parameter back as from0to1 (to0to1 (value)), and on skewed ranges
// that is not the value: 38.3 comes back as 38.300007, which comes back as 38.300011, and so on
// at every save and load. The value is moved to the nearest one that reads back as itself (a
// step of a float or two), so what is saved loads to the very same value.
void landOnStableValue (juce::RangedAudioParameter& p, const std::atomic<float>& raw, float plain)
{
    auto isStable = [&p] (float x) { return p.convertFrom0to1 (p.convertTo0to1 (x)) == x; };
    float up = plain, down = plain, target = plain;
    for (int step = 0; step < 64 && !isStable (target); ++step)
    {
        up = std::nextafter (up, std::numeric_limits<float>::max());
        down = std::nextafter (down, std::numeric_limits<float>::lowest());
        target = isStable (up) ? up : down;
    }
    if (isStable (target) && raw.load() != target)
        p.setValueNotifyingHost (p.convertTo0to1 (target));
}

float defaultPlain (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getDefaultValue());
}

// Numbers from outside are read strictly (SafeXml); the framework's own text conversion is never
// given outside text that it could misread. Every input is judged whole before any of it is used.
using quor::SafeXml;

int intProperty (const juce::ValueTree& tree, const juce::Identifier& key, int fallback)
{
    return tree.hasProperty (key) ? SafeXml::toInteger (tree[key]).value_or (fallback) : fallback;
}

bool integersAreSound (const juce::ValueTree& tree, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (tree.hasProperty (key) && !SafeXml::toInteger (tree[key]))
            return false;
    return true;
}

// The pad child is the pad engine's, which reads its numbers with the framework's conversion.
// Only text that conversion reads safely passes: no broken numbers, and whole parts that fit an
// int. Its template name is free text.
bool padIsSound (const juce::ValueTree& pad)
{
    constexpr double intLimit = 2147483647.0;
    for (int k = 0; k < pad.getNumProperties(); ++k)
    {
        const auto key = pad.getPropertyName (k);
        if (key == juce::Identifier ("template"))
            continue;
        const auto& v = pad[key];
        if (v.isString())
        {
            const auto text = v.toString();
            const auto kind = SafeXml::classifyNumber (text);
            if (kind == SafeXml::NumberKind::brokenNumber)
                return false;
            if (kind == SafeXml::NumberKind::number && std::abs (*SafeXml::parseNumber (text)) >= intLimit)
                return false;
        }
        else if (!v.isBool() && !v.isInt() && !(SafeXml::toNumber (v) && std::abs ((double) v) < intLimit))
        {
            return false;
        }
    }
    for (const auto& child : pad)
        if (!padIsSound (child))
            return false;
    return true;
}

// Every number a state or preset tree carries is sound. Any child with an "id" and a "value"
// may reach a parameter, so every "value" counts.
bool isSoundStateTree (const juce::ValueTree& tree)
{
    if (!integersAreSound (tree, { "program", "factory" }))
        return false;
    for (const auto& child : tree)
    {
        if (child.hasProperty ("value") && !SafeXml::toNumber (child["value"]))
            return false;
        if (child.hasType ("PAD") && !padIsSound (child))
            return false;
    }
    return true;
}

// Whether a state, once applied, is written in a form the state reader accepts. The writer keeps
// the children it was given and adds what the processor holds of its own (a child per parameter,
// the MIDI map and settings, its identity), so the state is written here with each of those at
// its longest and read back.
bool writesBackWithinLimits (juce::AudioProcessor& processor, const juce::ValueTree& tree, int mapLinks)
{
    // Longer than any number the writer gives a value or an index.
    const juce::String number ("-1.7976931348623157000000e+308");
    juce::String longestId;
    auto worst = tree.createCopy();
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto id = ranged->getParameterID();
            longestId = id.length() > longestId.length() ? id : longestId;
            if (tree.getChildWithProperty ("id", id).hasType ("PARAM"))
                continue;
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", id, nullptr);
            worst.appendChild (child, nullptr);
        }
    for (auto child : worst)
        if (child.hasProperty ("value") || child.hasType ("PARAM"))
            child.setProperty ("value", number, nullptr);

    for (const char* key : { "program", "factory" })
        worst.setProperty (key, number, nullptr);
    worst.setProperty ("version", "1.0.6", nullptr);
    if (!tree.hasProperty ("presetName"))
        for (int k = 0; k < processor.getNumPrograms(); ++k)
            if (processor.getProgramName (k).length() >= worst["presetName"].toString().length())
                worst.setProperty ("presetName", processor.getProgramName (k), nullptr);

    juce::ValueTree map ("MIDI_MAP");
    for (int k = 0; k < mapLinks; ++k)
    {
        juce::ValueTree link ("LINK");
        for (const char* key : { "channel", "cc", "action" })
            link.setProperty (key, number, nullptr);
        link.setProperty ("param", longestId, nullptr);
        map.appendChild (link, nullptr);
    }
    worst.appendChild (map, nullptr);
    juce::ValueTree settings ("MIDI_SETTINGS");
    for (const char* key : { "channel", "programChange", "thru", "outChannel" })
        settings.setProperty (key, number, nullptr);
    worst.appendChild (settings, nullptr);

    const auto xml = worst.createXml();
    if (xml == nullptr)
        return false;
    juce::MemoryBlock written;
    juce::AudioProcessor::copyXmlToBinary (*xml, written);
    return SafeXml::read (static_cast<const char*> (written.getData()) + 8, written.getSize() - 9).status ==
           SafeXml::Status::ok;
}

void removeChildrenOfType (juce::ValueTree& tree, const juce::Identifier& type)
{
    for (int k = tree.getNumChildren(); --k >= 0;)
        if (tree.getChild (k).hasType (type))
            tree.removeChild (k, nullptr);
}
} // namespace

void MasterProcessor::endHearing()
{
    bool changed = false;
    for (auto& s : suggestions)
    {
        changed = changed || s.trying;
        s.trying = false;
    }
    if (changed)
        ++suggestionGeneration;
}

void MasterProcessor::flushParameterState()
{
    flushParameterWrites (apvts);
}

//==============================================================================
juce::ValueTree MasterProcessor::makeStateTree()
{
    auto tree = apvts.copyState();
    tree.setProperty ("program", genreIndex.load(), nullptr);
    tree.setProperty ("factory", factoryIndex.load(), nullptr);
    tree.setProperty ("presetName", currentPresetName, nullptr);
    tree.setProperty ("version", "1.0.6", nullptr);
    return tree;
}

bool MasterProcessor::restoreStateTree (const juce::ValueTree& tree)
{
    if (!tree.isValid() || !tree.hasType (apvts.state.getType()) || !isSoundStateTree (tree))
        return false;

    const int program = intProperty (tree, "program", 0);
    const int factory = intProperty (tree, "factory", program);
    genreIndex.store (juce::jlimit (0, numGenres - 1, program));
    factoryIndex.store (factory);
    currentPresetName = tree.hasProperty ("presetName")
                            ? quor::NameText::valid (tree["presetName"].toString())
                            : getProgramName (factory);

    // One child per parameter: the last "PARAM" child for it wins and is the only one kept (the
    // parameter state would bind the parameter to one child and leave the others stale in every
    // later save). Children of other types that name a parameter are dropped.
    std::map<juce::String, int> lastChild;
    for (int k = 0; k < tree.getNumChildren(); ++k)
        if (const auto child = tree.getChild (k); child.hasType ("PARAM"))
            if (const auto id = child["id"].toString(); apvts.getParameter (id) != nullptr)
                lastChild[id] = k;

    std::vector<std::pair<juce::RangedAudioParameter*, float>> restored;
    juce::ValueTree copy (tree.getType());
    copy.copyPropertiesFrom (tree, nullptr);
    for (int k = 0; k < tree.getNumChildren(); ++k)
    {
        const auto child = tree.getChild (k);
        const auto id = child["id"].toString();
        auto* param = apvts.getParameter (id);
        if (param != nullptr && lastChild[id] != k)
            continue;
        auto kept = child.createCopy();
        // Values reach the parameter state as numbers, limited to the range, so that the tree
        // says what the parameter holds and no outside text reaches the framework's conversion.
        if (param != nullptr && kept.hasProperty ("value"))
        {
            const auto& range = param->getNormalisableRange();
            const auto v =
                juce::jlimit ((double) range.start, (double) range.end, *SafeXml::toNumber (kept["value"]));
            kept.setProperty ("value", v, nullptr);
            restored.emplace_back (param, (float) v);
        }
        copy.appendChild (kept, nullptr);
    }

    // The parameter state would give a parameter without a child its default; it keeps its value.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (const auto id = ranged->getParameterID(); lastChild.find (id) == lastChild.end())
            {
                juce::ValueTree child ("PARAM");
                child.setProperty ("id", id, nullptr);
                child.setProperty ("value", apvts.getRawParameterValue (id)->load(), nullptr);
                copy.appendChild (child, nullptr);
            }

    apvts.replaceState (copy);
    for (auto& [param, v] : restored)
        landOnStableValue (*param, *apvts.getRawParameterValue (param->getParameterID()), v);
    flushParameterWrites (apvts);
    undoManager.clearUndoHistory();
    return true;
}

void MasterProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = makeStateTree();
    tree.appendChild (midiMap->toTree(), nullptr);

    juce::ValueTree settings ("MIDI_SETTINGS");
    settings.setProperty ("channel", midiChannel.load(), nullptr);
    settings.setProperty ("programChange", programChangeOn.load() ? 1 : 0, nullptr);
    settings.setProperty ("thru", midiThru.load() ? 1 : 0, nullptr);
    settings.setProperty ("outChannel", midiOutChannel.load(), nullptr);
    tree.appendChild (settings, nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void MasterProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateRefused = !restoreStateBytes (data, sizeInBytes);
}

bool MasterProcessor::restoreStateBytes (const void* data, int sizeInBytes)
{
    // Framework layout: "VC2!", a little-endian length, the XML text, a zero byte. A length
    // that runs past the block means the block was cut short.
    if (data == nullptr || sizeInBytes <= 8)
        return false;
    const auto* bytes = static_cast<const char*> (data);
    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return false;
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || length > (juce::uint32) (sizeInBytes - 8))
        return false;

    auto tree = SafeXml::readTree (bytes + 8, length).tree;
    if (!tree.isValid())
        return false;

    const auto map = tree.getChildWithName ("MIDI_MAP").createCopy();
    const auto settings = tree.getChildWithName ("MIDI_SETTINGS").createCopy();
    removeChildrenOfType (tree, "MIDI_MAP");
    removeChildrenOfType (tree, "MIDI_SETTINGS");

    // Judge the whole state before any of it is applied.
    if (!tree.hasType (apvts.state.getType()) || !isSoundStateTree (tree) ||
        !quor::MidiMap::isSoundTree (map) ||
        !integersAreSound (settings, { "channel", "programChange", "thru", "outChannel" }) ||
        !writesBackWithinLimits (*this, tree,
                                 map.isValid() ? std::min (map.getNumChildren(), quor::MidiMap::numKeys)
                                               : (int) midiMap->getLinks().size()))
        return false;

    midiChannel.store (juce::jlimit (0, 16, intProperty (settings, "channel", 0)));
    programChangeOn.store (intProperty (settings, "programChange", 1) != 0);
    midiThru.store (intProperty (settings, "thru", 0) != 0);
    midiOutChannel.store (juce::jlimit (1, 16, intProperty (settings, "outChannel", 1)));

    if (map.isValid())
        midiMap->fromTree (map, true);

    restoreStateTree (tree);
    return true;
}

juce::File MasterProcessor::getProposedPresetFile (const juce::String& presetName)
{
    const auto folder = getUserPresetFolder();
    const auto file = quor::FileName::fileFor (folder, presetName, quor::master::PresetFile::extension);
    return file ? *file : folder.getChildFile (juce::String ("Preset") + quor::master::PresetFile::extension);
}

//==============================================================================
void MasterProcessor::setWithGesture (juce::RangedAudioParameter& param, float plain)
{
    changeWithGesture (param, param.convertTo0to1 (plain));
}

void MasterProcessor::resetWithGesture (juce::RangedAudioParameter& param)
{
    changeWithGesture (param, param.getDefaultValue());
}

void MasterProcessor::changeWithGesture (juce::RangedAudioParameter& param, float normalised)
{
    if (padEngine == nullptr)
    {
        param.beginChangeGesture();
        param.setValueNotifyingHost (normalised);
        param.endChangeGesture();
        return;
    }
    // The pad lets go of a target this sets (ending its own gesture on it first, so no
    // parameter is ever in two gestures) and follows the new value afterwards; a setting of a
    // pad parameter places the pad without moving any target.
    auto& pad = *padEngine;
    pad.handTakes (param);
    {
        const juce::ScopedValueSetter<bool> placing (pad.placing, true);
        param.beginChangeGesture();
        param.setValueNotifyingHost (normalised);
        param.endChangeGesture();
    }
    pad.handLeaves (param);
}

bool MasterProcessor::applyPreset (const ValueSource& values, const juce::String& name, int genre,
                                   int factory)
{
    // Every value is known before anything changes, so a bad one refuses the whole preset.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> plan;
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || keptByPresets (ranged->getParameterID()))
            continue;
        const auto answer = values ? values (ranged->getParameterID()) : std::nullopt;
        const float value = answer.has_value() ? *answer : defaultPlain (*ranged);
        if (!std::isfinite (value))
            return false;
        plan.emplace_back (ranged, value);
    }

    endHearing();

    // Changes made before this point belong to the step before; this step gets only its own.
    flushParameterWrites (apvts);
    undoManager.beginNewTransaction (quor::StepName::make ("PRESET  " + name));

    {
        // A preset leaves the pad's point where it is.
        bool unused = false;
        const juce::ScopedValueSetter<bool> keep (padEngine != nullptr ? padEngine->keepingPoint : unused,
                                                  true);
        for (auto& [param, value] : plan)
            setWithGesture (*param, value);
    }

    const auto oldName = currentPresetName;
    const int oldGenre = genreIndex.load();
    const int oldFactory = factoryIndex.load();
    const int newGenre = juce::jlimit (0, numGenres - 1, genre);

    auto identity = [this] (juce::String n, int g, int f)
    {
        return [this, n, g, f]
        {
            currentPresetName = n;
            genreIndex.store (g);
            factoryIndex.store (f);
            resetMeters();
        };
    };
    identity (name, newGenre, factory)();
    undoManager.perform (
        new IdentitySwap (identity (name, newGenre, factory), identity (oldName, oldGenre, oldFactory)));

    // Written now, the values join this step: an undo right away, or the next preset, finds them.
    flushParameterWrites (apvts);
    return true;
}

void MasterProcessor::loadFactoryPreset (int index)
{
    const auto& presets = quor::master::getFactoryPresets();
    if (index < 0 || (size_t) index >= presets.size())
        return;
    const auto& row = presets[(size_t) index];
    applyPreset (
        [&row] (const juce::String& id) -> std::optional<float>
        {
            for (const auto& [pid, value] : row.params)
                if (pid == id)
                    return value;
            return std::nullopt;
        },
        row.name, row.genre, index);
}

bool MasterProcessor::loadUserPreset (const juce::File& file)
{
    const auto tree = SafeXml::readTreeFile (file).tree;
    if (!tree.isValid() || !tree.hasType (apvts.state.getType()) || !isSoundStateTree (tree))
        return false;

    const int program = intProperty (tree, "program", 0);
    const int factory = intProperty (tree, "factory", program);

    return applyPreset (
        [&tree] (const juce::String& id) -> std::optional<float>
        {
            for (const auto& child : tree)
                if (child.hasProperty ("value") && child["id"].toString() == id)
                    return (float) juce::jlimit ((double) -std::numeric_limits<float>::max(),
                                                 (double) std::numeric_limits<float>::max(),
                                                 *SafeXml::toNumber (child["value"]));
            return std::nullopt;
        },
        quor::FileName::nameOf (file), juce::jlimit (0, numGenres - 1, program), factory);
}

bool MasterProcessor::applyModuleTemplate (int module,
                                           const std::vector<std::pair<juce::String, float>>& values,
                                           const juce::String& name)
{
    if (module < 0 || module > 5)
        return false;
    for (const auto& pair : values)
        if (!std::isfinite (pair.second))
            return false;

    endHearing();

    for (const auto& id : quor::master::getModuleParams ((quor::master::Module) module))
    {
        auto* param = apvts.getParameter (id);
        if (param == nullptr)
            continue;
        float value = defaultPlain (*param);
        for (const auto& [pid, v] : values)
            if (pid == id)
                value = v;
        setWithGesture (*param, value);
    }

    statusLine = juce::String (quor::master::moduleLabel ((quor::master::Module) module)) + ": " + name;
    return true;
}

void MasterProcessor::stopTrying (bool)
{
    bool changed = false;
    for (auto& s : suggestions)
    {
        if (!s.trying)
            continue;
        for (const auto& change : s.changes)
            if (auto* param = apvts.getParameter (change.paramId);
                param != nullptr && std::isfinite (change.from))
                setWithGesture (*param, change.from);
        s.trying = false;
        changed = true;
    }
    if (changed)
        ++suggestionGeneration;
}

//==============================================================================
void MasterProcessor::selectSlot (int slot)
{
    if ((slot != 0 && slot != 1) || slot == currentSlot)
        return;

    // Heard values stay and go into the snapshot of the slot being left.
    endHearing();

    abSlots[currentSlot] = makeStateTree();
    if (!abSlots[slot].isValid())
        abSlots[slot] = abSlots[currentSlot].createCopy();

    const float bypass = rawParams->get (RawParams::bypass);
    const float levelMatch = rawParams->get (RawParams::levelMatch);

    restoreStateTree (abSlots[slot]);

    setWithGesture (*apvts.getParameter ("bypass"), bypass);
    setWithGesture (*apvts.getParameter ("levelMatch"), levelMatch);
    currentSlot = slot;

    // Written and dropped now, the switches leave no step behind the switch.
    flushParameterWrites (apvts);
    undoManager.clearUndoHistory();

    statusLine = juce::String ("A / B  |  ") + (slot == 0 ? "A" : "B") + "  |  HISTORY CLEARED";
}
