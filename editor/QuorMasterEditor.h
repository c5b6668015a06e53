#pragma once

#include "events/Clock.h"
#include "events/ClockedTimer.h"
#include "editor/EditorSettings.h"
#include "editor/ThanksPage.h"
#include "ui/pad/PadPanel.h"
#include "ui/look/ClockedTooltips.h"
#include "ui/look/HistoryPanel.h"
#include "ui/look/IconKey.h"
#include "ui/look/LearnableButton.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/MasterSkinButton.h"
#include "ui/look/NameDialog.h"
#include "ui/look/RandomDock.h"
#include "ui/look/StaticLayer.h"
#include "ui/pages/AssistPage.h"
#include "ui/pages/Section.h"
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
class QuorMasterEditor : public juce::AudioProcessorEditor,
                         public quor::master::ui::PartResetter,
                         private quor::events::ClockedTimer,
                         private juce::AudioProcessorParameter::Listener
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

    private:
        // What never changes between skin, size or scale changes: the fill, the SPACE skin's
        // glow, grid and stars, and the title.
        void paintBackdrop (juce::Graphics& g);
        quor::master::ui::StaticLayer backdrop;
    };

    explicit QuorMasterEditor (MasterProcessor& p);
    ~QuorMasterEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Keys for the whole interface: ESC closes one thing per press; ctrl-Z (cmd-Z on macOS)
    // undoes, with shift or Y it redoes.
    bool keyPressed (const juce::KeyPress& key) override;
    // Heard from every nested child: a right or ctrl click opens the MIDI learn menu of the
    // nearest learnable control; any other press starts an undo gesture, named at release.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The 50 ms tick: meters, preset name, MIDI key and MIDI link marks.
    void timerCallback() override;

    void showPage (int index);
    void layoutContent();

    // Undo and redo as the keys do them: pending parameter writes are recorded first.
    void undo();
    void redo();

    // Normalised values of every parameter, in the processor's order.
    std::vector<float> currentValues() const;
    // How far the pad's own moves past the history have carried each parameter, in the same order.
    std::vector<double> quietTravels() const;
    // Names the newest undo step after the parameters the current gesture changed, when
    // nobody has named it yet.
    void nameGesture();

    void toggleHistory();
    void toggleResetPanel();
    // The RESET panel's dock: one chip per reset part, the three quick picks, the module parts
    // ticked.
    static std::unique_ptr<quor::master::ui::RandomDock> makeResetDock();
    // Puts the named reset parts back to their defaults as one named undo step.
    void resetParts (const juce::StringArray& partLabels) override;
    // The RESET panel's note follows the history: it promises UNDO only while the reset is the
    // step an undo takes back, and says so when the reset has been undone.
    void updateResetNote();
    // Opens the pad panel over the pages when it is closed, closes it when it is open.
    void togglePad();
    // The pad panel's colours, fonts and frame from the current skin.
    static quor::pad::Style makePadStyle();

    // Preset menu: factory presets by category, then the user's files (ids userBaseId + n).
    static constexpr int userBaseId = 1000;
    void showPresetMenu();
    juce::PopupMenu makePresetMenu (juce::Array<juce::File>& userFiles) const;
    void choosePresetMenuItem (int itemId, const juce::Array<juce::File>& userFiles);
    // ">" and "<": the next or previous factory preset, wrapping.
    void stepPreset (int delta);
    // Reads and applies a user preset file as one undo step; reports the outcome.
    bool loadPresetFile (const juce::File& file);

    // Opens the save dialog with the current preset's name; its answer goes to savePresetNamed.
    void savePreset();
    // Saves under the name as typed (made valid text, a habitual extension dropped, cut to what
    // a file name takes), directly in the preset folder; asks first when that file exists. A
    // name with nothing left, or one that cannot be a file name, is refused with nothing written.
    void savePresetNamed (const juce::String& typed);
    // Asks whether an existing file may be replaced; without one such a file is never replaced.
    std::function<void (const juce::File&, std::function<void (bool)>)> confirmOverwrite;

    // MIDI links and settings menu of the MIDI key.
    void showMidiLinks();
    juce::PopupMenu makeMidiLinksMenu() const;
    void chooseMidiLinksItem (int itemId);

    // SKIN and SIZE menu of the skin button.
    static constexpr float sizeFactors[7] = { 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f };
    void showViewMenu();
    juce::PopupMenu makeViewMenu() const;
    void chooseViewItem (int itemId);
    void applySkin (quor::master::Skin skin);

    // The largest window scale up to 1.75 at which the window fits the work area of the
    // editor's display (the main one while the editor has no window yet); 1.75 without a
    // display. A stored or chosen scale is limited to it.
    float largestFittingScale() const;
    // A wanted scale limited to what fits a work area, for a window that adds frame (width,
    // height) around the editor; never below 0.7, and unlimited for an empty work area.
    static float fitScale (float wanted, juce::Rectangle<int> workArea, juce::Point<int> frame);
    // What the window adds around the editor: measured once the editor is in one, else what
    // the stand-alone window adds (title bar, border, the input-muted notice).
    juce::Point<int> windowFrame() const;

    // Writes the reset panel's amount and ticks as the "reset" setting.
    void storeResetChoice();
    // Writes a changed setting now; a failed write is reported on the status line, naming
    // what was not kept. False when it failed.
    bool saveSettings (const juce::String& what);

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
    quor::master::ui::LearnableButton prevButton{ "<" };
    quor::master::ui::LearnableButton nextButton{ ">" };
    juce::TextButton presetButton;
    juce::TextButton saveButton{ "SAVE" };
    quor::master::ui::IconKey midiKey{ quor::master::ui::IconKey::midi, "MIDI" };
    MasterSkinButton skinButton{ "skin" };
    quor::master::ui::IconKey undoKey;
    quor::master::ui::IconKey redoKey;
    quor::master::ui::IconKey historyKey;
    quor::master::ui::IconKey resetKey;
    quor::master::ui::IconKey padKey;
    // Panels opened over the pages; empty while closed.
    std::unique_ptr<quor::pad::Panel> padPanel;
    std::unique_ptr<quor::master::ui::HistoryPanel> historyPanel;
    quor::master::ui::ClockedTooltips tooltips{ *this, 650 };
    std::unique_ptr<quor::master::ui::RandomDock> resetPanel;
    // The last reset made from the editor: its text and the name of its undo step.
    juce::String resetText, resetStep;
    // Shows the MIDI learn menu for these MIDI targets under a title, anchored at a component;
    // the pad asks through it.
    std::function<void (const std::vector<int>& targets, const juce::String& title, juce::Component* anchor)>
        showMidiMenu;
    quor::thanks::NameSpot nameSpot;
    quor::thanks::Page thanksPage{ "QUOR DAZURE" };
    std::vector<float> gestureStart;
    // The pad's moves past the history at the press (quietTravel), and the status line then.
    std::vector<double> gestureQuiet;
    juce::String gestureStatus;
    int gestureCounter = 0;
    // The press whose gesture has begun, and the press whose gesture a control's change began
    // before the editor heard the press itself.
    juce::Time gesturePress, earlyPress;

    std::unique_ptr<quor::master::EditorSettings> settings;
    juce::TextButton tabs[3];
    quor::master::ui::MasterPage masterPage;
    quor::master::ui::DetailPage detailPage;
    quor::master::ui::AssistPage assistPage;
    int currentPage = 0;
    float meterHold[2]{ 0.0f, 0.0f };
    std::unique_ptr<quor::master::ui::NameDialog> nameDialog;
    juce::String midiSignature;

private:
    // A press starts a gesture: the values before it, and a new undo transaction.
    void beginGesture();
    // A control that changes its parameter on the press itself (a power lamp, a knob taking
    // hold) does so before the editor hears the press; its change gesture starts the undo
    // gesture first, so the change is neither recorded into the step before nor missed.
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override;

    void writePreset (const juce::File& file, const juce::String& name, bool shortened);
    void askBeforeOverwriting (const juce::File& file, std::function<void (bool)> answer);
    // Lets the wrapper's own bar and its button draw legibly in either skin.
    void parentHierarchyChanged() override;

    std::unique_ptr<juce::LookAndFeel> wrapperBarLook;
    juce::Component::SafePointer<juce::Component> wrapperBarButton;
    // Every periodic callback rides the window's display refresh, which the framework runs
    // anyway: one wake-up a frame, and what they ask to repaint is painted in the same frame.
    juce::VBlankAttachment clockBeat{ this, [] { quor::events::Clock::beat(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorMasterEditor)
};
