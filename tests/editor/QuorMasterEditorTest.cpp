/*
 * Checks the master editor against what a user sees on screen or finds on disk: saved settings,
 * window sizes and layout, page tabs, header colours and meters, preset saving, the pad panel and
 * the star backdrop. Tests that need settings store them before open(), because the editor reads
 * them at opening. Live values go into the processor's fields and reach the header through a
 * hand-made call of timerCallback(); results are then read from components, the status line or the
 * pixels of a rendered image. The current skin and the desktop's default look are shared by the
 * whole process, so tests that reopen the editor in a loop close the old one and set the state up
 * afresh for each row.
 */
#include "editor/QuorMasterEditor.h"

#include "editor/StarField.h"
#include "engine/MasterProcessor.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/BadSettingsFiles.h"
#include "tests/support/Render.h"
#include "tests/support/RepaintCounter.h"
#include "ui/look/Legible.h"

#include <gtest/gtest.h>

using quor::master::currentSkin;
using quor::master::getPalette;
using quor::master::Skin;

namespace
{
class EditorTest : public EditorFixture
{
protected:
    // Gives a pixel inside a meter segment, in content units, so it matches a rendered image only
    // at scale 1. Meter 0 is the input row and 1 the output row; segments count from 1 and stand 6
    // apart. Segment 10 of the input meter is at x = T + 66 + 54 + 2 = T + 122, y = 21. T follows
    // the current skin's title, so call this after the editor has opened with the skin under test.
    juce::Point<int> segmentCentre (int meter, int segment) const
    {
        const int T = QuorMasterEditor::titleWidth();
        return { T + 66 + 6 * (segment - 1) + 2, (meter == 0 ? 19 : 29) + 2 };
    }
};

// Puts the input level in channel 0 and the output level in channel 1, with the other channel at
// -100 dB. A meter that looked at one fixed channel would fail on one of the two rows; the louder
// channel has to win.
void setPeaks (MasterProcessor& p, float inDb, float outDb)
{
    p.inputPeakDb[0] = inDb;
    p.inputPeakDb[1] = -100.0f;
    p.outputPeakDb[0] = -100.0f;
    p.outputPeakDb[1] = outDb;
}
} // namespace

TEST_F (EditorTest, SettingsFileLivesApartFromTheWrappers)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (settingsFile(), home.getChildFile (".config/Vantrel/QUOR DAZURE.settings"));
    EXPECT_NE (settingsFile(), home.getChildFile (".config/QUOR DAZURE.settings"));

    // Stored before opening, since the editor takes the display from the file then. 0 differs from
    // the default of 1, so the check below can't pass by chance.
    store ("masterDisplay", 0);
    auto& e = open();
    EXPECT_EQ (e.masterPage.display(), 0);
    e.masterPage.onDisplayChange (1);
    // A new PropertiesFile reads the file itself and not the editor's copy, which shows that the
    // change was written at once. The fallback of -1 keeps a missing entry apart from a stored 1.
    EXPECT_EQ (juce::PropertiesFile (QuorMasterEditor::settingsOptions()).getIntValue ("masterDisplay", -1),
               1);
}

