#include "app/QuorWindow.h"

#include "app/WindowPlacement.h"
#include "editor/QuorMasterEditor.h"
#include "ui/look/MenuAfterPress.h"

namespace quor::app
{
namespace
{
juce::Array<juce::Rectangle<int>> workAreas()
{
    juce::Array<juce::Rectangle<int>> areas;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* primary = displays.getPrimaryDisplay())
        areas.add (primary->userArea);
    for (const auto& display : displays.displays)
        if (!display.isMain)
            areas.add (display.userArea);
    return areas;
}

// The framework's window reads the stored position before anything else can look at it, and
// adds the window's size to it: a position off every screen is forgotten first, so the window
// opens centred on the primary screen.
AppSettings& withPositionOnScreen (AppSettings& settings)
{
    if (settings.containsKey ("windowX") || settings.containsKey ("windowY"))
        if (!WindowPlacement::isOnScreen (workAreas(), settings.getIntValue ("windowX", -100000),
                                          settings.getIntValue ("windowY", -100000)))
        {
            settings.removeValue ("windowX");
            settings.removeValue ("windowY");
        }
    return settings;
}
} // namespace

QuorWindow::QuorWindow (const juce::String& title, juce::Colour background, AppSettings& settings)
    : juce::StandaloneFilterWindow (title, background, &withPositionOnScreen (settings), false)
{
    keepOnScreen();
}

QuorWindow::~QuorWindow()
{
    stopTimer();
    cancelPendingUpdate();
}

void QuorWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    // After the framework's own layout has settled: the window's content sets its size in steps.
    triggerAsyncUpdate();
}

void QuorWindow::handleAsyncUpdate()
{
    // Not under a drag: moving the window under the pointer would feed the drag back to itself.
    if (quor::master::ui::isMouseButtonDown())
    {
        startTimer (100);
        return;
    }
    keepOnScreen();
}

void QuorWindow::timerCallback()
{
    stopTimer();
    handleAsyncUpdate();
}

void QuorWindow::keepOnScreen()
{
    const auto areas = workAreas();
    if (areas.isEmpty() || placing)
        return;
    const juce::ScopedValueSetter<bool> once (placing, true);
    juce::BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    // Larger than its screen (a notice appeared, the corner was dragged): the editor takes the
    // largest size that fits, which resizes the window and brings it here again.
    auto* editor = getAudioProcessor() != nullptr
                       ? dynamic_cast<QuorMasterEditor*> (getAudioProcessor()->getActiveEditor())
                       : nullptr;
    const auto placed = WindowPlacement::place (areas, getBounds(), frame);
    if (placed != getBounds())
        setBounds (placed);
    if (editor != nullptr && !WindowPlacement::fits (areas, placed, frame))
    {
        const float scale = (float) editor->getWidth() / (float) QuorMasterEditor::designWidth;
        const float fitted = juce::jmin (scale, editor->largestFittingScale());
        if (fitted < scale)
            editor->setSize (juce::roundToInt ((float) QuorMasterEditor::designWidth * fitted),
                             juce::roundToInt ((float) QuorMasterEditor::designHeight * fitted));
    }
}

void QuorWindow::buttonClicked (juce::Button* button)
{
    // The framework's items, opened below the key rather than at the pointer over it.
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Audio/MIDI Settings..."));
    m.addSeparator();
    m.addItem (2, TRANS ("Save current state..."));
    m.addItem (3, TRANS ("Load a saved state..."));
    m.addSeparator();
    m.addItem (4, TRANS ("Reset to default state"));
    juce::Component::SafePointer<QuorWindow> self (this);
    quor::master::ui::showMenuAfterPress (m, juce::PopupMenu::Options().withTargetComponent (button),
                                          [self] (int result)
                                          {
                                              if (self != nullptr && result != 0)
                                                  self->handleMenuResult (result);
                                          });
}
} // namespace quor::app
