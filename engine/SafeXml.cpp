/*
 * Checks XML text byte by byte before the framework's parser sees it, then parses it and can turn
 * the result into a value tree. A file is limited by size and passed on as bytes, and a leading
 * byte order mark is dropped. The text is tested for length, zero bytes and valid UTF-8, and then
 * one Scanner walks it from start to end. The Scanner's methods share the position i, and those
 * that consume text leave it just past what they accepted.
 */
#include "engine/SafeXml.h"

#include <cstring>
#include <limits>

namespace quor
{
namespace
{
bool isNameStart (unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (unsigned char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace (unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Walks the text the way the framework's parser does, refusing everything it would assert on
// or read differently from this walk.
class Scanner
{
public:
    Scanner (const char* textToScan, size_t size) : text (textToScan), n (size) {}

    // Each turn moves i forward or ends the walk, so the loop is finite. A Scanner is good for one
    // run, as i and elements are not set back.
    bool run()
    {
        while (i < n)
        {
            const auto c = at (i);
            if (c == '&')
            {
                if (!entity())
                    return false;
            }
            else if (c == '<')
            {
                if (!markup())
                    return false;
            }
            else
            {
                ++i;
            }
        }
        return true;
    }

private:
    // Gives 0 past the end, so looking ahead needs no bounds check. The text holds no zero bytes
    // by then, so 0 can only mean the end.
    unsigned char at (size_t k) const { return k < n ? (unsigned char) text[k] : 0; }

    bool startsWith (const char* s) const
    {
        const auto len = std::strlen (s);
        return i + len <= n && std::memcmp (text + i, s, len) == 0;
    }

    bool startsWithIgnoreCase (const char* s) const
    {
        const auto len = std::strlen (s);
        if (i + len > n)
            return false;
        for (size_t k = 0; k < len; ++k)
            if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) at (i + k)) !=
                (juce::juce_wchar) s[k])
                return false;
        return true;
    }

    bool skipPast (const char* terminator)
    {
        const auto len = std::strlen (terminator);
        for (; i + len <= n; ++i)
            if (std::memcmp (text + i, terminator, len) == 0)
            {
                i += len;
                return true;
            }
        return false;
    }

    bool markup()
    {
        // Stepping over the opening first keeps its two dashes from serving as part of the end as
        // well.
        if (startsWith ("<!--"))
            return (i += 4, skipPast ("-->"));
        if (startsWith ("<![CDATA["))
            return (i += 9, skipPast ("]]>"));
        const auto next = at (i + 1);
        if (next == '!')
            return false; // document type declarations and everything else of that kind
        if (next == '?')
        {
            // Only the declaration: the parser loops for ever on an instruction after text.
            if (!atDocumentStart())
                return false;
            return (i += 2, skipPast ("?>"));
        }
        if (next == '/')
            return (i += 2, skipPast (">"));
        return startTag();
    }

    bool atDocumentStart() const
    {
        for (size_t k = 0; k < i; ++k)
            if (!isSpace (at (k)))
                return false;
        return true;
    }

    bool name()
    {
        if (!isNameStart (at (i)))
            return false;
        while (i < n && isNameChar (at (i)))
            ++i;
        // A non-ASCII letter would continue the name in the parser: names here are ASCII only.
        return at (i) < 0x80;
    }

    bool startTag()
    {
        // Counted at start tags, before the element is read: the 4096th passes and the 4097th is
        // refused. Depth cannot exceed this count, which bounds the recursion in copyInto too.
        if (++elements > SafeXml::maxElements)
            return false;
        ++i;
        if (!name())
            return false;

        for (;;)
        {
            while (i < n && isSpace (at (i)))
                ++i;
            const auto c = at (i);
            if (c == '>')
                return (++i, true);
            if (c == '/')
                return at (i + 1) == '>' && (i += 2, true);
            if (!name())
                return false;
            while (i < n && isSpace (at (i)))
                ++i;
            if (at (i) != '=')
                return false;
            ++i;
            while (i < n && isSpace (at (i)))
                ++i;
            const auto quote = at (i);
            if (quote != '"' && quote != '\'')
                return false;
            ++i;
            while (at (i) != quote)
            {
                // At the end of the text at gives 0, which is no quote, so this test is what stops
                // the loop.
                if (i >= n || at (i) == '<')
                    return false;
                if (at (i) == '&')
                {
                    if (!entity())
                        return false;
                }
                else
                {
                    ++i;
                }
            }
            ++i;
        }
    }

    // Only the five named entities and numeric references to real characters: the parser
    // skips ahead to the next ';' on anything else.
    bool entity()
    {
        ++i;
        // The semicolon is part of each name, so a name without it is refused.
        for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWithIgnoreCase (named))
                return (i += std::strlen (named), true);
        if (at (i) != '#')
            return false;
        ++i;
        const bool hex = at (i) == 'x' || at (i) == 'X';
        if (hex)
            ++i;
        juce::uint32 code = 0;
        int digits = 0;
        for (; at (i) != ';'; ++i, ++digits)
        {
            const auto d = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) at (i));
            // Eight digits at most keep code within 32 bits, as 0xffffffff is the largest. The end
            // of the text is no digit and lands here too. The hex digits 41 give 4 * 16 + 1 = 65.
            if (digits >= 8 || d < 0 || (!hex && d > 9))
                return false;
            code = code * (hex ? 16u : 10u) + (juce::uint32) d;
        }
        ++i;
        // Refuses a reference without digits, code zero, surrogates such as 0xd800 and values
        // above the Unicode range.
        return digits > 0 && code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    }

    const char* text;
    size_t n;
    size_t i = 0;
    int elements = 0;
};

