#include "engine/SafeXml.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return quor::SafeXml::parse (text.data(), text.size());
}
} // namespace

// Each refused text is one the framework's parser asserts on, loops on, recurses on without
// bound, or reads through a document type declaration.
TEST (SafeXml, RefusesTextTheParserCannotTakeSafely)
{
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        { "empty", "" },
        { "invalid UTF-8", "<a b=\"\xc3\x28\"/>" },
        { "zero byte", std::string ("<a>\0</a>", 8) },
        { "element name starting with a digit", "<a><1b/></a>" },
        { "element name starting with a dash", "<a><-b/></a>" },
        { "non-ASCII element name", "<a><\xc3\xa9t\xc3\xa9/></a>" },
        { "gap before the element name", "<a>< b/></a>" },
        { "attribute name starting with a digit", "<a 1b=\"x\"/>" },
        { "non-ASCII attribute name", "<a \xc3\xa9=\"x\"/>" },
        { "unquoted attribute", "<a><b c=d/><1e/></a>" },
        { "raw < in an attribute", "<a b=\"<\"/>" },
        { "unknown entity", "<a b=\"&x;\"/>" },
        { "entity that swallows the quote", "<a b=\"&x\"/><!-- ;\" ><1bad/> -->" },
        { "malformed character reference", "<a b=\"&#1\"2;\"/>" },
        { "reference to character zero", "<a>&#0;</a>" },
        { "reference beyond Unicode", "<a>&#x110000;</a>" },
        { "reference to a surrogate", "<a>&#xD800;</a>" },
        { "document type declaration", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>" },
        { "instruction after text", "<r> <?pi ?>-</r>" },
        { "unterminated comment", "<a><!-- </a>" },
        { "too many elements",
          std::string ("<a>") +
              juce::String::repeatedString ("<b/>", quor::SafeXml::maxElements).toStdString() + "</a>" },
        { "nesting without end", juce::String::repeatedString ("<a>", 200000).toStdString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parse (c.text), nullptr) << c.what;
}

TEST (SafeXml, TakesWhatTheFrameworkWrites)
{
    juce::XmlElement root ("PARAMS");
    root.setAttribute ("presetName", juce::String::fromUTF8 ("Caf\xc3\xa9 <&> \"quoted\" 'single'\ttab"));
    root.setAttribute ("program", 3);
    auto* child = root.createNewChildElement ("PARAM");
    child->setAttribute ("id", "width");
    child->setAttribute ("value", 142.5);

    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
    {
        const auto text = root.toString (format);
        const auto parsed = quor::SafeXml::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
        ASSERT_NE (parsed, nullptr) << text;
        EXPECT_TRUE (parsed->isEquivalentTo (&root, false)) << text;
    }

    // A byte order mark, comments, character data and the largest allowed tree are fine too.
    const std::string bom = "\xef\xbb\xbf<a><!-- note --><![CDATA[x]]>&#x41;&#66;&amp;&LT;<b c='1'/></a>";
    EXPECT_NE (parse (bom), nullptr);
    const auto deepest = juce::String::repeatedString ("<a>", quor::SafeXml::maxElements) +
                         juce::String::repeatedString ("</a>", quor::SafeXml::maxElements);
    EXPECT_NE (parse (deepest.toStdString()), nullptr);
}

TEST (SafeXml, ValueTreeDropsTextContent)
{
    const auto xml =
        parse ("<PARAMS program=\"2\">loose text<PARAM id=\"width\" value=\"1\">inner</PARAM></PARAMS>");
    ASSERT_NE (xml, nullptr);
    const auto tree = quor::SafeXml::toValueTree (*xml);
    EXPECT_TRUE (tree.hasType ("PARAMS"));
    EXPECT_EQ (tree["program"].toString(), "2");
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0)["id"].toString(), "width");
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 0);
}

TEST (SafeXml, FilesAreReadWithinTheirLimit)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("safexml-test");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());

    const auto good = folder.getChildFile ("good.xml");
    ASSERT_TRUE (good.replaceWithText ("<a b=\"1\"/>"));
    EXPECT_NE (quor::SafeXml::parseFile (good), nullptr);

    const auto big = folder.getChildFile ("big.xml");
    juce::FileOutputStream out (big);
    out.writeText ("<a b=\"1\"/><!--", false, false, nullptr);
    out.write (juce::String::repeatedString ("x", (int) quor::SafeXml::maxFileBytes).toRawUTF8(),
               (size_t) quor::SafeXml::maxFileBytes);
    out.writeText ("-->", false, false, nullptr);
    out.flush();
    EXPECT_EQ (quor::SafeXml::parseFile (big), nullptr);

    EXPECT_EQ (quor::SafeXml::parseFile (folder.getChildFile ("missing.xml")), nullptr);
    EXPECT_EQ (quor::SafeXml::parseFile (folder), nullptr);
    folder.deleteRecursively();
}
