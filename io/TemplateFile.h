#pragma once

#include "presets/MasterPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace quor::master::ui
{
// The module template file "*.quormastertpl": root "QUORMASTER_TEMPLATE" with the module's
// name as "module" and one "PARAM" (id, plain value) per parameter of the module.
class TemplateFile
{
public:
    static constexpr const char* extension = ".quormastertpl";
    static constexpr const char* wildcard = "*.quormastertpl";
    // Far above any template (a few hundred bytes); a larger file is not one.
    static constexpr juce::int64 maxBytes = 1024 * 1024;
    // A menu lists at most this many user files.
    static constexpr int maxListed = 500;

    // The (ID, value) pairs of a file, in document order. A PARAM without "value", or whose value
    // is plain text, gives no pair, so its parameter goes to its default. Nothing when the file
    // cannot be read or parsed, is larger than maxBytes, or holds a broken number ("3dB",
    // "1e4294967297", "nan") or one beyond the float range.
    static std::optional<PairList> read (const juce::File& file);

    // The document for the module's current setting: one PARAM per parameter the state has,
    // in the module's parameter order.
    static std::unique_ptr<juce::XmlElement> make (Module module, juce::AudioProcessorValueTreeState& state);

    // Writes the document in the framework's default XML text format (declaration, 60-column
    // wrap, CR LF), through a temporary file so a failed write leaves the old file whole.
    static bool write (const juce::File& file, Module module, juce::AudioProcessorValueTreeState& state);

    // The template files directly in a folder, in listing order, at most maxListed.
    static juce::Array<juce::File> list (const juce::File& folder);
};
} // namespace quor::master::ui
