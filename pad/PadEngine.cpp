#include "pad/PadEngine.h"

namespace quor::pad
{
namespace
{
const juce::Identifier padType ("PAD");
} // namespace

Engine::Engine (juce::AudioProcessorValueTreeState& state, Setup setupToUse)
    : apvts (state), setup (std::move (setupToUse)), random (juce::Random().nextInt64())
{
    for (int i = 0; i < 4; ++i)
    {
        padIds[i] = setup.prefix + axisLetter (i);
        padParams[i] = apvts.getParameter (padIds[i]);
        apvts.addParameterListener (padIds[i], this);
        last[i] = padValue (i);
    }
    ensureSetup();
    apvts.state.addListener (this);
    startTimer (16);
}

Engine::~Engine()
{
    stopTimer();
    apvts.state.removeListener (this);
    for (int i = 0; i < 4; ++i)
        apvts.removeParameterListener (padIds[i], this);
}

juce::ValueTree Engine::padState()
{
    auto pad = apvts.state.getChildWithName (padType);
    if (!pad.isValid())
    {
        pad = juce::ValueTree (padType);
        apvts.state.appendChild (pad, nullptr);
    }
    return pad;
}

bool Engine::isOn()
{
    return padState().getProperty ("on", true);
}
bool Engine::isCorners()
{
    return padState().getProperty ("corners", false);
}
bool Engine::isHold()
{
    return padState().getProperty ("hold", false);
}
bool Engine::isDriveOn()
{
    return padState().getProperty ("drive", false);
}
int Engine::driveRate()
{
    return padState().getProperty ("rate", 2);
}
int Engine::driveShape()
{
    return padState().getProperty ("shape", 0);
}
float Engine::driveSize()
{
    return (float) (double) padState().getProperty ("size", 0.7);
}
juce::String Engine::templateName()
{
    return padState().getProperty ("template").toString();
}
bool Engine::cornerDown (int i)
{
    return padState().getProperty ("d" + juce::String (i), false);
}

int Engine::candidateIndexOf (const juce::String& id) const
{
    if (id.isEmpty())
        return -1;
    for (size_t k = 0; k < setup.candidates.size(); ++k)
        if (setup.candidates[k] != nullptr && setup.candidates[k]->getParameterID() == id)
            return (int) k;
    return -1;
}

int Engine::axisTarget (int i)
{
    return candidateIndexOf (padState().getProperty ("t" + juce::String (i)));
}
int Engine::cornerTarget (int i)
{
    return candidateIndexOf (padState().getProperty ("c" + juce::String (i)));
}
int Engine::target (int i)
{
    return isCorners() ? cornerTarget (i) : axisTarget (i);
}

juce::String Engine::valueText (int index, float value) const
{
    if (index < 0 || index >= (int) setup.candidates.size() || setup.candidates[(size_t) index] == nullptr)
        return {};
    juce::RangedAudioParameter* p = setup.candidates[(size_t) index];
    const auto text = p->getText (value, 12).trim();
    const auto label = p->getLabel().trim();
    if (label.isEmpty() || text.endsWithIgnoreCase (label))
        return text;
    return text + " " + label;
}

void Engine::set (const juce::String& key, const juce::var& value)
{
    padState().setProperty (key, value, apvts.undoManager);
    ++changeCounter;
}

void Engine::applyTemplate (const Template& tpl, bool withUndo)
{
    endTouch();
    auto* um = withUndo ? apvts.undoManager : nullptr;
    auto pad = padState();
    pad.setProperty ("corners", tpl.corners, um);
    for (int i = 0; i < 4; ++i)
    {
        const juce::String n (i);
        pad.setProperty ("t" + n, tpl.t[i], um);
        pad.setProperty ("c" + n, tpl.c[i], um);
        pad.setProperty ("d" + n, tpl.d[i], um);
    }
    pad.setProperty ("template", tpl.name, um);
    ++changeCounter;
}

void Engine::ensureSetup()
{
    auto pad = padState();
    if (pad.hasProperty ("t0") || pad.hasProperty ("c0"))
        return;
    if (!setup.templates.empty())
        applyTemplate (setup.templates.front(), false);
}

float Engine::padValue (int slot) const
{
    return padParams[slot] != nullptr ? padParams[slot]->getValue() : 0.0f;
}

void Engine::beginTouch()
{
    if (touching)
        return;
    touching = true;
    touchOrigin[0] = padValue (0);
    touchOrigin[1] = padValue (1);
    touched.clear();
    for (int i = 0; i < 4; ++i)
    {
        const int index = target (i);
        if (index < 0)
            continue;
        const bool seen =
            std::any_of (touched.begin(), touched.end(), [index] (auto& e) { return e.first == index; });
        if (seen)
            continue;
        juce::RangedAudioParameter* p = setup.candidates[(size_t) index];
        touched.emplace_back (index, p->getValue());
        p->beginChangeGesture();
    }
}

void Engine::endTouch()
{
    if (!touching)
        return;
    touching = false;
    for (auto& [index, value] : touched)
        setup.candidates[(size_t) index]->endChangeGesture();
    touched.clear();
    ++changeCounter;
}

void Engine::timerCallback()
{
    // Pad motion is added by the pad's own work; here the engine keeps its state valid.
    if (stateReplaced.exchange (false))
    {
        endTouch();
        for (int i = 0; i < 4; ++i)
        {
            last[i] = padValue (i);
            dirty[i] = false;
        }
    }
    ensureSetup();
}

void Engine::parameterChanged (const juce::String& parameterID, float)
{
    if (ignoreChanges)
        return;
    for (int i = 0; i < 4; ++i)
        if (parameterID == padIds[i])
            dirty[i].store (true);
}

void Engine::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (tree.hasType (padType))
        ++changeCounter;
}

void Engine::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (padType))
        ++changeCounter;
}

void Engine::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (padType))
        ++changeCounter;
}

void Engine::valueTreeRedirected (juce::ValueTree&)
{
    stateReplaced.store (true);
    ++changeCounter;
}
} // namespace quor::pad
