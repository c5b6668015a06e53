/*
 * Checks how names become text that can be shown and saved: broken UTF-8 and non-characters turn
 * into U+FFFD, upper case works beyond ASCII, and a file name on disk comes out repaired in the
 * same way. The first test also sends the repaired text through the framework's XML writer and the
 * guarded reader, so both sides have to agree on what valid text is. The last test works on real
 * files in the temporary directory.
 */
#include "io/NameText.h"

#include "io/FileName.h"
#include "io/SafeXml.h"

#include <gtest/gtest.h>

using quor::NameText;

namespace
{
juce::String rawBytes (const char* bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes));
}
} // namespace

TEST (NameText, BytesThatAreNoTextBecomeTheReplacementCharacter)
{
    // One replacement stands for one broken sequence, not for one byte: C0 AF is two bytes but
    // gives a single U+FFFD, while 80 80 is two stray bytes and gives two. In the cut-off row E2
    // 82 becomes one U+FFFD, and the blank and x after it survive.
    const struct
    {
        const char* raw;
        const char* valid;
    } rows[] = {
        { "Warm", "Warm" },
        { "K\xc3\xb6ln \xf0\x9d\x84\x9e", "K\xc3\xb6ln \xf0\x9d\x84\x9e" },
        { "Tab\there", "Tab\there" },           // control characters stay: they are written as references
        { "\xef\xbf\xbd", "\xef\xbf\xbd" },     // U+FFFD itself
        { "\xed\xbf\xbf", "\xef\xbf\xbd" },     // a lone surrogate, one character
        { "a\xed\xa0\x80z", "a\xef\xbf\xbdz" }, // a high one
        { "Mix \xff", "Mix \xef\xbf\xbd" },     // a byte no sequence starts with
        { "\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd" },
        { "\xc0\xaf", "\xef\xbf\xbd" },                             // overlong "/"
        { "\xe2\x82 x", "\xef\xbf\xbd x" },                         // cut short
        { "\xf4\x90\x80\x80", "\xef\xbf\xbd" },                     // above U+10FFFF
        { "\xef\xbf\xbe\xef\xbf\xbf", "\xef\xbf\xbd\xef\xbf\xbd" }, // U+FFFE, U+FFFF
    };
    for (const auto& row : rows)
    {
        const auto valid = NameText::valid (rawBytes (row.raw));
        EXPECT_EQ (valid, juce::String::fromUTF8 (row.valid)) << row.raw;
        // What the framework writes of it, the guarded reader takes back unchanged.
        juce::XmlElement e ("PARAMS");
        e.setAttribute ("presetName", valid);
        const auto text = e.toString();
        const auto back = quor::SafeXml::readTree (text.toRawUTF8(), text.getNumBytesAsUTF8());
        ASSERT_TRUE (back) << row.raw;
        EXPECT_EQ (back.tree["presetName"].toString(), valid) << row.raw;
    }
}

// An upper case limited to ASCII would pass the first row and fail at the second, where C3 A9 has
// to become C3 89.
TEST (NameText, UpperCaseInEveryScript)
{
    const struct
    {
        const char* name;
        const char* upper;
    } rows[] = {
        { "my pad", "MY PAD" },
        { "caf\xc3\xa9", "CAF\xc3\x89" },
        { "\xce\xb1\xce\xb2", "\xce\x91\xce\x92" },                                 // Greek
        { "\xd0\xbc\xd0\xb8\xd0\xba\xd1\x81", "\xd0\x9c\xd0\x98\xd0\x9a\xd0\xa1" }, // Cyrillic
        { "\xe9\x9f\xb3 1", "\xe9\x9f\xb3 1" },                                     // no case
    };
    for (const auto& row : rows)
        EXPECT_EQ (NameText::upper (juce::String::fromUTF8 (row.name)), juce::String::fromUTF8 (row.upper))
            << row.name;
}

TEST (NameText, AFileNamedWithBytesThatAreNoTextIsListedAsValidText)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("qd-name-text");
    // A run stopped by an ASSERT skips the clean-up at the end, and a file left behind could break
    // the count of one below.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const std::string path = folder.getFullPathName().toStdString() + "/\xed\xbf\xbf.quormaster";
    ASSERT_TRUE (juce::File (juce::CharPointer_UTF8 (path.c_str())).replaceWithText ("x"));

    const auto listed = folder.findChildFiles (juce::File::findFiles, false, "*.quormaster");
    ASSERT_EQ (listed.size(), 1);
    EXPECT_EQ (quor::FileName::nameOf (listed[0]), juce::String::fromUTF8 ("\xef\xbf\xbd"));
    // The file itself stays reachable under its own bytes.
    EXPECT_EQ (listed[0].loadFileAsString(), "x");
    folder.deleteRecursively();
}
