#include "editor/QuorMasterEditor.h"

#include "engine/StepName.h"
#include "presets/MasterPresets.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/Render.h"
#include "tests/support/SyntheticMouse.h"
#include "ui/look/HistoryPanel.h"
#include "ui/look/Knob.h"

namespace
{
using HistoryPanel = quor::master::ui::HistoryPanel;
using Mods = juce::ModifierKeys;

class EditorInput : public EditorFixture
{
protected:
    // A press and a release on a component of the editor, as the routing hears them.
    void press (juce::Component& on, Mods mods = Mods::leftButtonModifier)
    {
        editor->mouseDown (qdtest::mouseEvent (on, { 2.0f, 2.0f }, mods));
    }

    void release (juce::Component& on) { editor->mouseUp (qdtest::mouseEvent (on, { 2.0f, 2.0f }, {})); }

    // One gesture on a page: press, the changes, release.
    void gesture (const std::function<void()>& changes)
    {
        press (editor->masterPage);
        changes();
        release (editor->masterPage);
    }

    juce::String newestLabel() const
    {
        return HistoryPanel::labelOf (processor->undoManager.getUndoDescription());
    }

    bool key (int code, int mods) { return editor->keyPressed (juce::KeyPress (code, Mods (mods), 0)); }
};
} // namespace

TEST_F (EditorInput, GestureLabelsAreSetAtTheRelease)
{
    auto& e = open();
    auto* lowGain = processor->apvts.getParameter ("lowGain");

    // No parameter timer has run: the release itself records and names the step.
    gesture ([&] { set ("lowGain", 6.0f); });
    // "LOW GAIN" is the multiband low band's name too: the step says which.
    const auto one = "EQ LOW GAIN  " + lowGain->getText (lowGain->convertTo0to1 (0.0f), 24).trim() + " > " +
                     lowGain->getText (lowGain->convertTo0to1 (6.0f), 24).trim();
    EXPECT_EQ (newestLabel(), one);
    EXPECT_TRUE (processor->undoManager.getUndoDescription().containsChar (0x1f));

    gesture (
        [&]
        {
            set ("highGain", 2.0f);
            set ("inputGain", 1.0f);
            set ("width", 120.0f);
        });
    EXPECT_EQ (newestLabel(),
               processor->apvts.getParameter ("inputGain")->getName (40).toUpperCase() + " + 2 MORE");

    // Moved and brought back within one gesture: recorded, but nothing differs.
    gesture (
        [&]
        {
            set ("midGain", 3.0f);
            processor->flushParameterState();
            set ("midGain", 0.0f);
        });
    EXPECT_EQ (newestLabel(), "CHANGE");

    // A press that changes nothing makes no step.
    const int steps = processor->undoManager.getUndoDescriptions().size();
    gesture ([] {});
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), steps);

    // Each gesture is its own step: undo takes back exactly the last one.
    e.undo();
    EXPECT_FLOAT_EQ (value ("midGain"), 0.0f);
    EXPECT_FLOAT_EQ (value ("width"), 120.0f);
    e.undo();
    EXPECT_FLOAT_EQ (value ("width"), 100.0f);
    EXPECT_FLOAT_EQ (value ("lowGain"), 6.0f);
}

TEST_F (EditorInput, NamedStepsKeepTheirNameAndLateNamingStopsAtTheNextPress)
{
    auto& e = open();
    // A step its maker named (a preset from the menu) keeps the name through both namings.
    press (e.presetButton);
    release (e.presetButton);
    e.choosePresetMenuItem (8, {});
    pump ([] { return false; }, 350);
    EXPECT_TRUE (newestLabel().startsWith ("PRESET  ")) << newestLabel();

    // The delayed naming belongs to its gesture only.
    const int counter = e.gestureCounter;
    gesture ([&] { set ("lowGain", 3.0f); });
    press (e.masterPage);
    EXPECT_EQ (e.gestureCounter, counter + 2);
    set ("highGain", 3.0f);
    pump ([] { return false; }, 350);
    // The second gesture is not released yet: its step stays unnamed.
    processor->flushParameterState();
    EXPECT_EQ (processor->undoManager.getCurrentTransactionName(), "");
    release (e.masterPage);
    EXPECT_TRUE (newestLabel().startsWith ("EQ HIGH GAIN  ")) << newestLabel();
}

