// The DAZURE and DETAIL pages in the whole editor, in both skins, with a programme playing
// through the processor so meters, spectrum, loudness and mini views show real values.
#include "editor/QuorMasterEditor.h"
#include "engine/MasterProcessor.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/Programme.h"
#include "tests/support/Render.h"

using quor::master::currentSkin;
using quor::master::getPalette;

namespace
{
class PagesSnapshotTest : public EditorFixture
{
protected:
    QuorMasterEditor& open (int skin, int display)
    {
        editor.reset();
        store ("skin", skin);
        store ("masterDisplay", display);
        return EditorFixture::open();
    }

    // Ten seconds of the programme, ending in a loud half, with the background tasks run as the
    // processor's timer would, so the output analysis follows too.
    void play()
    {
        for (int second = 0; second < 14; ++second)
        {
            qdtest::playProgramme (*processor, 1.0, 48000.0, 512, (unsigned) second + 1, second);
            processor->runBackgroundTasks();
        }
    }
};
} // namespace

TEST_F (PagesSnapshotTest, BothPagesInBothSkinsWithAudio)
{
    set ("lowGain", 2.5f);
    set ("highGain", 3.0f);
    set ("midGain", -2.0f);
    set ("satDrive", 6.0f);
    set ("limGain", 6.0f);
    play();
    processor->statusLine = "Limiter gain set to 6.0 dB. Replay the loudest section to re-measure.";
    ASSERT_GT (processor->outputLoudness.integrated.load(), -40.0f);
    ASSERT_GT (processor->limiterReductionDb.load(), 0.0f);

    for (int skin : { 0, 1 })
    {
        const juce::String name = skin == 0 ? "quor" : "space";
        for (int display : { 0, 1 })
        {
            auto& e = open (skin, display);
            ASSERT_EQ (currentSkin(), skin);
            auto& page = e.masterPage;
            page.spectrum.analyse (false);
            page.spectrum.analyse (true);
            page.timerCallback();
            e.timerCallback(); // header meters and preset name
            const auto image = qdtest::render (e);
            qdtest::save (image,
                          "pages-dazure-" + juce::String (display == 0 ? "spectrum-" : "scene-") + name);

            if (display == 0)
            {
                // The output curve shows in the spectrum's plot (accent ink inside the plot area).
                const auto plot =
                    e.getLocalArea (&page.spectrum, page.spectrum.getLocalBounds().reduced (12, 10));
                EXPECT_LE (qdtest::closest (image, plot, getPalette (skin).accent), 8) << name;
            }
        }

        auto& e = open (skin, 0);
        e.showPage (1);
        qdtest::save (qdtest::render (e), "pages-detail-" + name);
    }
}
