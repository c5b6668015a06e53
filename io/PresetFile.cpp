#include "io/PresetFile.h"

#include "io/FileName.h"
#include "io/SafeXml.h"

namespace quor::master
{
namespace
{
// What the processor's loading accepts: whole numbers for the indices, finite numbers for
// values, each read strictly (the framework's own conversion misreads long exponents).
bool integer (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return !tree.hasProperty (key) || quor::SafeXml::toInteger (tree[key]).has_value();
}

bool number (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return !tree.hasProperty (key) || quor::SafeXml::toNumber (tree[key]).has_value();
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

    if (!integer (tree, "program") || !integer (tree, "factory"))
        return "BAD VALUE";
    for (const auto& child : tree)
        if (!number (child, "value"))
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
                   const auto x = quor::FileName::nameOf (a), y = quor::FileName::nameOf (b);
                   const int order = x.compareIgnoreCase (y);
                   return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
               });
    if (files.size() > maxListed)
        files.removeRange (maxListed, files.size() - maxListed);
    return files;
}
} // namespace quor::master
