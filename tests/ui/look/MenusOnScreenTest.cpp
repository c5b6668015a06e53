// The popup menus and the save dialog need a display: these tests show the controls in a real
// window and click them with real X input (xdotool). Without a display they are skipped, unless
// QD_REQUIRE_DISPLAY is set (the Xvfb run registered with ctest sets it).
#include "ui/look/MidiLearnMenu.h"
#include "ui/look/TemplatesChip.h"

#include "tests/engine/ProcessorFixture.h"
#include "tests/support/LookFixture.h"
#include "tests/support/OnScreen.h"
#include "tests/support/Render.h"
#include "ui/look/HistoryPanel.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/NameDialog.h"
#include "io/TemplateFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qm = quor::master;

namespace
{
using qdtest::clickMenuItem;
using qdtest::openMenu;
using qdtest::waitFor;
using qdtest::xdotool;

template <typename Type>
Type* findOnDesktop (const std::function<bool (Type&)>& wanted = [] (Type&) { return true; })
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = dynamic_cast<Type*> (desktop.getComponent (i)))
            if (c->isShowing() && wanted (*c))
                return c;
    return nullptr;
}

template <typename Type>
Type* findChild (
    juce::Component& root, const std::function<bool (Type&)>& wanted = [] (Type&) { return true; })
{
    for (auto* c : root.getChildren())
    {
        if (auto* t = dynamic_cast<Type*> (c); t != nullptr && wanted (*t))
            return t;
        if (auto* inner = findChild<Type> (*c, wanted))
            return inner;
    }
    return nullptr;
}

// The editor's routing: a right or ctrl click on a learnable control opens its MIDI menu.
class Host : public juce::Component
{
public:
    explicit Host (MasterProcessor& p) : processor (p) { addMouseListener (this, true); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        qm::ui::showMidiMenuForClick (processor, e,
                                      [this] (const juce::String& text) { processor.statusLine = text; });
    }

    void paint (juce::Graphics& g) override { g.fillAll (qm::getPalette (qm::currentSkin()).panel); }

    MasterProcessor& processor;
};

class OnScreen : public qdtest::LookFixture<ProcessorFixture>
{
protected:
    void SetUp() override
    {
        QD_NEED_DISPLAY();
        LookFixture::SetUp();
        // Both skins get a look: the template tests run in QUOR, the MIDI test in SPACE.
        const juce::String test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        useSkin (test.contains ("Template") || test.contains ("Save") ? qm::Skin::quor : qm::Skin::space);

        host = std::make_unique<Host> (*processor);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.getProperties().set ("midiTarget",
                                  processor->apvts.getParameter ("lowGain")->getParameterIndex());
        host->addAndMakeVisible (knob);
        knob.setBounds (20, 20, 64, 64);
        chip = std::make_unique<qm::ui::TemplatesChip> (*processor, qm::EQ, 120);
        host->addAndMakeVisible (*chip);
        chip->setTopLeftPosition (120, 40);

        host->setBounds (100, 100, 400, 240);
        host->addToDesktop (0);
        host->setVisible (true);
        ASSERT_TRUE (waitFor ([this] { return host->isShowing() && host->getPeer() != nullptr; }));
        waitFor ([] { return false; }, 300); // let the window map
    }

    void TearDown() override
    {
        if (host == nullptr)
            return;
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        waitFor ([] { return false; }, 100);
        chip.reset();
        host.reset();
        LookFixture::TearDown();
    }

    juce::Point<int> centreOf (juce::Component& c) const { return c.getScreenBounds().getCentre(); }

    static bool click (juce::Component& c, const char* button) { return qdtest::clickOnScreen (c, button); }

    // Clicks the first text button with this text inside the component.
    bool clickButton (juce::Component& root, const juce::String& text)
    {
        auto* button = findChild<juce::TextButton> (root, [&] (juce::TextButton& b)
                                                    { return b.getButtonText() == text; });
        return button != nullptr && click (*button, "1");
    }

