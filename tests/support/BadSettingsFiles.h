#pragma once

#include <string>

// Settings files the framework's own parser cannot survive, for the tests of every reader of the
// properties form.
namespace qdtest::badsettings
{
// A processing instruction inside the root: the framework's parser never returned (34 bytes).
inline std::string instructionInRoot()
{
    return "<PROPERTIES><?xml ?>x</PROPERTIES>";
}

// Deeper than the framework's recursive parser has stack for.
inline std::string deeplyNested()
{
    std::string deep = "<PROPERTIES>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    return deep + "</PROPERTIES>";
}

// The framework's header parser reads past the end of its buffer on these 228 bytes.
inline std::string headerOverread()
{
    return "<?x\xdal " + std::string (115, 'n') +
           "=\"1?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS program=\"3\" factory=\"77\" "
           "presetName=\"\xff\xff\xff\xff\xff\xff\xff\xff\xff"
           "0\" enco300\xff\xff";
}
} // namespace qdtest::badsettings
