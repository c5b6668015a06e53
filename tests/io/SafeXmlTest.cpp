/*
 * Holds the XML reader to both sides of its contract: which input it refuses and with which
 * status, and which input it must still accept right up to its limits. Most cases are tables of
 * text that go through a small helper into the in-memory reader, while files, value trees and
 * number parsing have tests of their own. The limit cases are built from the default limits
 * instead of fixed numbers, so they follow when a limit changes. Refusals and acceptances come in
 * pairs one step apart, which catches a limit that is off by one.
 */
#include "io/SafeXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using quor::SafeXml;
using Status = SafeXml::Status;

// The size is passed along with the pointer, so a zero byte inside the text reaches the reader.
// Relying on the terminator would cut the "zero byte" case short after its first tag.
SafeXml::Result read (const std::string& text)
{
    return SafeXml::read (text.data(), text.size());
}

// The check is an EXPECT because a fatal ASSERT can only be used in a function returning void. The
// result is built from pointer and size, so decoded zero bytes would be kept.
std::string fromBase64 (const char* text)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (juce::Base64::convertFromBase64 (out, text));
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

// Expects a count of zero or more: the cast to an unsigned size comes before the product, so a
// negative count would ask for an enormous reserve. Zero gives an empty string.
std::string repeated (const std::string& piece, int times)
{
    std::string s;
    s.reserve (piece.size() * (size_t) times);
    for (int k = 0; k < times; ++k)
        s += piece;
    return s;
}

// Each attribute brings its own leading blank, so the result can follow an element name directly:
// a count of 2 gives ' a0="1" a1="1"'. The running number keeps the names distinct, otherwise the
// duplicate check would refuse the element before a count limit is reached. Different prefixes
// give elements names that do not overlap, which the case for distinct names needs: 200 each of x,
// y and z add up to 600.
std::string attributes (int count, const char* prefix = "a")
{
    std::string s;
    for (int k = 0; k < count; ++k)
        s += " " + std::string (prefix) + std::to_string (k) + "=\"1\"";
    return s;
}
} // namespace

