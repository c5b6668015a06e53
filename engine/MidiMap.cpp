/*
 * Routes MIDI controller moves to plugin parameters or actions through one table of atomic slots,
 * and stores that table as XML. handleController looks up the slot for its channel and controller,
 * then sets the parameter, offers the move to handOver, or leaves an action number in
 * pendingAction. While a learn is armed, the next valid controller message writes a slot instead.
 * Slots are changed one at a time without a lock, so a concurrent reader can see a half-changed
 * map. Targets are parameter indices in memory but parameter IDs in the file.
 */
#include "engine/MidiMap.h"

#include <cmath>
#include <limits>

namespace quor
{
namespace
{
// A whole number written as such: a number value, or text of an optional sign and decimal digits
// (blanks around it allowed). Anything else, or a value outside int, gives false.
bool readWholeNumber (const juce::var& v, int& out)
{
    if (v.isInt() || v.isInt64() || v.isDouble())
    {
        const double d = (double) v;
        // NaN fails the floor comparison because it equals nothing, and infinities fail the range
        // tests, so the cast below only sees values an int can hold.
        if (d != std::floor (d) || d < (double) std::numeric_limits<int>::min() ||
            d > (double) std::numeric_limits<int>::max())
            return false;
        out = (int) d;
        return true;
    }
    if (!v.isString())
        return false;
    const auto text = v.toString().trim();
    auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;
    if (digits.isEmpty() || !digits.containsOnly ("0123456789"))
        return false;
    const auto value = text.getLargeIntValue();
    // The length limit rejects digit runs that could overflow the 64-bit parse. Ten digits can
    // still exceed an int: 2147483648 passes the length test and fails the upper bound. Leading
    // zeros count towards the ten.
    if (digits.length() > 10 || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return false;
    out = (int) value;
    return true;
}
} // namespace

MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> params, juce::String product)
    : parameters (std::move (params)), productName (std::move (product))
{
    // The slot array has no initialiser in the class, so it is emptied here before anything reads
    // it.
    for (auto& s : slots)
        s.store (0);
}

juce::File MidiMap::defaultFile (const juce::String& product)
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Vantrel")
        .getChildFile (product)
        .getChildFile ("MIDI Map.xml");
}

std::vector<MidiMap::Link> MidiMap::getLinks() const
{
    std::vector<Link> links;
    // Links come out by rising channel, then controller. Key 130 gives channel 2, controller 2,
    // and a stored 5 gives target 4.
    for (int key = 0; key < numKeys; ++key)
        if (const int v = slots[key].load(); v > 0)
            links.push_back ({ key / 128 + 1, key % 128, v - 1 });
    return links;
}

