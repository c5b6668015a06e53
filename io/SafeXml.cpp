/*
 * Reads XML from memory or from a file into a value tree or an XmlElement within given limits, and
 * converts text and property values to numbers strictly. The file readers load a bounded block and
 * hand it to readTree, where checkText judges the whole input before Reader parses it; Reader
 * depends on that order, since it takes a zero byte to mean the end. Reader's methods share one
 * cursor, each going on where the last one stopped, and the first status other than ok ends the
 * parse. The XmlElement results are made from the finished tree. The number readers share one
 * trimming step and do not touch the parser.
 */
#include "io/SafeXml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quor
{
namespace
{
using Status = SafeXml::Status;

// The four blanks of XML, compared directly so that the locale plays no part.
bool isSpace (unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameStart (unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (unsigned char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Expects a code point up to 0x10ffff that is no surrogate, which entity() ensures. U+00E9 takes
// the two-byte branch: 0xc0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void appendUtf8 (std::string& out, juce::uint32 code)
{
    if (code < 0x80)
    {
        out += (char) code;
    }
    else if (code < 0x800)
    {
        out += (char) (0xc0 | (code >> 6));
        out += (char) (0x80 | (code & 0x3f));
    }
    else if (code < 0x10000)
    {
        out += (char) (0xe0 | (code >> 12));
        out += (char) (0x80 | ((code >> 6) & 0x3f));
        out += (char) (0x80 | (code & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (code >> 18));
        out += (char) (0x80 | ((code >> 12) & 0x3f));
        out += (char) (0x80 | ((code >> 6) & 0x3f));
        out += (char) (0x80 | (code & 0x3f));
    }
}

// Judges characters that stand in the text as themselves. References follow entity()'s own rule,
// so a raw byte 1 is refused here while "&#1;" is accepted there.
bool isXmlCharacter (juce::uint32 c)
{
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    return (c < 0xd800 || c > 0xdfff) && c != 0xfffe && c != 0xffff && c <= 0x10ffff;
}

// Whole input: shortest-form UTF-8 of characters XML allows. Overlong forms (C0 BC for '<')
// are refused, so every markup byte below is the character it looks like. Broken UTF-8 anywhere
// is the verdict; text that is UTF-8 throughout but holds a character XML forbids is named so.
Status checkText (const unsigned char* s, size_t n)
{
    bool forbidden = false;
    size_t i = 0;
    while (i < n)
    {
        const juce::uint32 b = s[i];
        if (b < 0x80)
        {
            // Only noted, not returned: a broken sequence further on must still win and give
            // badEncoding.
            forbidden = forbidden || !isXmlCharacter (b);
            ++i;
            continue;
        }
        // extra is the number of continuation bytes, code starts with the payload bits of the lead
        // byte, and lowest is the smallest code point that needs this length. E2 82 AC gives extra
        // 2 and code 2, then 0x82, then 0x20ac, which is above lowest 0x800 and passes.
        int extra = 0;
        juce::uint32 code = 0, lowest = 0;
        if ((b & 0xe0) == 0xc0)
            extra = 1, code = b & 0x1f, lowest = 0x80;
        else if ((b & 0xf0) == 0xe0)
            extra = 2, code = b & 0x0f, lowest = 0x800;
        else if ((b & 0xf8) == 0xf0)
            extra = 3, code = b & 0x07, lowest = 0x10000;
        else
            return Status::badEncoding;
        // A sequence cut off by the end of the input is refused before its missing bytes would be
        // read.
        if (i + (size_t) extra >= n)
            return Status::badEncoding;
        for (int k = 1; k <= extra; ++k)
        {
            const juce::uint32 c = s[i + (size_t) k];
            if ((c & 0xc0) != 0x80)
                return Status::badEncoding;
            code = (code << 6) | (c & 0x3f);
        }
        // Encoded surrogates and code points beyond Unicode are not UTF-8 at all.
        if (code < lowest || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
            return Status::badEncoding;
        forbidden = forbidden || !isXmlCharacter (code);
        i += (size_t) extra + 1;
    }
    return forbidden ? Status::controlCharacter : Status::ok;
}

// One pass over the text with an explicit stack of open elements. Hand-written rather than on a
// general XML library: a strict parser refuses what the framework itself writes (control
// characters and U+FFFE as references), folds blanks in attribute values, and parses a whole
// start tag before a callback can stop it at the attribute limit.
class Reader
{
public:
    // Keeps a pointer to the text, not a copy: the bytes must outlive the reader, because the
    // names it stores are views into them.
    Reader (const unsigned char* text, size_t size, const SafeXml::Limits& l) : s (text), n (size), limits (l)
    {
    }

    // Meant for one call per object, since the cursor, the element count and the names are not
    // reset.
    SafeXml::TreeResult run()
    {
        SafeXml::TreeResult result;
        result.status = document();
        // root is set as soon as the outermost start tag is read, so after a later error it holds
        // a partial tree. Only a complete parse hands it out.
        if (result.status == Status::ok)
            result.tree = root;
        return result;
    }

private:
    // An element whose end tag is still awaited. The tree is a shared handle to the node already
    // placed in its parent, so children appended through it show up in the result; the name is
    // compared with the end tag.
    struct Open
    {
        juce::ValueTree tree;
        std::string_view name;
    };

    // Gives 0 beyond the end. As checkText has refused zero bytes, 0 can mean nothing else, and
    // callers can look ahead without a bounds check of their own.
    unsigned char at (size_t k) const { return k < n ? s[k] : 0; }

    // Tests without moving the cursor; the length is compared first so that memcmp stays inside
    // the input.
    bool startsWith (const char* literal) const
    {
        const auto len = std::strlen (literal);
        return i + len <= n && std::memcmp (s + i, literal, len) == 0;
    }

    void skipSpace()
    {
        while (i < n && isSpace (s[i]))
            ++i;
    }

    // Moves past the next occurrence of a short terminator; false when there is none.
    bool skipPast (const char* terminator)
    {
        const auto len = std::strlen (terminator);
        for (; i + len <= n; ++i)
            if (s[i] == (unsigned char) terminator[0] && std::memcmp (s + i, terminator, len) == 0)
            {
                i += len;
                return true;
            }
        // With no terminator the rest of the input is used up; callers report malformed.
        i = n;
        return false;
    }

    // The outer level of the grammar: an optional byte order mark and declaration, then exactly
    // one element with only blanks and comments around it.
    Status document()
    {
        if (n >= 3 && s[0] == 0xef && s[1] == 0xbb && s[2] == 0xbf)
            i = 3;
        skipSpace();
        // The character after "<?xml" must end the word, so "<?xml-stylesheet" is not taken for
        // the declaration and is refused below as unsupported. The declaration's content is
        // skipped unread, its encoding included: the bytes have already been checked as UTF-8.
        if (startsWith ("<?xml") && (isSpace (at (i + 5)) || at (i + 5) == '?'))
        {
            i += 5;
            if (!skipPast ("?>"))
                return Status::malformed;
        }

        bool seenRoot = false;
        for (;;)
        {
            skipSpace();
            if (i >= n)
                return seenRoot ? Status::ok : Status::malformed;
            if (startsWith ("<!--"))
            {
                // The opening is stepped over before the search, so "<!-->" cannot close itself
                // with its own dashes.
                i += 4;
                if (!skipPast ("-->"))
                    return Status::malformed;
                continue;
            }
            // Has to come after the comment test, because "<!--" also starts with "<!".
            if (startsWith ("<!") || startsWith ("<?"))
                return Status::unsupported;
            // Refuses stray text and a second outermost element alike.
            if (at (i) != '<' || seenRoot)
                return Status::malformed;
            if (const auto st = element(); st != Status::ok)
                return st;
            seenRoot = true;
        }
    }

    // On success the cursor is just behind the name and out is a view into the input, not a copy.
    bool name (std::string_view& out)
    {
        const auto start = i;
        if (!isNameStart (at (i)))
            return false;
        while (i < n && isNameChar (s[i]))
            ++i;
        out = std::string_view (reinterpret_cast<const char*> (s + start), i - start);
        // A letter beyond ASCII would continue the name: names here are ASCII only.
        return at (i) < 0x80;
    }

    // Each distinct name is interned once.
    bool noteName (std::string_view nm)
    {
        // Element and attribute names count together, over the whole document. A name already
        // known passes even when the limit is reached.
        if (names.find (nm) == names.end())
        {
            if ((int) names.size() >= limits.maxDistinctNames)
                return false;
            names.emplace (nm, juce::Identifier (juce::String (nm.data(), nm.size())));
        }
        return true;
    }

    // After '&': one of the five named entities or a reference to a character XML allows.
    Status entity (std::string* out)
    {
        // The semicolon is part of each entry, so "&amp" without it matches none and ends as
        // unsupported. A null out checks the reference and drops the character.
        static const struct
        {
            const char* text;
            char character;
        } named[] = { { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' } };
        for (const auto& e : named)
            if (startsWith (e.text))
            {
                i += std::strlen (e.text);
                if (out != nullptr)
                    *out += e.character;
                return Status::ok;
            }
        if (at (i) != '#')
            return Status::unsupported;
        ++i;
        // Only a lower-case x marks hexadecimal; in "&#X41;" the X is read as a digit and refused.
        const bool hex = at (i) == 'x';
        if (hex)
            ++i;
        juce::uint32 code = 0;
        int digits = 0;
        // At the end of the input at() gives 0, which is no digit, so a reference that is never
        // closed ends as malformed instead of looping.
        for (; at (i) != ';'; ++i, ++digits)
        {
            const auto c = at (i);
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                return Status::malformed;
            code = code * (hex ? 16u : 10u) + (juce::uint32) d;
            // Tested after every digit, so the sum cannot wrap: at most 0x10ffff goes into the
            // next step, and sixteen times that still fits in 32 bits.
            if (code > 0x10ffff)
                return Status::malformed;
        }
        ++i;
        // Refuses "&#;", zero and surrogates. Other control characters and U+FFFE pass, because
        // the framework writes them as references.
        if (digits == 0 || code == 0 || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
            return Status::malformed;
        if (out != nullptr)
            appendUtf8 (*out, code);
        return Status::ok;
    }

    // From '<' of a start tag to the end of the element and everything inside it.
    Status element()
    {
        // Nesting lives in this vector instead of the call stack. Each turn of the outer loop
        // reads one start tag, and the inner loop then handles content and end tags until the next
        // one.
        std::vector<Open> stack;
        for (;;)
        {
            // Here i is at the '<' of a start tag.
            if ((int) stack.size() >= limits.maxDepth)
                return Status::tooDeep;
            // Counted before the tag is read: with a limit of 4096 the 4097th start tag stops the
            // parse.
            if (++elements > limits.maxElements)
                return Status::tooManyElements;
            ++i;
            Open open;
            if (!name (open.name))
                return Status::malformed;
            if (!noteName (open.name))
                return Status::tooManyAttributes;
            bool empty = false;
            if (const auto st = attributes (open, empty); st != Status::ok)
                return st;

            // Attached before its content is read, which puts siblings in document order.
            if (stack.empty())
                root = open.tree;
            else
                stack.back().tree.appendChild (open.tree, nullptr);
            // An empty outermost element such as "<a/>" is the whole document. Past this line the
            // stack is never empty when the inner loop starts, so stack.back() below is valid.
            if (empty && stack.empty())
                return Status::ok;
            if (!empty)
                stack.push_back (std::move (open));

            // Content up to the next start tag, or the end of the outermost element.
            for (;;)
            {
                if (const auto st = characterData(); st != Status::ok)
                    return st;
                // The text ended while at least one element was still open.
                if (i >= n)
                    return Status::malformed;
                if (startsWith ("<!--"))
                {
                    i += 4;
                    if (!skipPast ("-->"))
                        return Status::malformed;
                    continue;
                }
                // CDATA is dropped like other character data, and markup inside it is not looked
                // at.
                if (startsWith ("<![CDATA["))
                {
                    i += 9;
                    if (!skipPast ("]]>"))
                        return Status::malformed;
                    continue;
                }
                if (startsWith ("<!") || startsWith ("<?"))
                    return Status::unsupported;
                if (!startsWith ("</"))
                    break; // a child's start tag

                i += 2;
                std::string_view closing;
                // The end tag must name the innermost open element exactly, case included, so
                // "<a><b></a>" is malformed.
                if (!name (closing) || closing != stack.back().name)
                    return Status::malformed;
                skipSpace();
                if (at (i) != '>')
                    return Status::malformed;
                ++i;

                stack.pop_back();
                if (stack.empty())
                    return Status::ok;
            }
        }
    }

    // Character data inside an element: checked and dropped.
    Status characterData()
    {
        // Stops at '<' or at the end of the input and leaves both for the caller to judge.
        while (i < n && s[i] != '<')
        {
            if (s[i] == '&')
            {
                ++i;
                if (const auto st = entity (nullptr); st != Status::ok)
                    return st;
            }
            else
            {
                ++i;
            }
        }
        return Status::ok;
    }

    // Starts behind the element name and ends behind '>' or "/>", setting empty for the latter.
    // The node is created only once the whole tag has passed its checks.
    Status attributes (Open& open, bool& empty)
    {
        pending.clear();
        for (;;)
        {
            // Remembered before the blanks are skipped: an attribute needs one in front, so
            // a="1"b="2" is malformed, while '>' and "/>" need none.
            const bool spaced = i < n && isSpace (s[i]);
            skipSpace();
            const auto c = at (i);
            if (c == '>')
            {
                ++i;
                break;
            }
            if (c == '/')
            {
                if (at (i + 1) != '>')
                    return Status::malformed;
                i += 2;
                empty = true;
                break;
            }
            if (!spaced)
                return Status::malformed;
            // Tested before the next attribute is read, so with a limit of 64 the 65th costs no
            // parsing.
            if ((int) pending.size() >= limits.maxAttributesPerElement)
                return Status::tooManyAttributes;

            std::string_view attributeName;
            if (!name (attributeName))
                return Status::malformed;
            if (!noteName (attributeName))
                return Status::tooManyAttributes;
            skipSpace();
            if (at (i) != '=')
                return Status::malformed;
            ++i;
            skipSpace();
            const auto quote = at (i);
            if (quote != '"' && quote != '\'')
                return Status::malformed;
            ++i;
            // One buffer serves all values and keeps its capacity; the text is copied into a
            // String before the next value clears it.
            value.clear();
            for (;;)
            {
                if (i >= n)
                    return Status::malformed;
                const auto v = s[i];
                // Only the quote that opened the value closes it; the other kind is ordinary text.
                // Tabs and line breaks are kept as they stand.
                if (v == quote)
                    break;
                if (v == '<')
                    return Status::malformed;
                if (v == '&')
                {
                    ++i;
                    if (const auto st = entity (&value); st != Status::ok)
                        return st;
                    continue;
                }
                // Runs of plain bytes are copied at once.
                const auto start = i;
                while (i < n && s[i] != quote && s[i] != '<' && s[i] != '&')
                    ++i;
                value.append (reinterpret_cast<const char*> (s + start), i - start);
            }
            ++i;
            pending.push_back ({ attributeName, juce::String::fromUTF8 (value.data(), (int) value.size()) });
        }

        // Well-formed XML names each attribute once.
        sortedNames.clear();
        for (const auto& a : pending)
            sortedNames.push_back (a.first);
        // Sorting brings equal names together, so comparing neighbours finds a duplicate without
        // testing every pair. It works on a separate list to leave pending in document order.
        // Unchecked, the later setProperty would silently replace the earlier value.
        std::sort (sortedNames.begin(), sortedNames.end());
        if (std::adjacent_find (sortedNames.begin(), sortedNames.end()) != sortedNames.end())
            return Status::malformed;

        // at() finds every name here, because noteName has recorded each of them above.
        open.tree = juce::ValueTree (names.at (open.name));
        for (const auto& [attributeName, text] : pending)
            open.tree.setProperty (names.at (attributeName), text, nullptr);
        return Status::ok;
    }

    const unsigned char* s;
    size_t n;
    const SafeXml::Limits limits;
    // The cursor: a byte offset into s that only moves forward.
    size_t i = 0;
    int elements = 0;
    // The keys are views into s, so a lookup allocates nothing.
    std::unordered_map<std::string_view, juce::Identifier> names;
    // The attributes of the tag being read, reused from one tag to the next.
    std::vector<std::pair<std::string_view, juce::String>> pending;
    std::vector<std::string_view> sortedNames;
    std::string value;
    juce::ValueTree root;
};

// Removes the blanks around the text and one leading '+', which std::from_chars does not accept.
std::string trimmedAscii (const juce::String& text)
{
    auto raw = text.toStdString();
    size_t a = 0, b = raw.size();
    while (a < b && isSpace ((unsigned char) raw[a]))
        ++a;
    while (b > a && isSpace ((unsigned char) raw[b - 1]))
        --b;
    raw = raw.substr (a, b - a);
    // The plus stays in front of another sign, so "+-5" fails to parse instead of turning into -5.
    // A lone "+" stays too and fails the same way.
    if (raw.size() > 1 && raw[0] == '+' && raw[1] != '-' && raw[1] != '+')
        raw.erase (0, 1);
    return raw;
}

// Clamps to the int range: 3000000000 becomes 2147483647.
int saturated (long long v)
{
    return (int) std::clamp (v, (long long) std::numeric_limits<int>::min(),
                             (long long) std::numeric_limits<int>::max());
}

// Text that starts the way a number does, or names a non-finite one.
bool looksNumeric (const juce::String& text)
{
    // Looks past one sign, so "-abc" is plain text, while a second sign as in "+-5" counts as an
    // attempt at a number. Empty text gives a zero character and false.
    auto t = text.trimStart();
    if (t.startsWithChar ('+') || t.startsWithChar ('-'))
        t = t.substring (1);
    const auto c = t[0];
    if (c == '+' || c == '-')
        return true;
    return (c >= '0' && c <= '9') || c == '.' || t.startsWithIgnoreCase ("nan") ||
           t.startsWithIgnoreCase ("inf");
}
} // namespace

//==============================================================================
SafeXml::TreeResult SafeXml::readTree (const void* utf8, size_t numBytes, const Limits& limits)
{
    TreeResult result;
    // Size comes first, so an oversized input is refused without reading any of it.
    if (numBytes > limits.maxBytes)
    {
        result.status = Status::tooLarge;
        return result;
    }
    if (utf8 == nullptr || numBytes == 0)
    {
        result.status = Status::malformed;
        return result;
    }
    const auto* bytes = static_cast<const unsigned char*> (utf8);
    if (const auto text = checkText (bytes, numBytes); text != Status::ok)
    {
        result.status = text;
        return result;
    }
    return Reader (bytes, numBytes, limits).run();
}

SafeXml::Result SafeXml::read (const void* utf8, size_t numBytes, const Limits& limits)
{
    auto tree = readTree (utf8, numBytes, limits);
    Result result;
    result.status = tree.status;
    // An invalid tree leaves xml null, and the status then says why.
    if (tree)
        result.xml = tree.tree.createXml();
    return result;
}

SafeXml::TreeResult SafeXml::readTreeFile (const juce::File& file, const Limits& limits)
{
    TreeResult result;
    if (!file.exists())
    {
        result.status = Status::missing;
        return result;
    }
    // A directory exists but has no bytes to read, so it is told apart from a missing file.
    if (file.isDirectory())
    {
        result.status = Status::unreadable;
        return result;
    }
    // An early refusal from the reported size; the count of bytes really read is checked again
    // below.
    if ((juce::uint64) file.getSize() > (juce::uint64) limits.maxBytes)
    {
        result.status = Status::tooLarge;
        return result;
    }

    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        result.status = Status::unreadable;
        return result;
    }
    // Reads one byte beyond the limit: a file that grew, or a device, is caught here.
    juce::MemoryBlock bytes;
    const auto wanted = limits.maxBytes + 1;
    // For a file of 100 bytes the block has 101: the first read brings 100, the next one none, and
    // no growth is needed.
    bytes.setSize (std::min<size_t> (wanted, (size_t) file.getSize() + 1));
    size_t got = 0;
    for (;;)
    {
        if (got == bytes.getSize())
        {
            if (got >= wanted)
                break;
            // Reached only when more bytes came than the reported size. The block doubles, to at
            // least 4096 bytes, but never beyond wanted; setSize keeps what was already read.
            bytes.setSize (std::min (wanted, std::max<size_t> (got * 2, 4096)));
        }
        const auto r = in.read (static_cast<char*> (bytes.getData()) + got, (int) (bytes.getSize() - got));
        if (r <= 0)
            break;
        got += (size_t) r;
    }
    // A failed read ends the loop just as the end of the file does; only the stream's status tells
    // them apart, and without this test a partial file would be parsed.
    if (in.getStatus().failed())
    {
        result.status = Status::unreadable;
        return result;
    }
    if (got > limits.maxBytes)
    {
        result.status = Status::tooLarge;
        return result;
    }
    return readTree (bytes.getData(), got, limits);
}

SafeXml::Result SafeXml::readFile (const juce::File& file, const Limits& limits)
{
    auto tree = readTreeFile (file, limits);
    Result result;
    result.status = tree.status;
    if (tree)
        result.xml = tree.tree.createXml();
    return result;
}

// Copies tags and attributes and leaves text out; a text element at the top gives an invalid tree.
juce::ValueTree SafeXml::toValueTree (const juce::XmlElement& xml)
{
    if (xml.isTextElement())
        return {};

    auto copyAttributes = [] (const juce::XmlElement& from, juce::ValueTree& to)
    {
        for (int a = 0; a < from.getNumAttributes(); ++a)
            to.setProperty (from.getAttributeName (a), from.getAttributeValue (a), nullptr);
    };

    juce::ValueTree top (xml.getTagName());
    copyAttributes (xml, top);
    // Elements whose children are still to be copied, each with its counterpart. Taking the last
    // one first does not disturb the result, since all children of an element are appended in
    // order in one go.
    std::vector<std::pair<const juce::XmlElement*, juce::ValueTree>> work{ { &xml, top } };
    while (!work.empty())
    {
        // Moved out before pop_back, since a reference into the vector would dangle there.
        auto [element, tree] = std::move (work.back());
        work.pop_back();
        for (auto* child : element->getChildIterator())
        {
            if (child->isTextElement())
                continue;
            juce::ValueTree sub (child->getTagName());
            copyAttributes (*child, sub);
            tree.appendChild (sub, nullptr);
            work.emplace_back (child, sub);
        }
    }
    return top;
}

juce::String SafeXml::describe (Status status)
{
    switch (status)
    {
    case Status::ok:
        return "OK";
    case Status::missing:
        return "FILE NOT FOUND";
    case Status::unreadable:
        return "FILE NOT READABLE";
    case Status::tooLarge:
        return "TOO LARGE";
    case Status::badEncoding:
        return "NOT UTF-8 TEXT";
    case Status::controlCharacter:
        return "CONTROL CHARACTER";
    case Status::malformed:
        return "NOT XML";
    case Status::unsupported:
        return "UNSUPPORTED XML";
    case Status::tooDeep:
        return "NESTED TOO DEEP";
    case Status::tooManyElements:
        return "TOO MANY ELEMENTS";
    case Status::tooManyAttributes:
        return "TOO MANY ATTRIBUTES";
    }
    // Covers a value that is none of the enumerators.
    return "NOT XML";
}

//==============================================================================
std::optional<int> SafeXml::parseInteger (const juce::String& text)
{
    const auto raw = trimmedAscii (text);
    if (raw.empty())
        return std::nullopt;
    long long v = 0;
    const auto* end = raw.data() + raw.size();
    const auto [ptr, ec] = std::from_chars (raw.data(), end, v);
    // Tested before the range error, because from_chars moves past all the digits even when they
    // overflow: twenty nines saturate, but twenty nines followed by "x" are no integer. "1.5"
    // stops at the point and is refused too.
    if (ptr != end)
        return std::nullopt;
    // Too long even for long long, so v was not set and the sign in the text picks the bound.
    if (ec == std::errc::result_out_of_range)
        return raw[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (ec != std::errc())
        return std::nullopt;
    return saturated (v);
}

std::optional<double> SafeXml::parseNumber (const juce::String& text)
{
    const auto raw = trimmedAscii (text);
    if (raw.empty())
        return std::nullopt;
    double v = 0;
    const auto* end = raw.data() + raw.size();
    const auto [ptr, ec] = std::from_chars (raw.data(), end, v, std::chars_format::general);
    // from_chars accepts "inf" and "nan", hence the finite test. Unlike an integer, a number out
    // of range such as "1e999" is refused, not saturated.
    if (ec != std::errc() || ptr != end || !std::isfinite (v))
        return std::nullopt;
    return v;
}

// "12" is a number, "1.5" a broken one because it starts with a digit, and "abc" or empty text
// none at all.
SafeXml::NumberKind SafeXml::classifyInteger (const juce::String& text)
{
    if (parseInteger (text))
        return NumberKind::number;
    return looksNumeric (text) ? NumberKind::brokenNumber : NumberKind::notANumber;
}

SafeXml::NumberKind SafeXml::classifyNumber (const juce::String& text)
{
    if (parseNumber (text))
        return NumberKind::number;
    return looksNumeric (text) ? NumberKind::brokenNumber : NumberKind::notANumber;
}

// Text and held numbers differ for fractions: the string "2.7" gives nothing, the double 2.7 gives
// 2.
std::optional<int> SafeXml::toInteger (const juce::var& value)
{
    if (value.isString())
        return parseInteger (value.toString());
    if (value.isInt() || value.isBool())
        return (int) value;
    if (value.isInt64())
        return saturated ((juce::int64) value);
    if (value.isDouble())
    {
        const double d = value;
        if (!std::isfinite (d))
            return std::nullopt;
        // Clamped before the cast, because converting a double beyond the int range is undefined;
        // the cast then cuts the fraction towards zero.
        return (int) std::clamp (d, (double) std::numeric_limits<int>::min(),
                                 (double) std::numeric_limits<int>::max());
    }
    return std::nullopt;
}

std::optional<double> SafeXml::toNumber (const juce::var& value)
{
    if (value.isString())
        return parseNumber (value.toString());
    // Booleans become 0 or 1. A 64-bit integer above 2^53 may be rounded to a neighbouring double.
    if (value.isInt() || value.isBool() || value.isInt64())
        return (double) value;
    if (value.isDouble() && std::isfinite ((double) value))
        return (double) value;
    return std::nullopt;
}
} // namespace quor