// Each input pairs with the reason it is refused. Several are inputs that once hung, crashed or
// were misread: overlong UTF-8 that decodes to markup, unbounded nesting, duplicate attributes.
TEST (SafeXml, RefusesWhatIsNotPlainWellFormedXml)
{
    const quor::XmlLimits limits;
    const struct
    {
        const char* what;
        std::string text;
        // The exact reason matters as well as the refusal. Where two faults meet, the row fixes
        // which one wins: a control character followed by broken UTF-8 reports badEncoding, so the
        // encoding fault has priority even when it comes later in the text.
        Status status;
    } cases[] = {
        { "empty", "", Status::malformed },
        { "blanks only", " \r\n", Status::malformed },
        { "invalid UTF-8", "<a b=\"\xc3\x28\"/>", Status::badEncoding },
        { "overlong '<' (C0 BC) in a map file", fromBase64 ("PHI+IMC8P3BpID8+LTwvcj4="),
          Status::badEncoding },
        { "overlong '<' alone", fromBase64 ("wLwy"), Status::badEncoding },
        { "overlong three-byte form", "<a b=\"\xe0\x80\xbc\"/>", Status::badEncoding },
        { "encoded surrogate", "<a b=\"\xed\xa0\x80\"/>", Status::badEncoding },
        { "beyond Unicode", "<a b=\"\xf4\x90\x80\x80\"/>", Status::badEncoding },
        { "cut-off sequence at the end", "<a/>\xe2\x82", Status::badEncoding },
        { "zero byte", std::string ("<a>\0</a>", 8), Status::controlCharacter },
        { "control character", "<a b=\"\x01\"/>", Status::controlCharacter },
        { "raw non-character", "<a b=\"\xef\xbf\xbe\"/>", Status::controlCharacter },
        { "control character after broken UTF-8", "<a b=\"\x01\xc3\x28\"/>", Status::badEncoding },
        { "element name starting with a digit", "<a><1b/></a>", Status::malformed },
        { "non-ASCII element name", "<a><\xc3\xa9t\xc3\xa9/></a>", Status::malformed },
        { "gap before the element name", "<a>< b/></a>", Status::malformed },
        { "attribute name starting with a digit", "<a 1b=\"x\"/>", Status::malformed },
        { "non-ASCII attribute name", "<a \xc3\xa9=\"x\"/>", Status::malformed },
        { "unquoted attribute", "<a b=c/>", Status::malformed },
        { "attributes without a blank between", "<a b=\"1\"c=\"2\"/>", Status::malformed },
        { "duplicate attribute", "<a b=\"1\" c=\"2\" b=\"3\"/>", Status::malformed },
        { "raw < in an attribute", "<a b=\"<\"/>", Status::malformed },
        { "unterminated attribute", "<a b=\"1/>", Status::malformed },
        { "unknown entity", "<a b=\"&x;\"/>", Status::unsupported },
        { "entity in capitals", "<a b=\"&AMP;\"/>", Status::unsupported },
        { "malformed character reference", "<a b=\"&#1\"2;\"/>", Status::malformed },
        { "reference to character zero", "<a>&#0;</a>", Status::malformed },
        { "reference beyond Unicode", "<a>&#x110000;</a>", Status::malformed },
        { "reference with endless digits", "<a>&#" + repeated ("9", 100) + ";</a>", Status::malformed },
        { "reference to a surrogate", "<a>&#xD800;</a>", Status::malformed },
        { "document type declaration", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", Status::unsupported },
        { "instruction inside", "<r> <?pi ?>-</r>", Status::unsupported },
        { "unterminated comment", "<a><!-- </a>", Status::malformed },
        { "unclosed root", "<a><b/>", Status::malformed },
        { "mismatched end tag", "<a><b></a></b>", Status::malformed },
        { "two roots", "<a/><b/>", Status::malformed },
        { "text after the root", "<a/>x", Status::malformed },
        { "text before the root", "x<a/>", Status::malformed },
        { "one level too deep",
          repeated ("<a>", limits.maxDepth + 1) + repeated ("</a>", limits.maxDepth + 1), Status::tooDeep },
        { "nesting without end", repeated ("<a>", 300000), Status::tooDeep },
        { "one element too many", "<a>" + repeated ("<b/>", limits.maxElements) + "</a>",
          Status::tooManyElements },
        { "one attribute too many", "<a" + attributes (limits.maxAttributesPerElement + 1) + "/>",
          Status::tooManyAttributes },
        { "too many distinct names",
          "<a>" + repeated ("<b" + attributes (200, "x") + "/>", 1) + "<c" + attributes (200, "y") + "/><d" +
              attributes (200, "z") + "/></a>",
          Status::tooManyAttributes },
        // 1.2 MB of overlong '<' that once overflowed the stack of every reader.
        { "overlong markup repeated",
          repeated ("\xc0\xbc"
                    "a>",
                    300000),
          Status::badEncoding },
    };
    for (const auto& c : cases)
    {
        const auto result = read (c.text);
        // These are EXPECTs, so one failing row does not hide the rows after it.
        EXPECT_EQ (result.xml, nullptr) << c.what;
        EXPECT_EQ (result.status, c.status) << c.what;
    }
    // A null pointer is refused as malformed even when the size given with it is not zero.
    EXPECT_EQ (SafeXml::read (nullptr, 10).status, Status::malformed);
    // The text is four bytes long against a limit of three, and it is otherwise well formed, so
    // only the size can be the reason for the refusal.
    EXPECT_EQ (SafeXml::read ("<a/>", 4,
                              []
                              {
                                  quor::XmlLimits l;
                                  l.maxBytes = 3;
                                  return l;
                              }())
                   .status,
               Status::tooLarge);
}

TEST (SafeXml, ReadsWhatTheFrameworkWritesAndTheLargestAllowedShapes)
{
    juce::XmlElement root ("PARAMS");
    root.setAttribute (
        "presetName",
        juce::String::fromUTF8 ("Caf\xc3\xa9 <&> \"quoted\" 'single'\ttab\r\nline \xf0\x9f\x8e\xb9"));
    root.setAttribute ("program", 3);
    auto* child = root.createNewChildElement ("PARAM");
    child->setAttribute ("id", "width");
    child->setAttribute ("value", 142.5);
    root.createNewChildElement ("PAD")->createNewChildElement ("EMPTY");

    // The default format spreads elements over lines and the other one does not. The comparison
    // below includes child nodes, so the line breaks and indentation of the first format must not
    // come back as text elements.
    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
    {
        const auto text = root.toString (format);
        const auto parsed = SafeXml::read (text.toRawUTF8(), text.getNumBytesAsUTF8());
        ASSERT_EQ (parsed.status, Status::ok) << text;
        // The false means that the order of attributes counts too, not just their names and
        // values.
        EXPECT_TRUE (parsed.xml->isEquivalentTo (&root, false)) << text;
    }

    // These are the largest shapes still allowed, each one step below a refusal in the test above.
    // The root counts as an element, so maxElements - 1 children fill the limit exactly, while
    // maxElements children exceed it by one. The two long cases carry three million bytes of
    // content each and guard against a limit that would hit long values or comments.
    const quor::XmlLimits limits;
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        { "byte order mark, comments, character data and references",
          "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<!-- a -->\n<a><!-- note --><![CDATA[<x>]]>&#x41;&#66;&amp;>"
          "<b c='1' d = \"&lt;&gt;&quot;&apos;\"/></a>\n<!-- end -->\n" },
        { "deepest allowed", repeated ("<a>", limits.maxDepth) + repeated ("</a>", limits.maxDepth) },
        { "most elements", "<a>" + repeated ("<b/>", limits.maxElements - 1) + "</a>" },
        { "most attributes", "<a" + attributes (limits.maxAttributesPerElement) + "/>" },
        { "long value", "<a b=\"" + repeated ("x&amp;", 500000) + "\"/>" },
        { "long comment", "<a><!--" + repeated ("-", 3000000) + "--></a>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (read (c.text).status, Status::ok) << c.what;

    // Covers the hexadecimal, decimal and named forms in one value: x1F3B9 becomes the four bytes
    // F0 9F 8E B9, 233 becomes C3 A9, and lt becomes a plain '<' that is not taken for markup
    // again.
    const auto decoded = read ("<a b='x&#x1F3B9;&#233;&lt;'/>");
    ASSERT_TRUE (decoded);
    EXPECT_EQ (decoded.xml->getStringAttribute ("b"), juce::String::fromUTF8 ("x\xf0\x9f\x8e\xb9\xc3\xa9<"));
    // Siblings stay in document order even when a name repeats: the second b must come after c and
    // not be grouped with the first. Writing without header on a single line makes the result
    // comparable as one string.
    const auto ordered = read ("<a><b n='1'/><c n='2'><d/></c><b n='3'/></a>");
    ASSERT_TRUE (ordered);
    EXPECT_EQ (ordered.xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<a><b n=\"1\"/><c n=\"2\"><d/></c><b n=\"3\"/></a>");
}

// The framework writes every character outside printable ASCII as a reference, control
// characters and U+FFFE / U+FFFF included, which strict XML parsers refuse. A name holding one
// (pasted into a text field) must not make the system's own saved state or preset unreadable.
TEST (SafeXml, ReadsBackAnyCharacterTheFrameworkWrites)
{
    for (const juce::juce_wchar c : { 0x01, 0x08, 0x0b, 0x0c, 0x1f, 0x7f, 0x85, 0xfffe, 0xffff })
    {
        juce::XmlElement root ("PARAMS");
        // The character sits in the middle of the name, so losing it, or cutting the text off at
        // it, shows up in the comparison.
        const auto name = juce::String ("My ") + juce::String::charToString (c) + "Mix";
        root.setAttribute ("presetName", name);
        const auto text = root.toString();
        const auto parsed = SafeXml::read (text.toRawUTF8(), text.getNumBytesAsUTF8());
        ASSERT_EQ (parsed.status, Status::ok) << text;
        EXPECT_EQ (parsed.xml->getStringAttribute ("presetName"), name) << text;
    }
}

TEST (SafeXml, ValueTreeKeepsStructureAndDropsText)
{
    // A value tree has properties and children but no place for text, so "loose" and "in" have to
    // vanish without becoming children. That is why the counts below are 2 for the root and 1 for
    // the first PARAM.
    const std::string text =
        "<PARAMS program=\"2\">loose<PARAM id=\"w\" value=\"1\">in<X y=\"z\"/></PARAM><PAD/></PARAMS>";
    const auto result = SafeXml::readTree (text.data(), text.size());
    ASSERT_EQ (result.status, Status::ok);
    const auto& tree = result.tree;
    EXPECT_TRUE (tree.hasType ("PARAMS"));
    EXPECT_EQ (tree["program"].toString(), "2");
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0)["id"].toString(), "w");
    ASSERT_EQ (tree.getChild (0).getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getChild (0)["y"].toString(), "z");
    EXPECT_TRUE (tree.getChild (1).hasType ("PAD"));
}

