#include "io/FileName.h"

#include <gtest/gtest.h>

using quor::FileName;

namespace
{
const juce::File folder ("/tmp/qd-names/Presets");
const juce::String ext (".quormaster");

juce::String repeatedText (const char* utf8, int times)
{
    return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times);
}
} // namespace

TEST (FileName, EveryNameLandsDirectlyInTheFolderAndReadsBack)
{
    const juce::String fourByteClef = juce::String::fromUTF8 ("\xf0\x9d\x84\x9e");
    const struct
    {
        juce::String name, fileName;
    } rows[] = {
        { "Warm", "Warm.quormaster" },
        { "Mix A/B v1.2", "Mix A%2FB v1.2.quormaster" },
        { "Mix v1.2", "Mix v1.2.quormaster" },
        { "~", "%7E.quormaster" },
        { "~root", "%7Eroot.quormaster" },
        { "..", "%2E%2E.quormaster" },
        { ".hidden", "%2Ehidden.quormaster" },
        { "../../escape", "%2E.%2F..%2Fescape.quormaster" },
        { "a\\b:c*?\"<>|", "a%5Cb%3Ac%2A%3F%22%3C%3E%7C.quormaster" },
        { "100%", "100%25.quormaster" },
        { "Tab\there", "Tab%09here.quormaster" },
        { "End.", "End%2E.quormaster" },
        { juce::String::fromUTF8 ("K\xc3\xb6ln ~ Mix"),
          juce::String::fromUTF8 ("K\xc3\xb6ln ~ Mix.quormaster") },
        { fourByteClef, fourByteClef + ext },
    };
    for (const auto& row : rows)
    {
        const auto file = FileName::fileFor (folder, row.name, ext);
        ASSERT_TRUE (file.has_value()) << row.name;
        EXPECT_EQ (file->getParentDirectory(), folder) << row.name;
        EXPECT_EQ (file->getFileName(), row.fileName) << row.name;
        EXPECT_EQ (FileName::nameOf (*file), row.name) << row.name;
    }

    // Nothing to save.
    for (const char* name : { "", "   ", "\t" })
        EXPECT_FALSE (FileName::fileFor (folder, name, ext).has_value()) << name;
    EXPECT_FALSE (FileName::fileFor (juce::File(), "Warm", ext).has_value());
}

TEST (FileName, LongNamesAreCutToWhatTheFileSystemTakesAtACharacterBoundary)
{
    const struct
    {
        juce::String name;
        int keptCharacters;
    } rows[] = {
        // 120 four-byte characters: 480 bytes; 228 bytes are left beside the extension and the
        // temporary file's longer name.
        { repeatedText ("\xf0\x9d\x84\x9e", 120), 57 },
        { repeatedText ("x", 300), 228 },
        { repeatedText ("\xc3\xa9", 200), 114 },
        // Encoded characters take three bytes each.
        { repeatedText ("/", 100), 76 },
        { repeatedText ("x", 228), 228 },
    };
    for (const auto& row : rows)
    {
        const auto fitted = FileName::fit (row.name, ext);
        EXPECT_EQ (fitted.length(), row.keptCharacters) << row.name.substring (0, 4);
        EXPECT_TRUE (row.name.startsWith (fitted));
        const auto file = FileName::fileFor (folder, row.name, ext);
        ASSERT_TRUE (file.has_value());
        EXPECT_LE ((int) file->getFileName().getNumBytesAsUTF8(), FileName::maxBytes);
        EXPECT_EQ (FileName::nameOf (*file), fitted);
    }
    // A cut never leaves a blank at the end.
    const auto spaced = repeatedText ("x", 227) + " yz";
    EXPECT_EQ (FileName::fit (spaced, ext), repeatedText ("x", 227));
}

TEST (FileName, FilesNamedByHandOrBeforeKeepTheirBaseName)
{
    // Only a base name that is the encoded form of a name is decoded.
    for (const char* base : { "100% Loud", "Mix %41", ".hidden", "a%2", "%ZZ", "%C3" })
        EXPECT_EQ (FileName::nameOf (folder.getChildFile (juce::String (base) + ext)), base) << base;
    EXPECT_EQ (FileName::nameOf (folder.getChildFile ("Rock %2F Pop.quormaster")), "Rock / Pop");
}

TEST (FileName, TypedNameIsTheTextAsTyped)
{
    const struct
    {
        juce::String typed, name;
    } rows[] = {
        { "Mix A/B v1.2", "Mix A/B v1.2" },
        { "Mix v1.2", "Mix v1.2" },
        { "  My Mix.txt ", "My Mix" },
        { "warm.QUORMASTER", "warm" },
        { "Take.mp3", "Take" },
        { "Vol.II", "Vol.II" },
        { "a.b.c", "a.b" },
        { ".quormaster", "" },
        // Nothing is read as a path or as an encoded file name.
        { ".", "." },
        { "..", ".." },
        { "~", "~" },
        { "~/x", "~/x" },
        { "/abs/path", "/abs/path" },
        { "Rock %2F Pop", "Rock %2F Pop" },
        // Made valid text: a lone surrogate (ED BF BF) becomes U+FFFD.
        { juce::String (juce::CharPointer_UTF8 ("Mix \xed\xbf\xbf")),
          juce::String::fromUTF8 ("Mix \xef\xbf\xbd") },
    };
    for (const auto& row : rows)
        EXPECT_EQ (FileName::typedName (row.typed, ext), row.name) << row.typed;
}

TEST (FileName, EscapingIsOneToOne)
{
    // Each name its own file, and each file read back as its name: "%" is escaped as well, so a
    // typed "%2F" is no "/".
    const juce::String names[] = { "a/b", "a%2Fb", "a%252Fb", "100%", "100%25", "%", "%25" };
    juce::StringArray files;
    for (const auto& name : names)
    {
        const auto file = FileName::fileFor (folder, name, ext);
        ASSERT_TRUE (file.has_value()) << name;
        EXPECT_EQ (FileName::nameOf (*file), name);
        files.addIfNotAlreadyThere (file->getFileName());
    }
    EXPECT_EQ (files.size(), (int) std::size (names));
}
