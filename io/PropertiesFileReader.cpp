/*
 * Reads a settings file through the guarded XML reader and passes each named VALUE element to the
 * caller's visitor, gathering the keys it rejects.
 */
#include "io/PropertiesFileReader.h"

#include "io/SafeXml.h"

namespace quor
{
PropertiesFileReader::Outcome PropertiesFileReader::read (const juce::File& file, size_t maxBytes,
                                                          const Visitor& visit)
{
    Outcome outcome;
    if (!file.exists())
        return outcome;
    XmlLimits limits;
    limits.maxBytes = maxBytes;
    const auto read = SafeXml::readFile (file, limits);
    // A file that vanishes after the exists test still counts as absent, not refused.
    if (read.status == SafeXml::Status::missing)
        return outcome;
    if (read.xml == nullptr)
    {
        outcome.refusal = SafeXml::describe (read.status);
        return outcome;
    }
    // Tag names match exactly: the framework's own test ignores case and asserts on a mismatch.
    if (read.xml->getTagName() != "PROPERTIES")
    {
        outcome.refusal = "NOT A SETTINGS FILE";
        return outcome;
    }
    for (auto* e : read.xml->getChildIterator())
    {
        if (e->getTagName() != "VALUE")
            continue;
        const auto key = e->getStringAttribute ("name");
        // Unnamed entries are skipped unreported; a rejected key doesn't stop the rest, and "skin"
        // and "Skin" are listed once, as "SKIN".
        if (key.isNotEmpty() && !visit (key, *e))
            outcome.badKeys.addIfNotAlreadyThere (key.toUpperCase());
    }
    return outcome;
}
} // namespace quor