TEST_F (EditorInput, UndoAndRedoKeysWithLinuxModifiers)
{
    auto& e = open();
    gesture ([&] { set ("lowGain", 6.0f); });
    const int cmd = Mods::commandModifier, shift = Mods::shiftModifier, alt = Mods::altModifier;

    const struct
    {
        int code, mods;
        bool used;
        float after;
    } rows[] = {
        { 'z', cmd, true, 0.0f },
        { 'z', cmd | shift, true, 6.0f },
        { 'Z', cmd, true, 0.0f },
        { 'Z', cmd | shift, true, 6.0f },
        { 'z', cmd | alt, false, 6.0f },
        { 'z', 0, false, 6.0f },
        { 'z', cmd, true, 0.0f },
        { 'y', cmd, true, 6.0f },
        { 'z', cmd | Mods::leftButtonModifier, false, 6.0f },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (key (row.code, row.mods), row.used) << (char) row.code << " " << row.mods;
        EXPECT_FLOAT_EQ (value ("lowGain"), row.after) << (char) row.code << " " << row.mods;
    }
#if !JUCE_MAC
    EXPECT_EQ (e.undoKey.getTooltip(), "UNDO (ctrl-Z)");
    EXPECT_EQ (e.redoKey.getTooltip(), "REDO (ctrl-shift-Z)");
#endif

    // A change still waiting in the parameter state is recorded before the undo takes it back.
    gesture ([] {});
    set ("highGain", 4.0f);
    e.undoKey.onClick();
    EXPECT_FLOAT_EQ (value ("highGain"), 0.0f);
    EXPECT_FLOAT_EQ (value ("lowGain"), 6.0f);
}

TEST_F (EditorInput, EscapeClosesOneThingPerPress)
{
    auto& e = open();
    e.showPage (1);
    e.nameSpot.onClick();
    e.toggleHistory();
    e.toggleResetPanel();
    processor->midiMap->startLearn (3);
    ASSERT_TRUE (e.thanksPage.isVisible());
    ASSERT_NE (e.historyPanel, nullptr);
    ASSERT_NE (e.resetPanel, nullptr);

    EXPECT_FALSE (key (juce::KeyPress::escapeKey, Mods::shiftModifier));
    EXPECT_FALSE (key (juce::KeyPress::escapeKey, Mods::commandModifier));
    EXPECT_FALSE (key (juce::KeyPress::escapeKey, Mods::altModifier));

    const std::function<bool()> closedInOrder[] = {
        [&]
        {
            return processor->midiMap->learnTarget.load() == -1 &&
                   processor->statusLine == "MIDI LEARN  |  CANCELLED";
        },
        [&] { return e.resetPanel == nullptr && e.historyPanel != nullptr; },
        [&] { return e.historyPanel == nullptr && e.thanksPage.isVisible(); },
        [&] { return !e.thanksPage.isVisible() && e.currentPage == 1; },
        [&] { return e.currentPage == 0; },
        [&] { return e.currentPage == 0; }, // nothing left: still used
    };
    for (size_t i = 0; i < std::size (closedInOrder); ++i)
    {
        EXPECT_TRUE (key (juce::KeyPress::escapeKey, 0)) << i;
        EXPECT_TRUE (closedInOrder[i]()) << "press " << i;
    }
    EXPECT_FALSE (e.resetKey.getToggleState());
    EXPECT_FALSE (e.historyKey.getToggleState());
}

TEST_F (EditorInput, RightClickRoutingStopsAtANegativeTarget)
{
    auto& e = open();
    // A right click on empty page space starts an ordinary gesture.
    int counter = e.gestureCounter;
    press (e.masterPage, Mods::rightButtonModifier);
    EXPECT_EQ (e.gestureCounter, counter + 1);

    juce::Component outer, inner;
    outer.getProperties().set ("midiTarget", 5);
    inner.getProperties().set ("midiTarget", -1);
    outer.addAndMakeVisible (inner);
    e.content.addAndMakeVisible (outer);
    juce::Component innermost;
    inner.addAndMakeVisible (innermost);
    counter = e.gestureCounter;
    press (innermost, Mods::rightButtonModifier);
    press (innermost, Mods (Mods::leftButtonModifier | Mods::ctrlModifier));
    EXPECT_EQ (e.gestureCounter, counter + 2);
    e.content.removeChildComponent (&outer);
}

