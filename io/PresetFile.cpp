#include "io/PresetFile.h"

#include "io/SafeXml.h"

#include <cmath>

namespace quor::master
{
namespace
{
bool finite (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return !tree.hasProperty (key) || std::isfinite ((double) tree[key]);
}
} // namespace

juce::String PresetFile::check (const juce::File& file)
{
    quor::XmlLimits limits;
    limits.maxBytes = (size_t) maxBytes;
    const auto read = quor::SafeXml::readTreeFile (file, limits);
    using Status = quor::SafeXml::Status;
    if (read.status == Status::missing || read.status == Status::unreadable)
        return "FILE NOT FOUND";
    if (read.status == Status::tooLarge)
        return "FILE TOO LARGE";
    const auto& tree = read.tree;
    if (!read || !tree.hasType ("PARAMS"))
        return "NOT A PRESET FILE";

    if (!finite (tree, "program") || !finite (tree, "factory"))
        return "BAD VALUE";
    for (const auto& child : tree)
        if (!finite (child, "value"))
            return "BAD VALUE";
    return {};
}

bool PresetFile::write (const juce::File& file, const juce::ValueTree& state)
{
    const auto xml = state.createXml();
    if (xml == nullptr || !file.getParentDirectory().createDirectory().wasOk())
        return false;
    return xml->writeTo (file);
}

juce::Array<juce::File> PresetFile::list (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, wildcard);
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               {
                   const int order = a.getFileName().compareIgnoreCase (b.getFileName());
                   return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
               });
    if (files.size() > maxListed)
        files.removeRange (maxListed, files.size() - maxListed);
    return files;
}
} // namespace quor::master