// Each row writes a damaged file, opens the editor on it and checks three things: the settings in
// use, the status line, and which files lie on disk after closing. A file refused as a whole gives
// the defaults (skin Space, display 1); one with a bad value loses that value, while its sound
// ones still apply.
TEST_F (EditorTest, BadSettingsFilesGiveTheDefaultsAndAreKept)
{
    using namespace qdtest::badsettings;
    // Both values differ from the defaults, so the skin and the display show whether the file's
    // contents were used.
    const std::string value = "<VALUE name=\"skin\" val=\"0\"/><VALUE name=\"masterDisplay\" val=\"0\"/>";
    const struct
    {
        std::string text;   // bytes
        const char* status; // after "SETTINGS  |  "
        bool storedUsed;    // the sound values of the file still apply
    } rows[] = {
        // A processing instruction inside the root once kept the framework's parser from returning.
        { instructionInRoot(), "NOT READ", false },
        { deeplyNested(), "NOT READ", false },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE PROPERTIES [<!ENTITY e \"0\">]>\n"
          "<PROPERTIES><VALUE name=\"skin\" val=\"&e;\"/></PROPERTIES>",
          "NOT READ", false },
        // Bytes on which the framework's parser reads past the end of its buffer.
        { headerOverread(), "NOT READ", false },
        { "skin=0\nscale=1.75\n", "NOT READ", false },
        { "<SETTINGS>" + value + "</SETTINGS>",
          "NOT READ  |  KEPT AS QUOR DAZURE.settings.refused  |  NOT A SETTINGS FILE", false },
        { "<properties>" + value + "</properties>",
          "NOT READ  |  KEPT AS QUOR DAZURE.settings.refused  |  NOT A SETTINGS FILE", false },
        { "<PROPERTIES>" + value + "<VALUE name=\"scale\" val=\"nan\"/></PROPERTIES>",
          "BAD VALUE  |  KEPT AS QUOR DAZURE.settings.refused  |  SCALE", true },
        { "<PROPERTIES>" + value +
              "<VALUE name=\"scale\" val=\"1e4294967297\"/>"
              "<VALUE name=\"reset\" val=\"1e4294967297|EQ\"/></PROPERTIES>",
          "BAD VALUE  |  KEPT AS QUOR DAZURE.settings.refused  |  SCALE, RESET", true },
        { "<PROPERTIES><VALUE name=\"skin\" val=\"3dB\"/><VALUE name=\"masterDisplay\" val=\"0x0\"/>"
          "</PROPERTIES>",
          "BAD VALUE  |  KEPT AS QUOR DAZURE.settings.refused  |  SKIN, MASTERDISPLAY", false },
    };
    const auto refusedCopy = settingsFile().getSiblingFile ("QUOR DAZURE.settings.refused");
    for (const auto& row : rows)
    {
        editor.reset();
        // The copy left by the row before must go, or the later comparison could be reading an old
        // file.
        refusedCopy.deleteFile();
        settingsFile().getParentDirectory().createDirectory();
        // Written as raw bytes with an explicit size, so that text conversion can't change a row
        // and the later byte-for-byte comparison holds.
        ASSERT_TRUE (settingsFile().replaceWithData (row.text.data(), row.text.size()));
        // Where a row expects the default, Space must come from the opening itself, as the shared
        // skin starts out as Quor. Where the stored skin is also Quor, the display value of 0 is
        // what proves that the file was used.
        currentSkin() = (int) Skin::quor;
        processor->statusLine = "";

        auto& e = open();
        // The start of the file's text names the row in a failure message; some of the texts may
        // be long.
        const auto context = row.text.substr (0, 60);
        EXPECT_EQ (e.getWidth(), 1000) << context;
        EXPECT_EQ (e.getHeight(), 640) << context;
        EXPECT_EQ (currentSkin(), (int) (row.storedUsed ? Skin::quor : Skin::space)) << context;
        EXPECT_EQ (e.masterPage.display(), row.storedUsed ? 0 : 1) << context;
        // The row's status is matched as a prefix, so a short "NOT READ" leaves the wording after
        // it open. The ending is checked separately.
        EXPECT_TRUE (processor->statusLine.startsWith (juce::String ("SETTINGS  |  ") + row.status))
            << processor->statusLine << " / " << context;
        EXPECT_TRUE (processor->statusLine.endsWith ("  |  DEFAULTS IN USE")) << processor->statusLine;

        // The file is kept aside whole; closing the editor without a change leaves a file that
        // was partly used as it was.
        editor.reset();
        // Returns a file's whole contents, or "(none)" when it can't be loaded, so that a missing
        // file can be compared like any other result.
        auto bytesOf = [] (const juce::File& f)
        {
            juce::MemoryBlock m;
            return f.loadFileAsData (m) ? std::string ((const char*) m.getData(), m.getSize()) : "(none)";
        };
        EXPECT_EQ (bytesOf (refusedCopy), row.text) << context;
        // A file that was refused whole is no longer in its place, just in the copy. One with a
        // bad value stays where it was, unchanged, with the copy beside it.
        EXPECT_EQ (bytesOf (settingsFile()),
                   juce::String (row.status).startsWith ("BAD VALUE") ? row.text : std::string ("(none)"))
            << context;
    }

    // A change of setting writes a clean file in place of the refused one.
    auto& e = open();
    // Item 2 picks the Quor skin, stored as 0. The file on disk is still the one from the last
    // row, whose skin is "3dB", so a "0" read back can only come from this save.
    e.chooseViewItem (2);
    EXPECT_EQ (stored ("skin").toString(), "0");
    EXPECT_FALSE (stored ("scale").toString().containsIgnoreCase ("nan"));
    EXPECT_EQ (stored ("reset").toString(), "");
}

TEST_F (EditorTest, FailedSettingsSaveIsReportedAndTheEditorKeepsTheChoice)
{
    // A plain file where the settings folder belongs.
    const auto blocker = settingsFile().getParentDirectory();
    // The folder above must exist before the blocking file can be written into it. With a file
    // standing at the folder's path the settings folder can't be created, so each save fails.
    blocker.getParentDirectory().createDirectory();
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));

    auto& e = open();
    // Item 16 is 175 %. The window has to take the new size although the save fails, and the
    // status line names the choice that was not saved.
    e.chooseViewItem (16);
    EXPECT_EQ (e.getWidth(), 1750);
    EXPECT_EQ (processor->statusLine, "SETTINGS  |  NOT SAVED  |  SIZE 175 %");
    e.chooseViewItem (2);
    EXPECT_EQ (currentSkin(), (int) Skin::quor);
    EXPECT_EQ (processor->statusLine, "SETTINGS  |  NOT SAVED  |  SKIN QUOR");
    processor->statusLine = "";
    e.masterPage.onDisplayChange (0);
    EXPECT_EQ (processor->statusLine, "SETTINGS  |  NOT SAVED  |  DISPLAY");

    // Closed while the blocker is still there, so the next check also covers whatever closing does
    // to the disk.
    editor.reset();
    EXPECT_EQ (blocker.loadFileAsString(), "in the way");
    ASSERT_TRUE (blocker.deleteFile());

    // Saved once the folder can be made.
    auto& again = open();
    again.chooseViewItem (10);
    // A choice that was saved is reported under VIEW, where the failed ones above came under
    // SETTINGS with NOT SAVED.
    EXPECT_EQ (processor->statusLine, "VIEW  |  SIZE 70 %");
    EXPECT_NEAR ((double) stored ("scale"), 0.7, 1.0e-6);
}

