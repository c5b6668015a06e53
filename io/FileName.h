#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace quor
{
// Names the user gives to what is saved one file each (presets, module templates), as files
// directly in their folder. The name keeps every character the user typed: characters a file
// name cannot hold, or that would make it another folder, a hidden file or a home path, are
// written as %XX (their UTF-8 bytes) in the file name only, and read back from it.
class FileName
{
public:
    // Bytes a file name may take: the common file systems take 255, and a file is written
    // through a temporary one beside it whose name is up to 13 bytes longer ("_temp" and a
    // random number), which must fit as well.
    static constexpr int maxBytes = 255 - 16;

    // The file name (without extension) a name is written as.
    static juce::String encode (const juce::String& name);

    // The name trimmed and cut, at a character boundary, so that its file name with the
    // extension fits maxBytes; empty when nothing of it is left.
    static juce::String fit (const juce::String& name, const juce::String& extension);

    // The file for a name (fitted) directly in the folder; nothing when the name is empty or the
    // file would not lie directly in the folder.
    static std::optional<juce::File> fileFor (const juce::File& folder, const juce::String& name,
                                              const juce::String& extension);

    // The name a file stands for: its base name decoded when it is the encoded form of a name,
    // else the base name itself (a file named by hand, or saved before names were encoded); as
    // valid text either way, since a folder lists whatever bytes a file name holds.
    static juce::String nameOf (const juce::File& file);

    // The name typed into a save dialog, as valid text and trimmed. Nothing in it is read as a
    // path. An extension is dropped when it is this one (any case) or looks like one a user adds
    // out of habit (".txt": one to four lower-case letters or digits, a letter among them), so
    // that "Mix v1.2" keeps its ".2".
    static juce::String typedName (const juce::String& typed, const juce::String& extension);
};
} // namespace quor
