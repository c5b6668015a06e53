#include "pad/PadEngine.h"

#include "io/NameText.h"
#include "io/SafeXml.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quor::pad
{
namespace
{
const juce::Identifier padType ("PAD");

// The pad's settings, read many times a tick: named once, so a read builds no string.
namespace key
{
const juce::Identifier on ("on"), corners ("corners"), hold ("hold"), drive ("drive"), rate ("rate"),
    shape ("shape"), size ("size"), name ("template");
const juce::Identifier axis[4] = { "t0", "t1", "t2", "t3" };
const juce::Identifier corner[4] = { "c0", "c1", "c2", "c3" };
const juce::Identifier down[4] = { "d0", "d1", "d2", "d3" };
} // namespace key

// A slot's setting; none past the four slots.
juce::var slotSetting (const juce::ValueTree& pad, const juce::Identifier (&keys)[4], int i)
{
    return (unsigned) i < 4u ? pad.getProperty (keys[i]) : juce::var();
}

// A pad parameter counts as moved only past this (on normalised values).
constexpr float moveThreshold = 1.0e-6f;
// The touch closes on the first tick this many milliseconds after the last move.
constexpr juce::uint32 touchTimeoutMs = 401;

bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

// The file's templates without those of this name (exactly, or in any letter case); nothing when
// the file could not be read (so it is never rewritten from what little was read of it).
std::optional<std::vector<Template>> withoutNamed (Engine::UserTemplateFile file, const juce::String& name,
                                                   bool anyCase)
{
    if (!file.readable)
        return std::nullopt;
    auto& list = file.list;
    list.erase (std::remove_if (list.begin(), list.end(),
                                [&name, anyCase] (const Template& t)
                                { return anyCase ? sameTemplateName (t.name, name) : t.name == name; }),
                list.end());
    return std::move (list);
}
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

    const auto count = setup.candidates.size();
    handCount.assign (count, 0);
    setElsewhere = std::make_unique<std::atomic<int>[]> (count);
    for (size_t k = 0; k < count; ++k)
    {
        setElsewhere[k].store (0);
        targetWatches.push_back (std::make_unique<TargetWatch> (*this, (int) k));
        if (auto* p = setup.candidates[k])
            p->addListener (targetWatches.back().get());
    }
    for (auto* p : apvts.processor.getParameters())
        p->addListener (&changeWatch);
    ensureSetup();
    apvts.state.addListener (this);
    startTimer (16);
}

Engine::~Engine()
{
    stopTimer();
    for (size_t k = 0; k < targetWatches.size(); ++k)
        if (auto* p = setup.candidates[k])
            p->removeListener (targetWatches[k].get());
    for (auto* p : apvts.processor.getParameters())
        p->removeListener (&changeWatch);
    endTouch(); // the host sees an end for every begun gesture
    apvts.state.removeListener (this);
    for (int i = 0; i < 4; ++i)
        apvts.removeParameterListener (padIds[i], this);
}

juce::ValueTree Engine::padState()
{
    // Read many times a tick: the child is looked up again only when it left the state (a new
    // state was loaded or the child removed).
    if (padChild.isValid() && padChild.getParent() == apvts.state)
        return padChild;
    padChild = apvts.state.getChildWithName (padType);
    if (!padChild.isValid())
    {
        padChild = juce::ValueTree (padType);
        apvts.state.appendChild (padChild, nullptr);
    }
    return padChild;
}

bool Engine::isOn()
{
    return padState().getProperty (key::on, true);
}
bool Engine::isCorners()
{
    return padState().getProperty (key::corners, false);
}
bool Engine::isHold()
{
    return padState().getProperty (key::hold, false);
}
bool Engine::isDriveOn()
{
    return padState().getProperty (key::drive, false);
}
int Engine::driveRate()
{
    return padState().getProperty (key::rate, 2);
}
int Engine::driveShape()
{
    return padState().getProperty (key::shape, 0);
}
float Engine::driveSize()
{
    // Not clamped (the panel writes 0.1 to 1); a non-finite size is no size at all.
    const auto size = (double) padState().getProperty (key::size, 0.7);
    return std::isfinite (size) ? (float) size : 0.7f;
}
juce::String Engine::templateName()
{
    return padState().getProperty (key::name).toString();
}
bool Engine::cornerDown (int i)
{
    return (bool) slotSetting (padState(), key::down, i);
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
    return slotTarget (key::axis, i, axisFound);
}
int Engine::cornerTarget (int i)
{
    return slotTarget (key::corner, i, cornerFound);
}

int Engine::slotTarget (const juce::Identifier (&keys)[4], int i, Found (&found)[4])
{
    // Read several times a tick: the candidates are searched again only when the slot names
    // another parameter.
    if ((unsigned) i >= 4u)
        return -1;
    const auto id = padState().getProperty (keys[i]).toString();
    auto& f = found[i];
    if (f.id != id)
        f = { id, candidateIndexOf (id) };
    return f.index;
}
int Engine::target (int i)
{
    return isCorners() ? cornerTarget (i) : axisTarget (i);
}

juce::RangedAudioParameter* Engine::candidate (int index) const
{
    return (unsigned) index < (unsigned) setup.candidates.size() ? setup.candidates[(size_t) index] : nullptr;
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
    if (pad.hasProperty (key::axis[0]) || pad.hasProperty (key::corner[0]))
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
        if (seen || heldByHand (index))
            continue;
        joinTouch (index, candidate (index)->getValue());
    }
}