TEST_F (EditorInput, HistoryPanelOpensClosesAndMovesAfterAFlush)
{
    auto& e = open();
    e.historyKey.onClick();
    ASSERT_NE (e.historyPanel, nullptr);
    EXPECT_TRUE (e.historyKey.getToggleState());
    EXPECT_EQ (e.historyPanel->getBounds(), juce::Rectangle<int> (656, 64, 320, 400));
    EXPECT_EQ (e.historyPanel->getParentComponent(), &e.content);

    gesture ([&] { set ("lowGain", 6.0f); });
    set ("lowGain", 9.0f); // not yet recorded when the row is clicked
    e.historyPanel->reload();
    ASSERT_EQ (e.historyPanel->getNumRows(), 2);
    e.historyPanel->listBoxItemClicked (1, qdtest::mouseEvent (*e.historyPanel, {}, {}));
    EXPECT_FLOAT_EQ (value ("lowGain"), 0.0f);

    // CLOSE asks; the panel goes after the click has been handled, once for two requests.
    e.historyPanel->closeButton.onClick();
    e.historyPanel->closeButton.onClick();
    EXPECT_NE (e.historyPanel, nullptr);
    ASSERT_TRUE (pump ([&] { return e.historyPanel == nullptr; }));
    EXPECT_FALSE (e.historyKey.getToggleState());
    pump ([] { return false; }, 30);
    EXPECT_EQ (e.historyPanel, nullptr);
}

TEST_F (EditorInput, ResetPanelRemembersItsTicks)
{
    {
        auto& e = open();
        e.resetKey.onClick();
        ASSERT_NE (e.resetPanel, nullptr);
        EXPECT_EQ (e.resetPanel->getBounds(), juce::Rectangle<int> (24, 440, 560, 176));
        EXPECT_TRUE (e.resetKey.getToggleState());
        juce::StringArray ticked;
        for (auto* chip : e.resetPanel->chipButtons)
            if (chip->getToggleState())
                ticked.add (chip->key);
        EXPECT_EQ (ticked.joinIntoString (" "), "EQ GLUE MULTIBAND STEREO SATURATE LIMITER");
        EXPECT_TRUE (e.resetPanel->actionButton.isEnabled());
        ASSERT_EQ (e.resetPanel->quickButtons.size(), 3u);
        EXPECT_EQ (e.resetPanel->quickButtons[0].first->getTooltip(),
                   "Tick EQ, GLUE, MULTIBAND, STEREO, SATURATE, LIMITER");
        EXPECT_EQ (e.resetPanel->quickButtons[1].first->getTooltip(),
                   "Tick INPUT, EQ, GLUE, MULTIBAND, STEREO, SATURATE, LIMITER, MONITOR");
        const auto image = qdtest::render (e);
        qdtest::save (image, "editor-reset-panel");
        e.resetPanel->closeButton.onClick();
        ASSERT_TRUE (pump ([&] { return e.resetPanel == nullptr; }));
        EXPECT_EQ (stored ("reset").toString(), "60|EQ GLUE MULTIBAND STEREO SATURATE LIMITER");
    }

    const struct
    {
        const char* stored;
        int amount;
        const char* ticks;
        const char* written;
    } rows[] = {
        { "250|EQ", 100, "EQ", "100|EQ" },
        { "x|TARGET NOPE EQ", 0, "EQ TARGET", "0|EQ TARGET" },
        { "30|", 30, "", "30|" },
        { "no bar", 60, "EQ GLUE MULTIBAND STEREO SATURATE LIMITER",
          "60|EQ GLUE MULTIBAND STEREO SATURATE LIMITER" },
    };
    for (const auto& row : rows)
    {
        store ("reset", row.stored);
        auto& e = open();
        e.toggleResetPanel();
        ASSERT_NE (e.resetPanel, nullptr);
        EXPECT_EQ ((int) e.resetPanel->amount.getValue(), row.amount) << row.stored;
        juce::StringArray ticked;
        for (auto* chip : e.resetPanel->chipButtons)
            if (chip->getToggleState())
                ticked.add (chip->key);
        EXPECT_EQ (ticked.joinIntoString (" "), row.ticks) << row.stored;
        EXPECT_EQ (e.resetPanel->actionButton.isEnabled(), ticked.size() > 0) << row.stored;
        e.toggleResetPanel();
        EXPECT_EQ (stored ("reset").toString(), row.written) << row.stored;
    }
}

