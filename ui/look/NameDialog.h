#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quor::master::ui
{
// The question of the save dialogs: a name, typed into one field. The answer is the text as
// typed; nothing in it is read as a path, so ".", "~", "/abs/path" or "a/b" are names like any
// other, and the caller saves each directly in the folder of its kind.
class NameDialog
{
public:
    // Opens at once, centred over the component, modal; SAVE (or Return) hands the field's text
    // to onSave, CANCEL (or Escape) nothing. Deleting the dialog closes it without an answer.
    NameDialog (const juce::String& title, const juce::String& message, const juce::String& proposed,
                juce::Component* over, std::function<void (const juce::String&)> onSave);
    ~NameDialog();

    juce::AlertWindow& getWindow() const { return *window; }

    static constexpr const char* fieldName = "name";
    // The name as a status line ends with it; a name cut to what a file name takes is said so
    // first, where a long name cannot push it out of sight.
    static juce::String statusName (const juce::String& name, bool shortened)
    {
        return (shortened ? "NAME SHORTENED TO FIT A FILE NAME  |  " : "") + name;
    }

private:
    std::unique_ptr<juce::AlertWindow> window;
    std::function<void (const juce::String&)> onSave;
};
} // namespace quor::master::ui