// Width and height are 1000 x 640 times the stored scale, limited to 0.7 to 1.75: 1.15 gives 1150
// x 736, 2.0 is held at 1750 x 1120 and 0.5 is raised to 700 x 448. Text that isn't a plain finite
// number falls back to 1.0 and is not clamped, so "1e99999" gives 1000 and not 1750.
TEST_F (EditorTest, OpensAtTheStoredScale)
{
    const struct
    {
        const char* stored;
        int width, height;
    } rows[] = { { nullptr, 1000, 640 },
                 { "0.7", 700, 448 },
                 { "1.0", 1000, 640 },
                 { "1.15", 1150, 736 },
                 { "1.75", 1750, 1120 },
                 { "2.0", 1750, 1120 },
                 { "0.5", 700, 448 },
                 // Anything but a clean finite number is no size: the default.
                 { "big", 1000, 640 },
                 { "nan", 1000, 640 },
                 { "-inf", 1000, 640 },
                 { "1e99999", 1000, 640 },
                 { "1.5x", 1000, 640 } };
    for (const auto& row : rows)
    {
        editor.reset();
        // Removes the scale of the row before. For the null row no file is written at all, which
        // stands for a first start.
        settingsFile().deleteFile();
        if (row.stored != nullptr)
            store ("scale", juce::String (row.stored));
        auto& e = open();
        EXPECT_EQ (e.getWidth(), row.width) << (row.stored ? row.stored : "none");
        EXPECT_EQ (e.getHeight(), row.height) << (row.stored ? row.stored : "none");
    }
}

TEST_F (EditorTest, LayoutInContentUnitsAtEveryScale)
{
    for (auto skin : { Skin::space, Skin::quor })
        for (double scale : { 0.7, 1.0, 1.75 })
        {
            editor.reset();
            store ("skin", (int) skin);
            store ("scale", scale);
            auto& e = open();
            const auto context =
                juce::String ("skin ") + juce::String ((int) skin) + " scale " + juce::String (scale);
            // An assertion, because titleWidth() depends on the current skin and the whole table
            // below would be wrong with another one.
            ASSERT_EQ (currentSkin(), (int) skin);
            ASSERT_EQ (e.getWidth(), juce::roundToInt (1000 * scale)) << context;
            ASSERT_EQ (e.getHeight(), juce::roundToInt (640 * scale)) << context;

            // T is the title's width, P the left edge of the preset button and K that of the undo
            // key. A title narrower than 154 doesn't pull the buttons further left: then P = 320
            // and K = 320 + 232 = 552. The terms of K are the preset button (132), a gap of 6, the
            // next button (26), a gap of 12, the save button (50) and a gap of 6.
            const int T = QuorMasterEditor::titleWidth();
            EXPECT_GT (T, 60) << context;
            const int P = juce::jmax (T, 154) + 166;
            const int K = P + 132 + 6 + 26 + 12 + 50 + 6;
            const struct
            {
                juce::Component* c;
                juce::Rectangle<int> want;
            } table[] = {
                { &e.nameSpot, { 20, 12, T + 8, 32 } },     { &e.presetButton, { P, 14, 132, 30 } },
                { &e.prevButton, { P - 32, 16, 26, 26 } },  { &e.nextButton, { P + 138, 16, 26, 26 } },
                { &e.saveButton, { P + 176, 17, 50, 24 } }, { &e.undoKey, { K, 16, 24, 26 } },
                { &e.redoKey, { K + 24, 16, 24, 26 } },     { &e.historyKey, { K + 48, 16, 24, 26 } },
                { &e.resetKey, { K + 72, 16, 24, 26 } },    { &e.padKey, { K + 96, 16, 24, 26 } },
                { &e.midiKey, { K + 120, 16, 24, 26 } },    { &e.skinButton, { K + 146, 16, 26, 26 } },
                { &e.tabs[0], { 772, 12, 68, 36 } },        { &e.tabs[1], { 840, 12, 68, 36 } },
                { &e.tabs[2], { 908, 12, 68, 36 } },        { &e.masterPage, { 24, 64, 952, 552 } },
                { &e.detailPage, { 24, 64, 952, 552 } },    { &e.assistPage, { 24, 64, 952, 552 } },
            };
            for (const auto& row : table)
            {
                // The same numbers are expected at each scale, because children are placed in
                // content units and only the content component is scaled.
                EXPECT_EQ (row.c->getBounds(), row.want) << context << " " << row.c->getName();
                EXPECT_EQ (row.c->getParentComponent(), &e.content) << context;
            }

            // The content stays 1000 x 640 and is scaled as a whole onto the window.
            EXPECT_EQ (e.content.getBounds(), juce::Rectangle<int> (0, 0, 1000, 640)) << context;
            EXPECT_EQ (e.content.getBoundsInParent(), e.getLocalBounds()) << context;
            // Maps the tab through the content's transform into window pixels, in floats so that
            // nothing is rounded: at scale 0.7 its left edge is 908 * 0.7 = 635.6.
            const auto assistInEditor = e.getLocalArea (&e.tabs[2], e.tabs[2].getLocalBounds().toFloat());
            EXPECT_NEAR (assistInEditor.getX(), 908.0 * scale, 1.0e-3) << context;
            EXPECT_NEAR (assistInEditor.getWidth(), 68.0 * scale, 1.0e-3) << context;
            // The skin's heading decides the title width; everything right of it follows.
            EXPECT_EQ (e.skinButton.getRight(), K + 172) << context;
        }
}

