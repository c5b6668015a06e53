/*
 * Checks a loudness panel from its layout and texts to its colours and its two buttons. Most tests
 * write readings straight into the processor's meter fields, then read back static text helpers,
 * painted pixels or the processor's state after a click. Only the last test plays audio, because
 * it has to see the measurement restart. Parameters, meters, status line and undo history live in
 * the fixture's processor and carry over between the rows of a table, so each row sets what it
 * depends on before acting.
 */
#include "ui/pages/Loudness.h"

#include "engine/MasterProcessor.h"
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/Programme.h"
#include "tests/support/Render.h"
#include "tests/support/ScopedLook.h"
#include "ui/look/LookAndFeel.h"

using quor::master::getPalette;
using quor::master::LookAndFeel;
using quor::master::ui::Loudness;

namespace
{
// Decoded explicitly as UTF-8, since juce::String's plain char constructor expects ASCII.
const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");

// Pixels of an area within a small distance of a colour.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    // getBottom() and getRight() lie one past the area, hence the strict comparisons. The area
    // must lie inside the image for the count to mean anything.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += qdtest::distance (image.getPixelAt (x, y), colour) <= 24 ? 1 : 0;
    return n;
}

class LoudnessTest : public ProcessorFixture
{
protected:
    // Gives all three loudness readings the same value, so tests using it do not depend on which
    // of them the panel reads. The values stay until the next call or until audio or a reset
    // replaces them.
    void meters (float integrated, float peak)
    {
        processor->outputLoudness.integrated = integrated;
        processor->outputLoudness.shortTerm = integrated;
        processor->outputLoudness.momentary = integrated;
        processor->truePeakHoldDb = peak;
    }

    // The panel as the DAZURE page places it, painted over the panel colour.
    juce::Image paintPanel (Loudness& panel)
    {
        // Sized before painting so that the children have their bounds. Text edges blend with the
        // panel colour filled in below, as they would on the page, which matters to the colour
        // counts.
        panel.setSize (294, 152);
        juce::Image image (juce::Image::ARGB, 294, 152, true);
        juce::Graphics g (image);
        g.fillAll (getPalette (quor::master::currentSkin()).panel);
        panel.paintEntireComponent (g, false);
        return image;
    }
};
} // namespace

TEST_F (LoudnessTest, LayoutTable)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> input, target, match, reset;
    };
    // The knobs take a column 92 wide at the right edge, 294 - 92 = 202, and share the height. The
    // buttons sit on the bottom edge, 152 - 24 = 128. At width 150 the knobs start at 58, so MATCH
    // shrinks from 118 to 58 and RESET, starting at 124, is left with width 0.
    const Case cases[] = {
        // As the DAZURE page places it.
        { 294, 152, { 202, 0, 92, 76 }, { 202, 76, 92, 76 }, { 0, 128, 118, 24 }, { 124, 128, 64, 24 } },
        // Odd height: the lower knob takes the extra row.
        { 300, 101, { 208, 0, 92, 50 }, { 208, 50, 92, 51 }, { 0, 77, 118, 24 }, { 124, 77, 64, 24 } },
        // Narrow: the buttons are cut to the room left of the knobs.
        { 150, 100, { 58, 0, 92, 50 }, { 58, 50, 92, 50 }, { 0, 76, 58, 24 }, { 124, 76, 0, 24 } },
        // Lower than a button.
        { 294, 20, { 202, 0, 92, 10 }, { 202, 10, 92, 10 }, { 0, 0, 118, 20 }, { 124, 0, 64, 20 } },
    };
    Loudness panel (*processor);
    for (const auto& c : cases)
    {
        // One panel takes all sizes in turn, so a size must not leave anything behind for the
        // next, such as a width cut to 0.
        panel.setSize (c.w, c.h);
        const auto context = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (panel.inputKnob.getBounds(), c.input) << context;
        EXPECT_EQ (panel.targetKnob.getBounds(), c.target) << context;
        EXPECT_EQ (panel.matchButton.getBounds(), c.match) << context;
        EXPECT_EQ (panel.resetButton.getBounds(), c.reset) << context;
    }
}

