#include "io/NameText.h"

#include <cstring>
#include <locale.h>
#include <vector>
#include <wctype.h>

namespace quor
{
namespace
{
constexpr juce::juce_wchar nameReplacement = 0xfffd;

bool isNameCharacter (juce::uint32 c)
{
    return (c < 0xd800 || c > 0xdfff) && c != 0xfffe && c != 0xffff && c <= 0x10ffff;
}

struct NameChar
{
    juce::juce_wchar c;
    size_t length;
    bool valid = true;
};

// The character of the shortest-form sequence at s (n bytes left) and its length; else
// U+FFFD and the number of bytes to skip when the bytes there are no character.
NameChar decodeNext (const unsigned char* s, size_t n)
{
    const juce::uint32 b = s[0];
    if (b < 0x80)
        return { (juce::juce_wchar) b, 1 };
    size_t extra = 0;
    juce::uint32 code = 0, lowest = 0;
    if ((b & 0xe0) == 0xc0)
        extra = 1, code = b & 0x1f, lowest = 0x80;
    else if ((b & 0xf0) == 0xe0)
        extra = 2, code = b & 0x0f, lowest = 0x800;
    else if ((b & 0xf8) == 0xf0)
        extra = 3, code = b & 0x07, lowest = 0x10000;
    else
        return { nameReplacement, 1, false };
    for (size_t k = 1; k <= extra; ++k)
    {
        if (k >= n || (s[k] & 0xc0) != 0x80)
            return { nameReplacement, k, false };
        code = (code << 6) | (s[k] & 0x3f);
    }
    if (code < lowest || !isNameCharacter (code))
        return { nameReplacement, extra + 1, false };
    return { (juce::juce_wchar) code, extra + 1 };
}

juce::String nameFromCharacters (std::vector<juce::juce_wchar> chars)
{
    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}

// Case mapping of the C library's UTF-8 locale, taken without touching the process's own
// locale (the framework's and the number readers' behaviour stays as it is).
locale_t caseLocale()
{
    static const locale_t locale = []
    {
        for (const char* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" })
            if (auto l = newlocale (LC_CTYPE_MASK, name, (locale_t) nullptr); l != (locale_t) nullptr)
                return l;
        return (locale_t) nullptr;
    }();
    return locale;
}
} // namespace

juce::String NameText::valid (const juce::String& name)
{
    const auto* s = reinterpret_cast<const unsigned char*> (name.toRawUTF8());
    const size_t n = std::strlen (name.toRawUTF8());
    std::vector<juce::juce_wchar> chars;
    chars.reserve (n);
    bool changed = false;
    for (size_t i = 0; i < n;)
    {
        const auto d = decodeNext (s + i, n - i);
        changed = changed || !d.valid;
        chars.push_back (d.c);
        i += d.length;
    }
    return changed ? nameFromCharacters (std::move (chars)) : name;
}

juce::String NameText::upper (const juce::String& name)
{
    const auto locale = caseLocale();
    if (locale == (locale_t) nullptr)
        return name.toUpperCase();
    std::vector<juce::juce_wchar> chars;
    for (auto p = name.getCharPointer(); !p.isEmpty();)
        chars.push_back ((juce::juce_wchar) towupper_l ((wint_t) p.getAndAdvance(), locale));
    return nameFromCharacters (std::move (chars));
}
} // namespace quor
