#include "editor/EditorSettings.h"

#include "io/PropertiesFileReader.h"
#include "io/SafeXml.h"

#include <optional>

namespace quor::master
{
namespace
{
using quor::SafeXml;

// A whole number as clean text; plain text reads as 0, a broken number as nothing.
std::optional<juce::String> wholeNumber (const juce::String& text)
{
    if (const auto n = SafeXml::parseInteger (text))
        return juce::String (*n);
    if (SafeXml::classifyInteger (text) == SafeXml::NumberKind::notANumber)
        return juce::String ("0");
    return std::nullopt;
}

// A stored value as the getters may read it, or nothing when it counts as missing.
std::optional<juce::String> checked (const juce::String& key, const juce::String& text)
{
    if (key == "skin" || key == "masterDisplay")
        return wholeNumber (text);
    if (key == "scale")
    {
        if (const auto n = SafeXml::parseNumber (text))
            return juce::var (*n).toString();
        return std::nullopt;
    }
    if (key == "reset" && text.containsChar ('|'))
    {
        const auto amount = wholeNumber (text.upToFirstOccurrenceOf ("|", false, false));
        if (!amount)
            return std::nullopt;
        return *amount + "|" + text.fromFirstOccurrenceOf ("|", false, false);
    }
    return text;
}
} // namespace

EditorSettings::EditorSettings (const juce::File& f) : file (f)
{
    load();
}

EditorSettings::~EditorSettings()
{
    saveIfNeeded();
}

void EditorSettings::load()
{
    const juce::ScopedValueSetter<bool> quiet (loading, true);
    const auto outcome =
        PropertiesFileReader::read (file, maxBytes,
                                    [this] (const juce::String& key, const juce::XmlElement& e)
                                    {
                                        // A value held as an element is none of the editor's.
                                        if (!e.hasAttribute ("val"))
                                            return true;
                                        const auto value = checked (key, e.getStringAttribute ("val"));
                                        if (value)
                                            setValue (key, *value);
                                        return value.has_value();
                                    });
    if (outcome.refusal.isNotEmpty())
        problem = "NOT READ  |  " + outcome.refusal;
    else if (!outcome.badKeys.isEmpty())
        problem = "BAD VALUE  |  " + outcome.badKeys.joinIntoString (", ");
}

void EditorSettings::propertyChanged()
{
    if (!loading)
        changed = true;
}

bool EditorSettings::saveIfNeeded()
{
    if (!changed)
        return true;
    juce::XmlElement doc ("PROPERTIES");
    const auto& all = getAllProperties();
    for (int i = 0; i < all.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", all.getAllKeys()[i]);
        e->setAttribute ("val", all.getAllValues()[i]);
    }
    // The framework's writer goes through a temporary file: a failed write leaves the old file.
    if (!file.getParentDirectory().createDirectory().wasOk() || file.isDirectory() || !doc.writeTo (file))
        return false;
    changed = false;
    return true;
}
} // namespace quor::master
