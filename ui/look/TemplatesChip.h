#pragma once

#include "presets/MasterPresets.h"
#include "ui/look/MenuChip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MasterProcessor;

namespace quor::master::ui
{
// The "TEMPLATES" chip of a module section: a menu of the module's factory templates and the
// user's template files; applies the chosen one to that module only, as one named undo step,
// and saves the module's current setting as a new file.
class TemplatesChip : public MenuChip
{
public:
    static constexpr int userBaseId = 10000;
    static constexpr int saveId = 20000;

    TemplatesChip (MasterProcessor& processor, Module module, int width);
    ~TemplatesChip() override;

    void showMenu();
    // The menu as shown; fills userFiles with the files behind ids userBaseId + position.
    juce::PopupMenu makeMenu (juce::Array<juce::File>& userFiles) const;
    // Acts on a menu choice (0, dismissed, does nothing) against the files listed at opening.
    void chooseMenuItem (int itemId, const juce::Array<juce::File>& userFiles);

    // Opens the save dialog; its result goes to saveTemplate.
    void openSaveDialog();
    void saveTemplate();
    // Saves under the file a dialog confirmed, with the template extension forced; asks first
    // when that names another file that already exists.
    void saveTemplateTo (const juce::File& confirmed);

    // Asks whether an existing file may be replaced and answers through the function; without
    // one, such a file is never replaced.
    std::function<void (const juce::File&, std::function<void (bool)>)> confirmOverwrite;

    MasterProcessor& processor;
    const Module module;
    std::unique_ptr<juce::FileChooser> chooser;

private:
    juce::String moduleName() const;
    void applyTemplate (Module target, const PairList& values, const juce::String& name);
    void writeTemplate (const juce::File& file);
    void askBeforeOverwriting (const juce::File& file, std::function<void (bool)> answer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplatesChip)
};
} // namespace quor::master::ui