TEST_F (EditorInput, ResetFromThePanelIsOneStepAndShowsItsNote)
{
    auto& e = open();
    set ("lowGain", 5.0f);
    set ("targetLufs", -9.0f);
    set ("compRatio", 6.0f);
    e.toggleResetPanel();
    e.resetPanel->pick ({ "TARGET", "EQ" });
    e.resetPanel->actionButton.onClick();
    EXPECT_FLOAT_EQ (value ("lowGain"), 0.0f);
    EXPECT_FLOAT_EQ (value ("targetLufs"), -14.0f);
    EXPECT_FLOAT_EQ (value ("compRatio"), 6.0f);
    EXPECT_EQ (processor->statusLine, "RESET  EQ TARGET");
    EXPECT_EQ (newestLabel(), "RESET  EQ TARGET");
    EXPECT_EQ (e.resetPanel->note, "RESET  EQ TARGET  (UNDO takes it back)");
    EXPECT_NE (e.resetPanel, nullptr); // a reset leaves the panel open
    const auto image = qdtest::render (e);
    qdtest::save (image, "editor-reset-panel-note");

    e.undo();
    EXPECT_FLOAT_EQ (value ("lowGain"), 5.0f);
    EXPECT_FLOAT_EQ (value ("targetLufs"), -9.0f);
}