TEST_F (EditorTest, ResizeCornerKeepsRatioAndLimits)
{
    auto& e = open();
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // 1.5625 is 1000 / 640. The limits are the smallest and largest scale: 1000 * 0.7 = 700 wide
    // and 640 * 1.75 = 1120 high.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5625);
    EXPECT_EQ (constrainer->getMinimumWidth(), 700);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1120);

    // 1300 x 700 has a ratio of about 1.86, so the constrainer must change a side. The tolerance
    // is there because window sides are whole pixels.
    e.setBoundsConstrained ({ 0, 0, 1300, 700 });
    EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1.5625, 0.01);
    e.setBoundsConstrained ({ 0, 0, 3000, 3000 });
    EXPECT_LE (e.getWidth(), 1750);
    EXPECT_EQ (e.content.getBoundsInParent(), e.getLocalBounds());
}

// The panel grows upwards from a fixed bottom edge at 616, where the pages end too: 470 + 146, 440
// + 176 and 410 + 206. The heights fit rows of four items at 30 each plus 86, so 9 and 12 items
// both take three rows (176) and the 13th starts a fourth (206).
TEST_F (EditorTest, ResetPanelPlace)
{
    EXPECT_EQ (QuorMasterEditor::resetPanelArea (9), juce::Rectangle<int> (24, 440, 560, 176));
    EXPECT_EQ (QuorMasterEditor::resetPanelArea (6), juce::Rectangle<int> (24, 470, 560, 146));
    EXPECT_EQ (QuorMasterEditor::resetPanelArea (12), juce::Rectangle<int> (24, 440, 560, 176));
    EXPECT_EQ (QuorMasterEditor::resetPanelArea (13), juce::Rectangle<int> (24, 410, 560, 206));
}

TEST_F (EditorTest, TabsShowOnePage)
{
    auto& e = open();
    juce::Component* pages[3] = { &e.masterPage, &e.detailPage, &e.assistPage };
    // Checks the page number, the visibility of the pages and the lit tab together, since a page
    // change has to keep the three in step.
    auto expectOnly = [&] (int shown)
    {
        EXPECT_EQ (e.currentPage, shown);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (pages[i]->isVisible(), i == shown) << i;
            EXPECT_EQ (e.tabs[i].getToggleState(), i == shown) << i;
        }
    };
    expectOnly (0);
    // Calling onClick directly skips the button's own toggling, so the tab's state must be set by
    // the handler. The second call shows that clicking the open tab again doesn't close its page
    // or unlight the tab.
    e.tabs[1].onClick();
    expectOnly (1);
    e.tabs[1].onClick();
    expectOnly (1);
    e.tabs[2].onClick();
    expectOnly (2);
    EXPECT_EQ (e.tabs[2].getButtonText(), "ASSIST");
    EXPECT_EQ (e.tabs[0].getTooltip(), "DAZURE: the chain at a glance, the spectrum and the loudness.");
    EXPECT_EQ ((int) e.nextButton.getProperties()["midiTarget"], 100000);
    EXPECT_EQ ((int) e.prevButton.getProperties()["midiTarget"], 100001);
}

