#include "io/XmlBudget.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using quor::SafeXml;
using quor::XmlBudget;

std::unique_ptr<juce::XmlElement> budgetXml (const std::string& text)
{
    auto xml = SafeXml::read (text.data(), text.size()).xml;
    EXPECT_NE (xml, nullptr) << text.substr (0, 60);
    return xml;
}

std::string nestedXml (int depth)
{
    std::string s;
    for (int k = 0; k < depth; ++k)
        s += "<n>";
    for (int k = 0; k < depth; ++k)
        s += "</n>";
    return s;
}
} // namespace

// The budget agrees with the reader on every limit: a child it takes makes a written document
// the reader accepts, and one it turns down makes a document the reader refuses.
TEST (XmlBudget, TakesExactlyWhatTheWrittenDocumentReadsBackWith)
{
    quor::XmlLimits small;
    small.maxBytes = 400;
    small.maxDepth = 6;
    small.maxElements = 8;
    small.maxAttributesPerElement = 3;
    small.maxDistinctNames = 6;

    const struct
    {
        const char* what;
        std::vector<std::string> children;
        bool lastFits;
    } cases[] = {
        { "deepest child", { nestedXml (5) }, true },
        { "one level too deep", { nestedXml (6) }, false },
        { "elements up to the limit", { "<a/>", "<a><a/></a>", "<a><a/><a/><a/></a>" }, true },
        { "one element too many", { "<a/>", "<a><a/></a>", "<a><a/><a/><a/><a/></a>" }, false },
        { "attributes up to the limit", { "<a b='1' c='2' d='3'/>" }, true },
        { "one attribute too many", { "<a b='1' c='2' d='3' e='4'/>" }, false },
        { "names up to the limit", { "<a b='1'/>", "<c d='1' e='1'/>" }, true },
        { "one name too many", { "<a b='1'/>", "<c d='1' e='1' f='1'/>" }, false },
        // One byte each read, six and four bytes each written.
        { "escapes within the size", { "<a v='" + std::string (50, '"') + "'/>" }, true },
        { "escapes beyond the size",
          { "<a v='" + std::string (50, '"') + "'/>", "<a v='" + std::string (30, '>') + "'/>" },
          false },
    };
    for (const auto& c : cases)
    {
        XmlBudget budget (small, "R");
        juce::XmlElement doc ("R");
        bool last = true;
        for (const auto& text : c.children)
        {
            auto child = budgetXml (text);
            ASSERT_NE (child, nullptr) << c.what;
            last = budget.add (*child);
            doc.addChildElement (child.release());
        }
        EXPECT_EQ (last, c.lastFits) << c.what;
        const auto written = doc.toString (XmlBudget::format());
        EXPECT_EQ (SafeXml::read (written.toRawUTF8(), written.getNumBytesAsUTF8(), small).status ==
                       SafeXml::Status::ok,
                   c.lastFits)
            << c.what;
        if (c.lastFits)
            EXPECT_EQ (budget.bytes(), written.getNumBytesAsUTF8()) << c.what;
    }

    // Text a character reference cannot carry, which the framework writes as one all the same.
    juce::XmlElement surrogate ("a");
    surrogate.setAttribute ("v", juce::String (juce::CharPointer_UTF8 ("x\xed\xbf\xbf")));
    EXPECT_FALSE (XmlBudget (small, "R").add (surrogate));
}

// A child turned down spends nothing: a smaller one still fits after it.
TEST (XmlBudget, ATurnedDownChildSpendsNothing)
{
    quor::XmlLimits small;
    small.maxBytes = 200;
    XmlBudget budget (small, "R");
    const auto large = budgetXml ("<a v='" + std::string (200, 'x') + "'/>");
    const auto fitting = budgetXml ("<a v='" + std::string (100, 'x') + "'/>");
    const auto before = budget.bytes();
    EXPECT_FALSE (budget.add (*large));
    EXPECT_EQ (budget.bytes(), before);
    EXPECT_TRUE (budget.add (*fitting));
}
