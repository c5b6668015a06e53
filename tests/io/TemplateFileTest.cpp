/*
 * Covers the whole life of a module's template file: writing it from the processor's parameters,
 * reading it back as pairs of id and value, refusing damaged input, and listing a folder. The
 * fixture supplies the processor and a product folder, and the files go into a scratch folder
 * below it. Reading is lenient about the shape of the document but strict about numbers, and
 * several tests mark where that border runs.
 */
#include "io/TemplateFile.h"

#include "tests/engine/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using quor::master::PairList;
using quor::master::ui::TemplateFile;
namespace qm = quor::master;

namespace
{
class TemplateFileTest : public ProcessorFixture
{
protected:
    juce::File folder() const { return productFolder().getChildFile ("scratch"); }

    // The name may contain a subfolder, as in "inner/e.quormastertpl", because the parent
    // directory is created first. Calls that leave the name out share one file, so each replaces
    // the text of the one before and must be read before the next call.
    juce::File fileWith (const juce::String& text, const juce::String& name = "t.quormastertpl")
    {
        auto f = folder().getChildFile (name);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText (text, false, false, "\n"));
        return f;
    }
};

// Joins the pairs in their order, for example "a=1 b=2", so one comparison covers ids, values,
// order and count. An empty id leaves a bare "=-20", and no pairs give an empty string.
juce::String pairsText (const PairList& pairs)
{
    juce::StringArray lines;
    for (const auto& [id, v] : pairs)
        lines.add (id + "=" + juce::String (v));
    return lines.joinIntoString (" ");
}
} // namespace

TEST_F (TemplateFileTest, WritesTheExactFormat)
{
    set ("stereoOn", 0.0f);
    set ("width", 142.0f);
    set ("bassMono", 120.0f);
    // Nothing here creates "Sub folder", so write has to create it.
    const auto file = folder().getChildFile ("Sub folder/wide.quormastertpl");

    ASSERT_TRUE (TemplateFile::write (file, qm::STEREO, processor->apvts));

    // The whole text is compared, so a change in line endings, indentation or number style fails
    // here even if the file could still be read back.
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                        "\r\n"
                                        "<QUORMASTER_TEMPLATE module=\"STEREO\">\r\n"
                                        "  <PARAM id=\"stereoOn\" value=\"0.0\"/>\r\n"
                                        "  <PARAM id=\"width\" value=\"142.0\"/>\r\n"
                                        "  <PARAM id=\"bassMono\" value=\"120.0\"/>\r\n"
                                        "</QUORMASTER_TEMPLATE>\r\n");
}

TEST_F (TemplateFileTest, EveryModuleWritesItsParametersInOrderAndReadsBackBitForBit)
{
    setNonDefaults(); // skewed ranges and values that are no short decimals
    set ("lowGain", -7.3f);
    set ("limCeiling", -0.3f);

    for (int m = 0; m < 6; ++m)
    {
        const auto module = (qm::Module) m;
        const auto file = folder().getChildFile (juce::String (m) + ".quormastertpl");
        ASSERT_TRUE (TemplateFile::write (file, module, processor->apvts));

        // Parsed with the framework's own parser, so the root's attributes are checked
        // independently of TemplateFile::read, which returns only pairs.
        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("module"), qm::moduleLabel (module));
        EXPECT_EQ (xml->getNumAttributes(), 1);

        const auto pairs = TemplateFile::read (file);
        ASSERT_TRUE (pairs.has_value());
        const auto& ids = qm::getModuleParams (module);
        // Fatal, because the loop below indexes the pairs by position.
        ASSERT_EQ (pairs->size(), (size_t) ids.size()) << m;
        for (int i = 0; i < ids.size(); ++i)
        {
            EXPECT_EQ ((*pairs)[(size_t) i].first, ids[i]);
            EXPECT_EQ ((*pairs)[(size_t) i].second, value (ids[i])) << ids[i]; // exact, not near
        }
    }
    // Uses the file the last round of the loop left behind. A failed ASSERT in the loop ends the
    // test, so the optional holds a value when this is reached.
    const auto limiter = TemplateFile::read (folder().getChildFile ("5.quormastertpl"));
    EXPECT_EQ (pairsText (*limiter).upToFirstOccurrenceOf (" ", false, false), "limOn=1");
    EXPECT_EQ (limiter->back().first, "targetLufs");
    EXPECT_EQ (limiter->size(), 5u);
}