TEST_F (EditorTest, LookAndFeelIsTheDesktopDefaultWhileTheEditorLives)
{
    // The desktop's default look belongs to the whole process. An editor that left its own there
    // after closing would leave a dangling pointer for other components.
    auto& desktop = juce::Desktop::getInstance();
    {
        auto& e = open();
        EXPECT_EQ (&desktop.getDefaultLookAndFeel(), &e.lookAndFeel);
        EXPECT_EQ (&e.getLookAndFeel(), &e.lookAndFeel);
        EXPECT_EQ (&e.tabs[0].getLookAndFeel(), &e.lookAndFeel);
        // Fonts without a face name now resolve to the embedded Saira.
        EXPECT_EQ (juce::Font (14.0f).getTypefacePtr()->getName(), "Saira Condensed");
    }
    editor.reset();
    EXPECT_TRUE (dynamic_cast<quor::master::LookAndFeel*> (&desktop.getDefaultLookAndFeel()) == nullptr);

    // An editor closing after a newer one took over leaves the newer one's look in place.
    auto first =
        std::unique_ptr<QuorMasterEditor> (dynamic_cast<QuorMasterEditor*> (processor->createEditor()));
    // Both are made through the processor, so that two editors live at once; the caller owns what
    // createEditor() returns. The first must not reset the default on closing, as it already
    // belongs to the second.
    auto second =
        std::unique_ptr<QuorMasterEditor> (dynamic_cast<QuorMasterEditor*> (processor->createEditor()));
    first.reset();
    EXPECT_EQ (&desktop.getDefaultLookAndFeel(), &second->lookAndFeel);
    second.reset();
    EXPECT_TRUE (dynamic_cast<quor::master::LookAndFeel*> (&desktop.getDefaultLookAndFeel()) == nullptr);
}

TEST_F (EditorTest, StoredSkinIsReadAtOpening)
{
    const struct
    {
        const char* stored;
        Skin skin;
    } rows[] = { { nullptr, Skin::space },
                 { "0", Skin::quor },
                 { "1", Skin::space },
                 { "5", Skin::space },
                 { "glow", Skin::quor } };
    for (const auto& row : rows)
    {
        editor.reset();
        settingsFile().deleteFile();
        // Sets the shared skin to the opposite of what the row expects, so that the right result
        // can only come from the opening.
        currentSkin() = row.skin == Skin::space ? 0 : 1;
        if (row.stored != nullptr)
            store ("skin", juce::String (row.stored));
        auto& e = open();
        EXPECT_EQ (currentSkin(), (int) row.skin) << (row.stored ? row.stored : "none");
        // The look's colours are checked too, as they could lag behind the skin number.
        EXPECT_EQ (e.lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId),
                   getPalette (row.skin).bg);
    }
}

TEST_F (EditorTest, HeaderColoursOfBothSkins)
{
    for (auto skin : { Skin::quor, Skin::space })
    {
        editor.reset();
        store ("skin", (int) skin);
        auto& e = open();
        processor->currentPresetName = "Default (Flat)";
        // At -12 dB eight segments of the input meter are lit, so its tenth, sampled below, is
        // unlit.
        setPeaks (*processor, -12.0f, -3.0f);
        e.timerCallback();
        qdtest::save (qdtest::render (e), skin == Skin::quor ? "editor-quor" : "editor-space");
        // The backdrop checks look through where the pages stand.
        e.masterPage.setVisible (false);
        const auto image = qdtest::render (e);
        e.showPage (0);
        const auto& p = getPalette (skin);
        const auto name = skin == Skin::quor ? "QUOR" : "SPACE";

        // Plain background far from the glow, the grid and the stars.
        EXPECT_COLOUR_NEAR (image.getPixelAt (10, 630), p.bg, 0) << name;
        // The title: "QUOR" in text, "DAZURE" in accent.
        const auto heading = quor::master::LookAndFeel::heading (22.0f);
        const int quorWidth = (int) heading.getStringWidthFloat ("QUOR");
        // Measured with the trailing space, this is where "DAZURE" begins.
        const int gap = (int) heading.getStringWidthFloat ("QUOR ");
        // closest() gives the distance of the nearest-coloured pixel in an area: a small value
        // means the colour occurs there, a large one that it doesn't. Each half of the title is
        // tested both ways, so swapped colours would fail. Exact matches aren't asked for, as thin
        // strokes are blended at their edges.
        EXPECT_LE (qdtest::closest (image, { 24, 12, quorWidth, 32 }, p.text), 6) << name;
        EXPECT_GT (qdtest::closest (image, { 24, 12, quorWidth, 32 }, p.accent), 60) << name;
        const int T = QuorMasterEditor::titleWidth();
        EXPECT_LE (qdtest::closest (image, { 24 + gap, 12, T - gap, 32 }, p.accent), 6) << name;
        EXPECT_GT (qdtest::closest (image, { 24 + gap, 12, T - gap, 32 }, p.text), 60) << name;
        // Meter labels in legible dim, unlit segments in edge.
        EXPECT_COLOUR_NEAR (image.getPixelAt (segmentCentre (0, 10).x, segmentCentre (0, 10).y), p.edge, 0)
            << name;
        EXPECT_LE (
            qdtest::closest (image, { T + 42, 15, 22, 12 }, quor::legible::reach (p.dim, p.panel, 5.0f)), 10)
            << name;
        // Tabs: the selected one has the accent underline.
        EXPECT_LE (qdtest::closest (image, { 772 + 28, 12 + 31, 12, 3 }, p.accent), 4) << name;
        EXPECT_GT (qdtest::closest (image, { 840 + 28, 12 + 31, 12, 3 }, p.accent), 60) << name;

        // The field behind the preset controls: it starts 2 left of the previous button, which is
        // at P - 32, and ends at P + 166, 2 right of the next button.
        const auto field = e.presetButton.getBounds().withX (e.presetButton.getX() - 34).withWidth (200);
        if (skin == Skin::quor)
        {
            EXPECT_COLOUR_NEAR (image.getPixelAt (field.getCentreX(), field.getY()), p.raised, 0);
            EXPECT_COLOUR_NEAR (image.getPixelAt (field.getX() + 20, field.getBottom() - 4), p.well, 0);
        }
        else
        {
            // Glow near the gradient's centre: 8C0B1830 over bg.
            EXPECT_COLOUR_NEAR (image.getPixelAt (730, 130), juce::Colour (8, 16, 31), 2);
            // A grid line is a faint accent stripe.
            EXPECT_GE (image.getPixelAt (400, 301).getGreen() - image.getPixelAt (401, 301).getGreen(), 4);
            // The horizontal line is tested like the vertical one, against the pixel next to it.
            // Over one pixel the glow hardly changes, so the difference is the line's own.
            EXPECT_GE (image.getPixelAt (401, 320).getBlue() - image.getPixelAt (401, 321).getBlue(), 4);
            // The field is the translucent well with a faint accent outline.
            const auto inside = image.getPixelAt (field.getX() + 6, field.getBottom() - 5);
            EXPECT_LT (inside.getBrightness(), 0.1f) << qdtest::hex (inside);
            const auto outline = image.getPixelAt (field.getCentreX(), field.getY());
            EXPECT_GT (outline.getGreen(), inside.getGreen() + 15) << qdtest::hex (outline);
        }
    }
}

