// A module template file and the name it is saved under: a file is read into finite values or
// refused, applies to usable parameters, and any name lands directly in its folder and reads back.
#include "fuzz/FuzzSupport.h"

#include "io/FileName.h"
#include "io/TemplateFile.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzz::processor();
    const int module = (int) (size % 6); // the file's values go to whichever chip opened it
    const auto folder = MasterProcessor::getUserTemplateFolder (module);
    const auto file = folder.getChildFile ("Fuzzed.quormastertpl");
    fuzz::check (folder.createDirectory().wasOk(), "no template folder");
    fuzz::check (file.replaceWithData (data, size), "template not written");

    if (const auto pairs = quor::master::ui::TemplateFile::read (file))
    {
        for (const auto& pair : *pairs)
            fuzz::check (std::isfinite (pair.second), "a value no float holds");
        fuzz::check (p.applyModuleTemplate (module, *pairs, "Fuzzed"), "a read template was refused");
        fuzz::checkValuesUsable (p);
        p.undoManager.clearUndoHistory();
    }

    // The first line as a name typed into the save dialog.
    if (!juce::CharPointer_UTF8::isValidString ((const char*) data, (int) size))
        return 0;
    const auto text = juce::String::fromUTF8 ((const char*) data, (int) size);
    const auto typed = text.upToFirstOccurrenceOf ("\n", false, false);
    const auto extension = juce::String (quor::master::ui::TemplateFile::extension);
    const auto name = quor::FileName::fit (quor::FileName::typedName (typed, extension), extension);
    if (const auto target = quor::FileName::fileFor (folder, name, extension))
    {
        fuzz::check (target->getParentDirectory() == folder, "a name left its folder");
        fuzz::check ((int) target->getFileName().getNumBytesAsUTF8() <= quor::FileName::maxBytes,
                     "a file name too long");
        fuzz::check (quor::FileName::nameOf (*target) == name, "a name read back differently");
        fuzz::check (target->replaceWithText ("x"), "a name that cannot be written");
        fuzz::check (target->deleteFile(), "a name that cannot be deleted");
    }
    else
    {
        fuzz::check (name.isEmpty(), "a name refused");
    }
    fuzz::checkNothingWrittenElsewhere();
    return 0;
}
