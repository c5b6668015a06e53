#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quor
{
// Reads a file in the framework's properties form (root "PROPERTIES", one "VALUE" per key with
// its "name" and a "val" attribute or a child element) through the guarded reader, so the
// framework's own parser never sees its bytes.
struct PropertiesFileReader
{
    struct Outcome
    {
        // Empty when the file was missing or read whole: otherwise why it was refused as a whole
        // ("NOT A SETTINGS FILE", or the guarded reader's verdict).
        juce::String refusal;
        // The keys, in capitals, whose value the caller refused.
        juce::StringArray badKeys;
    };

    // Called for each named VALUE in file order; false refuses that key's value.
    using Visitor = std::function<bool (const juce::String& key, const juce::XmlElement& value)>;

    static Outcome read (const juce::File& file, size_t maxBytes, const Visitor& visit);
};
} // namespace quor