// Steps the program makes by itself carry plain labels and show no time; steps named after what
// the user did carry the time of naming. The editor's naming at the release keeps both as made.
TEST_F (EditorInput, HistoryShowsEachActionsStepNameAndOnlyUserStepsWithATime)
{
    auto& e = open();
    e.setSize (1000, 640);
    auto& scene = e.masterPage.scene;
    auto& assist = e.assistPage;
    const auto sceneEvent = [&] (juce::Point<float> at, juce::Point<float> down)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 Mods::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &scene, &scene, now,
                                 down, now, 1, at != down);
    };
    // The floodlight sits above the crest, a little right of the scene's 60 % line.
    const juce::Point<float> lamp (0.6f * (float) scene.getWidth() + 2.0f, 24.0f);
    const juce::Point<float> water (0.3f * (float) scene.getWidth(), 0.7f * (float) scene.getHeight());
    const auto propose = [&]
    {
        Assistant::Suggestion s;
        s.id = "low";
        s.title = "Less low end";
        s.changes = { { "lowGain", 0.0f, -3.0f } };
        processor->suggestions = { s };
        ++processor->suggestionGeneration;
        assist.refresh();
    };
    auto* eq = e.masterPage.sections[0].get();
    ASSERT_EQ (eq->title, "EQ");
    auto* midGain = processor->apvts.getParameter ("midGain");
    const auto midGainText = [midGain] (float plain)
    { return midGain->getText (midGain->convertTo0to1 (plain), 24).trim(); };

    // How the input arrives: a click (the control's handling between the editor's press and
    // release), a drag on the scene (its own handlers run before the editor's) or a wheel step
    // (the editor sees no press at all).
    enum Input
    {
        click,
        sceneDrag,
        wheel
    };
    const struct
    {
        juce::String label;
        bool timed;
        Input input;
        juce::Component* on;
        std::function<void()> act;
    } cases[] = {
        { "AUTO DAZURE", false, click, &assist.applyButton,
          [&]
          {
              Assistant::AutoMasterResult r;
              r.changes = { { "highGain", 0.0f, 1.5f }, { "limGain", 0.0f, 3.0f } };
              ASSERT_TRUE (processor->applyAutoMaster (r));
              processor->autoLoudnessActive = false; // no loudness pass during the test
          } },
        { "MATCH TARGET", false, click, &e.masterPage.loudness.matchButton,
          [&]
          {
              processor->outputLoudness.integrated = -20.0f;
              e.masterPage.loudness.matchTarget();
          } },
        { "ASSISTANT  TRY", false, click, &assist,
          [&]
          {
              propose();
              assist.hear (0);
          } },
        // Dismissing the suggestion being heard sets its values back.
        { "ASSISTANT  DISMISS", false, click, &assist, [&] { assist.dismiss (0); } },
        { "ASSISTANT  KEEP", false, click, &assist,
          [&]
          {
              propose();
              assist.keep (0);
          } },
        { "EQ HIGH", false, sceneDrag, &scene,
          [&]
          {
              scene.mouseDown (sceneEvent (lamp, lamp));
              e.mouseDown (sceneEvent (lamp, lamp));
              for (int i = 1; i <= 4; ++i)
                  scene.mouseDrag (sceneEvent (lamp + juce::Point<float> (0.0f, -5.0f * (float) i), lamp));
              scene.mouseUp (sceneEvent (lamp + juce::Point<float> (0.0f, -20.0f), lamp));
          } },
        { "LIMITER GAIN", false, wheel, &scene,
          [&] {
              scene.mouseWheelMove (sceneEvent (water, water), { 0.0f, 0.1f, false, false, false });
          } },
        { "EQ MID GAIN  " + midGainText (0.0f) + " > " + midGainText (4.0f), true, click, &e.masterPage,
          [&] { set ("midGain", 4.0f); } },
        { "EQ  OFF", true, click, eq, [&] { eq->chooseMenuItem (*processor, 1, true); } },
        { "RESET  EQ", true, click, eq, [&] { eq->chooseMenuItem (*processor, 2, false); } },
        { "PRESET  " + quor::master::getFactoryPresets()[3].name, true, click, &e.presetButton,
          [&] { processor->loadFactoryPreset (3); } },
    };

    for (const auto& c : cases)
    {
        const int before = processor->undoManager.getUndoDescriptions().size();
        if (c.input == click)
            press (*c.on);
        c.act();
        if (c.input != wheel)
            release (*c.on);
        pump ([] { return false; }, 350); // the late naming pass

        const auto name = processor->undoManager.getUndoDescription();
        EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), before + 1) << c.label;
        EXPECT_EQ (HistoryPanel::labelOf (name), c.label);
        EXPECT_EQ (name.containsChar (0x1f), c.timed) << c.label;

        HistoryPanel history (processor->undoManager);
        const auto row = history.rowText (0);
        EXPECT_EQ (row.place, 0) << c.label;
        EXPECT_EQ (row.label, "NOW   " + c.label.toUpperCase());
        EXPECT_EQ (row.time.isNotEmpty(), c.timed) << c.label << " shows " << row.time;
    }
}