void Engine::joinTouch (int index, float start)
{
    touched.emplace_back (index, start);
    setup.candidates[(size_t) index]->beginChangeGesture();
}

void Engine::leaveTouch (int index)
{
    const auto entry =
        std::find_if (touched.begin(), touched.end(), [index] (auto& e) { return e.first == index; });
    if (entry == touched.end())
        return;
    touched.erase (entry);
    setup.candidates[(size_t) index]->endChangeGesture();
}

int Engine::candidateIndexOf (const juce::AudioProcessorParameter& p) const
{
    for (size_t k = 0; k < setup.candidates.size(); ++k)
        if (setup.candidates[k] == &p)
            return (int) k;
    return -1;
}

bool Engine::heldByHand (int index) const
{
    return (unsigned) index < (unsigned) handCount.size() && handCount[(size_t) index] > 0;
}

void Engine::handTakes (const juce::AudioProcessorParameter& p)
{
    const int index = candidateIndexOf (p);
    if (index < 0)
        return;
    // The pad's gesture ends before the hand's begins: a host never sees two on one parameter.
    if (handCount[(size_t) index]++ == 0)
        leaveTouch (index);
}

void Engine::handLeaves (const juce::AudioProcessorParameter& p)
{
    // The pad takes the target up again at its next move, from where the hand left it (the
    // tick's follow); it opens its gesture then, never here inside the hand's own.
    if (const int index = candidateIndexOf (p); index >= 0 && handCount[(size_t) index] > 0)
        --handCount[(size_t) index];
}

void Engine::putBack (int index, float value)
{
    if (auto* p = candidate (index))
    {
        const juce::ScopedValueSetter<bool> own (writingTarget, true);
        p->setValueNotifyingHost (value);
    }
}

void Engine::targetChanged (int index)
{
    if (!onMessageThread())
    {
        setElsewhere[(size_t) index].store (offThread); // a MIDI controller: past the history
        return;
    }
    // The pad's own writes are no news; undo and redo bring the pad's values back themselves.
    if (writingTarget || (apvts.undoManager != nullptr && apvts.undoManager->isPerformingUndoRedo()))
        return;
    auto& flag = setElsewhere[(size_t) index];
    int seen = flag.load();
    while (seen != offThread && !flag.compare_exchange_weak (seen, keepingPoint ? keepPoint : onThread))
    {
    }
}

void Engine::followTargets()
{
    for (size_t k = 0; k < handCount.size(); ++k)
        if (handCount[k] == 0)
            if (const int from = setElsewhere[k].exchange (0); from != 0)
                followTarget ((int) k, from);
}