TEST_F (LoudnessTest, TextsRoundFirstAndShowTheDashUntilMeasured)
{
    struct Case
    {
        float value;
        juce::String lufs, peak;
    };
    // Loudness counts as measured only above -69.0, so -69.0 gives the dash and -68.9 a number.
    // The peak has a lower limit: -69.0 is still shown, -99.0 is not. -0.04 must come out as
    // "0.0", without a minus sign.
    const Case cases[] = {
        { -100.0f, dash, dash },
        { -99.0f, dash, dash },
        { -69.0f, dash, "-69.0 dBTP" },
        { -68.9f, "-68.9", "-68.9 dBTP" },
        { -14.04f, "-14.0", "-14.0 dBTP" },
        { -0.04f, "0.0", "0.0 dBTP" },
        { 0.96f, "1.0", "1.0 dBTP" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (Loudness::lufsText (c.value), c.lufs) << c.value;
        EXPECT_EQ (Loudness::peakText (c.value), c.peak) << c.value;
    }

    struct Delta
    {
        float integrated, target;
        const char* text;
    };
    // The reading is rounded before the target is subtracted: -14.04 becomes -14.0 and gives
    // "+0.0", where the raw difference of -0.04 could print as "-0.0". An unmeasured reading gives
    // an empty text, not a large negative distance.
    const Delta deltas[] = { { -14.0f, -14.0f, "+0.0 LU vs target" },
                             { -15.2f, -14.0f, "-1.2 LU vs target" },
                             { -13.6f, -14.0f, "+0.4 LU vs target" },
                             { -14.04f, -14.0f, "+0.0 LU vs target" },
                             { -69.0f, -14.0f, "" },
                             { -68.9f, -23.0f, "-45.9 LU vs target" } };
    for (const auto& d : deltas)
        EXPECT_EQ (Loudness::deltaText (d.integrated, d.target), juce::String (d.text)) << d.integrated;
}

// Colours are checked by counting pixels in the box where each text is expected, in both skins,
// because fonts and palettes differ between them.
TEST_F (LoudnessTest, DistanceAndPeakColours)
{
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        const auto& pal = getPalette (skin);
        Loudness panel (*processor);
        // Has to agree with the -14.0 that deltaArea passes to valueRow, or the pixels would be
        // counted in a box laid out for another distance text.
        set ("targetLufs", -14.0f);
        set ("limCeiling", -1.0f);

        // The distance text sits right of the big value and its unit, or under the unit.
        auto deltaArea = [&] (float integrated)
        {
            // The distance box depends on how wide the big value is drawn, so it is worked out
            // again for each reading with the current skin's heading font.
            const float vw =
                LookAndFeel::heading (38.0f).getStringWidthFloat (Loudness::lufsText (integrated));
            return Loudness::valueRow (LookAndFeel::font (13.0f), 198.0f, 14.0f, 44.0f, vw, integrated,
                                       -14.0f)
                .distance.toNearestInt();
        };
        struct Case
        {
            float integrated;
            bool near;
        };
        // One LU either way still counts as near, the limit included: -15.0 is exactly 1.0 off and
        // keeps the accent colour, while -15.2 is 1.2 below and -12.9 is 1.1 above, and both
        // change to accent2.
        for (const auto& c :
             { Case{ -14.0f, true }, Case{ -15.0f, true }, Case{ -15.2f, false }, Case{ -12.9f, false } })
        {
            meters (c.integrated, -30.0f);
            const auto image = paintPanel (panel);
            const auto area = deltaArea (c.integrated);
            const auto wanted = c.near ? pal.accent : pal.accent2, other = c.near ? pal.accent2 : pal.accent;
            // Thin antialiased text has few pixels of the full colour, so more than 5 is enough
            // for a match. The other colour must be wholly absent, which catches a text drawn in
            // both.
            EXPECT_GT (countNear (image, area, wanted), 5) << skin << " " << c.integrated;
            EXPECT_EQ (countNear (image, area, other), 0) << skin << " " << c.integrated;
        }

        // Not measured: no distance text at all.
        meters (-100.0f, -100.0f);
        const auto quiet = paintPanel (panel);
        EXPECT_EQ (countNear (quiet, deltaArea (-100.0f), pal.accent), 0);
        EXPECT_EQ (countNear (quiet, deltaArea (-100.0f), pal.accent2), 0);

        // TRUE PEAK row (y 98, 18 high; value from x 92): over the ceiling only counts with the limiter on.
        const juce::Rectangle<int> peakValue (92, 98, 106, 18);
        struct Peak
        {
            float peak, limOn;
            bool hot;
        };
        // The ceiling is -1.0. A peak of -0.9 is over it, but -0.96 rounds to -1.0 and is not, so
        // the colour agrees with the number shown.
        for (const auto& p :
             { Peak{ -0.9f, 1.0f, true }, Peak{ -0.9f, 0.0f, false }, Peak{ -0.96f, 1.0f, false } })
        {
            set ("limOn", p.limOn);
            meters (-14.0f, p.peak);
            const auto image = paintPanel (panel);
            EXPECT_EQ (countNear (image, peakValue, pal.accent2) > 5, p.hot)
                << skin << " " << p.peak << " " << p.limOn;
            EXPECT_EQ (countNear (image, peakValue, pal.text) > 5, !p.hot)
                << skin << " " << p.peak << " " << p.limOn;
        }
        // The same processor serves the next skin, so the limiter goes back on after the row that
        // turned it off.
        set ("limOn", 1.0f);
    }
}