// The status line follows every move through the history and the header keeps naming the
// preset the settings come from.
TEST_F (EditorInput, UndoRedoAndHistoryMovesReportTheStepTheyWentTo)
{
    auto& e = open();
    const int cmd = Mods::commandModifier, shift = Mods::shiftModifier;
    auto* lowGain = processor->apvts.getParameter ("lowGain");
    const auto text = [&] (float db) { return lowGain->getText (lowGain->convertTo0to1 (db), 24).trim(); };
    const auto headerShows = [&] (const juce::String& name)
    { return pump ([&] { return e.presetButton.getButtonText() == name; }); };

    EXPECT_TRUE (key ('z', cmd));
    EXPECT_EQ (processor->statusLine, "UNDO  |  NOTHING TO UNDO");

    const auto before = processor->currentPresetName;
    e.stepPreset (1);
    const auto preset = processor->currentPresetName;
    ASSERT_NE (preset, before);
    ASSERT_TRUE (headerShows (preset));
    const float start = value ("lowGain");
    ASSERT_NE (start, 9.5f);
    gesture ([&] { set ("lowGain", 9.5f); });
    const auto gain = ("EQ LOW GAIN  " + text (start) + " > " + text (9.5f)).toUpperCase();

    EXPECT_TRUE (key ('z', cmd));
    EXPECT_EQ (processor->statusLine, "UNDO  |  " + gain);
    EXPECT_TRUE (key ('z', cmd));
    EXPECT_EQ (processor->statusLine, "UNDO  |  PRESET  " + preset.toUpperCase());
    EXPECT_TRUE (headerShows (before)) << e.presetButton.getButtonText();
    EXPECT_TRUE (key ('z', cmd | shift));
    EXPECT_EQ (processor->statusLine, "REDO  |  PRESET  " + preset.toUpperCase());
    EXPECT_TRUE (headerShows (preset));
    EXPECT_TRUE (key ('y', cmd));
    EXPECT_EQ (processor->statusLine, "REDO  |  " + gain);
    EXPECT_TRUE (key ('y', cmd));
    EXPECT_EQ (processor->statusLine, "REDO  |  NOTHING TO REDO");

    e.historyKey.onClick();
    ASSERT_NE (e.historyPanel, nullptr);
    auto& history = *e.historyPanel;
    ASSERT_EQ (history.getNumRows(), 3);
    history.listBoxItemClicked (1, qdtest::mouseEvent (history, {}, {}));
    EXPECT_EQ (processor->statusLine, "HISTORY  |  PRESET  " + preset.toUpperCase());
    history.listBoxItemClicked (2, qdtest::mouseEvent (history, {}, {}));
    EXPECT_EQ (processor->statusLine, "HISTORY  |  OPENED");
    EXPECT_TRUE (headerShows (before));
    history.listBoxItemClicked (0, qdtest::mouseEvent (history, {}, {}));
    EXPECT_EQ (processor->statusLine, "HISTORY  |  " + gain);
    EXPECT_FLOAT_EQ (value ("lowGain"), 9.5f);
    EXPECT_TRUE (headerShows (preset));
}

namespace
{
quor::master::ui::Knob* findKnob (juce::Component& root, const juce::String& paramId)
{
    for (auto* child : root.getChildren())
    {
        if (auto* knob = dynamic_cast<quor::master::ui::Knob*> (child);
            knob != nullptr && knob->getProperties()["quorParam"].toString() == paramId)
            return knob;
        if (auto* found = findKnob (*child, paramId))
            return found;
    }
    return nullptr;
}

// One wheel notch as the framework delivers it; every notch carries its own time.
juce::MouseEvent wheelEvent (juce::Component& on, juce::Point<float> at, Mods mods = {})
{
    static int offset = 0;
    const auto when = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (++offset);
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             mods,
             1.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &on,
             &on,
             when,
             at,
             when,
             0,
             false };
}
} // namespace

// Notches on one knob in a run are one step, named like a drag of it; the step before and
// whatever comes after the run (a press, another knob, a change with no press) stay apart.
TEST_F (EditorInput, AWheelRunOnAKnobIsOneStepNamedLikeADrag)
{
    auto& e = open();
    auto* midKnob = findKnob (e.masterPage, "midGain");
    auto* lowKnob = findKnob (e.masterPage, "lowGain");
    ASSERT_NE (midKnob, nullptr);
    ASSERT_NE (lowKnob, nullptr);
    auto* mid = processor->apvts.getParameter ("midGain");
    auto& history = processor->undoManager;
    const auto steps = [&]
    {
        processor->flushParameterState();
        return history.getUndoDescriptions();
    };
    const auto notch = [&] (quor::master::ui::Knob& knob, float delta)
    {
        knob.slider.mouseWheelMove (wheelEvent (knob.slider, { 5.0f, 5.0f }),
                                    juce::MouseWheelDetails{ 0.0f, delta, false, false, false });
    };

    gesture ([&] { set ("highGain", 2.0f); });
    const auto before = steps();
    const float start = mid->getValue();
    for (int i = 0; i < 3; ++i)
        notch (*midKnob, 0.2f);
    const float end = mid->getValue();
    ASSERT_GT (end, start);
    const auto name = history.getUndoDescription();
    EXPECT_EQ (HistoryPanel::labelOf (name), quor::StepName::describe ("EQ MID GAIN", *mid, start, end));
    EXPECT_FALSE (HistoryPanel::timeTextOf (name).isEmpty()) << name;
    EXPECT_EQ (processor->statusLine, "EQ  |  " + quor::StepName::describe (*mid, start, end));
    EXPECT_EQ (steps().size(), before.size() + 1);
    EXPECT_EQ (steps()[1], before[0]); // the step before keeps its name

    // The run ends by its own timer; a change made later is a step of its own.
    ASSERT_TRUE (midKnob->wheelBurst.isRunning());
    ASSERT_TRUE (pump ([&] { return !midKnob->wheelBurst.isRunning(); }));
    set ("inputGain", 1.0f);
    EXPECT_EQ (steps().size(), before.size() + 2);
    EXPECT_EQ (HistoryPanel::labelOf (steps()[1]),
               quor::StepName::describe ("EQ MID GAIN", *mid, start, end));

    // A press between notches, or another knob, starts a new step.
    notch (*midKnob, 0.2f);
    gesture ([&] { set ("highGain", 3.0f); });
    notch (*midKnob, 0.2f);
    notch (*lowKnob, 0.2f);
    EXPECT_EQ (steps().size(), before.size() + 6);
    EXPECT_TRUE (HistoryPanel::labelOf (steps()[0]).startsWith ("EQ LOW GAIN  ")) << steps()[0];

    // Undo takes the run back as a whole, and nothing else.
    for (int i = 0; i < 6; ++i)
        e.undo();
    EXPECT_EQ (processor->statusLine,
               "UNDO  |  " + quor::StepName::describe ("EQ MID GAIN", *mid, start, end).toUpperCase());
    EXPECT_NEAR (mid->getValue(), start, 1.0e-6f);
    EXPECT_FLOAT_EQ (value ("highGain"), 2.0f);
}

