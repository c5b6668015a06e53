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

quor::XmlLimits limits()
{
    quor::XmlLimits l;
    l.maxBytes = (size_t) PresetFile::maxBytes;
    return l;
}
} // namespace

juce::String PresetFile::check (const juce::File& file)
{
    const auto read = quor::SafeXml::readTreeFile (file, limits());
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
    if (xml == nullptr)
        return false;
    // A file the reader would refuse (a state too large for a preset) is not written.
    const auto text = xml->toString();
    if (quor::SafeXml::read (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits()).status !=
        quor::SafeXml::Status::ok)
        return false;
    if (!file.getParentDirectory().createDirectory().wasOk())
        return false;
    // Written as the framework writes XML to a file (a temporary file's own temporary file would
    // take a name too long for the longest preset names).
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk() || !out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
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
