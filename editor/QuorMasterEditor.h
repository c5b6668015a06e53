#pragma once

#include "pad/PadPanel.h"
#include "ui/look/IconKey.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/MasterSkinButton.h"
#include "ui/pages/AssistPage.h"
#include "ui/pages/DetailPage.h"
#include "ui/pages/MasterPage.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class MasterProcessor;

// The processor's editor: the look and feel of the whole interface and one content component
// of 1000 x 640 design units, scaled as a whole to the window, holding the header, the tabs,
// the pages and the panels opened over them.
class QuorMasterEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1000;
    static constexpr int designHeight = 640;

    class Content : public juce::Component
    {
    public:
        explicit Content (QuorMasterEditor& editor);
        ~Content() override;

        // Backdrop, title, IN / OUT meters and the preset field; the controls draw on top.
        void paint (juce::Graphics& g) override;
        void resized() override;

        QuorMasterEditor& owner;
    };

    explicit QuorMasterEditor (MasterProcessor& p);
    ~QuorMasterEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The 50 ms tick: meters, preset name, MIDI key and MIDI link marks.
    void timerCallback() override;

    void showPage (int index);
    void layoutContent();

    // Puts the named reset parts back to their defaults as one named undo step.
    void resetParts (const juce::StringArray& partLabels);
    // Opens the pad panel over the pages when it is closed, closes it when it is open.
    void togglePad();
    // The pad panel's colours, fonts and frame from the current skin.
    static quor::pad::Style makePadStyle();

    // Writes the state as a "*.quormaster" preset file; an empty choice does nothing.
    void savePreset (const juce::File& chosen);

    // Where the editor keeps its own settings ("skin", "masterDisplay", "scale", "reset"); on
    // Linux a "Vantrel" folder of the configuration folder, apart from the wrapper's file.
    static juce::PropertiesFile::Options settingsOptions();

    // Width of "QUOR DAZURE" in the current heading face at 22, truncated.
    static int titleWidth();
    // Lit segments (0 to 10) of a header meter for a linear level.
    static int litSegments (float level);
    // The reset panel's place for a panel showing this many chips.
    static juce::Rectangle<int> resetPanelArea (int chips);

    MasterProcessor& processor;
    quor::master::LookAndFeel lookAndFeel;
    Content content;
    juce::TextButton prevButton{ "<" };
    juce::TextButton nextButton{ ">" };
    juce::TextButton presetButton;
    juce::TextButton saveButton{ "SAVE" };
    quor::master::ui::IconKey midiKey{ quor::master::ui::IconKey::midi, "MIDI" };
    MasterSkinButton skinButton{ "skin" };
    quor::master::ui::IconKey undoKey{ quor::master::ui::IconKey::undo, "UNDO (cmd-Z)" };
    quor::master::ui::IconKey redoKey{ quor::master::ui::IconKey::redo, "REDO (cmd-shift-Z)" };
    quor::master::ui::IconKey historyKey;
    quor::master::ui::IconKey resetKey;
    quor::master::ui::IconKey padKey;
    // Panels opened over the pages; empty while closed.
    std::unique_ptr<quor::pad::Panel> padPanel;
    std::unique_ptr<juce::Component> historyPanel;
    juce::TooltipWindow tooltipWindow{ nullptr, 650 };
    std::unique_ptr<juce::Component> resetPanel;
    int resetPanelChips = 9;
    // Shows the MIDI learn menu for these MIDI targets under a title, anchored at a component;
    // the pad asks through it. Empty until the MIDI learn menus are connected.
    std::function<void (const std::vector<int>& targets, const juce::String& title, juce::Component* anchor)>
        showMidiMenu;

    // The title's click area (the credits page opens from it once it exists).
    struct NameSpot : public juce::Component, public juce::SettableTooltipClient
    {
    };
    NameSpot nameSpot;

    std::unique_ptr<juce::PropertiesFile> settings;
    juce::TextButton tabs[3];
    quor::master::ui::MasterPage masterPage;
    quor::master::ui::DetailPage detailPage;
    quor::master::ui::AssistPage assistPage;
    int currentPage = 0;
    float meterHold[2]{ 0.0f, 0.0f };
    juce::String midiSignature;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorMasterEditor)
};
