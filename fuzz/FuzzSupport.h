#pragma once

// Shared by the fuzz targets: a private HOME (so the user folders are a temporary folder), JUCE
// started once, one processor reused across inputs, and the checks every target makes.
#include "engine/MasterProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz
{
// Aborts with a message: libFuzzer saves the input that got here.
[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline void check (bool condition, const char* what)
{
    if (!condition)
        fail (what);
}

inline juce::ScopedJuceInitialiser_GUI*& juceSlot()
{
    static juce::ScopedJuceInitialiser_GUI* j = nullptr;
    return j;
}

inline juce::File& home()
{
    static juce::File folder;
    return folder;
}

// Before anything of JUCE is touched.
inline void initialise()
{
    std::string path = "/tmp/qd-fuzz-home-XXXXXX";
    if (mkdtemp (path.data()) == nullptr)
        fail ("no temporary folder");
    setenv ("HOME", path.c_str(), 1);
    unsetenv ("XDG_MUSIC_DIR");
    juceSlot() = new juce::ScopedJuceInitialiser_GUI();
    home() = juce::File (path);
}

// One processor for the whole run; at exit it is deleted and the framework shut down (and the
// temporary HOME removed) before the framework's leak counters, which come into being with the
// processor, look at what is left.
inline MasterProcessor*& processorSlot()
{
    static MasterProcessor* p = nullptr;
    return p;
}

inline MasterProcessor& processor()
{
    if (processorSlot() == nullptr)
    {
        processorSlot() = new MasterProcessor();
        std::atexit (
            []
            {
                delete processorSlot();
                processorSlot() = nullptr;
                home().deleteRecursively();
                delete juceSlot();
                juceSlot() = nullptr;
            });
    }
    return *processorSlot();
}

// The framework's own comparison hands a null pointer to memcmp for empty blocks.
inline bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() &&
           (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

inline juce::MemoryBlock stateOf (MasterProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Every parameter finite and inside its range, every index inside its range.
inline void checkValuesUsable (MasterProcessor& p)
{
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        const float v = p.apvts.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        check (std::isfinite (v) && v >= range.start && v <= range.end, "parameter out of range");
    }
    check (p.genreIndex.load() >= 0 && p.genreIndex.load() <= 5, "genre out of range");
    check (p.midiChannel.load() >= 0 && p.midiChannel.load() <= 16, "MIDI channel out of range");
    check (p.midiOutChannel.load() >= 1 && p.midiOutChannel.load() <= 16, "MIDI out channel out of range");
    for (const auto& link : p.midiMap->getLinks())
        check (p.midiMap->isValidTarget (link.targetId), "MIDI link to nothing");
}

// Nothing but the product folder and its files appears in HOME.
inline void checkNothingWrittenElsewhere()
{
    const auto product = MasterProcessor::getUserPresetFolder().getParentDirectory();
    for (const auto& entry :
         juce::RangedDirectoryIterator (home(), true, "*", juce::File::findFilesAndDirectories))
    {
        const auto f = entry.getFile();
        if (!(f == product || f.isAChildOf (product) || product.isAChildOf (f)))
            fail ("a file was written outside the user folders");
    }
}
} // namespace fuzz