juce::ValueTree MidiMap::toTree() const
{
    juce::ValueTree tree ("MIDI_MAP");
    for (const auto& link : getLinks())
    {
        juce::ValueTree child ("LINK");
        child.setProperty ("channel", link.channel, nullptr);
        child.setProperty ("cc", link.cc, nullptr);
        if (link.targetId < actionBase)
        {
            // Storing the ID rather than the index lets a saved link survive a change in parameter
            // order. A link whose parameter is absent is written without a target, which fromTree
            // then skips.
            if ((size_t) link.targetId < parameters.size() && parameters[(size_t) link.targetId] != nullptr)
                child.setProperty ("param", parameters[(size_t) link.targetId]->getParameterID(), nullptr);
        }
        else
        {
            child.setProperty ("action", link.targetId - actionBase, nullptr);
        }
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void MidiMap::fromTree (const juce::ValueTree& tree, bool save)
{
    if (!tree.hasType ("MIDI_MAP"))
        return;

    for (auto& s : slots)
        s.exchange (0);

    for (const auto& child : tree)
    {
        // Strict reading: plain text reads as 0, a number beyond the int range saturates.
        auto field = [&child] (const char* key, int absent)
        { return child.hasProperty (key) ? SafeXml::toInteger (child[key]).value_or (0) : absent; };
        // Numbers out of range are pulled to the nearest end: channel 0 becomes 1 and 99 becomes
        // 16.
        const int channel = juce::jlimit (1, 16, field ("channel", 1));
        const int cc = juce::jlimit (0, 127, field ("cc", 0));
        int target = -1;
        if (child.hasProperty ("action"))
        {
            // Only the three actions exist; anything else in a hand-edited file is skipped
            // (stored unchecked it could overflow the slot value). Text that is not a whole
            // number would read as 0, the next-preset action, so it is skipped too.
            int action = -1;
            if (!readWholeNumber (child.getProperty ("action"), action) || action < 0 || action >= numActions)
                continue;
            target = actionBase + action;
        }
        else if (child.hasProperty ("param"))
        {
            // An ID that matches no parameter leaves target at -1, so the link is dropped while
            // the rest of the tree still loads.
            const auto id = child.getProperty ("param").toString();
            for (size_t i = 0; i < parameters.size(); ++i)
                if (parameters[i] != nullptr && parameters[i]->getParameterID() == id)
                {
                    target = (int) i;
                    break;
                }
        }
        // Channel 2, controller 7, action 1 stores 100002 at key 135. If two links share a key,
        // the later one wins.
        if (target >= 0)
            slots[(channel - 1) * 128 + cc].exchange (target + 1);
    }

    if (save)
        saveDefault();
}

bool MidiMap::isSoundTree (const juce::ValueTree& tree)
{
    if (!tree.isValid())
        return true;
    if (!tree.hasType ("MIDI_MAP"))
        return false;
    for (const auto& link : tree)
        for (const char* key : { "channel", "cc", "action" })
        {
            if (!link.hasProperty (key))
                continue;
            const auto& v = link[key];
            if (v.isString() ? SafeXml::classifyInteger (v.toString()) == SafeXml::NumberKind::brokenNumber
                             : !SafeXml::toInteger (v))
                return false;
        }
    return true;
}

SafeXml::Status MidiMap::readDefault()
{
    auto read = SafeXml::readTreeFile (defaultFile (productName));
    if (read.status != SafeXml::Status::ok)
        return read.status;
    // The type is tested separately because isSoundTree also accepts an invalid tree, which would
    // otherwise be reported as ok.
    if (!read.tree.hasType ("MIDI_MAP") || !isSoundTree (read.tree))
        return SafeXml::Status::malformed;
    fromTree (read.tree, false);
    return SafeXml::Status::ok;
}

bool MidiMap::saveDefault() const
{
    const auto file = defaultFile (productName);
    if (!file.getParentDirectory().createDirectory().wasOk())
        return false;
    const auto xml = toTree().createXml();
    return xml != nullptr && xml->writeTo (file);
}

bool MidiMap::isValidTarget (int targetId) const noexcept
{
    return (targetId >= 0 && (size_t) targetId < parameters.size()) ||
           (targetId >= actionBase && targetId < actionBase + numActions);
}

void MidiMap::startLearn (int targetId)
{
    // An invalid target is ignored and leaves an earlier armed learn waiting; a valid one replaces
    // it.
    if (isValidTarget (targetId))
        learnTarget.store (targetId);
}

void MidiMap::cancelLearn()
{
    learnTarget.store (-1);
}

bool MidiMap::forget (int targetId)
{
    if (isValidTarget (targetId))
        for (auto& s : slots)
        {
            // Set afresh for each slot, because a failed exchange overwrites it with the value
            // found there.
            int expected = targetId + 1;
            // Only slots that hold the target; a slot the audio thread relinks meanwhile stays.
            s.compare_exchange_strong (expected, 0);
        }
    return saveDefault();
}

bool MidiMap::forgetAll()
{
    for (auto& s : slots)
        s.exchange (0);
    return saveDefault();
}

bool MidiMap::findLink (int targetId, int& channel, int& cc) const
{
    if (!isValidTarget (targetId))
        return false;
    // With several controllers on one target, the lowest key is returned. The output arguments are
    // untouched when nothing is found.
    for (int key = 0; key < numKeys; ++key)
        if (slots[key].load() == targetId + 1)
        {
            channel = key / 128 + 1;
            cc = key % 128;
            return true;
        }
    return false;
}

void MidiMap::handleController (int channel, int controller, int value) noexcept
{
    if (channel < 1 || channel > 16 || controller < 0 || controller > 127 || value < 0 || value > 127)
        return;
    const int key = (channel - 1) * 128 + controller;
    // The last value is updated before the learn branch, so the message that completes a learn
    // also counts as the previous position. A button learned at 127 must drop below 64 before its
    // next press registers.
    const int previous = lastValue[key];
    lastValue[key] = (uint8_t) value;

    if (const int learning = learnTarget.load(); learning >= 0)
    {
        // Frees the target's other slots, so a learn leaves it on one controller. Whatever this
        // controller was linked to before is replaced.
        for (auto& s : slots)
            if (s.load() == learning + 1)
                s.store (0);
        slots[key].store (learning + 1);
        // Written after the slot, so a reader that sees the new key also finds its link in place.
        // The key is stored plus one, leaving 0 for nothing learned.
        lastLearned.store (key + 1);
        learnTarget.store (-1);
        return;
    }

    const int s = slots[key].load();
    if (s <= 0)
        return;
    // A press is a crossing from below 64 to 64 or above: 20 then 100 counts, 100 then 127 does
    // not. This keeps a held or sweeping controller from triggering repeatedly.
    const bool risingEdge = value >= 64 && previous < 64;

    // Slots hold target + 1, so action 0 is stored as 100001 and the strict comparison is correct.
    // Only the latest action is kept; a second press replaces one not yet collected.
    if (s > actionBase)
    {
        if (risingEdge)
            pendingAction.store (s - actionBase - 1);
        return;
    }

    const auto index = (size_t) (s - 1);
    if (index >= parameters.size() || parameters[index] == nullptr)
        return;
    auto* param = parameters[index];
    // Two-state parameters flip on each press instead of following the controller, and they are
    // not offered to handOver.
    if (param->isBoolean() || param->getNumSteps() == 2)
    {
        if (risingEdge)
            param->setValueNotifyingHost (param->getValue() >= 0.5f ? 0.0f : 1.0f);
        return;
    }
    // Both handOver and the host call take the normalised value: 127 gives 1.0 and 0 gives 0.0.
    if (handOver != nullptr && handOver ((int) index, (float) value / 127.0f))
        return;
    param->setValueNotifyingHost ((float) value / 127.0f);
}

void MidiMap::handleProgramChange (int program) noexcept
{
    // Holds one program, so a newer change replaces one still waiting.
    if (program >= 0 && program <= 127)
        pendingProgram.store (program);
}
} // namespace quor
