#pragma once

#include "events/ClockedTimer.h"
#include "ui/look/AbSwitch.h"
#include "ui/look/FittedLines.h"
#include "ui/pages/DisplayKey.h"
#include "ui/pages/Loudness.h"
#include "ui/pages/Revazaz.h"
#include "ui/pages/Section.h"
#include "ui/pages/Spectrum.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class MasterProcessor;

namespace quor::master::ui
{
// The DAZURE page: the display panel (spectrum or dam scene, the loudness panel, A / B and the
// monitor pills) over the six module sections, each with its lamp, mini view, knobs and
// templates chip. The status line runs along the display panel's header. The page is opaque: what
// lies behind it and the panels of its sections are kept in one picture, drawn with one copy.
class MasterPage : public juce::Component, private quor::events::ClockedTimer
{
public:
    explicit MasterPage (MasterProcessor& processor);
    ~MasterPage() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // Shows a display (0 spectrum, 1 dam scene) without reporting it through onDisplayChange.
    void showDisplay (int choice);
    // The current display: 0 spectrum, 1 dam scene.
    int display() const noexcept { return displayKey.selected; }

    // The 100 ms refresh: the A / B switch when the slot changed, and the status strip when the
    // status line changed.
    void timerCallback() override;

    std::function<void (int)> onDisplayChange;
    juce::String statusText;
    // The strip's box, and statusText set into it (shrunk or wrapped, never cut in a figure).
    juce::Rectangle<int> statusArea() const;
    FittedLines::Layout statusLayout() const;
    MasterProcessor& processor;
    Section displaySection;
    AbSwitch* abSwitch = nullptr;
    Spectrum spectrum;
    Revazaz scene;
    DisplayKey displayKey;
    Loudness loudness;
    std::vector<std::unique_ptr<Section>> sections;
    std::vector<std::unique_ptr<juce::Component>> moduleParts;

private:
    void chooseDisplay (int choice);
    void paintPanels (juce::Graphics& g);

    StaticLayer panels;
    int shownSlot = -1;
    // The last layout made, for the text and width it was made for.
    mutable FittedLines::Layout fitted;
    mutable juce::String fittedText;
    mutable int fittedWidth = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterPage)
};
} // namespace quor::master::ui
