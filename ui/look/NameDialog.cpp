#include "ui/look/NameDialog.h"

namespace quor::master::ui
{
NameDialog::NameDialog (const juce::String& title, const juce::String& message, const juce::String& proposed,
                        juce::Component* over, std::function<void (const juce::String&)> onSaveToUse)
    : window (std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, over)),
      onSave (std::move (onSaveToUse))
{
    window->addTextEditor (fieldName, proposed);
    window->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Dismissed, not deleted: the answer is read from the window, which is then hidden; the
    // dialog deletes it.
    juce::Component::SafePointer<juce::AlertWindow> safe (window.get());
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [this, safe] (int result)
                                 {
                                     if (safe == nullptr)
                                         return;
                                     safe->setVisible (false);
                                     if (result != 1)
                                         return;
                                     const auto typed = safe->getTextEditorContents (fieldName);
                                     // A copy: saving may replace the dialog, and this with it.
                                     if (auto save = onSave)
                                         save (typed);
                                 }),
                             false);
    if (auto* field = window->getTextEditor (fieldName))
        field->grabKeyboardFocus();
}

NameDialog::~NameDialog()
{
    // Closed with its owner: the answer is never delivered.
    onSave = nullptr;
    if (window != nullptr && window->isCurrentlyModal (false))
        window->exitModalState (0);
}
} // namespace quor::master::ui
