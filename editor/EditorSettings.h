#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quor::master
{
// The editor's own settings file, in the framework's properties file form (root "PROPERTIES",
// one "VALUE" with "name" and "val" per key). It is read through the guarded reader, never the
// framework's parser, and every known key is checked when read, so what the editor gets from the
// getters is always a clean value or the key's default:
// - "skin", "masterDisplay": whole numbers; plain text reads as 0, a broken number ("nan", "1e999",
//   "3dB") as missing;
// - "scale": a finite number, anything else as missing;
// - "reset": "amount|parts" with a whole amount (plain text reads as 0), else missing.
// Values the written file could not hold within the reader's limits are left out when read.
// A file that cannot be read (not XML, too deep, too large, another root) gives the defaults;
// either way it is kept aside whole as "<name>.refused" (never over an earlier copy) before a
// changed setting writes over it, and when it cannot be kept aside it is never written over.
class EditorSettings : public juce::PropertySet
{
public:
    explicit EditorSettings (const juce::File& file);
    // Writes a change not saved yet.
    ~EditorSettings() override;

    const juce::File& getFile() const noexcept { return file; }

    // What went wrong reading the file and where it was kept, for the status line ("NOT READ  |
    // KEPT AS ...  |  CONTROL CHARACTER"); empty when it was missing or read whole.
    const juce::String& readProblem() const noexcept { return problem; }
    // The copy of a file not read whole; a file that does not exist otherwise.
    const juce::File& keptAside() const noexcept { return keptAsideFile; }

    // Writes the file when a setting changed since the last write, through a temporary file so a
    // failed write leaves the old one whole. False when the write failed.
    bool saveIfNeeded();
    bool needsToBeSaved() const noexcept { return changed; }

    // Far above any settings file (a few hundred bytes), like the other files' limits.
    static constexpr size_t maxBytes = 1024 * 1024;

private:
    void propertyChanged() override;
    void load();

    juce::File file;
    juce::File keptAsideFile;
    juce::String problem;
    // The refused file could not be kept aside: writing would lose it.
    bool mustNotWrite = false;
    bool changed = false;
    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSettings)
};
} // namespace quor::master
