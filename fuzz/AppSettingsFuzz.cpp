// The application's settings file as read at start-up: reading never writes over it (a file not
// read whole is kept aside whole first), known numbers are clean, and what was kept is written
// and reads back the same, with nothing refused.
#include "fuzz/FuzzSupport.h"

#include "app/AppSettings.h"
#include "io/SafeXml.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    // The settings start a timer on a change: the framework's timer thread, and its list of what
    // is deleted at shutdown, come into being now, so they are still there when the handler below
    // shuts the framework down.
    struct Idle : juce::Timer
    {
        void timerCallback() override {}
    } idle;
    idle.startTimer (1000);
    idle.stopTimer();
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
    using quor::app::AppSettings;
    const auto file = AppSettings::defaultFile();
    const auto folder = file.getParentDirectory();
    folder.deleteRecursively();
    fuzz::check (folder.createDirectory().wasOk(), "no settings folder");
    fuzz::check (file.replaceWithData (data, size), "settings not written"); // empty: no file
    juce::MemoryBlock before;
    const bool existed = file.loadFileAsData (before);

    juce::StringPairArray read (false);
    {
        AppSettings settings (file);
        for (const char* key : { "windowX", "windowY", "shouldMuteInput" })
            if (settings.containsKey (key))
                fuzz::check (SafeXml::parseInteger (settings.getValue (key)).has_value(),
                             "an unclean whole number");
        fuzz::check (!settings.needsToBeSaved(), "reading counts as a change");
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
        read = settings.getAllProperties();

        // A change that adds nothing (the first key set again) writes everything that was kept.
        const auto key = read.size() > 0 ? read.getAllKeys()[0] : juce::String ("windowX");
        const auto value = read.size() > 0 ? read.getAllValues()[0] : juce::String ("1");
        settings.removeValue (key);
        settings.setValue (key, value);
        read.set (key, value);
        fuzz::check (settings.saveIfNeeded(), "what was kept could not be saved");
    }
    AppSettings again (file);
    fuzz::check (again.readProblem().isEmpty(), "a saved settings file was refused");
    fuzz::check (again.getAllProperties() == read, "saved settings read back differently");
    return 0;
}