    // Clicks a button until its effect shows: on a loaded machine a click that comes while the
    // window is still being mapped or laid out is lost.
    bool clickButtonUntil (juce::Component& root, const juce::String& text,
                           const std::function<bool()>& effect)
    {
        juce::Component::SafePointer<juce::Component> safeRoot (&root);
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            if (safeRoot == nullptr || !clickButton (*safeRoot, text))
                return effect();
            if (waitFor (effect, 2500 * (attempt + 1)))
                return true;
        }
        return false;
    }

    juce::Component* openChipMenu()
    {
        if (!click (*chip, "1") || !waitFor ([] { return openMenu() != nullptr; }))
            return nullptr;
        return openMenu();
    }

    static juce::AlertWindow* windowNamed (const juce::String& name)
    {
        return findOnDesktop<juce::AlertWindow> ([&] (juce::AlertWindow& w) { return w.getName() == name; });
    }

    juce::AlertWindow* openSaveDialog()
    {
        auto* menu = openChipMenu();
        if (menu == nullptr || !clickMenuItem (*menu, menu->getNumChildComponents() - 1))
            return nullptr;
        juce::AlertWindow* dialog = nullptr;
        waitFor ([&] { return (dialog = windowNamed ("Save EQ template")) != nullptr; });
        waitFor ([] { return false; }, 200); // let it lay out and draw
        return dialog;
    }

    static juce::File savedFile()
    {
        return MasterProcessor::getUserTemplateFolder (qm::EQ).getChildFile ("My eq.quormastertpl");
    }

    // A shot of the whole screen next to the test images, for a look.
    void screenshot (const juce::String& name)
    {
        juce::ChildProcess p;
        const auto file = qdtest::outputFolder().getChildFile (name + ".png");
        if (p.start (juce::StringArray ("import", "-window", "root", file.getFullPathName())))
            waitFor ([&] { return !p.isRunning(); }, 5000);
    }

    std::unique_ptr<Host> host;
    juce::Slider knob;
    std::unique_ptr<qm::ui::TemplatesChip> chip;
};
} // namespace

// A chip opens its menu on the press. Held, dragged onto the menu's first item and let go, that
// press chooses nothing: the menu opens when it ends and waits for a choice.
TEST_F (OnScreen, ThePressThatOpensAMenuIsNeverItsChoice)
{
    const auto statusBefore = processor->statusLine;
    const auto chipArea = chip->getScreenBounds();
    auto args = qdtest::pointerTo (chipArea.getCentre());
    args.addArray ({ "mousedown", "1", "sleep", "0.4" });
    args.addArray (qdtest::pointerTo ({ chipArea.getCentreX(), chipArea.getBottom() + 34 }));
    args.addArray ({ "sleep", "0.4", "mouseup", "1" });
    ASSERT_TRUE (xdotool (args));
    ASSERT_TRUE (waitFor ([] { return openMenu() != nullptr; })) << "no menu after the press";
    waitFor ([] { return false; }, 1000);
    EXPECT_NE (openMenu(), nullptr) << "the release closed the menu";
    EXPECT_EQ (processor->statusLine, statusBefore) << "the release chose an item";
}

