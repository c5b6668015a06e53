// A user preset file: a refused file changes nothing; an accepted one leaves usable values and
// never touches the session's own switches.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzz::processor();
    const auto file = MasterProcessor::getUserPresetFolder().getChildFile ("Fuzzed.quormaster");
    fuzz::check (file.getParentDirectory().createDirectory().wasOk(), "no preset folder");
    fuzz::check (file.replaceWithData (data, size), "preset not written");

    // The session switches are set so that a preset that touched them would show.
    for (const auto* id : { "bypass", "levelMatch" })
        p.apvts.getParameter (id)->setValueNotifyingHost (1.0f);
    p.flushParameterState();
    const auto before = fuzz::stateOf (p);
    const bool undoBefore = p.undoManager.canUndo();

    if (!p.loadUserPreset (file))
    {
        fuzz::check (fuzz::stateOf (p) == before, "a refused preset changed the processor");
        fuzz::check (p.undoManager.canUndo() == undoBefore, "a refused preset added an undo step");
    }
    else
    {
        fuzz::checkValuesUsable (p);
        fuzz::check (p.currentPresetName == "Fuzzed", "preset not named after its file");
        for (const auto* id : { "bypass", "levelMatch" })
            fuzz::check (p.apvts.getRawParameterValue (id)->load() == 1.0f,
                         "a preset changed a session switch");
    }
    p.undoManager.clearUndoHistory();
    fuzz::checkNothingWrittenElsewhere();
    return 0;
}
