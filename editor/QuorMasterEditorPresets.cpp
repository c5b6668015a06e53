// The editor's preset field: the preset menu, stepping, and the user's preset files.
#include "editor/QuorMasterEditor.h"

#include "io/FileName.h"
#include "io/PresetFile.h"
#include "engine/MasterProcessor.h"
#include "presets/MasterPresets.h"

#include <algorithm>

namespace
{
juce::String loaded (const juce::String& name)
{
    return "PRESET  |  LOADED  |  " + name;
}
} // namespace

// Item ids carry the choice: a factory preset gets its table index plus 1, since 0 is what JUCE
// reports for a dismissed menu, and a user file gets userBaseId plus its position in userFiles.
// The caller must hand that same filled array to choosePresetMenuItem, or the user ids point at
// other files.
juce::PopupMenu QuorMasterEditor::makePresetMenu (juce::Array<juce::File>& userFiles) const
{
    const auto& presets = quor::master::getFactoryPresets();
    juce::StringArray categories;
    for (const auto& row : presets)
        categories.addIfNotAlreadyThere (row.category);

    // The current program is ticked by its index, whatever the current name (the name at start
    // is no preset's); a user preset of the current name, loaded or saved, takes the tick instead
    // unless that name is the current program's own.
    userFiles = quor::master::PresetFile::list (MasterProcessor::getUserPresetFolder());
    const int current = processor.factoryIndex.load();
    const auto& name = processor.currentPresetName;
    // A negative index turns into a huge size_t and fails the range test, so the table is not read
    // out of bounds.
    const bool programNamed = (size_t) current < presets.size() && presets[(size_t) current].name == name;
    const auto userTicked = [&] (const juce::File& file)
    { return !programNamed && quor::FileName::nameOf (file) == name; };
    // This has to be known before the factory items are added. If program 3 is current and a user
    // file carries the differing current name, program 3 loses its tick to the file; with no such
    // file it keeps it.
    const bool byUser = std::any_of (userFiles.begin(), userFiles.end(), userTicked);

    juce::PopupMenu menu;
    for (const auto& category : categories)
    {
        juce::PopupMenu sub;
        // The loop covers the whole table so that the id keeps the table index: the preset at
        // index 7 has id 8 whichever submenu it lands in.
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].category == category)
                sub.addItem ((int) i + 1, presets[i].name, true, !byUser && (int) i == current);
        menu.addSubMenu (category, sub, true);
    }

    juce::PopupMenu user;
    for (int i = 0; i < userFiles.size(); ++i)
        user.addItem (userBaseId + i, quor::FileName::nameOf (userFiles[i]), true, userTicked (userFiles[i]));
    menu.addSeparator();
    menu.addSubMenu ("USER", user, !userFiles.isEmpty());
    return menu;
}

void QuorMasterEditor::showPresetMenu()
{
    juce::Array<juce::File> files;
    auto menu = makePresetMenu (files);
    // The menu answers later, when the editor may be gone, so the callback holds a SafePointer and
    // its own copy of files; that copy keeps the ids matched to the list the user saw.
    juce::Component::SafePointer<QuorMasterEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetButton).withMinimumWidth (260),
                        [safe, files] (int id)
                        {
                            if (safe != nullptr)
                                safe->choosePresetMenuItem (id, files);
                        });
}

void QuorMasterEditor::choosePresetMenuItem (int itemId, const juce::Array<juce::File>& userFiles)
{
    if (itemId <= 0)
        return;
    // Ids below userBaseId are taken as factory presets, which works as long as the table has
    // fewer entries than userBaseId.
    if (itemId < userBaseId)
    {
        const auto& presets = quor::master::getFactoryPresets();
        // Ids start at 1, so an id equal to the table size is the last preset: of 40, id 40 loads
        // index 39.
        if ((size_t) itemId > presets.size())
            return;
        processor.loadFactoryPreset (itemId - 1);
        processor.statusLine = loaded (processor.currentPresetName);
        return;
    }
    const int index = itemId - userBaseId;
    loadPresetFile (juce::isPositiveAndBelow (index, userFiles.size()) ? userFiles[index] : juce::File());
}

