// "MIDI Map.xml" as read at start-up: never rewritten by reading, links always valid, and what
// was read saves and reads back to the same map.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzz::processor();
    const auto file = quor::MidiMap::defaultFile();
    fuzz::check (file.getParentDirectory().createDirectory().wasOk(), "no product folder");
    fuzz::check (file.replaceWithData (data, size), "map file not written"); // empty: no file
    juce::MemoryBlock before;
    const bool existed = file.loadFileAsData (before);

    quor::MidiMap map (p.midiMap->parameters, p.midiMap->productName);
    const bool taken = map.readDefault() == quor::SafeXml::Status::ok;

    juce::MemoryBlock after;
    fuzz::check (file.loadFileAsData (after) == existed && fuzz::sameBytes (after, before),
                 "reading rewrote the map file");
    if (!taken)
        fuzz::check (map.getLinks().empty(), "a refused map file left links");

    for (const auto& link : map.getLinks())
        fuzz::check (map.isValidTarget (link.targetId) && link.channel >= 1 && link.channel <= 16 &&
                         link.cc >= 0 && link.cc <= 127,
                     "invalid link");

    // Saved and read again, the map is the same.
    fuzz::check (map.saveDefault(), "map not saved");
    quor::MidiMap again (p.midiMap->parameters, p.midiMap->productName);
    fuzz::check (again.readDefault() == quor::SafeXml::Status::ok, "a saved map was refused");
    fuzz::check (again.toTree().isEquivalentTo (map.toTree()), "a saved map read back differently");
    fuzz::checkNothingWrittenElsewhere();
    return 0;
}
