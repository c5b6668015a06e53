#include "io/FileName.h"

#include "io/NameText.h"

#include <string>

namespace quor
{
namespace
{
bool needsEncoding (juce::juce_wchar c, bool first, bool last)
{
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
        return true;
    if (c < 0x80 && juce::CharPointer_ASCII ("%/\\:*?\"<>|").indexOf (c) >= 0)
        return true;
    // A leading dot hides the file (or names "." and ".."), a leading "~" reads as a home path,
    // and a trailing dot or blank is dropped by some file systems.
    if (first && (c == '.' || c == '~' || c == ' '))
        return true;
    return last && (c == '.' || c == ' ');
}

void appendEncoded (juce::String& out, juce::juce_wchar c)
{
    char bytes[8]{};
    const auto n = juce::CharPointer_UTF8 (bytes).getBytesRequiredFor (c);
    juce::CharPointer_UTF8 (bytes).write (c);
    for (size_t i = 0; i < n; ++i)
        out << "%"
            << juce::String::toHexString ((int) (unsigned char) bytes[i]).paddedLeft ('0', 2).toUpperCase();
}

int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Every %XX as its byte; nothing when the bytes are no text.
std::optional<juce::String> decode (const juce::String& text)
{
    const std::string in (text.toRawUTF8());
    std::string out;
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] == '%' && i + 2 < in.size() && hexValue (in[i + 1]) >= 0 && hexValue (in[i + 2]) >= 0)
        {
            out += (char) (hexValue (in[i + 1]) * 16 + hexValue (in[i + 2]));
            i += 2;
        }
        else
        {
            out += in[i];
        }
    }
    if (out.find ('\0') != std::string::npos ||
        !juce::CharPointer_UTF8::isValidString (out.data(), (int) out.size()))
        return std::nullopt;
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

// The name a base name stands for when it is the encoded form of one; else the base name.
juce::String decoded (const juce::String& base)
{
    const auto name = decode (base);
    return name && FileName::encode (*name) == base ? *name : base;
}

int utf8Bytes (const juce::String& s)
{
    return (int) s.getNumBytesAsUTF8();
}

bool habitualExtension (const juce::String& ext)
{
    if (ext.isEmpty() || ext.length() > 4 || !ext.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789"))
        return false;
    return ext.containsAnyOf ("abcdefghijklmnopqrstuvwxyz");
}
} // namespace

juce::String FileName::encode (const juce::String& name)
{
    juce::String out;
    out.preallocateBytes ((size_t) utf8Bytes (name));
    bool first = true;
    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (needsEncoding (c, first, p.isEmpty()))
            appendEncoded (out, c);
        else
            out += juce::String::charToString (c);
        first = false;
    }
    return out;
}

juce::String FileName::fit (const juce::String& name, const juce::String& extension)
{
    auto fitted = name.trim();
    const int budget = maxBytes - utf8Bytes (extension);
    if (utf8Bytes (encode (fitted)) <= budget)
        return fitted;

    // The longest prefix whose characters fit as they are written inside a name; the last one
    // may then need encoding as a last character, so a few more may go.
    int bytes = 0, count = 0;
    bool first = true;
    for (auto p = fitted.getCharPointer(); !p.isEmpty(); ++count)
    {
        const auto c = p.getAndAdvance();
        juce::String one;
        if (needsEncoding (c, first, false))
            appendEncoded (one, c);
        else
            one = juce::String::charToString (c);
        first = false;
        if (bytes + utf8Bytes (one) > budget)
            break;
        bytes += utf8Bytes (one);
    }
    fitted = fitted.substring (0, count).trimEnd();
    while (fitted.isNotEmpty() && utf8Bytes (encode (fitted)) > budget)
        fitted = fitted.dropLastCharacters (1).trimEnd();
    return fitted;
}

std::optional<juce::File> FileName::fileFor (const juce::File& folder, const juce::String& name,
                                             const juce::String& extension)
{
    const auto fitted = fit (name, extension);
    if (fitted.isEmpty() || folder == juce::File())
        return std::nullopt;
    const auto fileName = encode (fitted) + extension;
    const auto file = folder.getChildFile (fileName);
    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return std::nullopt;
    return file;
}

juce::String FileName::nameOf (const juce::File& file)
{
    // Made valid text before the extension is cut: the framework steps over a stray byte
    // together with the bytes after it, the extension's dot among them.
    const auto whole = NameText::valid (file.getFileName());
    const int dot = whole.lastIndexOfChar ('.');
    return NameText::valid (decoded (dot > 0 ? whole.substring (0, dot) : whole));
}

juce::String FileName::typedName (const juce::String& typed, const juce::String& extension)
{
    auto name = NameText::valid (typed).trim();
    const int dot = name.lastIndexOfChar ('.');
    if (dot >= 0)
    {
        const auto suffix = name.substring (dot);
        if (suffix.equalsIgnoreCase (extension) || habitualExtension (suffix.substring (1)))
            name = name.substring (0, dot).trimEnd();
    }
    return name;
}
} // namespace quor