// The expected counts follow (dB + 60) / 6 rounded up and limited to 0 to 10: -59 dB gives 0.17,
// so 1; -30.5 gives 4.9, so 5; -30 gives exactly 5; +3 dB stays at 10. Levels of -60 dB and below
// light nothing.
TEST_F (EditorTest, MeterSegmentsForKnownPeaks)
{
    const struct
    {
        float inDb, outDb;
        int inLit, outLit;
    } rows[] = { { -100.0f, 0.0f, 0, 10 }, { -60.0f, 3.0f, 0, 10 },  { -59.0f, -0.1f, 1, 10 },
                 { -30.5f, -6.0f, 5, 9 },  { -30.0f, -36.0f, 5, 4 }, { -24.0f, -54.5f, 6, 1 } };
    for (const auto& row : rows)
    {
        // A fresh editor per row, because a meter holds its peak and falls by 15 % per tick. After
        // -6 dB a kept hold would still show nine segments where -36 dB should show four.
        editor.reset();
        auto& e = open();
        setPeaks (*processor, row.inDb, row.outDb);
        e.timerCallback();
        const auto image = qdtest::render (e);
        const auto& p = getPalette (currentSkin());
        const int lit[2] = { row.inLit, row.outLit };
        for (int m = 0; m < 2; ++m)
            for (int i = 1; i <= 10; ++i)
            {
                const auto at = segmentCentre (m, i);
                // Unlit segments have the edge colour; a lit tenth takes the second accent, the
                // other lit ones the first.
                const auto want = i > lit[m] ? p.edge : i == 10 ? p.accent2 : p.accent;
                EXPECT_COLOUR_NEAR (image.getPixelAt (at.x, at.y), want, 0)
                    << "meter " << m << " segment " << i << " at " << row.inDb << " / " << row.outDb;
            }
        if (row.inDb == -60.0f)
            qdtest::save (image.getClippedImage ({ 0, 0, 500, 60 }), "meters-full-out");
    }
}

TEST_F (EditorTest, MeterHoldFallsToSilence)
{
    auto& e = open();
    setPeaks (*processor, 0.0f, -100.0f);
    e.timerCallback();
    EXPECT_EQ (QuorMasterEditor::litSegments (e.meterHold[0]), 10);

    // The level drops at once, but the hold gives way by 15 % per tick, so one tick after full
    // scale it is at 0.85.
    setPeaks (*processor, -100.0f, -100.0f);
    e.timerCallback();
    EXPECT_NEAR (e.meterHold[0], 0.85f, 1.0e-6f);
    int ticks = 1;
    // The limit of 200 ends the loop if the hold should stop above zero; the tick check below then
    // fails.
    while (e.meterHold[0] > 0.0f && ticks < 200)
    {
        e.timerCallback();
        ++ticks;
    }
    // About 43 ticks of 15 % falls reach the -60 dB floor; a meter never stays lit over silence.
    EXPECT_EQ (e.meterHold[0], 0.0f);
    EXPECT_LT (ticks, 60);
    const auto image = qdtest::render (e);
    const auto at = segmentCentre (0, 1);
    EXPECT_COLOUR_NEAR (image.getPixelAt (at.x, at.y), getPalette (currentSkin()).edge, 0);
}

