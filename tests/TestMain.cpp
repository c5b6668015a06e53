// Test entry point: HOME points at a fresh temporary folder before JUCE starts, so the Music
// folder and every settings file land there and never in a real user's files.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    std::string home = "/tmp/qd-test-home-XXXXXX";
    if (mkdtemp (home.data()) == nullptr)
        return 2;
    setenv ("HOME", home.c_str(), 1);
    unsetenv ("XDG_MUSIC_DIR");
    // Without a display the framework still tries ":0", where another test's virtual server
    // may come and go; a display that never exists keeps headless runs headless.
    // QD_NO_DISPLAY tells the on-screen tests that this display is not there.
    if (getenv ("DISPLAY") == nullptr)
    {
        setenv ("DISPLAY", ":9999", 1);
        setenv ("QD_NO_DISPLAY", "1", 1);
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    juce::File (home).deleteRecursively();
    return result;
}