// Every reading the panel can show fits its box at the size the DAZURE page gives it: the
// distance text beside the unit where there is room (QUOR), under it where the wider display
// face of SPACE leaves too little; never cut, never over the unit or out of the value row.
TEST_F (LoudnessTest, TheDistanceTextFitsItsBoxInBothSkins)
{
    // The value row as the panel has it at 294 x 152, and the same figures deltaArea uses above.
    // CW ends 4 short of the knob column at 202.
    const float CW = 198.0f, top = 14.0f, height = 44.0f;
    for (int skin : { 0, 1 })
    {
        qdtest::ScopedLook look (skin);
        const auto small = LookAndFeel::font (13.0f);
        const float unitWidth = small.getStringWidthFloat ("LUFS");
        int stacked = 0, shortened = 0, failures = 0;
        // Every reading from the lowest shown to well over full scale, against every target.
        for (int tenths = -689; tenths <= 50; ++tenths)
            for (int halfSteps = -46; halfSteps <= -10; ++halfSteps)
            {
                // Whole-number loop counters keep rounding errors from adding up: tenths -689 is
                // -68.9 and halfSteps -46 is -23.0. That makes 740 readings against 37 targets,
                // 27380 rows per skin.
                const float integrated = (float) tenths / 10.0f, target = (float) halfSteps / 2.0f;
                const auto value = Loudness::lufsText (integrated),
                           full = Loudness::deltaText (integrated, target);
                const float vw = LookAndFeel::heading (38.0f).getStringWidthFloat (value);
                const auto row = Loudness::valueRow (small, CW, top, height, vw, integrated, target);
                const float dw = small.getStringWidthFloat (row.distanceText);
                // 44 is the gap valueRow leaves from the value's right edge when the distance
                // shares the line with the unit. A smaller x means the text was moved under the
                // unit.
                const bool beside = row.distance.getX() >= vw + 44.0f;
                // The texts themselves (left-aligned in their boxes) never touch; the short form
                // only where the whole text would not fit under the unit.
                const bool fits = row.distance.getWidth() >= dw && row.unit.getWidth() >= unitWidth &&
                                  row.distance.getRight() <= CW && row.distance.getX() >= vw &&
                                  !row.unit.withWidth (unitWidth).intersects (row.distance.withWidth (dw)) &&
                                  row.distance.getY() >= top && row.distance.getBottom() <= top + height &&
                                  row.distance.getHeight() >= small.getHeight() &&
                                  (row.distanceText == full ||
                                   (!beside && row.distanceText + " vs target" == full &&
                                    small.getStringWidthFloat (full) > row.distance.getWidth()));
                // The counter goes up on every misfit, but only the first three are described, so
                // a broken layout does not flood the log with thousands of lines.
                if (!fits && ++failures <= 3)
                    ADD_FAILURE() << qdtest::ScopedLook::name (skin) << " " << value << " / "
                                  << row.distanceText << ": " << row.distance.toString() << " for " << dw
                                  << ", value " << vw;
                // These tallies show that both layouts and the short form really occur in the
                // sweep; without them the test could pass while one branch was never reached.
                stacked += beside ? 0 : 1;
                shortened += row.distanceText == full ? 0 : 1;
            }
        EXPECT_EQ (failures, 0) << qdtest::ScopedLook::name (skin);
        // QUOR keeps the whole distance beside the unit; SPACE needs the second line, and near
        // silence, far from the target, the short form.
        EXPECT_EQ (stacked > 0, skin == 1);
        EXPECT_EQ (shortened > 0, skin == 1);

        Loudness panel (*processor);
        set ("targetLufs", -14.0f);
        // An ordinary reading, 9.8 LU under the target, saved as a picture for looking at; no
        // pixel of it is compared.
        meters (-23.8f, -1.2f);
        qdtest::save (paintPanel (panel), "loudness-panel-" + qdtest::ScopedLook::name (skin));
    }

    // Where it fits, the distance stands 44 right of the value, over the whole row.
    qdtest::ScopedLook look (0);
    const auto font = LookAndFeel::font (13.0f);
    // With a value 50 wide the distance starts at 50 + 44 = 94 and keeps 198 - 94 = 104. The unit
    // starts at 50 + 8 = 58 with a box reaching to the row's end, so the boxes overlap although
    // the texts do not.
    const auto beside = Loudness::valueRow (font, CW, top, height, 50.0f, -14.4f, -14.0f);
    EXPECT_EQ (beside.distance, juce::Rectangle<float> (94.0f, 14.0f, 104.0f, 44.0f));
    EXPECT_EQ (beside.unit, juce::Rectangle<float> (58.0f, 14.0f, 140.0f, 44.0f));
    EXPECT_EQ (beside.distanceText, "-0.4 LU vs target");
    // A value 107 wide would leave 198 - 151 = 47 beside the unit, too little for the text. Both
    // lines then start at 107 + 4 = 111 with 87 to spare. Two lines of 16 with a gap of 2 make 34,
    // centred in 44: 5 below the top, at y 19 and 37.
    const auto under = Loudness::valueRow (font, CW, top, height, 107.0f, -14.4f, -14.0f);
    EXPECT_EQ (under.unit, juce::Rectangle<float> (111.0f, 19.0f, 87.0f, 16.0f));
    EXPECT_EQ (under.distance, juce::Rectangle<float> (111.0f, 37.0f, 87.0f, 16.0f));
}

