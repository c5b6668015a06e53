/*
 * Builds a module's template menu, acts on the chosen entry and writes the current settings to a
 * file. The choice travels as a menu id: makeMenu numbers the entries and chooseMenuItem decodes
 * them, so the two must change together. The file list gathered while building goes along to the
 * choice, so an id still means the file the user saw if the folder changes meanwhile. Saving runs
 * from openSaveDialog through saveTemplateNamed to writeTemplate, with a question in between when
 * the file exists. Failures to read or save are reported through the processor's statusLine.
 */
#include "ui/look/TemplatesChip.h"

#include "engine/MasterProcessor.h"
#include "ui/look/HistoryPanel.h"
#include "ui/look/MenuAfterPress.h"
#include "io/FileName.h"
#include "io/TemplateFile.h"

namespace quor::master::ui
{
TemplatesChip::TemplatesChip (MasterProcessor& p, Module m, int width)
    : MenuChip ("TEMPLATES", width), processor (p), module (m)
{
    disabledLook = DisabledLook::dimCaption;
    setTooltip ("Set this module only: factory templates, yours, or save the current one");
    onClick = [this] { showMenu(); };
    // This default can be replaced from outside, since the member is public; whatever stands here
    // may answer at once or later.
    confirmOverwrite = [this] (const juce::File& file, std::function<void (bool)> answer)
    { askBeforeOverwriting (file, std::move (answer)); };
}

TemplatesChip::~TemplatesChip() = default;

juce::String TemplatesChip::moduleName() const
{
    return moduleLabel (module);
}

juce::PopupMenu TemplatesChip::makeMenu (juce::Array<juce::File>& userFiles) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (moduleName());

    const auto& templates = getModuleTemplates();
    // The id is the row's place in the whole table plus one, not its place among this module's
    // rows: the row at index 5 gets id 6 even if it is the first one shown. The plus one keeps 0
    // free for a dismissed menu.
    for (size_t i = 0; i < templates.size(); ++i)
        if (templates[i].module == module)
            menu.addItem ((int) i + 1, templates[i].name);
    menu.addSeparator();

    userFiles = TemplateFile::list (MasterProcessor::getUserTemplateFolder (module));
    juce::PopupMenu mine;
    // The third file gets id 10002. The ranges stay apart only while there are fewer than 10000
    // factory rows and at most 10000 files, as position 10000 would collide with saveId.
    for (int i = 0; i < userFiles.size(); ++i)
        mine.addItem (userBaseId + i, quor::FileName::nameOf (userFiles[i]));
    menu.addSubMenu ("MY TEMPLATES", mine, !userFiles.isEmpty());

    menu.addItem (saveId, "Save this module as a template...");
    return menu;
}

void TemplatesChip::showMenu()
{
    juce::Array<juce::File> files;
    auto menu = makeMenu (files);
    // The menu answers after this method has returned, when the chip may already be deleted, so
    // the callback holds a safe pointer and its own copy of the list.
    juce::Component::SafePointer<TemplatesChip> safe (this);
    showMenuAfterPress (menu, juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (200),
                        [safe, files] (int id)
                        {
                            if (safe != nullptr)
                                safe->chooseMenuItem (id, files);
                        });
}

void TemplatesChip::chooseMenuItem (int itemId, const juce::Array<juce::File>& userFiles)
{
    if (itemId <= 0)
        return;

    // This has to be tested before the file range: 20000 also lies above userBaseId and would be
    // taken for position 10000.
    if (itemId == saveId)
    {
        openSaveDialog();
        return;
    }

    if (itemId < userBaseId)
    {
        const auto& templates = getModuleTemplates();
        // Undoes the plus one from makeMenu: id 6 reads row 5, and an id equal to the table's size
        // is still its last row.
        if ((size_t) itemId <= templates.size())
        {
            const auto& row = templates[(size_t) itemId - 1];
            applyTemplate (row.module, row.params, row.name);
        }
        return;
    }

    const int position = itemId - userBaseId;
    if (position >= userFiles.size())
        return;
    const auto file = userFiles[position];
    // A file that cannot be read leaves the parameters and the undo history untouched.
    if (const auto values = TemplateFile::read (file))
        applyTemplate (module, *values, quor::FileName::nameOf (file));
    else
        processor.statusLine = moduleName() + "  |  TEMPLATE NOT READ";
}

