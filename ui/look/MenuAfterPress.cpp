/*
 * Opens a popup menu at once when no mouse button is down; otherwise parks it in one heap object
 * that polls every 20 ms and opens it after the release. That object deletes itself once it has
 * shown the menu or found its target gone.
 */
#include "ui/look/MenuAfterPress.h"

namespace quor::master::ui
{
namespace
{
// One menu waiting for the press to end; a newer one replaces it.
class PendingMenu : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static void wait (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                      std::function<void (int)> onChosen)
    {
        // The destructor clears current, so the old object must go before the new one is stored.
        // The replaced menu's callback never runs.
        delete current;
        current = new PendingMenu (std::move (menu), options, std::move (onChosen));
    }

    ~PendingMenu() override
    {
        if (current == this)
            current = nullptr;
    }

private:
    PendingMenu (juce::PopupMenu m, const juce::PopupMenu::Options& o, std::function<void (int)> chosen)
        : menu (std::move (m)), options (o), target (o.getTargetComponent()),
          hadTarget (o.getTargetComponent() != nullptr), onChosen (std::move (chosen))
    {
        startTimer (20);
    }

    void timerCallback() override
    {
        // A SafePointer is null both for a deleted target and for none given; hadTarget tells them
        // apart, so a menu without a target still opens.
        if (hadTarget && target == nullptr)
        {
            delete this;
            return;
        }
        if (isMouseButtonDown())
            return;
        stopTimer();
        // The callback is moved out first, so it outlives this object; no member may be touched
        // after the delete.
        menu.showMenuAsync (options, std::move (onChosen));
        delete this;
    }

    static inline PendingMenu* current = nullptr;

    juce::PopupMenu menu;
    juce::PopupMenu::Options options;
    juce::Component::SafePointer<juce::Component> target;
    bool hadTarget;
    std::function<void (int)> onChosen;
};
} // namespace

bool isMouseButtonDown()
{
    // Asked of the display where there is one: the events' record stays "down" when a release
    // never reached this application.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        return juce::ComponentPeer::getCurrentModifiersRealtime().isAnyMouseButtonDown();
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}

void showMenuAfterPress (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                         std::function<void (int)> onChosen)
{
    if (isMouseButtonDown())
        PendingMenu::wait (std::move (menu), options, std::move (onChosen));
    else
        menu.showMenuAsync (options, std::move (onChosen));
}
} // namespace quor::master::ui
