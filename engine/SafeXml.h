#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace quor
{
// Reads XML that comes from outside (host state bytes, user files) without trusting it. Text
// that the framework's parser would recurse on without bound, assert on, or expand through a
// document type declaration is refused before it reaches the parser.
class SafeXml
{
public:
    // More elements than any state or preset holds; also bounds the nesting depth.
    static constexpr int maxElements = 4096;
    // Far above any preset file; a larger file is not one.
    static constexpr juce::int64 maxFileBytes = 4 * 1024 * 1024;

    // The document element of UTF-8 text (an optional byte order mark first), or nullptr.
    static std::unique_ptr<juce::XmlElement> parse (const void* utf8, size_t numBytes);
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    // A value tree of the element. Text content is dropped: value trees have no place for it.
    static juce::ValueTree toValueTree (const juce::XmlElement& xml);

    // Whether the text is one the parser can be given: valid UTF-8 without zero bytes, no
    // document type declaration, ASCII names, well-formed entities, at most maxElements elements.
    static bool isParseable (const char* text, size_t numBytes);
};
} // namespace quor
