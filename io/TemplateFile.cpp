#include "io/TemplateFile.h"

#include "io/SafeXml.h"

#include <cmath>
#include <limits>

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
    // Numbers are read strictly: plain text counts as no value (the parameter goes to its
    // default), a broken number or one no float holds refuses the whole file.
    PairList pairs;
    for (auto* child : root->getChildIterator())
    {
        if (!child->getTagName().equalsIgnoreCase ("PARAM") || !child->hasAttribute ("value"))
            continue;
        const auto text = child->getStringAttribute ("value");
        const auto number = quor::SafeXml::parseNumber (text);
        if (!number)
        {
            if (quor::SafeXml::classifyNumber (text) == quor::SafeXml::NumberKind::brokenNumber)
                return std::nullopt;
            continue;
        }
        if (std::abs (*number) > (double) std::numeric_limits<float>::max())
            return std::nullopt;
        pairs.emplace_back (child->getStringAttribute ("id"), (float) *number);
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
} // namespace quor::master::ui
