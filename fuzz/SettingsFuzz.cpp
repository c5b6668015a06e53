// The editor's settings file as read when the editor opens: never rewritten by reading (a file not
// read whole is kept aside whole first), every known setting clean or at its default, and what
// was kept saves and reads back the same.
#include "fuzz/FuzzSupport.h"

#include "editor/EditorSettings.h"
#include "io/SafeXml.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    // No processor here, whose end would otherwise shut the framework down.
    std::atexit (
        []
        {
            fuzz::home().deleteRecursively();
            delete fuzz::juceSlot();
            fuzz::juceSlot() = nullptr;
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using quor::SafeXml;
    const auto file = fuzz::home().getChildFile (".config/Vantrel/QUOR DAZURE.settings");
    file.getParentDirectory().deleteRecursively();
    fuzz::check (file.getParentDirectory().createDirectory().wasOk(), "no settings folder");
    fuzz::check (file.replaceWithData (data, size), "settings not written"); // empty: no file
    juce::MemoryBlock before;
    const bool existed = file.loadFileAsData (before);

    // Keys compare by case, as the store compares them (a default pair array would ignore case).
    juce::StringPairArray read (false);
    bool keptCopy = false;
    juce::String skin;
    {
        quor::master::EditorSettings settings (file);
        for (const char* key : { "skin", "masterDisplay" })
            if (settings.containsKey (key))
                fuzz::check (SafeXml::parseInteger (settings.getValue (key)).has_value(),
                             "an unclean whole number");
        if (settings.containsKey ("scale"))
            fuzz::check (SafeXml::parseNumber (settings.getValue ("scale")).has_value(), "an unclean scale");
        const auto reset = settings.getValue ("reset");
        if (reset.containsChar ('|'))
            fuzz::check (SafeXml::parseInteger (reset.upToFirstOccurrenceOf ("|", false, false)).has_value(),
                         "an unclean reset amount");
        fuzz::check (!settings.needsToBeSaved(), "reading counts as a change");
        read = settings.getAllProperties();
        keptCopy = settings.keptAside().existsAsFile();
        if (settings.readProblem().isNotEmpty())
        {
            juce::MemoryBlock aside;
            fuzz::check (settings.keptAside().loadFileAsData (aside) && fuzz::sameBytes (aside, before),
                         "a file not read whole was not kept aside whole");
        }
        else
        {
            juce::MemoryBlock after;
            fuzz::check (file.loadFileAsData (after) == existed && fuzz::sameBytes (after, before),
                         "reading rewrote the settings file");
        }

        // A change writes everything that was kept; read again it is the same, with nothing
        // refused. A value other than the one read, so that it is a change (a bare int would pick
        // the XML overload and store an empty value).
        skin = settings.getValue ("skin") == "0" ? "1" : "0";
        settings.setValue ("skin", juce::var (skin));
        fuzz::check (settings.saveIfNeeded(), "settings not saved");
    }
    quor::master::EditorSettings again (file);
    fuzz::check (again.readProblem().isEmpty(), "a saved settings file was refused");
    read.set ("skin", skin);
    fuzz::check (again.getAllProperties() == read, "saved settings read back differently");
    // Written through a temporary file that is gone again.
    fuzz::check (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories) ==
                     (keptCopy ? 2 : 1),
                 "something beside the settings file and its kept copy");
    return 0;
}