TEST_F (TemplateFileTest, ReadsParamsWhateverTheRootAndTheCaseOfTheTag)
{
    // Only direct children of the root count, which is why "nested" inside d yields no pair.
    const struct
    {
        const char* body;
        const char* pairs;
    } cases[] = {
        { "<QUORMASTER_TEMPLATE module=\"EQ\"><PARAM id=\"lowGain\" value=\"3.5\"/></QUORMASTER_TEMPLATE>",
          "lowGain=3.5" },
        // Tag case, other roots, other children and attributes do not matter.
        { "<X module=\"GLUE\"><param id=\"a\" value=\"1\"/><Param id=\"b\" value=\"2\" x=\"y\"/>"
          "<OTHER id=\"c\" value=\"3\"/><PARAM id=\"d\" value=\"4\"><PARAM id=\"nested\" "
          "value=\"5\"/></PARAM></X>",
          "a=1 b=2 d=4" },
        // Numbers are read whole (blanks around them allowed); plain text is no value, so its
        // parameter goes to its default; no id is empty.
        { "<T><PARAM id=\"a\" value=\" 12.5 \"/><PARAM id=\"b\" value=\"loud\"/><PARAM value=\"-2e1\"/>"
          "<PARAM id=\"c\" value=\"\"/></T>",
          "a=12.5 =-20" },
        // Without a value the parameter gets no pair, so it goes to its default.
        { "<T><PARAM id=\"a\"/><PARAM id=\"b\" value=\"1\"/></T>", "b=1" },
        { "<T/>", "" },
    };
    for (const auto& c : cases)
    {
        const auto pairs =
            TemplateFile::read (fileWith (juce::String ("<?xml version=\"1.0\"?>\n") + c.body));
        ASSERT_TRUE (pairs.has_value()) << c.body;
        EXPECT_EQ (pairsText (*pairs), c.pairs) << c.body;
    }
}

TEST_F (TemplateFileTest, RefusesWhatCannotBeReadParsedOrHeld)
{
    // One broken number refuses the whole file: the rows with a good "a" before a bad "b" must not
    // return just the good pair. Compare "loud" in the test above, which is plain text and merely
    // skipped, with "3dB" here, which starts as a number and is refused.
    const char* const bodies[] = {
        "not xml at all",
        "<T><PARAM id=\"a\" value=\"1\"></T>",
        "<T><PARAM id=\"a\" value=\"1\"/><PARAM id=\"b\" value=\"nan\"/></T>",
        "<T><PARAM id=\"a\" value=\"inf\"/></T>",
        "<T><PARAM id=\"a\" value=\"-1e39\"/></T>", // finite as a double, not as a float
        // Broken numbers: a long exponent (undefined for the framework's conversion), trailing text.
        "<T><PARAM id=\"lowCut\" value=\"1e4294967297\"/></T>",
        "<T><PARAM id=\"width\" value=\"142.kkk0\"/></T>",
        "<T><PARAM id=\"lowGain\" value=\"3dB\"/></T>",
        "<T><PARAM id=\"a\" value=\"1\"/><PARAM id=\"b\" value=\"-.\"/></T>",
        "<!DOCTYPE T [<!ENTITY e \"1\">]><T><PARAM id=\"a\" value=\"&e;\"/></T>",
        "",
    };
    for (auto* body : bodies)
        EXPECT_FALSE (TemplateFile::read (fileWith (body)).has_value()) << body;

    EXPECT_FALSE (TemplateFile::read (folder().getChildFile ("missing.quormastertpl")).has_value());
    EXPECT_FALSE (TemplateFile::read (folder()).has_value()); // a folder
}

TEST_F (TemplateFileTest, SizeLimitIsOneMebibyte)
{
    // A valid document padded with white space inside the root up to the size wanted.
    auto padded = [this] (juce::int64 size)
    {
        const juce::String head = "<T><PARAM id=\"a\" value=\"2\"/>", tail = "</T>";
        // Lengths count characters, which equal bytes because the text is pure ASCII. At the limit
        // that is 1048576 - 28 - 4 = 1048544 blanks.
        const auto pad = (int) size - head.length() - tail.length();
        return fileWith (head + juce::String::repeatedString (" ", pad) + tail);
    };
    const auto atLimit = padded (TemplateFile::maxBytes);
    ASSERT_EQ (atLimit.getSize(), 1024 * 1024);
    // The fallback to an empty list turns a refusal into a failed comparison instead of access to
    // an empty optional.
    EXPECT_EQ (pairsText (TemplateFile::read (atLimit).value_or (PairList())), "a=2");
    EXPECT_FALSE (TemplateFile::read (padded (TemplateFile::maxBytes + 1)).has_value());
}

TEST_F (TemplateFileTest, ListHoldsTemplateFilesDirectlyInTheFolderUpToTheLimit)
{
    fileWith ("<T/>", "a.quormastertpl");
    fileWith ("<T/>", "b.quormastertpl");
    fileWith ("<T/>", "c.quormaster");
    fileWith ("<T/>", "d.txt");
    fileWith ("<T/>", "inner/e.quormastertpl");
    folder().getChildFile ("f.quormastertpl").createDirectory(); // a folder named like one

    juce::StringArray names;
    for (const auto& f : TemplateFile::list (folder()))
        names.add (f.getFileName());
    // Sorted so that the test does not depend on the order in which the folder is listed.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (" "), "a.quormastertpl b.quormastertpl");

    EXPECT_TRUE (TemplateFile::list (folder().getChildFile ("none")).isEmpty());

    // Creating the file also creates the "many" folder.
    for (int i = 0; i < TemplateFile::maxListed + 5; ++i)
        ASSERT_TRUE (folder().getChildFile ("many/" + juce::String (i) + ".quormastertpl").create().wasOk());
    // The literal 500 pins the limit itself; which files are left out is not checked.
    EXPECT_EQ (TemplateFile::list (folder().getChildFile ("many")).size(), 500);
}
