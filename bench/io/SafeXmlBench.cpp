#include "io/SafeXml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
std::string repeated (const std::string& piece, size_t bytes)
{
    std::string s;
    s.reserve (bytes + piece.size());
    while (s.size() + piece.size() <= bytes)
        s += piece;
    return s;
}

// Inputs of about 4 MB (the file limit) in the shapes that once cost quadratic time or worse,
// and a realistic state. Accepted or refused, each must read in linear time.
std::string shape (int which)
{
    constexpr size_t size = 4 * 1024 * 1024 - 64;
    switch (which)
    {
    case 0: // one long attribute value with entities
        return "<a b=\"" + repeated ("x&amp;y&#233;", size) + "\"/>";
    case 1: // one long comment
        return "<a><!--" + repeated ("-x", size) + "--></a>";
    case 2: // the most elements, each with the most attributes it may carry, until 4 MB
    {
        std::string element = "<e";
        for (int k = 0; k < 64; ++k)
            element += " a" + std::to_string (k) + "=\"1\"";
        element += "/>";
        return "<r>" + repeated (element, size - 10) + "</r>";
    }
    case 3: // 64k attributes on the root (refused at the limit)
    {
        std::string s = "<r";
        for (int k = 0; s.size() < size; ++k)
            s += " a" + std::to_string (k) + "=\"1\"";
        return s + "/>";
    }
    case 4: // overlong '<' (refused as encoding)
        return repeated ("\xc0\xbc"
                         "a>",
                         size);
    default: // a state with every MIDI controller linked
    {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS program=\"3\">";
        for (int k = 0; k < 47; ++k)
            s += "<PARAM id=\"p" + std::to_string (k) + "\" value=\"38.30000686645508\"/>";
        s += "<MIDI_MAP>";
        for (int k = 0; k < 2048; ++k)
            s += "<LINK channel=\"" + std::to_string (k / 128 + 1) + "\" cc=\"" + std::to_string (k % 128) +
                 "\" param=\"limGain\"/>";
        return s + "</MIDI_MAP></PARAMS>";
    }
    }
}

void BM_SafeXmlRead (benchmark::State& state)
{
    const auto text = shape ((int) state.range (0));
    bool accepted = false;
    for (auto _ : state)
    {
        auto tree = quor::SafeXml::readTree (text.data(), text.size());
        accepted = tree.tree.isValid();
        benchmark::DoNotOptimize (tree);
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
    state.SetLabel (std::to_string (text.size() / 1024) + " KB, " + (accepted ? "accepted" : "refused"));
}

// Single tokens of 10 MB, read with the byte limit raised: some parsers rescan a token from its
// start each time more of it arrives.
void BM_SafeXmlLargeToken (benchmark::State& state)
{
    constexpr size_t size = 10 * 1024 * 1024;
    const std::string filler (size, 'x');
    const char* what = "";
    std::string text;
    switch (state.range (0))
    {
    case 0:
        what = "attribute value";
        text = "<a b=\"" + filler + "\"/>";
        break;
    case 1:
        what = "text";
        text = "<a>" + filler + "</a>";
        break;
    default:
        what = "name";
        text = "<a" + filler + "/>";
        break;
    }
    quor::XmlLimits limits;
    limits.maxBytes = 2 * size;
    bool accepted = false;
    for (auto _ : state)
    {
        auto tree = quor::SafeXml::readTree (text.data(), text.size(), limits);
        accepted = tree.tree.isValid();
        benchmark::DoNotOptimize (tree);
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
    state.SetLabel (std::string (what) + ", " + (accepted ? "accepted" : "refused"));
}
} // namespace

BENCHMARK (BM_SafeXmlRead)->DenseRange (0, 5)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SafeXmlLargeToken)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