// In C++ the % operator keeps the sign of its left side, so n is added and the remainder taken
// again: with 10 programs, a step of -1 from 0 gives -1, then 9, and a step of 1 from 9 gives 0.
void QuorMasterEditor::stepPreset (int delta)
{
    const int n = processor.getNumPrograms();
    // The wrap below divides by n, so an empty list has to leave here.
    if (n <= 0)
        return;
    // Any stored index, also one a user file brought in, lands inside the list.
    const int next = ((processor.getCurrentProgram() + delta) % n + n) % n;
    processor.loadFactoryPreset (next);
    processor.statusLine = loaded (processor.currentPresetName);
}

bool QuorMasterEditor::loadPresetFile (const juce::File& file)
{
    // An empty reason means no objection. loadUserPreset runs only when check had none, and its
    // failure gets a text of its own.
    auto reason = quor::master::PresetFile::check (file);
    if (reason.isEmpty() && !processor.loadUserPreset (file))
        reason = "NOT A PRESET FILE";
    if (reason.isNotEmpty())
    {
        processor.statusLine = "PRESET  |  NOT LOADED  |  " + reason;
        return false;
    }
    processor.statusLine = loaded (processor.currentPresetName);
    return true;
}

//==============================================================================
void QuorMasterEditor::savePreset()
{
    MasterProcessor::getUserPresetFolder().createDirectory();
    nameDialog = std::make_unique<quor::master::ui::NameDialog> (
        "Save preset", "A name for this preset", processor.currentPresetName, this,
        [this] (const juce::String& typed) { savePresetNamed (typed); });
}

void QuorMasterEditor::savePresetNamed (const juce::String& typed)
{
    // The name is what the user typed, "/", "~" and dots included; the file always lands
    // directly in the preset folder, where the menu lists it.
    const auto extension = quor::master::PresetFile::extension;
    const auto folder = MasterProcessor::getUserPresetFolder();
    const auto whole = quor::FileName::typedName (typed, extension);
    const auto name = quor::FileName::fit (whole, extension);
    const auto target = quor::FileName::fileFor (folder, name, extension);
    if (!target)
    {
        processor.statusLine = juce::String ("PRESET  |  NOT SAVED  |  ") +
                               (name.isEmpty() ? "NO NAME GIVEN" : "NAME CANNOT BE A FILE NAME");
        return;
    }
    const auto file = *target;
    const bool shortened = name != whole;
    // exists() is also true for a folder of that name, which writePreset turns down after the
    // question.
    if (file.exists())
    {
        if (!confirmOverwrite)
        {
            processor.statusLine = "PRESET  |  NOT SAVED  |  " + name + " EXISTS";
            return;
        }
        juce::Component::SafePointer<QuorMasterEditor> safe (this);
        confirmOverwrite (file,
                          [safe, file, name, shortened] (bool replace)
                          {
                              if (safe == nullptr)
                                  return;
                              if (replace)
                                  safe->writePreset (file, name, shortened);
                              else
                                  safe->processor.statusLine = "PRESET  |  NOT SAVED  |  FILE KEPT";
                          });
        return;
    }
    writePreset (file, name, shortened);
}

void QuorMasterEditor::writePreset (const juce::File& file, const juce::String& name, bool shortened)
{
    auto tree = processor.makeStateTree();
    // The name goes into the tree first and into the processor after the write, so a failed write
    // leaves the current name as it was.
    tree.setProperty ("presetName", name, nullptr);
    if (file.isDirectory() || !quor::master::PresetFile::write (file, tree))
    {
        processor.statusLine = "PRESET  |  NOT SAVED  |  CANNOT WRITE " + name;
        return;
    }
    // Only a preset that is on disk gives the sound its name.
    processor.currentPresetName = name;
    processor.statusLine =
        "PRESET  |  SAVED  |  " + quor::master::ui::NameDialog::statusName (name, shortened);
}

void QuorMasterEditor::askBeforeOverwriting (const juce::File& file, std::function<void (bool)> answer)
{
    // showAsync returns at once. Button result 1 is REPLACE, and any other result is passed on as
    // false.
    juce::AlertWindow::showAsync (
        juce::MessageBoxOptions()
            .withIconType (juce::MessageBoxIconType::WarningIcon)
            .withTitle ("Replace preset")
            .withMessage ("\"" + quor::FileName::nameOf (file) + "\" already exists. Replace it?")
            .withButton ("REPLACE")
            .withButton ("CANCEL")
            .withAssociatedComponent (this),
        [answer = std::move (answer)] (int button) { answer (button == 1); });
}
