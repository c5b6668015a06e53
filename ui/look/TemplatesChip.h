#pragma once

#include "presets/MasterPresets.h"
#include "ui/look/MenuChip.h"
#include "ui/look/NameDialog.h"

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

    // Opens the save dialog; its answer goes to saveTemplateNamed.
    void openSaveDialog();
    // Saves under the name as typed (made valid text, a habitual extension dropped, cut to what
    // a file name takes), directly in the module's folder; asks first when that file exists.
    void saveTemplateNamed (const juce::String& typed);

    // Asks whether an existing file may be replaced and answers through the function; without
    // one, such a file is never replaced.
    std::function<void (const juce::File&, std::function<void (bool)>)> confirmOverwrite;

    MasterProcessor& processor;
    const Module module;
    std::unique_ptr<NameDialog> nameDialog;

private:
    juce::String moduleName() const;
    void applyTemplate (Module target, const PairList& values, const juce::String& name);
    void writeTemplate (const juce::File& file, const juce::String& name, bool shortened);
    void askBeforeOverwriting (const juce::File& file, std::function<void (bool)> answer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplatesChip)
};
} // namespace quor::master::ui
