#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace quor
{
// The bounds SafeXml reads within.
struct XmlLimits
{
    // Far above any state, preset or template (a full MIDI map state is about 150 KB).
    size_t maxBytes = 4 * 1024 * 1024;
    // The system's formats nest three levels; the framework's tree code recurses per level.
    int maxDepth = 32;
    // A state with every MIDI controller linked has about 2100 elements.
    int maxElements = 4096;
    // The pad's element carries about twenty; setting a property is linear in those already
    // set, so this bound also bounds the time per element.
    int maxAttributesPerElement = 64;
    // Element and attribute names are interned for the process's lifetime; the system's
    // formats use a few dozen.
    int maxDistinctNames = 512;
};

// The one reader of XML that comes from outside (host state bytes, preset, template and map
// files). It does not use the framework's parser: it reads a strict subset of XML in one pass,
// in time linear in the input, with bounded nesting and no recursion, and judges decoded
// characters (shortest-form UTF-8 only), so no input can hang it, exhaust the stack or be read
// one way here and another way elsewhere. Character data between elements is checked and
// dropped: none of the system's formats keeps anything there.
//
// Numbers from outside are read with the strict readers below, never with the framework's
// lenient text conversion (which overflows on long exponents and reads "nan" and "inf").
class SafeXml
{
public:
    enum class Status
    {
        ok,
        missing,          // no such file
        unreadable,       // exists but cannot be read
        tooLarge,         // more bytes than the limit
        badEncoding,      // not shortest-form UTF-8
        controlCharacter, // a zero byte, a control character or a non-character, in valid UTF-8
        malformed,        // not well-formed XML
        unsupported,      // document type declarations, processing instructions, unknown entities
        tooDeep,          // nesting beyond the limit
        tooManyElements,  // more elements than the limit
        tooManyAttributes // more attributes on one element, or more distinct names, than the limits
    };

    using Limits = XmlLimits;

    struct Result
    {
        Status status = Status::malformed;
        std::unique_ptr<juce::XmlElement> xml; // the document element when status is ok
        explicit operator bool() const noexcept { return xml != nullptr; }
    };

    struct TreeResult
    {
        Status status = Status::malformed;
        juce::ValueTree tree; // valid when status is ok
        explicit operator bool() const noexcept { return tree.isValid(); }
    };

    // UTF-8 text, an optional byte order mark first.
    static Result read (const void* utf8, size_t numBytes, const Limits& limits = {});
    static Result readFile (const juce::File& file, const Limits& limits = {});
    static TreeResult readTree (const void* utf8, size_t numBytes, const Limits& limits = {});
    static TreeResult readTreeFile (const juce::File& file, const Limits& limits = {});

    // A value tree of the element (no recursion, so any depth is fine).
    static juce::ValueTree toValueTree (const juce::XmlElement& xml);

    // A short upper-case reason for a status line ("NOT XML", "TOO LARGE", ...).
    static juce::String describe (Status status);

    // Shorthands that only give the element.
    static std::unique_ptr<juce::XmlElement> parse (const void* utf8, size_t numBytes)
    {
        return read (utf8, numBytes).xml;
    }
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
    {
        return readFile (file).xml;
    }

    //==============================================================================
    // Strict numbers. Surrounding blanks and a leading '+' are allowed, nothing else is.
    //
    // A decimal integer; one beyond the int range saturates. Anything else (a fraction, an
    // exponent, trailing text) is no integer.
    static std::optional<int> parseInteger (const juce::String& text);
    // A finite decimal number (fraction and exponent allowed) within the double range.
    static std::optional<double> parseNumber (const juce::String& text);

    // What a text is as a number: a valid one, plain text that does not try to be one (the
    // formats read such text as 0 or as absent), or a broken number (one that starts like a
    // number, or names a non-finite value, but is not valid) that a reader must refuse.
    enum class NumberKind
    {
        number,
        notANumber,
        brokenNumber
    };
    static NumberKind classifyInteger (const juce::String& text);
    static NumberKind classifyNumber (const juce::String& text);

    // The same for a property value: numbers held as numbers are judged by value (finite,
    // integers saturating), text strictly, anything else is no number.
    static std::optional<int> toInteger (const juce::var& value);
    static std::optional<double> toNumber (const juce::var& value);
};
} // namespace quor
