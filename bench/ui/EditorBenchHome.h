#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace qdbench
{
// Without a display the framework tries ":0", where another run's virtual server may come and
// go; a display that never exists keeps the benchmarks headless.
inline const bool headless = []
{
    if (std::getenv ("DISPLAY") == nullptr)
        setenv ("DISPLAY", ":9999", 1);
    return true;
}();

// The editor reads and writes its settings under HOME: keep them out of the user's.
struct PrivateHome
{
    PrivateHome()
    {
        folder = juce::File::createTempFile ("qd-bench-home");
        folder.createDirectory();
        if (const char* home = std::getenv ("HOME"))
            saved = home;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~PrivateHome()
    {
        setenv ("HOME", saved.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
    juce::File folder;
    juce::String saved;
};
} // namespace qdbench