// A click adds the missing loudness to the limiter gain, records it as one undo step and restarts
// the meters, whose old readings no longer fit the new gain.
TEST_F (LoudnessTest, MatchTargetTable)
{
    struct Case
    {
        float gain, target, integrated, expected;
        const char* status;
    };
    // The new gain is gain + target - integrated, held between 0 and 24: 4 - 14 + 20.3 = 10.3, and
    // 6 - 9 + 12.5 = 9.5. The second row would reach 20 - 14 + 30 = 36 and stops at 24; the third
    // would fall to 2 - 14 + 8 = -4 and stops at 0.
    const Case cases[] = {
        { 4.0f, -14.0f, -20.3f, 10.3f,
          "Limiter gain set to 10.3 dB. Replay the loudest section to re-measure." },
        { 20.0f, -14.0f, -30.0f, 24.0f,
          "Limiter gain set to 24.0 dB. Replay the loudest section to re-measure." },
        { 2.0f, -14.0f, -8.0f, 0.0f,
          "Limiter gain set to 0.0 dB. Replay the loudest section to re-measure." },
        { 6.0f, -9.0f, -12.5f, 9.5f,
          "Limiter gain set to 9.5 dB. Replay the loudest section to re-measure." },
    };
    Loudness panel (*processor);
    for (const auto& c : cases)
    {
        set ("limOn", 1.0f);
        set ("limGain", c.gain);
        set ("targetLufs", c.target);
        meters (c.integrated, -0.5f);
        // Cleared first, so that finding it set afterwards can only be the work of the click.
        processor->outputLoudness.resetRequest = false;
        // The parameter changes of the setup are flushed before the steps are counted, to keep
        // them apart from the step the click adds.
        processor->flushParameterState();
        const int before = processor->undoManager.getUndoDescriptions().size();

        // Calls the handler directly, so no mouse event or message loop is needed and the results
        // can be read on the next line.
        panel.matchButton.onClick();
        EXPECT_NEAR (value ("limGain"), c.expected, 0.011f) << c.integrated;
        EXPECT_EQ (processor->statusLine, juce::String (c.status));
        // One plain step (no time suffix), and the meters restart for the new gain.
        EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), before + 1);
        EXPECT_EQ (processor->undoManager.getUndoDescription(), "MATCH TARGET");
        EXPECT_TRUE (processor->outputLoudness.resetRequest.load());
        EXPECT_EQ (processor->truePeakHoldDb.load(), -100.0f);

        // Flushed before undoing, so the state holds the matched gain when the step is taken back.
        // If undo fails the test stops, since the later rows would start from a wrong history.
        processor->flushParameterState();
        ASSERT_TRUE (processor->undoManager.undo());
        EXPECT_NEAR (value ("limGain"), c.gain, 0.011f);
        EXPECT_EQ (processor->truePeakHoldDb.load(), -100.0f); // undo does not bring old meters back
    }
}

