#include "io/TemplateFile.h"

#include "io/SafeXml.h"

#include <cmath>

namespace quor::master::ui
{
std::optional<PairList> TemplateFile::read (const juce::File& file)
{
    quor::XmlLimits limits;
    limits.maxBytes = (size_t) maxBytes;
    const auto root = quor::SafeXml::readFile (file, limits).xml;
    if (root == nullptr)
        return std::nullopt;

    // The root's tag and "module" are not checked: the values go to the module that asked.
    PairList pairs;
    for (auto* child : root->getChildIterator())
    {
        if (!child->getTagName().equalsIgnoreCase ("PARAM") || !child->hasAttribute ("value"))
            continue;
        const auto value = (float) child->getDoubleAttribute ("value");
        if (!std::isfinite (value))
            return std::nullopt;
        pairs.emplace_back (child->getStringAttribute ("id"), value);
    }
    return pairs;
}

std::unique_ptr<juce::XmlElement> TemplateFile::make (Module module,
                                                      juce::AudioProcessorValueTreeState& state)
{
    auto root = std::make_unique<juce::XmlElement> ("QUORMASTER_TEMPLATE");
    root->setAttribute ("module", moduleLabel (module));
    for (const auto& id : getModuleParams (module))
    {
        auto* raw = state.getRawParameterValue (id);
        if (raw == nullptr)
            continue;
        auto* child = root->createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        // Enough digits that reading the text back gives the same float.
        child->setAttribute ("value", (double) raw->load());
    }
    return root;
}

bool TemplateFile::write (const juce::File& file, Module module, juce::AudioProcessorValueTreeState& state)
{
    if (!file.getParentDirectory().createDirectory().wasOk())
        return false;
    return make (module, state)->writeTo (file);
}

juce::Array<juce::File> TemplateFile::list (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, wildcard);
    if (files.size() > maxListed)
        files.removeRange (maxListed, files.size() - maxListed);
    return files;
}

juce::File TemplateFile::withTemplateExtension (const juce::File& file)
{
    return file.withFileExtension (extension);
}
} // namespace quor::master::ui