TEST_F (OnScreen, RightClickAndCtrlClickOnAKnobOpenItsMidiMenu)
{
    const int lowGain = knob.getProperties()["midiTarget"];

    // A plain click opens nothing.
    ASSERT_TRUE (click (knob, "1"));
    waitFor ([] { return openMenu() != nullptr; }, 1000);
    EXPECT_EQ (openMenu(), nullptr);

    // Right click: header and the learn item; learning arms the map for this knob.
    ASSERT_TRUE (click (knob, "3"));
    ASSERT_TRUE (waitFor ([] { return openMenu() != nullptr; })) << "no menu after a right click";
    auto* menu = openMenu();
    EXPECT_EQ (menu->getNumChildComponents(), 2);
    screenshot ("onscreen_midi_menu_right_click");
    ASSERT_TRUE (clickMenuItem (*menu, 1));
    ASSERT_TRUE (waitFor ([&] { return processor->midiMap->learnTarget.load() == lowGain; }));
    EXPECT_EQ (processor->statusLine, "MIDI LEARN  |  LOW GAIN  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    waitFor ([] { return openMenu() == nullptr; });

    // Ctrl-click: the same menu, now with the cancel item of the pending learn.
    auto args = qdtest::pointerTo (centreOf (knob));
    args.addArray ({ "keydown", "ctrl", "click", "1", "keyup", "ctrl" });
    ASSERT_TRUE (xdotool (args));
    ASSERT_TRUE (waitFor ([] { return openMenu() != nullptr; })) << "no menu after a ctrl click";
    menu = openMenu();
    ASSERT_EQ (menu->getNumChildComponents(), 3);
    screenshot ("onscreen_midi_menu_ctrl_click");
    ASSERT_TRUE (clickMenuItem (*menu, 2));
    ASSERT_TRUE (waitFor ([&] { return processor->midiMap->learnTarget.load() == -1; }));
    EXPECT_EQ (processor->statusLine, "MIDI LEARN  |  CANCELLED");
}

TEST_F (OnScreen, TemplateChipMenuAppliesAndItsSaveDialogSaves)
{
    // The second EQ row (the first, "Flat", changes nothing of a fresh processor).
    const auto& second = *(std::find_if (qm::getModuleTemplates().begin(), qm::getModuleTemplates().end(),
                                         [] (const qm::ModuleTemplate& t) { return t.module == qm::EQ; }) +
                           1);

    // A right click on the chip runs nothing of the chip (the MIDI routing has no target here).
    ASSERT_TRUE (click (*chip, "3"));
    waitFor ([] { return openMenu() != nullptr; }, 1000);
    EXPECT_EQ (openMenu(), nullptr);

    // Left click: the template menu; a factory row applies as a named step.
    auto* menu = openChipMenu();
    ASSERT_NE (menu, nullptr) << "no template menu";
    EXPECT_GE (menu->getWidth(), 200);
    screenshot ("onscreen_templates_menu");
    ASSERT_TRUE (clickMenuItem (*menu, 2));
    ASSERT_TRUE (waitFor ([&] { return processor->statusLine == "EQ: " + second.name; }));
    EXPECT_EQ (qm::ui::HistoryPanel::labelOf (processor->undoManager.getUndoDescription()),
               "EQ: " + second.name);
    waitFor ([] { return openMenu() == nullptr; });

    // The last item opens the save dialog, its field holding the proposed name and taking the
    // keys: what is typed is the name, "/" and "~" included, saved on one Return.
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr) << "no save dialog; dialog made: " << (chip->nameDialog != nullptr);
    EXPECT_EQ (dialog->getTextEditorContents (qm::ui::NameDialog::fieldName), "My eq");
    screenshot ("onscreen_templates_save_dialog");
    ASSERT_TRUE (xdotool ({ "key", "ctrl+a", "type", "--delay", "40", "~/a/b" }));
    ASSERT_TRUE (
        waitFor ([&] { return dialog->getTextEditorContents (qm::ui::NameDialog::fieldName) == "~/a/b"; }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    ASSERT_TRUE (waitFor ([&] { return processor->statusLine == "EQ  |  TEMPLATE SAVED  |  ~/a/b"; }))
        << processor->statusLine;
    const auto typed =
        MasterProcessor::getUserTemplateFolder (qm::EQ).getChildFile ("%7E%2Fa%2Fb.quormastertpl");
    EXPECT_TRUE (typed.existsAsFile());
    EXPECT_EQ (qm::ui::TemplateFile::read (typed)->size(), 9u);
}

TEST_F (OnScreen, SaveDialogAsksBeforeReplacingAFile)
{
    chip->saveTemplateNamed ("My eq");
    const auto before = savedFile().loadFileAsString();
    set ("lowGain", 6.0f);

    const struct
    {
        const char* answer;
        const char* status;
        bool replaced;
    } rounds[] = { { "CANCEL", "EQ  |  TEMPLATE NOT SAVED  |  FILE KEPT", false },
                   { "REPLACE", "EQ  |  TEMPLATE SAVED  |  My eq", true } };
    for (const auto& round : rounds)
    {
        processor->statusLine = {};
        auto* dialog = openSaveDialog();
        ASSERT_NE (dialog, nullptr);
        juce::AlertWindow* question = nullptr;
        ASSERT_TRUE (clickButtonUntil (
            *dialog, "SAVE", [&] { return (question = windowNamed ("Replace EQ template")) != nullptr; }));
        EXPECT_EQ (savedFile().loadFileAsString(), before); // nothing written while it asks
        waitFor ([] { return false; }, 200);
        screenshot (juce::String ("onscreen_templates_replace_question_") + round.answer);

        // The warning icon lies whole in the column left of the title: around it that column
        // is the dialog's background, up to the outline.
        const auto shot = question->createComponentSnapshot (question->getLocalBounds());
        const auto icon =
            juce::Rectangle<int> (qm::LookAndFeel::alertIconLeft, qm::LookAndFeel::alertIconTop,
                                  qm::LookAndFeel::alertIconSize, qm::LookAndFeel::alertIconSize)
                .expanded (2);
        const auto background = question->findColour (juce::AlertWindow::backgroundColourId);
        int strays = 0, inIcon = 0;
        for (int y = 4; y < shot.getHeight() - 60; ++y)
            for (int x = 4; x < 76; ++x)
            {
                const bool plain = shot.getPixelAt (x, y).withAlpha (1.0f) == background.withAlpha (1.0f);
                if (icon.contains (x, y))
                    inIcon += plain ? 0 : 1;
                else
                    strays += plain ? 0 : 1;
            }
        EXPECT_EQ (strays, 0);
        EXPECT_GT (inIcon, qm::LookAndFeel::alertIconSize * qm::LookAndFeel::alertIconSize / 4);

        ASSERT_TRUE (clickButton (*question, round.answer));
        ASSERT_TRUE (waitFor ([&] { return processor->statusLine.isNotEmpty(); }));
        EXPECT_EQ (processor->statusLine, round.status);
        EXPECT_EQ (savedFile().loadFileAsString() != before, round.replaced) << round.answer;
        waitFor ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; });
    }
    EXPECT_EQ ((*qm::ui::TemplateFile::read (savedFile()))[3].second, 6.0f);
}