TEST (SafeXml, FilesAreReadWithinTheirLimit)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("safexml-test");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());

    const auto good = folder.getChildFile ("good.xml");
    ASSERT_TRUE (good.replaceWithText ("<a b=\"1\"/>"));
    EXPECT_EQ (SafeXml::readFile (good).status, Status::ok);
    EXPECT_EQ (SafeXml::readTreeFile (good).tree["b"].toString(), "1");

    // The inner scope closes the stream before the file is read, so everything has been written
    // out by then.
    const auto big = folder.getChildFile ("big.xml");
    {
        juce::FileOutputStream out (big);
        out.writeText ("<a b=\"1\"/><!--", false, false, nullptr);
        // The filler alone is as long as the limit, so the markup around it takes the file over.
        // It sits in a closed comment, which keeps the document well formed and leaves size as the
        // only ground for refusal.
        out.writeRepeatedByte ('x', quor::XmlLimits().maxBytes);
        out.writeText ("-->", false, false, nullptr);
    }
    EXPECT_EQ (SafeXml::readFile (big).status, Status::tooLarge);

    EXPECT_EQ (SafeXml::readFile (folder.getChildFile ("missing.xml")).status, Status::missing);
    // A folder exists, so it is reported as unreadable and not as missing.
    EXPECT_EQ (SafeXml::readFile (folder).status, Status::unreadable);
    EXPECT_EQ (SafeXml::describe (Status::tooLarge), "TOO LARGE");
    folder.deleteRecursively();
}