// A header meter repaints only when its lit segments change: a level moving within a segment,
// or a hold falling within one, asks nothing. The rows run in order from the one before.
TEST_F (EditorTest, HeaderMetersRepaintOnlyWhenASegmentChanges)
{
    auto& e = open();
    const struct
    {
        float inDb;
        bool repaints;
        const char* what;
    } rows[] = {
        { -8.0f, true, "nine segments light" },
        { -7.8f, false, "a rise within the ninth" },
        { -100.0f, false, "the hold falls within it" },
        { -100.0f, false, "and again" },
        { -100.0f, true, "and below it" },
        { -1.0f, true, "all ten" },
    };
    // Attached after the opening, so that the repaints of the opening itself aren't counted.
    qdtest::RepaintCounter asked (e.content);
    for (const auto& row : rows)
    {
        setPeaks (*processor, row.inDb, -100.0f);
        e.timerCallback();
        EXPECT_EQ (asked.take() > 0, row.repaints) << row.what;
    }
}

TEST_F (EditorTest, TimerMirrorsPresetAndMidiLearn)
{
    auto& e = open();
    // The dash lies outside ASCII, so the bytes go through fromUTF8; a plain char literal would
    // not be decoded as UTF-8.
    processor->currentPresetName = juce::String::fromUTF8 ("Warm \xe2\x80\x94 Tape");
    e.timerCallback();
    EXPECT_EQ (e.presetButton.getButtonText(), processor->currentPresetName);
    EXPECT_FALSE (e.midiKey.getToggleState());
    const auto before = e.midiSignature;
    // With no learn target and an empty map the signature is just the target, -1.
    EXPECT_EQ (before, "-1");

    processor->midiMap->learnTarget = 12;
    // Slots are laid out 128 to a channel, with channels counted from 1, and hold the parameter
    // index plus one, so that 0 can mean empty. Channel 3, number 74 is slot 2 * 128 + 74 = 330,
    // and the 6 in it stands for parameter 5. The signature writes this as "3:74>5" after the
    // learn target.
    processor->midiMap->slots[(3 - 1) * 128 + 74] = 5 + 1;
    e.timerCallback();
    EXPECT_TRUE (e.midiKey.getToggleState());
    EXPECT_EQ (e.midiSignature, "12 3:74>5");

    // Ending the learning turns the key off but keeps the assignment, so the signature still lists
    // it.
    processor->midiMap->learnTarget = -1;
    e.timerCallback();
    EXPECT_FALSE (e.midiKey.getToggleState());
    EXPECT_EQ (e.midiSignature, "-1 3:74>5");
}

// The stars come from a repeatable sequence, which is why exact positions and an exact number of
// big stars can be expected. A change to the order or number of draws in next() moves the whole
// field.
TEST (StarField, FirstStarAndCount)
{
    StarField stars (1000.0f, 640.0f);
    const auto first = stars.next();
    EXPECT_NEAR (first.x, 181.49f, 0.01f);
    EXPECT_NEAR (first.y, 602.70f, 0.01f);
    EXPECT_EQ (first.size, 1.0f);
    EXPECT_EQ (first.alpha, 31);

    // The first star is already taken from the sequence, so it is counted here and the loop starts
    // at 1.
    int big = first.size > 1.0f ? 1 : 0;
    for (int i = 1; i < StarField::count; ++i)
    {
        const auto s = stars.next();
        EXPECT_TRUE (s.x >= 0.0f && s.x < 1000.0f && s.y >= 0.0f && s.y < 640.0f);
        EXPECT_TRUE (s.alpha >= 20 && s.alpha <= 84) << (int) s.alpha;
        big += s.size > 1.0f ? 1 : 0;
    }
    EXPECT_EQ (big, 22);

    // Restarting gives the same field.
    StarField again (1000.0f, 640.0f);
    EXPECT_EQ (again.next().x, first.x);
}