// The inverse of the pad's mapping, where there is one: an axis takes its target's value
// (a driven X or Y moves the shape's centre with it, so DRIVE carries on from there); a corner
// target in an open touch gets the start value from which the blend gives its new value.
void Engine::followTarget (int index, int from)
{
    auto* p = candidate (index);
    if (p == nullptr)
        return;
    const float value = p->getValue();
    if (isCorners())
    {
        for (auto& [k, start] : touched)
            if (k == index)
                start = cornerStartFor (index, value);
        return;
    }
    const bool driving = isDriveOn() && isOn() && !held;
    for (int i = 0; i < 4; ++i)
    {
        // A move of the pad itself since the last tick is newer: the pad writes the target.
        if (padParams[i] == nullptr || axisTarget (i) != index || dirty[i].load())
            continue;
        const float shift = value - padValue (i);
        if (std::abs (shift) <= moveThreshold)
            continue;
        if (driving && i < 2)
        {
            // The centre may leave the pad (the dot stays on it), so the shape goes on from the
            // new value without a jump.
            centre[i] = juce::jlimit (-1.0f, 2.0f, centre[i] + shift);
            driftFrom[i] = juce::jlimit (0.0f, 1.0f, driftFrom[i] + shift);
            driftTo[i] = juce::jlimit (0.0f, 1.0f, driftTo[i] + shift);
        }
        if (from != keepPoint)
            place (i, value, from == onThread);
    }
}

