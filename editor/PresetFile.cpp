/*
 * Checks, writes and lists preset files on disk. A check returns an empty string for a usable
 * file, or a short status text for the first problem met, going from size to form to values, and
 * applies nothing. Writing stores a state tree as XML, and listing gives one folder's presets
 * sorted and capped.
 */
#include "editor/PresetFile.h"

#include "engine/SafeXml.h"

#include <cmath>

namespace quor::master
{
namespace
{
// An absent property passes, so a preset may leave the key out.
bool finite (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return !tree.hasProperty (key) || std::isfinite ((double) tree[key]);
}
} // namespace

juce::String PresetFile::check (const juce::File& file)
{
    if (!file.existsAsFile())
        return "FILE NOT FOUND";
    if (file.getSize() > maxBytes)
        return "FILE TOO LARGE";

    juce::MemoryBlock data;
    if (!file.loadFileAsData (data))
        return "FILE NOT FOUND";
    // Tested again on the bytes in hand, as the file can grow between the first test and the read.
    if ((juce::int64) data.getSize() > maxBytes)
        return "FILE TOO LARGE";

    const auto xml = quor::SafeXml::parse (data.getData(), data.getSize());
    if (xml == nullptr)
        return "NOT A PRESET FILE";
    const auto tree = quor::SafeXml::toValueTree (*xml);
    if (!tree.hasType ("PARAMS"))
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
                   // Names that differ only in case tie here; the exact comparison then keeps
                   // their order fixed.
                   const int order = a.getFileName().compareIgnoreCase (b.getFileName());
                   return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
               });
    if (files.size() > maxListed)
        files.removeRange (maxListed, files.size() - maxListed);
    return files;
}
} // namespace quor::master