// The pad's rings under the wheel: a run of notches is one step that names the ring's values.
TEST_F (EditorInput, AWheelRunOnThePadIsOneStepWithItsValues)
{
    auto& e = open();
    gesture ([&] { set ("highGain", 2.0f); });
    e.togglePad();
    ASSERT_NE (e.padPanel, nullptr);
    auto& pad = *e.padPanel;
    const auto before = processor->undoManager.getUndoDescriptions().size();

    for (int i = 0; i < 4; ++i)
        pad.mouseWheelMove (wheelEvent (pad, pad.padArea.getCentre().toFloat()),
                            juce::MouseWheelDetails{ 0.0f, 0.1f, false, false, false });
    EXPECT_NEAR (processor->apvts.getParameter ("padZ")->getValue(), 0.2f, 1.0e-6f);
    ASSERT_TRUE (pump ([&] { return !pad.wheelBurst->isRunning(); }));

    processor->flushParameterState();
    const auto names = processor->undoManager.getUndoDescriptions();
    EXPECT_EQ (names.size(), before + 1) << names.joinIntoString (" / ");
    EXPECT_EQ (HistoryPanel::labelOf (names[0]), "PAD  Z  0.00 > 0.20");
    EXPECT_FALSE (HistoryPanel::timeTextOf (names[0]).isEmpty());

    e.undo();
    EXPECT_FLOAT_EQ (processor->apvts.getParameter ("padZ")->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (value ("highGain"), 2.0f);
}

// A running DRIVE carries its targets on while the hand drags a knob: the step, the status line
// and the undo that follows name what the hand moved, and DRIVE's targets stay out of the name.
TEST_F (EditorInput, UnderDriveAKnobsStepIsNamedAfterTheKnob)
{
    auto& e = open();
    e.setSize (1000, 640);
    auto& pad = *processor->padEngine;
    // "WARMTH AND AIR": X on "lowGain", Y on "highGain", driven at the host's position.
    ASSERT_EQ (pad.candidate (pad.axisTarget (0))->getParameterID(), "lowGain");
    pad.playing = true;
    pad.setDrive (true);
    pad.set ("shape", 3); // BOUNCE: both axes move at an even pace
    const auto drive = [&]
    {
        pad.ppq = pad.ppq.load() + 0.05;
        pad.timerCallback();
    };

    const struct
    {
        const char* id;
        juce::Component* page;
        juce::String name, told;
    } cases[] = {
        { "limCeiling", &e.masterPage, "CEILING", "LIMITER  |  CEILING" },
        // A target DRIVE moves, taken by the hand.
        { "highGain", &e.masterPage, "EQ HIGH GAIN", "EQ  |  HIGH GAIN" },
        { "mbLowGain", &e.detailPage, "MULTIBAND LOW GAIN", "MULTIBAND  |  LOW GAIN" },
    };
    for (const auto& c : cases)
    {
        auto* knob = findKnob (*c.page, c.id);
        ASSERT_NE (knob, nullptr) << c.id;
        auto& dial = knob->slider;
        auto* p = processor->apvts.getParameter (c.id);
        const auto centre = dial.getLocalBounds().getCentre().toFloat();
        const auto at = [&] (int step)
        {
            return qdtest::mouseEvent (dial, centre + juce::Point<float> (0.0f, -6.0f * (float) step),
                                       Mods::leftButtonModifier, centre);
        };
        const float lowBefore = value ("lowGain");
        processor->statusLine = "UNDO  |  AN EARLIER STEP";

        editor->mouseDown (at (0));
        dial.mouseDown (at (0));
        const float from = p->getValue();
        for (int step = 1; step <= 4; ++step)
        {
            drive();
            dial.mouseDrag (at (step));
        }
        drive();
        dial.mouseUp (at (4));
        editor->mouseUp (at (4));
        ASSERT_NE (value ("lowGain"), lowBefore) << c.id << ": DRIVE moved its target meanwhile";
        ASSERT_NE (p->getValue(), from) << c.id;

        const auto moved = "  " + p->getText (from, 24).trim() + " > " + p->getCurrentValueAsText().trim();
        EXPECT_EQ (newestLabel(), c.name + moved);
        EXPECT_EQ (processor->statusLine, c.told + moved);
        EXPECT_TRUE (key ('z', Mods::commandModifier));
        EXPECT_EQ (processor->statusLine, "UNDO  |  " + (c.name + moved).toUpperCase());
        EXPECT_NEAR (p->getValue(), from, 1.0e-6f) << c.id;
    }

    // Several moved: the first one's name says which of the two LOW GAINs.
    pad.setDrive (false);
    gesture (
        [&]
        {
            set ("mbLowGain", 2.0f);
            set ("width", 120.0f);
        });
    EXPECT_EQ (newestLabel(), "MULTIBAND LOW GAIN + 1 MORE");
    EXPECT_EQ (processor->statusLine, "MULTIBAND  |  LOW GAIN + 1 MORE");
}

// The RESET panel promises UNDO only while an undo takes the reset back, and says when it has.
TEST_F (EditorInput, TheResetNoteFollowsTheHistory)
{
    auto& e = open();
    set ("lowGain", 5.0f);
    e.toggleResetPanel();
    e.resetPanel->pick ({ "EQ" });
    e.resetPanel->actionButton.onClick();
    const juce::String done ("RESET  EQ  (UNDO takes it back)"),
        undone ("RESET  EQ  (UNDONE: REDO puts it back)");
    EXPECT_EQ (e.resetPanel->note, done);

    e.undo();
    EXPECT_FLOAT_EQ (value ("lowGain"), 5.0f);
    EXPECT_EQ (e.resetPanel->note, undone);
    qdtest::save (qdtest::render (e), "editor-reset-panel-undone");
    e.redo();
    EXPECT_EQ (e.resetPanel->note, done);

    // Moved from the history panel, which the editor hears through its tick as well.
    e.toggleHistory();
    ASSERT_NE (e.historyPanel, nullptr);
    e.historyPanel->listBoxItemClicked (1, qdtest::mouseEvent (*e.historyPanel, {}, {}));
    EXPECT_EQ (e.resetPanel->note, undone);

    // A later step stands over the reset: the panel's hint again, and a panel opened anew starts
    // with it too.
    e.historyPanel->listBoxItemClicked (0, qdtest::mouseEvent (*e.historyPanel, {}, {}));
    gesture ([&] { set ("width", 120.0f); });
    EXPECT_TRUE (pump ([&] { return e.resetPanel->note.isEmpty(); })) << e.resetPanel->note;
    e.undo();
    e.toggleResetPanel();
    e.toggleResetPanel();
    EXPECT_EQ (e.resetPanel->note, "");
}
