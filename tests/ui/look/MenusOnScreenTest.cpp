// The popup menus and the save dialog need a display: these tests show the controls in a real
// window and click them with real X input (xdotool). Without a display they are skipped, unless
// QD_REQUIRE_DISPLAY is set (the Xvfb run registered with ctest sets it).
#include "ui/look/MidiLearnMenu.h"
#include "ui/look/TemplatesChip.h"

#include "tests/engine/ProcessorFixture.h"
#include "tests/support/Render.h"
#include "ui/look/HistoryPanel.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/TemplateFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qm = quor::master;

namespace
{
bool haveDisplay()
{
    return std::getenv ("DISPLAY") != nullptr && *std::getenv ("DISPLAY") != 0 &&
           std::getenv ("QD_NO_DISPLAY") == nullptr;
}

// Runs the message loop until the condition holds or the time is up.
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

// Runs xdotool with the arguments while the message loop keeps running.
bool xdotool (const juce::StringArray& args)
{
    juce::ChildProcess process;
    juce::StringArray command ("xdotool");
    command.addArray (args);
    if (!process.start (command))
        return false;
    if (!waitFor ([&] { return !process.isRunning(); }, 5000))
    {
        ADD_FAILURE() << "xdotool did not finish: " << command.joinIntoString (" ");
        process.kill();
        return false;
    }
    const auto output = process.readAllProcessOutput();
    const auto code = process.getExitCode();
    if (code != 0)
        ADD_FAILURE() << command.joinIntoString (" ") << " -> " << (int) code << ": " << output;
    return code == 0;
}

juce::StringArray at (juce::Point<int> screen)
{
    return { "mousemove", juce::String (screen.x), juce::String (screen.y), "sleep", "0.1" };
}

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

juce::Component* openMenu()
{
    return findOnDesktop<juce::Component> ([] (juce::Component& c) { return c.getName() == "menu"; });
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

class OnScreen : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        if (!haveDisplay())
        {
            if (std::getenv ("QD_REQUIRE_DISPLAY") != nullptr)
                FAIL() << "no display";
            GTEST_SKIP() << "needs a display (run under Xvfb)";
        }
        ProcessorFixture::SetUp();
        savedSkin = qm::currentSkin();
        // Both skins get a look: the template tests run in QUOR, the MIDI test in SPACE.
        const juce::String test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        qm::currentSkin() =
            (int) (test.contains ("Template") || test.contains ("Save") ? qm::Skin::quor : qm::Skin::space);
        juce::Desktop::getInstance().setDefaultLookAndFeel (&lnf);
        lnf.applyColours();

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
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        qm::currentSkin() = savedSkin;
        ProcessorFixture::TearDown();
    }

    juce::Point<int> centreOf (juce::Component& c) const { return c.getScreenBounds().getCentre(); }

    // Clicks the item at a position of the open menu (its items are its children, in order)
    // until the menu closes. The menu follows the pointer on its own timer and takes a click
    // only on an item it has seen the pointer over; on a loaded machine that can take a while.
    bool clickMenuItem (juce::Component& menu, int position)
    {
        if (position >= menu.getNumChildComponents())
            return false;
        juce::Component::SafePointer<juce::Component> safeMenu (&menu);
        const auto target = centreOf (*menu.getChildComponent (position));
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            auto args = at (target);
            args.addArray ({ "mousemove_relative", "2", "0" });
            if (!xdotool (args))
                return false;
            waitFor ([] { return false; }, 250 * (attempt + 1));
            if (!xdotool ({ "click", "1" }))
                return false;
            if (waitFor ([&] { return safeMenu == nullptr || !safeMenu->isShowing(); }, 2000))
                return true;
        }
        return false;
    }

    bool click (juce::Component& c, const char* button)
    {
        auto args = at (centreOf (c));
        args.addArray ({ "click", button });
        return xdotool (args);
    }

    // Clicks the first text button with this text inside the component.
    bool clickButton (juce::Component& root, const juce::String& text)
    {
        auto* button = findChild<juce::TextButton> (root, [&] (juce::TextButton& b)
                                                    { return b.getButtonText() == text; });
        return button != nullptr && click (*button, "1");
    }

    juce::Component* openChipMenu()
    {
        if (!click (*chip, "1") || !waitFor ([] { return openMenu() != nullptr; }))
            return nullptr;
        return openMenu();
    }

    juce::FileChooserDialogBox* openSaveDialog()
    {
        auto* menu = openChipMenu();
        if (menu == nullptr || !clickMenuItem (*menu, menu->getNumChildComponents() - 1))
            return nullptr;
        juce::FileChooserDialogBox* dialog = nullptr;
        waitFor ([&] { return (dialog = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr; });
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

    int savedSkin = 1;
    qm::LookAndFeel lnf;
    std::unique_ptr<Host> host;
    juce::Slider knob;
    std::unique_ptr<qm::ui::TemplatesChip> chip;
};
} // namespace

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
    auto args = at (centreOf (knob));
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

    // The last item opens the save dialog; its Save button writes the proposed file.
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr) << "no save dialog; chooser made: " << (chip->chooser != nullptr);
    EXPECT_EQ (dialog->getName(), "Save EQ template");
    screenshot ("onscreen_templates_save_dialog");
    ASSERT_TRUE (clickButton (*dialog, "Save"));

    ASSERT_TRUE (waitFor ([&] { return processor->statusLine == "EQ  |  TEMPLATE SAVED"; }));
    EXPECT_TRUE (savedFile().existsAsFile());
    EXPECT_EQ (qm::ui::TemplateFile::read (savedFile())->size(), 9u);
}

TEST_F (OnScreen, SaveDialogAsksBeforeTheForcedExtensionReplacesAFile)
{
    chip->saveTemplateTo (savedFile());
    const auto before = savedFile().loadFileAsString();
    set ("lowGain", 6.0f);

    // The dialog confirms "My eq", which does not exist; the forced extension lands on the file.
    const struct
    {
        const char* answer;
        const char* status;
        bool replaced;
    } rounds[] = { { "CANCEL", "EQ  |  TEMPLATE NOT SAVED", false },
                   { "REPLACE", "EQ  |  TEMPLATE SAVED", true } };
    for (const auto& round : rounds)
    {
        processor->statusLine = {};
        auto* dialog = openSaveDialog();
        ASSERT_NE (dialog, nullptr);
        auto* browser = findChild<juce::FileBrowserComponent> (*dialog);
        ASSERT_NE (browser, nullptr);
        browser->setFileName ("My eq");
        ASSERT_TRUE (clickButton (*dialog, "Save"));

        juce::AlertWindow* question = nullptr;
        ASSERT_TRUE (waitFor ([&] { return (question = findOnDesktop<juce::AlertWindow>()) != nullptr; }));
        EXPECT_EQ (question->getName(), "Replace EQ template");
        EXPECT_EQ (savedFile().loadFileAsString(), before); // nothing written while it asks
        screenshot (juce::String ("onscreen_templates_replace_question_") + round.answer);
        ASSERT_TRUE (clickButton (*question, round.answer));
        ASSERT_TRUE (waitFor ([&] { return processor->statusLine.isNotEmpty(); }));
        EXPECT_EQ (processor->statusLine, round.status);
        EXPECT_EQ (savedFile().loadFileAsString() != before, round.replaced) << round.answer;
        waitFor ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; });
    }
    EXPECT_EQ ((*qm::ui::TemplateFile::read (savedFile()))[3].second, 6.0f);
    EXPECT_FALSE (savedFile().getSiblingFile ("My eq").exists());
}