float Engine::cornerStartFor (int index, float value)
{
    // The blend gives s + sum of (goal - s) * weight over the target's corners, that is
    // s * (1 - w) + g; solved for s. A target whose corners carry all the weight has no freedom.
    const float x = last[0], y = last[1];
    const float weight[4] = { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
    float w = 0.0f, g = 0.0f;
    for (int m = 0; m < 4; ++m)
    {
        if (cornerTarget (m) != index)
            continue;
        w += weight[m];
        g += (cornerDown (m) ? 0.0f : 1.0f) * weight[m];
    }
    return w < 0.999f ? juce::jlimit (0.0f, 1.0f, (value - g) / (1.0f - w)) : value;
}

// A follow of a change made on the message thread joins that change's undo step (the parameter
// state records it with the step's own writes), so undo puts the point back with the target.
void Engine::place (int slot, float normalised, bool recorded)
{
    const juce::ScopedValueSetter<bool> place (placing, true);
    if (recorded)
        padParams[slot]->setValueNotifyingHost (normalised);
    else
        writeQuietly (*padParams[slot], normalised);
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

void Engine::setDrive (bool on)
{
    if (on == isDriveOn())
        return;
    if (on)
    {
        centre[0] = padValue (0);
        centre[1] = padValue (1);
        phase = 0.0;
        driftQuarter = -1;
    }
    else
    {
        endTouch();
    }
    set ("drive", on);
}

bool Engine::handOver (int slot, float value) noexcept
{
    if ((unsigned) slot >= 4u || !std::isfinite (value))
        return false;
    handedOver[slot].store (juce::jlimit (0.0f, 1.0f, value));
    return true;
}

void Engine::timerCallback()
{
    flushedThisTick = false;

    // A restored state or an A / B switch brings its own pad values: they move no target.
    if (stateReplaced.exchange (false))
    {
        endTouch();
        for (int i = 0; i < 4; ++i)
        {
            dirty[i].store (false);
            handMoved[i] = false;
            last[i] = padValue (i);
        }
        centre[0] = padValue (0);
        centre[1] = padValue (1);
        // The restored targets belong with the restored pad values.
        for (size_t k = 0; k < handCount.size(); ++k)
            setElsewhere[k].store (0);
    }

    ensureSetup();
    followTargets();

    for (int i = 0; i < 4; ++i)
    {
        const float v = handedOver[i].exchange (-1.0f);
        if (v >= 0.0f && padParams[i] != nullptr)
            writeQuietly (*padParams[i], v);
    }

    moveTargets();

    const double now = juce::Time::getMillisecondCounterHiRes();
    const double dt = lastTickMs > 0.0 ? juce::jlimit (0.0, 0.25, (now - lastTickMs) / 1000.0) : 0.0;
    lastTickMs = now;

    if (isDriveOn() && !held && isOn())
        runDrive (dt);
    else if (touching && !held && juce::Time::getMillisecondCounter() - lastMoveMs >= touchTimeoutMs)
        endTouch();
}

void Engine::applyMoves()
{
    flushedThisTick = false; // outside the tick: pending user changes are written first again
    moveTargets();
}

void Engine::moveTargets()
{
    bool moved[4]{}, hand[4]{};
    bool any = false;
    for (int i = 0; i < 4; ++i)
    {
        if (!dirty[i].exchange (false))
            continue;
        const float v = padValue (i);
        hand[i] = handMoved[i];
        handMoved[i] = false;
        if (std::abs (v - last[i]) <= moveThreshold)
            continue;
        last[i] = v;
        moved[i] = any = true;
        // A move from elsewhere (a host) must not wait for the parameter state to record it.
        if (!hand[i] && padParams[i] != nullptr)
            syncStoredValue (*padParams[i]);
    }
    if (!any)
        return;

    ++changeCounter;
    if (!isOn())
        return;

    lastMoveMs = juce::Time::getMillisecondCounter();
    beginTouch();
    if (isCorners())
    {
        if (moved[0] || moved[1])
            blendCorners (hand[0] || hand[1]);
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (moved[i])
            if (const int k = axisTarget (i); k >= 0)
                writeTarget (k, last[i], hand[i]);
}

void Engine::blendCorners (bool recorded)
{
    const float x = last[0], y = last[1];
    const float weight[4] = { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
    int targets[4];
    for (int k = 0; k < 4; ++k)
        targets[k] = cornerTarget (k);

    for (int k = 0; k < 4; ++k)
    {
        const int index = targets[k];
        if (index < 0 || std::find (targets, targets + k, index) != targets + k)
            continue;
        const auto entry =
            std::find_if (touched.begin(), touched.end(), [index] (auto& e) { return e.first == index; });
        if (heldByHand (index))
            continue;
        const juce::RangedAudioParameter* p = setup.candidates[(size_t) index];
        // A target the touch does not hold yet (a hand had it) joins from where it stands.
        const float s = entry != touched.end() ? entry->second : cornerStartFor (index, p->getValue());
        float v = s;
        for (int m = 0; m < 4; ++m)
            if (targets[m] == index)
                v += ((cornerDown (m) ? 0.0f : 1.0f) - s) * weight[m];
        writeTarget (index, juce::jlimit (0.0f, 1.0f, v), recorded);
    }
}

void Engine::writeTarget (int index, float value, bool recorded)
{
    auto* p = candidate (index);
    if (p == nullptr || heldByHand (index))
        return;
    if (touching &&
        std::none_of (touched.begin(), touched.end(), [index] (auto& e) { return e.first == index; }))
        joinTouch (index, p->getValue());
    setElsewhere[(size_t) index].store (0); // this newer value is the pad's
    // A move smaller than the parameter's step leaves it where it is: nothing to tell anyone.
    // What waits for the history is written first all the same, as a write would have.
    if (!recorded && landsOnCurrent (*p, value))
    {
        flushOnce();
        return;
    }
    const juce::ScopedValueSetter<bool> own (writingTarget, true);
    if (recorded)
        p->setValueNotifyingHost (value);
    else
        writeQuietly (*p, value);
}

bool Engine::landsOnCurrent (const juce::RangedAudioParameter& p, float normalised)
{
    // Only where the stored value can be compared as the write would store it.
    auto* f = dynamic_cast<const juce::AudioParameterFloat*> (&p);
    return f != nullptr && f->convertFrom0to1 (normalised) == f->get();
}

void Engine::runDrive (double dt)
{
    const int beats = driveBeats (driveRate());
    double p = 0.0;
    if (playing.load())
    {
        p = ppq.load() / beats;
    }
    else
    {
        phase += dt * bpm.load() / 60.0 / beats;
        p = phase;
    }
    if (!std::isfinite (p))
        return;

    const int shape = driveShape();
    const auto point = shape == 5 ? driftPoint (p) : drivePoint (shape, p, driveSize(), centre[0], centre[1]);
    for (int i = 0; i < 2; ++i)
        if (padParams[i] != nullptr)
            writeQuietly (*padParams[i], juce::jlimit (0.0f, 1.0f, i == 0 ? point.x : point.y));
    // The targets follow within this tick, so no change from elsewhere can land between the
    // dot's move and theirs and be overwritten by it.
    moveTargets();
}

juce::Point<float> Engine::driftPoint (double p)
{
    const auto quarter = std::floor (4.0 * p);
    const int q = (int) quarter;
    if (q != driftQuarter)
    {
        driftFrom[0] = driftQuarter < 0 ? centre[0] : driftTo[0];
        driftFrom[1] = driftQuarter < 0 ? centre[1] : driftTo[1];
        const float size = driveSize();
        const float r1 = random.nextFloat();
        const float r2 = random.nextFloat();
        driftTo[0] = juce::jlimit (0.0f, 1.0f, centre[0] + 0.5f * size * (2.0f * r1 - 1.0f));
        driftTo[1] = juce::jlimit (0.0f, 1.0f, centre[1] + 0.5f * size * (2.0f * r2 - 1.0f));
        driftQuarter = q;
    }
    const float t = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * (float) (4.0 * p - quarter));
    return { driftFrom[0] + t * (driftTo[0] - driftFrom[0]), driftFrom[1] + t * (driftTo[1] - driftFrom[1]) };
}

void Engine::ChangeWatch::parameterValueChanged (int index, float)
{
    // The pad's own quiet write is stored at once; nothing of it waits. Checked on the message
    // thread only, where the write runs.
    if (!(onMessageThread() && engine.writingQuietly && index == engine.quietIndex))
        engine.unflushed.store (true);
}

void Engine::flushOnce()
{
    if (flushedThisTick)
        return;
    flushedThisTick = true;
    // Copying the state writes what waits into the history; with nothing changed since the last
    // copy but the pad's own quiet writes, there is nothing to write.
    if (unflushed.exchange (false))
        (void) apvts.copyState();
}

void Engine::syncStoredValue (const juce::RangedAudioParameter& p)
{
    static const juce::Identifier idKey ("id"), valueKey ("value");
    auto entry =
        std::find_if (stored.begin(), stored.end(), [&p] (const Stored& e) { return e.parameter == &p; });
    if (entry == stored.end())
    {
        const auto id = p.getParameterID();
        entry = stored.insert (stored.end(), { &p, id, apvts.getRawParameterValue (id), {} });
    }
    // A loaded state brings new children: the value's child is looked up again then.
    if (!(entry->child.getParent() == apvts.state && entry->child.getProperty (idKey) == entry->id))
        entry->child = apvts.state.getChildWithProperty (idKey, entry->id);
    if (entry->raw != nullptr && entry->child.isValid())
        entry->child.setProperty (valueKey, entry->raw->load(), nullptr);
}

void Engine::writeQuietly (juce::RangedAudioParameter& p, float normalised)
{
    flushOnce();
    const juce::ScopedValueSetter<bool> quiet (writingQuietly, true);
    const juce::ScopedValueSetter<int> own (quietIndex, p.getParameterIndex());
    const float before = p.getValue();
    p.setValueNotifyingHost (normalised);
    syncStoredValue (p);
    if (const int index = p.getParameterIndex(); index >= 0)
    {
        if ((size_t) index >= travelled.size())
            travelled.resize ((size_t) index + 1, 0.0);
        travelled[(size_t) index] += (double) p.getValue() - (double) before;
    }
}

double Engine::quietTravel (int parameterIndex) const
{
    return (unsigned) parameterIndex < (unsigned) travelled.size() ? travelled[(size_t) parameterIndex] : 0.0;
}

void Engine::parameterChanged (const juce::String& parameterID, float)
{
    if (ignoreChanges.load())
        return;
    for (int i = 0; i < 4; ++i)
    {
        if (parameterID != padIds[i])
            continue;
        if (onMessageThread())
        {
            // Undo and redo bring the targets back themselves, and a placed value is the pad
            // following or taking a setting: neither moves a target.
            if (placing || (apvts.undoManager != nullptr && apvts.undoManager->isPerformingUndoRedo()))
            {
                last[i] = padValue (i);
                return;
            }
            handMoved[i] = !writingQuietly && (held || byHand);
            if (!handMoved[i] && padParams[i] != nullptr)
                syncStoredValue (*padParams[i]);
        }
        dirty[i].store (true);
    }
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
//==============================================================================
Engine::UserTemplateFile Engine::readUserTemplates() const
{
    const auto& file = setup.userFile;
    if (!file.exists())
        return {};
    if (!file.existsAsFile())
        return { {}, false };
    if (file.getSize() == 0)
        return {}; // nothing in it to lose
    const auto xml = quor::SafeXml::parseFile (file);
    if (xml == nullptr)
        return { {}, false };

    UserTemplateFile result;
    for (auto* e : xml->getChildIterator())
    {
        if (e->isTextElement())
            continue;
        Template tpl;
        tpl.name = quor::NameText::valid (e->getStringAttribute ("name"));
        tpl.corners = e->getBoolAttribute ("corners", false);
        for (int i = 0; i < 4; ++i)
        {
            const juce::String n (i);
            tpl.t[i] = e->getStringAttribute ("t" + n);
            tpl.c[i] = e->getStringAttribute ("c" + n);
            tpl.d[i] = e->getBoolAttribute ("d" + n, false);
        }
        result.list.push_back (tpl);
    }
    return result;
}

bool Engine::writeUserTemplates (const std::vector<Template>& list) const
{
    juce::XmlElement root ("PADTEMPLATES");
    for (const auto& tpl : list)
    {
        auto* e = root.createNewChildElement ("TEMPLATE");
        e->setAttribute ("name", tpl.name);
        e->setAttribute ("corners", tpl.corners ? "1" : "0");
        for (int i = 0; i < 4; ++i)
        {
            const juce::String n (i);
            e->setAttribute ("t" + n, tpl.t[i]);
            e->setAttribute ("c" + n, tpl.c[i]);
            e->setAttribute ("d" + n, tpl.d[i] ? "1" : "0");
        }
    }
    const auto& file = setup.userFile;
    if (file == juce::File() || !file.getParentDirectory().createDirectory())
        return false;
    // Written through a temporary file: a failed write leaves the old file whole.
    return root.writeTo (file);
}

juce::String Engine::saveTemplate (const juce::String& typedName)
{
    const auto name = templateNameOf (typedName);
    if (name.isEmpty())
        return {};
    // The one it replaces may have been written in other letters by hand.
    auto list = withoutNamed (readUserTemplates(), name, true);
    if (!list)
        return "PAD  |  TEMPLATES FILE NOT READ";

    Template tpl;
    tpl.name = name;
    tpl.corners = isCorners();
    auto pad = padState();
    for (int i = 0; i < 4; ++i)
    {
        const juce::String n (i);
        tpl.t[i] = pad.getProperty ("t" + n).toString();
        tpl.c[i] = pad.getProperty ("c" + n).toString();
        tpl.d[i] = cornerDown (i);
    }
    list->push_back (tpl);
    if (!writeUserTemplates (*list))
        return "PAD  |  NOT SAVED";
    set ("template", name);
    return "PAD  |  SAVED AS " + name;
}

juce::String Engine::deleteTemplate (const juce::String& name)
{
    const auto list = withoutNamed (readUserTemplates(), name, false);
    if (!list)
        return "PAD  |  TEMPLATES FILE NOT READ";
    if (!writeUserTemplates (*list))
        return "PAD  |  TEMPLATE NOT DELETED";
    return "PAD  |  TEMPLATE DELETED";
}
} // namespace quor::pad