void TemplatesChip::applyTemplate (Module target, const PairList& values, const juce::String& name)
{
    // Whatever changed before belongs to the step before; the template's own values are
    // written into its step before anything else can open one.
    processor.flushParameterState();
    processor.undoManager.beginNewTransaction (
        HistoryPanel::name (juce::String (moduleLabel (target)) + ": " + name));
    processor.applyModuleTemplate ((int) target, values, name);
    processor.flushParameterState();
}

void TemplatesChip::openSaveDialog()
{
    MasterProcessor::getUserTemplateFolder (module).createDirectory();
    nameDialog = std::make_unique<NameDialog> (
        "Save " + moduleName() + " template", "A name for this " + moduleName() + " template",
        "My " + moduleName().toLowerCase(), getTopLevelComponent(),
        [this] (const juce::String& typed) { saveTemplateNamed (typed); });
}

void TemplatesChip::saveTemplateNamed (const juce::String& typed)
{
    // The name is what the user typed; the file always lands directly in the module's folder.
    const auto extension = TemplateFile::extension;
    const auto folder = MasterProcessor::getUserTemplateFolder (module);
    const auto whole = quor::FileName::typedName (typed, extension);
    const auto name = quor::FileName::fit (whole, extension);
    const auto target = quor::FileName::fileFor (folder, name, extension);
    // No target means the name gives no usable file; the name itself then tells an empty entry
    // from an unusable one.
    if (!target)
    {
        processor.statusLine = moduleName() + "  |  TEMPLATE NOT SAVED  |  " +
                               (name.isEmpty() ? "NO NAME GIVEN" : "NAME CANNOT BE A FILE NAME");
        return;
    }
    const auto file = *target;
    // A difference before and after fit means the name was cut, which the final status text takes
    // into account.
    const bool shortened = name != whole;
    if (file.exists())
    {
        if (!confirmOverwrite)
        {
            processor.statusLine = moduleName() + "  |  TEMPLATE NOT SAVED  |  " + name + " EXISTS";
            return;
        }
        juce::Component::SafePointer<TemplatesChip> safe (this);
        confirmOverwrite (file,
                          [safe, file, name, shortened] (bool replace)
                          {
                              if (safe == nullptr)
                                  return;
                              if (replace)
                                  safe->writeTemplate (file, name, shortened);
                              else
                                  safe->processor.statusLine =
                                      safe->moduleName() + "  |  TEMPLATE NOT SAVED  |  FILE KEPT";
                          });
        // Nothing is written yet on this path; the answer's callback does it.
        return;
    }
    writeTemplate (file, name, shortened);
}

void TemplatesChip::writeTemplate (const juce::File& file, const juce::String& name, bool shortened)
{
    // The settings are taken here, so after an overwrite question they are those at the time of
    // the answer, not of typing the name.
    if (!TemplateFile::write (file, module, processor.apvts))
    {
        processor.statusLine = moduleName() + "  |  TEMPLATE NOT SAVED  |  CANNOT WRITE " + name;
        return;
    }
    processor.statusLine =
        moduleName() + "  |  TEMPLATE SAVED  |  " + NameDialog::statusName (name, shortened);
}

void TemplatesChip::askBeforeOverwriting (const juce::File& file, std::function<void (bool)> answer)
{
    // Returns at once. With two buttons the window reports 1 for the first, so only REPLACE
    // answers true.
    juce::AlertWindow::showAsync (
        juce::MessageBoxOptions()
            .withIconType (juce::MessageBoxIconType::WarningIcon)
            .withTitle ("Replace " + moduleName() + " template")
            .withMessage ("\"" + quor::FileName::nameOf (file) + "\" already exists. Replace it?")
            .withButton ("REPLACE")
            .withButton ("CANCEL")
            .withAssociatedComponent (getTopLevelComponent()),
        [answer = std::move (answer)] (int button) { answer (button == 1); });
}
} // namespace quor::master::ui