TEST (SafeXml, NumbersAreReadStrictly)
{
    // Whole numbers outside the range of int are clamped to these bounds instead of being refused:
    // 123456789012 reads as maxInt.
    constexpr int maxInt = std::numeric_limits<int>::max(), minInt = std::numeric_limits<int>::min();
    const struct
    {
        const char* text;
        // Empty where the text is no plain whole number: "1e-5" and "38.30000686645508" have a
        // number but no integer.
        std::optional<int> integer;
        std::optional<double> number;
        // brokenNumber is for text that looks like a number but cannot be used as one, such as
        // "12abc" or the overflowing "1e999"; notANumber is for plain words and empty text. Both
        // parse to nothing, so a caller that wants to tell them apart has to classify.
        SafeXml::NumberKind kind; // as a number
    } cases[] = {
        { "42", 42, 42.0, SafeXml::NumberKind::number },
        { " -7 ", -7, -7.0, SafeXml::NumberKind::number },
        { "+3", 3, 3.0, SafeXml::NumberKind::number },
        { "123456789012", maxInt, 123456789012.0, SafeXml::NumberKind::number },
        { "-99999999999999999999999", minInt, -1.0e23, SafeXml::NumberKind::number },
        { "38.30000686645508", std::nullopt, 38.30000686645508, SafeXml::NumberKind::number },
        { "1e-5", std::nullopt, 1.0e-5, SafeXml::NumberKind::number },
        { ".5", std::nullopt, 0.5, SafeXml::NumberKind::number },
        { "1e4294967297", std::nullopt, std::nullopt, SafeXml::NumberKind::brokenNumber },
        { "1e999", std::nullopt, std::nullopt, SafeXml::NumberKind::brokenNumber },
        { "nan", std::nullopt, std::nullopt, SafeXml::NumberKind::brokenNumber },
        { "-Infinity", std::nullopt, std::nullopt, SafeXml::NumberKind::brokenNumber },
        { "12abc", std::nullopt, std::nullopt, SafeXml::NumberKind::brokenNumber },
        { "0x10", std::nullopt, std::nullopt, SafeXml::NumberKind::brokenNumber },
        { "+-1", std::nullopt, std::nullopt, SafeXml::NumberKind::brokenNumber },
        { "1 2", std::nullopt, std::nullopt, SafeXml::NumberKind::brokenNumber },
        { "", std::nullopt, std::nullopt, SafeXml::NumberKind::notANumber },
        { "abc", std::nullopt, std::nullopt, SafeXml::NumberKind::notANumber },
        { "lowCut", std::nullopt, std::nullopt, SafeXml::NumberKind::notANumber },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (SafeXml::parseInteger (c.text), c.integer) << c.text;
        // Exact comparison works even for the long row of nines, because it rounds to the same
        // double as 1.0e23.
        EXPECT_EQ (SafeXml::parseNumber (c.text), c.number) << c.text;
        EXPECT_EQ (SafeXml::classifyNumber (c.text), c.kind) << c.text;
    }
    // The same "1.5" would count as a number for classifyNumber, so the kind depends on which type
    // is wanted.
    EXPECT_EQ (SafeXml::classifyInteger ("1.5"), SafeXml::NumberKind::brokenNumber);
    EXPECT_EQ (SafeXml::classifyInteger ("abc"), SafeXml::NumberKind::notANumber);

    // Property values: numbers by value, text strictly.
    EXPECT_EQ (SafeXml::toInteger (juce::var (5)), 5);
    // The cast applies before the shift, so the value is 2 to the power of 40 in 64 bits. Shifting
    // a plain int that far would be undefined.
    EXPECT_EQ (SafeXml::toInteger (juce::var ((juce::int64) 1 << 40)), maxInt);
    EXPECT_EQ (SafeXml::toInteger (juce::var (-1.0e300)), minInt);
    // Clamping needs a direction, and NaN has none, so it gives no integer, while the huge
    // negative value above does.
    EXPECT_EQ (SafeXml::toInteger (juce::var (std::nan (""))), std::nullopt);
    EXPECT_EQ (SafeXml::toInteger (juce::var ("9")), 9);
    EXPECT_EQ (SafeXml::toInteger (juce::var()), std::nullopt);
    EXPECT_EQ (SafeXml::toNumber (juce::var (std::numeric_limits<double>::infinity())), std::nullopt);
    EXPECT_EQ (SafeXml::toNumber (juce::var ("2.5")), 2.5);
    // A bool counts as a number here, with true as 1.
    EXPECT_EQ (SafeXml::toNumber (juce::var (true)), 1.0);
}