// A refused click may change the status line and nothing else: gain, undo steps, reset request and
// peak hold all have to stay as they were.
TEST_F (LoudnessTest, MatchTargetRefusesWhatWouldNotWork)
{
    Loudness panel (*processor);
    struct Case
    {
        float integrated, limOn;
        const char* status;
    };
    // The second row fails both conditions at once, no loudness and limiter off, and expects the
    // loudness message, which fixes the order of the two checks.
    const Case cases[] = {
        { -69.0f, 1.0f, "Play some audio first - no loudness measured yet." },
        { -100.0f, 0.0f, "Play some audio first - no loudness measured yet." },
        // The gain acts only with the limiter in the chain.
        { -20.0f, 0.0f, "The LIMITER is off - turn it on, then MATCH TARGET sets its gain." },
    };
    for (const auto& c : cases)
    {
        set ("limOn", c.limOn);
        set ("limGain", 3.0f);
        meters (c.integrated, -0.5f);
        processor->outputLoudness.resetRequest = false;
        processor->flushParameterState();
        // Keeps the whole list rather than its size, so a step that was replaced or renamed is
        // noticed as well as an added one.
        const auto steps = processor->undoManager.getUndoDescriptions();

        panel.matchButton.onClick();
        EXPECT_EQ (processor->statusLine, juce::String (c.status));
        // Compared exactly, unlike in the table above, because a refused click must not write the
        // gain at all.
        EXPECT_EQ (value ("limGain"), 3.0f);
        processor->flushParameterState();
        EXPECT_EQ (processor->undoManager.getUndoDescriptions(), steps);
        EXPECT_FALSE (processor->outputLoudness.resetRequest.load());
        EXPECT_EQ (processor->truePeakHoldDb.load(), -0.5f);
    }
}

// RESET is no edit: it leaves the status line and the undo history alone, and playback afterwards
// has to build up a new measurement.
TEST_F (LoudnessTest, ResetDuringPlaybackRestartsTheMeasurement)
{
    Loudness panel (*processor);
    qdtest::playProgramme (*processor, 6.0);
    // Both readings must be above their dash limits first, or the dashes expected after the reset
    // would prove nothing.
    ASSERT_GT (processor->outputLoudness.integrated.load(), -69.0f);
    ASSERT_GT (processor->truePeakHoldDb.load(), -99.0f);
    // A marker text, so that any message written by the reset would show.
    processor->statusLine = "before";
    processor->flushParameterState();
    const auto steps = processor->undoManager.getUndoDescriptions();

    panel.resetButton.onClick();
    // The peak hold is cleared by the click itself, so it is read before more audio is played.
    EXPECT_EQ (Loudness::peakText (processor->truePeakHoldDb.load()), dash);
    // The loudness readings are checked only after a little more playback, which lets the
    // processing act on the reset. 0.02 seconds is far too short for a new reading, so all three
    // must still show the dash.
    qdtest::playProgramme (*processor, 0.02);
    for (float lufs :
         { processor->outputLoudness.integrated.load(), processor->outputLoudness.shortTerm.load(),
           processor->outputLoudness.momentary.load() })
        EXPECT_EQ (Loudness::lufsText (lufs), dash) << lufs;
    EXPECT_EQ (processor->statusLine, "before");
    EXPECT_EQ (processor->undoManager.getUndoDescriptions(), steps);

    // Measured again once enough audio has passed.
    qdtest::playProgramme (*processor, 3.0, 48000.0, 512, 2);
    // Guards against a reset that keeps clearing the meter: after three more seconds the
    // integrated loudness has to be above the dash limit again.
    EXPECT_GT (processor->outputLoudness.integrated.load(), -69.0f);
}
