#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quor::master
{
// The user preset file "*.quormaster": the processor's state tree as an XML text file.
class PresetFile
{
public:
    static constexpr const char* extension = ".quormaster";
    static constexpr const char* wildcard = "*.quormaster";
    // Far above any preset (a few kilobytes); a larger file is not one.
    static constexpr juce::int64 maxBytes = 1024 * 1024;
    // The menu lists at most this many files, so their item ids stay in their own range.
    static constexpr int maxListed = 500;

    // Why a file cannot be applied ("FILE NOT FOUND", "FILE TOO LARGE", "NOT A PRESET FILE",
    // "BAD VALUE"); empty when it can.
    static juce::String check (const juce::File& file);

    // The tree in the framework's default XML text form, written through a temporary file so
    // a failed write leaves an existing file whole. False, with nothing written, when the text
    // is one the reader would refuse.
    static bool write (const juce::File& file, const juce::ValueTree& state);

    // The preset files directly in a folder, by the names they stand for ignoring case (the same on every
    // file system), at most maxListed.
    static juce::Array<juce::File> list (const juce::File& folder);
};
} // namespace quor::master
