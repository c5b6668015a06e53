#include "editor/EditorSettings.h"

#include "io/PropertiesFileReader.h"
#include "io/RefusedFile.h"
#include "io/SafeXml.h"
#include "io/XmlBudget.h"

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

std::unique_ptr<juce::XmlElement> valueElement (const juce::String& key, const juce::String& text)
{
    auto e = std::make_unique<juce::XmlElement> ("VALUE");
    e->setAttribute ("name", key);
    e->setAttribute ("val", text);
    return e;
}

XmlLimits fileLimits()
{
    XmlLimits limits;
    limits.maxBytes = EditorSettings::maxBytes;
    return limits;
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
        PropertiesFileReader::read (file, fileLimits().maxBytes,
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
    auto badKeys = outcome.badKeys;
    // Values the written file could not hold (it escapes what it writes) are left out now.
    XmlBudget::keepWritable (*this, fileLimits(), valueElement, badKeys);

    // The file is kept aside whole before the first change writes over it.
    RefusedFile::Outcome aside;
    if (file.isDirectory())
    {
        // Nothing to keep aside, and nothing can be written in its place.
        problem = "NOT READ  |  NOT SAVED  |  " + outcome.refusal;
        mustNotWrite = true;
        return;
    }
    if (outcome.refusal.isNotEmpty())
        aside = RefusedFile::keepAside (file, true, "NOT READ", outcome.refusal);
    else if (!badKeys.isEmpty())
        aside = RefusedFile::keepAside (file, false, "BAD VALUE", badKeys.joinIntoString (", "));
    else
        return;
    problem = aside.problem;
    keptAsideFile = aside.aside;
    mustNotWrite = !aside.kept();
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
    if (mustNotWrite)
        return false;
    juce::XmlElement doc ("PROPERTIES");
    // A file the reader would refuse is not written: the old one stays.
    XmlBudget budget (fileLimits(), doc.getTagName());
    const auto& all = getAllProperties();
    for (int i = 0; i < all.size(); ++i)
    {
        auto e = valueElement (all.getAllKeys()[i], all.getAllValues()[i]);
        if (!budget.add (*e))
            return false;
        doc.addChildElement (e.release());
    }
    // The framework's writer goes through a temporary file: a failed write leaves the old file.
    if (!file.getParentDirectory().createDirectory().wasOk() || file.isDirectory() ||
        !doc.writeTo (file, XmlBudget::format()))
        return false;
    changed = false;
    return true;
}
} // namespace quor::master