// Attribute values arrive as strings, and the null undo manager keeps the copying out of any undo
// history.
void copyInto (juce::ValueTree& tree, const juce::XmlElement& xml)
{
    for (int a = 0; a < xml.getNumAttributes(); ++a)
        tree.setProperty (xml.getAttributeName (a), xml.getAttributeValue (a), nullptr);

    for (auto* child : xml.getChildIterator())
    {
        if (child->isTextElement())
            continue;
        juce::ValueTree sub (child->getTagName());
        copyInto (sub, *child);
        tree.appendChild (sub, nullptr);
    }
}
} // namespace

bool SafeXml::isParseable (const char* text, size_t numBytes)
{
    // The upper limit makes the casts of numBytes to int here and in parse lossless.
    if (text == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max())
        return false;
    // A zero byte would end the text early for the parser, which would then read less than was
    // checked.
    if (std::memchr (text, 0, numBytes) != nullptr)
        return false;
    if (!juce::CharPointer_UTF8::isValidString (text, (int) numBytes))
        return false;
    return Scanner (text, numBytes).run();
}

std::unique_ptr<juce::XmlElement> SafeXml::parse (const void* utf8, size_t numBytes)
{
    auto* text = static_cast<const char*> (utf8);
    if (text != nullptr && numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }
    if (!isParseable (text, numBytes))
        return nullptr;

    // A document made from text has no file beside it, so nothing else is ever read.
    juce::XmlDocument document (juce::String::fromUTF8 (text, (int) numBytes));
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> SafeXml::parseFile (const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxFileBytes)
        return nullptr;
    juce::MemoryBlock bytes;
    // The size is tested again on what was read, since the file can change after the first test.
    if (!file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxFileBytes)
        return nullptr;
    return parse (bytes.getData(), bytes.getSize());
}

juce::ValueTree SafeXml::toValueTree (const juce::XmlElement& xml)
{
    // A text element has no tag name to give the tree, so the result is an invalid tree.
    if (xml.isTextElement())
        return {};
    juce::ValueTree tree (xml.getTagName());
    copyInto (tree, xml);
    return tree;
}
} // namespace quor
