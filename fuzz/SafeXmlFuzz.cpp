// The reader itself: whatever it accepts is within its limits and reads back the same after the
// framework writes it out; its strict number readers give finite values only.
#include "io/SafeXml.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
void check (bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf (stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

int depthOf (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> work{ { &root, 1 } };
    while (!work.empty())
    {
        auto [e, d] = work.back();
        work.pop_back();
        deepest = std::max (deepest, d);
        for (auto* c : e->getChildIterator())
            work.emplace_back (c, d + 1);
    }
    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const quor::XmlLimits limits;
    const auto result = quor::SafeXml::read (data, size, limits);
    check ((result.status == quor::SafeXml::Status::ok) == (result.xml != nullptr),
           "status and result disagree");

    if (result.xml != nullptr)
    {
        check (depthOf (*result.xml) <= limits.maxDepth, "accepted beyond the depth limit");
        const auto text = result.xml->toString();
        const auto again = quor::SafeXml::read (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
        check (again.xml != nullptr, "the framework's writing of an accepted document was refused");
        check (again.xml->isEquivalentTo (result.xml.get(), false),
               "an accepted document read back differently");
        const auto tree = quor::SafeXml::toValueTree (*result.xml);
        check (tree.isValid() && tree.getType().toString() == result.xml->getTagName(), "tree differs");
    }

    // The number readers on the first bytes, when they are ASCII text.
    std::string ascii;
    for (size_t k = 0; k < std::min<size_t> (size, 64) && data[k] > 0 && data[k] < 0x80; ++k)
        ascii += (char) data[k];
    const juce::String asText (ascii);
    if (const auto n = quor::SafeXml::parseNumber (asText))
        check (std::isfinite (*n), "a non-finite number was read");
    if (quor::SafeXml::parseInteger (asText))
        check (quor::SafeXml::classifyInteger (asText) == quor::SafeXml::NumberKind::number,
               "integer kinds disagree");

    // Interned names would pile up across millions of inputs.
    juce::StringPool::getGlobalPool().garbageCollect();
    return 0;
}
