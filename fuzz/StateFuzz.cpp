// State bytes as a host hands them back: a refused input changes nothing, an accepted one leaves
// usable values and round-trips byte for byte.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;
    auto& p = fuzz::processor();
    const auto mapFile = quor::MidiMap::defaultFile();
    const auto before = fuzz::stateOf (p);
    const auto mapBefore = mapFile.loadFileAsString();

    if (!p.restoreStateBytes (data, (int) size))
    {
        fuzz::check (fuzz::stateOf (p) == before, "a refused state changed the processor");
        fuzz::check (mapFile.loadFileAsString() == mapBefore, "a refused state changed the map file");
        return 0;
    }

    fuzz::checkValuesUsable (p);
    const auto first = fuzz::stateOf (p);
    fuzz::check (p.restoreStateBytes (first.getData(), (int) first.getSize()), "a saved state was refused");
    fuzz::check (fuzz::stateOf (p) == first, "a saved state did not round-trip");
    fuzz::checkNothingWrittenElsewhere();
    return 0;
}