TEST_F (EditorTest, StarFieldIsDrawnOnlyInSpace)
{
    // The first star, magnified eight times: a dot of text colour at alpha 31 over the backdrop.
    const juce::Rectangle<float> around (176.0f, 597.0f, 12.0f, 12.0f);
    // Turns the star's place into a pixel of the magnified image. The 0.5 goes from the corner to
    // the centre of a star of size 1: x = (181.49 + 0.5 - 176) * 8 = 47.9, cut to 47, and y =
    // (602.70 + 0.5 - 597) * 8 = 49.6, cut to 49.
    const juce::Point<int> star ((int) ((181.49f + 0.5f - 176.0f) * 8.0f),
                                 (int) ((602.70f + 0.5f - 597.0f) * 8.0f));
    // One content unit in from the corner, away from the star, to read the backdrop's own colour.
    const juce::Point<int> empty (8, 8);

    store ("skin", 1);
    auto& space = open();
    const auto glow = qdtest::renderZoomed (space.content, around, 8.0f);
    qdtest::save (glow, "first-star-space");
    const auto& sp = getPalette (Skin::space);
    const auto backdrop = glow.getPixelAt (empty.x, empty.y);
    EXPECT_COLOUR_NEAR (glow.getPixelAt (star.x, star.y),
                        backdrop.overlaidWith (sp.text.withAlpha ((juce::uint8) 31)), 3);
    // Makes sure the star stands out at all; the comparison above would also pass without one if
    // the blended colour were close to the backdrop.
    EXPECT_GE (qdtest::distance (glow.getPixelAt (star.x, star.y), backdrop), 20);

    editor.reset();
    store ("skin", 0);
    auto& quor = open();
    const auto plain = qdtest::renderZoomed (quor.content, around, 8.0f);
    // The same spot in the Quor skin must be the plain background, with no tolerance.
    EXPECT_COLOUR_NEAR (plain.getPixelAt (star.x, star.y), getPalette (Skin::quor).bg, 0);
}

TEST_F (EditorTest, SavePresetWritesTheState)
{
    auto& e = open();
    // The typed ending is dropped and the preset's own put in its place, and the bare name goes to
    // the processor and into the file.
    e.savePresetNamed ("My Mix.txt");
    const auto written = MasterProcessor::getUserPresetFolder().getChildFile ("My Mix.quormaster");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (processor->currentPresetName, "My Mix");
    auto xml = juce::parseXML (written);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "My Mix");

    // An empty name must leave the current preset name alone.
    e.savePresetNamed ("");
    EXPECT_EQ (processor->currentPresetName, "My Mix");
}

TEST_F (EditorTest, PadKeyOpensThePanelOverThePages)
{
    auto& e = open();
    std::vector<int> asked;
    juce::String askedTitle;
    // Replaces the real menu with a recorder, so that no popup opens during the test.
    e.showMidiMenu = [&] (const std::vector<int>& targets, const juce::String& title, juce::Component*)
    {
        asked = targets;
        askedTitle = title;
    };
    // The reset panel is opened first, so that opening the pad has something to close.
    e.toggleResetPanel();
    ASSERT_NE (e.resetPanel, nullptr);

    e.padKey.onClick();
    ASSERT_NE (e.padPanel, nullptr);
    EXPECT_EQ (e.padPanel->getParentComponent(), &e.content);
    // JUCE draws later children on top, so the last index means that the panel lies over the
    // pages.
    EXPECT_EQ (e.content.getIndexOfChildComponent (e.padPanel.get()), e.content.getNumChildComponents() - 1);
    EXPECT_EQ (e.padPanel->getBounds(), juce::Rectangle<int> (150, 316, 700, 300));
    EXPECT_TRUE (e.padKey.getToggleState());
    EXPECT_EQ (e.resetPanel, nullptr) << "the reset and pad panels never show together";
    EXPECT_FALSE (e.resetKey.getToggleState());
    EXPECT_EQ (e.padPanel->padStyle.title, "PAD");
    EXPECT_EQ (e.padPanel->padStyle.accent, getPalette (currentSkin()).accent);

    // The panel's callbacks: the status line, and MIDI targets for its letters.
    e.padPanel->onStatus ("PAD  |  HELLO");
    EXPECT_EQ (processor->statusLine, "PAD  |  HELLO");
    e.padPanel->onMidiMenu ({ 1, 3 }, "THE PAD", e.padPanel.get());
    // The panel counts its own letters; the editor adds 43 to turn them into MIDI targets, so 1
    // and 3 become 44 and 46.
    EXPECT_EQ (asked, (std::vector<int>{ 44, 46 }));
    EXPECT_EQ (askedTitle, "THE PAD");

    // CLOSE (or ESC) asks twice before the message loop runs: closed once, after the event.
    e.padPanel->closeButton.onClick();
    e.padPanel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The panel must outlive the click, since its own button is still running the handler;
    // deleting it there would destroy the caller. The removal waits for the message loop, run here
    // for 30 ms, and the second request must do no harm.
    EXPECT_NE (e.padPanel, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (e.padPanel, nullptr);
    EXPECT_FALSE (e.padKey.getToggleState());

    // Closing with the key takes effect at once, without the message loop, because the key isn't
    // part of the panel.
    e.padKey.onClick();
    e.padKey.onClick();
    EXPECT_EQ (e.padPanel, nullptr);
    EXPECT_FALSE (e.padKey.getToggleState());
}
