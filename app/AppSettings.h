#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "io/SafeXml.h"

#include <functional>

namespace quor::app
{
// The stand-alone application's own settings file (audio device set-up, the processor's saved
// state, window position, input muting), where the framework's properties file would keep it and
// in its form: root "PROPERTIES", one "VALUE" with "name" and "val" per key, a value that is XML
// held as the VALUE's child element.
//
// The file is read through the guarded reader only; the framework's parser never sees its bytes.
// A value that is XML is rebuilt from the guarded reader's tree before it is stored, so what the
// framework later parses (the device set-up) is text this process wrote. Known keys are checked:
// - "filterState": the framework's base64 block, whole and within the state reader's limit;
// - "audioSetup": a DEVICESETUP element whose rate and buffer size are clean positive numbers;
// - "windowX", "windowY", "shouldMuteInput": whole numbers;
// - any other value that starts like XML must be XML the guarded reader accepts within the
//   value's limits (it is written as the VALUE's child, two levels deeper than it was read);
// - together, the values must make a file the reader accepts when written: the first that would
//   not (in file order) and the rest that would not are left out.
// A bad value is left out (the rest applies). A file that cannot be read (not XML, too deep, too
// large, another root) gives the defaults. Either way the file is kept aside, next to it with a
// ".refused" suffix (never over an earlier one), before anything is written in its place.
//
// A saved state the processor refused (stateRefused) is kept aside the same way, and held: the
// file keeps it until the processor's state differs from the one it ran on instead.
//
// Changes are written a few seconds after the last one (message thread) and when it is deleted,
// through a temporary file renamed over the old one, so a failed write or a crash leaves the old
// one whole. A failed write is said (writeProblem, onWriteFailed).
class AppSettings : public juce::PropertySet, private juce::Timer
{
public:
    explicit AppSettings (const juce::File& file);
    ~AppSettings() override;

    // Where the framework's stand-alone application keeps its settings on this system.
    static juce::File defaultFile();

    const juce::File& getFile() const noexcept { return file; }

    // What went wrong reading the file and where it was kept ("NOT READ  |  KEPT AS ...  |  NOT
    // XML", "BAD VALUE  |  KEPT AS ...  |  FILTERSTATE"); empty when it was missing or read whole.
    const juce::String& readProblem() const noexcept { return problem; }
    // The copy of a file not read whole; a file that does not exist otherwise.
    const juce::File& keptAside() const noexcept { return aside; }

    // The processor refused the "filterState" it was given and runs on `stateNow` instead (the
    // same base64 form). The file is kept aside as one with a bad value is (once), readProblem()
    // names it, and the refused state is what the file keeps until "filterState" is set to
    // another state than `stateNow`: a user's change, not the defaults it opened on.
    void stateRefused (const juce::String& stateNow);

    // False when a change could not be written (or must not be: see readProblem()).
    bool saveIfNeeded();
    bool needsToBeSaved() const noexcept { return changed; }

    // Why the last write failed ("NOT SAVED  |  NO SPACE LEFT ON DEVICE"); empty after a good
    // one.
    const juce::String& writeProblem() const noexcept { return writeFailure; }
    // Told writeProblem() after each failed write (message thread).
    std::function<void (const juce::String&)> onWriteFailed;

    // Far above any settings file: the state reader's 4 MB limit as base64, plus the rest.
    static constexpr size_t maxBytes = 8 * 1024 * 1024;
    // What the file is read within, and what the written file must stay within.
    static XmlLimits fileLimits()
    {
        XmlLimits limits;
        limits.maxBytes = maxBytes;
        return limits;
    }
    // A value that is XML, read from "val" or kept as a VALUE's child: written as the child, two
    // levels below the file's top.
    static XmlLimits valueLimits()
    {
        XmlLimits limits;
        limits.maxDepth = fileLimits().maxDepth - 2;
        return limits;
    }
    // The pause after the last change before it is written.
    static constexpr int saveDelayMs = 3000;

private:
    void propertyChanged() override;
    void timerCallback() override;
    void load();
    void keepAside (bool move, const juce::String& what, const juce::String& why);
    // The text of a write that failed; empty when the file was written.
    juce::String write (const juce::XmlElement& doc) const;

    juce::File file;
    juce::File aside;
    juce::String problem;
    juce::String writeFailure;
    // A refused state the file keeps, and the state the processor ran on instead.
    juce::String heldState, heldAgainst;
    bool changed = false;
    bool loading = false;
    // The file could not be kept aside: writing would lose it.
    bool mustNotWrite = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSettings)
};
} // namespace quor::app
