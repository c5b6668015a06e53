#include "app/AppSettings.h"

#include "io/PropertiesFileReader.h"
#include "io/RefusedFile.h"
#include "io/SafeXml.h"
#include "io/XmlBudget.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace quor::app
{
namespace
{
using quor::SafeXml;

juce::XmlElement::TextFormat singleLine()
{
    return juce::XmlElement::TextFormat().singleLine().withoutHeader();
}

bool startsLikeXml (const juce::String& text)
{
    return text.trimStart().startsWithChar ('<');
}

// A value that is XML is written as the VALUE's child, two levels below the file's top.
std::unique_ptr<juce::XmlElement> readValueXml (const juce::String& text)
{
    return SafeXml::read (text.toRawUTF8(), text.getNumBytesAsUTF8(), AppSettings::valueLimits()).xml;
}

// The VALUE the writer writes for a key: XML values as elements, as the framework keeps them
// (judged by the guarded reader, not the framework's parser), anything else as "val".
std::unique_ptr<juce::XmlElement> valueElement (const juce::String& key, const juce::String& text)
{
    auto e = std::make_unique<juce::XmlElement> ("VALUE");
    e->setAttribute ("name", key);
    auto xml = startsLikeXml (text) ? readValueXml (text) : nullptr;
    if (xml != nullptr)
        e->addChildElement (xml.release());
    else
        e->setAttribute ("val", text);
    return e;
}

// The framework's base64 block ("size.characters"), whole: the framework's decoder trusts the
// size (a negative one asks for all memory) and skips characters it does not know.
bool isStateBlock (const juce::String& text)
{
    const auto size = text.upToFirstOccurrenceOf (".", false, false);
    const auto chars = text.fromFirstOccurrenceOf (".", false, false);
    if (!text.containsChar ('.') || size.isEmpty() || !size.containsOnly ("0123456789"))
        return false;
    const auto bytes = SafeXml::parseInteger (size);
    // The state reader's own limit on the XML, plus the framework's eight-byte head and end zero.
    constexpr int maxStateBytes = (int) quor::XmlLimits{}.maxBytes + 9;
    if (!bytes || *bytes > maxStateBytes)
        return false;
    const auto wanted = ((size_t) *bytes * 8 + 5) / 6;
    // Megabytes of it: one table look-up a character.
    const std::string_view alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    std::array<bool, 256> known{};
    for (const auto c : alphabet)
        known[(unsigned char) c] = true;
    const std::string_view encoded (chars.toRawUTF8(), chars.getNumBytesAsUTF8());
    return encoded.size() == wanted &&
           std::all_of (encoded.begin(), encoded.end(), [&] (char c) { return known[(unsigned char) c]; });
}

// The device set-up the device manager is given: its numbers are read leniently there.
bool isDeviceSetup (const juce::XmlElement& xml)
{
    if (xml.getTagName() != "DEVICESETUP")
        return false;
    if (xml.hasAttribute ("audioDeviceRate"))
    {
        const auto rate = SafeXml::parseNumber (xml.getStringAttribute ("audioDeviceRate"));
        if (!rate || *rate <= 0.0)
            return false;
    }
    if (xml.hasAttribute ("audioDeviceBufferSize"))
    {
        const auto size = SafeXml::parseInteger (xml.getStringAttribute ("audioDeviceBufferSize"));
        if (!size || *size <= 0)
            return false;
    }
    return true;
}

// A stored value as the wrapper may read it, or nothing when it is left out. XML is returned as
// text rebuilt from the guarded reader's tree.
std::optional<juce::String> checked (const juce::String& key, const juce::String& text,
                                     const juce::XmlElement* element)
{
    // XML held as an element is judged as the text it is kept as, which the writer reads again.
    std::unique_ptr<juce::XmlElement> parsed;
    if (element != nullptr || startsLikeXml (text))
    {
        parsed = readValueXml (element != nullptr ? element->toString (singleLine()) : text);
        if (parsed == nullptr)
            return std::nullopt;
        element = parsed.get();
    }

    if (key == "audioSetup")
    {
        // Empty when no device was open.
        if (element == nullptr ? text.isNotEmpty() : !isDeviceSetup (*element))
            return std::nullopt;
    }
    else if (key == "filterState")
    {
        if (element != nullptr || !isStateBlock (text))
            return std::nullopt;
    }
    else if (key == "windowX" || key == "windowY" || key == "shouldMuteInput")
    {
        const auto n = SafeXml::parseInteger (text);
        if (element != nullptr || !n)
            return std::nullopt;
        return juce::String (*n);
    }
    if (element != nullptr)
        return element->toString (singleLine());
    return text;
}
} // namespace

AppSettings::AppSettings (const juce::File& f) : file (f)
{
    load();
}

AppSettings::~AppSettings()
{
    stopTimer();
    saveIfNeeded();
}

juce::File AppSettings::defaultFile()
{
    // As the framework's stand-alone application names it, so files written before keep working.
    juce::PropertiesFile::Options options;
    options.applicationName = "QUOR DAZURE";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options.getDefaultFile();
}

void AppSettings::load()
{
    if (!file.exists())
        return;
    if (file.isDirectory())
    {
        problem = "NOT READ  |  NOT SAVED  |  " + SafeXml::describe (SafeXml::Status::unreadable);
        mustNotWrite = true;
        return;
    }

    const juce::ScopedValueSetter<bool> quiet (loading, true);
    const auto outcome = PropertiesFileReader::read (
        file, fileLimits().maxBytes,
        [this] (const juce::String& key, const juce::XmlElement& e)
        {
            const auto value = checked (key, e.getStringAttribute ("val"), e.getFirstChildElement());
            if (value)
                setValue (key, *value);
            return value.has_value();
        });
    auto badKeys = outcome.badKeys;
    // What would make the written file one this reader refuses is left out now, in file order.
    XmlBudget::keepWritable (*this, fileLimits(), valueElement, badKeys);
    if (outcome.refusal.isNotEmpty())
        keepAside (true, "NOT READ", outcome.refusal);
    else if (!badKeys.isEmpty())
        keepAside (false, "BAD VALUE", badKeys.joinIntoString (", "));
}

void AppSettings::keepAside (bool move, const juce::String& what, const juce::String& why)
{
    const auto outcome = RefusedFile::keepAside (file, move, what, why);
    aside = outcome.aside;
    problem = outcome.problem;
    if (!outcome.kept())
        mustNotWrite = true;
}

void AppSettings::stateRefused (const juce::String& stateNow)
{
    heldState = getValue ("filterState");
    heldAgainst = stateNow;
    // Kept aside already for another bad value: the copy holds this one too.
    if (problem.startsWith ("BAD VALUE"))
        problem << ", FILTERSTATE";
    else
        keepAside (false, "BAD VALUE", "FILTERSTATE");
}

void AppSettings::propertyChanged()
{
    if (loading)
        return;
    changed = true;
    startTimer (saveDelayMs);
}

void AppSettings::timerCallback()
{
    saveIfNeeded();
}

bool AppSettings::saveIfNeeded()
{
    stopTimer();
    if (!changed)
        return true;
    if (mustNotWrite)
        return false;

    juce::XmlElement doc ("PROPERTIES");
    bool fits = true;
    {
        const juce::ScopedLock held (getLock());
        const auto& all = getAllProperties();
        // Taken away (the wrapper's reset): the user's doing too.
        if (!all.containsKey ("filterState"))
            heldState = {};
        // A file the reader would refuse is not written: the old one stays.
        XmlBudget budget (fileLimits(), doc.getTagName());
        for (int i = 0; i < all.size(); ++i)
        {
            auto text = all.getAllValues()[i];
            if (heldState.isNotEmpty() && all.getAllKeys()[i] == "filterState")
            {
                if (text == heldAgainst || text == heldState)
                    text = heldState;
                else
                    heldState = {};
            }
            auto e = valueElement (all.getAllKeys()[i], text);
            if (!budget.add (*e))
            {
                fits = false;
                break;
            }
            doc.addChildElement (e.release());
        }
    }
    writeFailure = fits ? write (doc) : juce::String ("TOO LARGE TO READ BACK");
    if (writeFailure.isNotEmpty())
    {
        writeFailure = "NOT SAVED  |  " + writeFailure;
        if (onWriteFailed)
            onWriteFailed (writeFailure);
        return false;
    }
    changed = false;
    return true;
}

juce::String AppSettings::write (const juce::XmlElement& doc) const
{
    if (!file.getParentDirectory().createDirectory().wasOk())
        return "CANNOT MAKE ITS FOLDER";
    if (file.isDirectory())
        return "A FOLDER IN ITS PLACE";
    // Written whole (and synced) beside it, then renamed over it: the old file or the new one,
    // never a part.
    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());
        if (out.openedOk())
        {
            doc.writeTo (out, XmlBudget::format());
            out.flush();
        }
        if (out.getStatus().failed())
            return out.getStatus().getErrorMessage().toUpperCase();
        if (!out.openedOk())
            return "CANNOT WRITE";
    }
    if (!temp.overwriteTargetFileWithTemporary())
        return "NOT REPLACED";
    return {};
}
} // namespace quor::app
