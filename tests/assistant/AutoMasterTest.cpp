/*
 * Runs Assistant::computeAutoMaster on hand-made analysis results and checks both parts of what it
 * returns: the readable notes and the list of parameter changes with their old and new values.
 * Most tests take a neutral result for a genre, alter a few measurements and compare the outcome
 * with literal text and numbers, so a change in wording, rounding or limits shows up here. Notes
 * are addressed by position, which follows the order of the processing steps, so adding or
 * dropping a step shifts the later ones. One test also applies the list to the parameters and
 * computes again, expecting nothing more to change.
 */
#include "tests/assistant/AssistantFixture.h"

#include <cstring>
#include <functional>
#include <limits>
#include <set>

using namespace assistant_test;

namespace
{
using Mutation = std::function<void (AnalysisResult&)>;

// Returns the first entry for the ID, or nullptr when the list has none. The pointer refers into
// r.changes, so it is valid only while that result lives and its list is left alone.
const Assistant::ParamChange* find (const Assistant::AutoMasterResult& r, const juce::String& id)
{
    for (auto& c : r.changes)
        if (c.paramId == id)
            return &c;
    return nullptr;
}

// Adds the common path of these tests to the fixture: build a result, mutate it, compute, then
// look up a target value by ID.
class AutoMaster : public AssistantFixture
{
protected:
    // An empty Mutation means the neutral result is used as it is. The same genre shapes both the
    // neutral spectrum and the computation, so without a mutation the bands show no deviation from
    // the genre's curve.
    Assistant::AutoMasterResult run (int genre, const Mutation& mutate)
    {
        auto r = neutral (genre);
        if (mutate)
            mutate (r);
        auto result = Assistant::computeAutoMaster (r, genre, apvts);
        // Each change of each scenario run through here also goes through the fixture's legality
        // check, so the tests need not repeat it.
        for (auto& c : result.changes)
            expectLegal (c);
        return result;
    }

    float to (const Assistant::AutoMasterResult& r, const char* id)
    {
        // A missing entry is recorded as a failure without ending the test. The NaN returned for
        // it then fails EXPECT_EQ and EXPECT_NEAR as well, so an absent parameter cannot pass for
        // a value of zero.
        auto* c = find (r, id);
        EXPECT_NE (c, nullptr) << id;
        return c != nullptr ? c->to : std::numeric_limits<float>::quiet_NaN();
    }
};
} // namespace

// Follows one song through the whole chain. The equaliser lines show a correction of 0.7 times the
// deviation with the sign reversed: +2.0 dB in the lows gives -1.4 dB, and -2.0 dB at the top
// gives +1.4 dB.
TEST_F (AutoMaster, WorkedExampleLineForLine)
{
    const auto result = run (
        Lustre,
        [] (AnalysisResult& r)
        {
            // Only the first element names std::pair: the list's element type is deduced from it
            // and the other braces convert to that type. Three bands go up, two down and three
            // stay, so the median deviation of the eight remains 0 and the stated offsets hold.
            for (auto [k, d] : { std::pair{ 0, 2.0f }, { 1, 2.0f }, { 2, 2.0f }, { 6, -2.0f }, { 7, -2.0f } })
                deviate (r, Lustre, k, d);
            // With a 2.5:1 ratio, 3.0 dB of reduction needs the peak 3.0 / (1 - 1/2.5) = 5 dB over
            // the threshold, so a peak of -4 dB gives the -9.0 dB expected below.
            r.peakDb = -4;
            r.lowDb = -26;
            r.midDb = -24;
            r.highDb = -30;
            // This is 2 dB narrower than the genre's typical -7 dB and would call for widening,
            // but the correlation of 0.25 on the next line is low enough to hold the width at 90
            // %.
            r.sideMidDb = -9;
            r.correlation = 0.25f;
            r.lowSideMidDb = -12;
            // The limiter makes up the distance to the target: -8.0 - (-14.5) = +6.5 dB.
            r.integratedLufs = -14.5f;
        });

    const juce::StringArray expected{
        "EQ low shelf -1.4 dB @ 100 Hz  (low end was +2.0 dB vs typical Lustre)",
        "EQ high shelf +1.4 dB @ 9.0 kHz  (top end was -2.0 dB)",
        "EQ bell -1.4 dB @ 250 Hz  (Low-mids were +2.0 dB, muddy)",
        "Glue threshold -9.0 dB, 2.5:1  (aims for ~3.0 dB on peaks)",
        "Multiband thresholds -20.0 / -19.0 / -25.0 dB  (low / mid / high, fitted to each band's level)",
        "Width 90 %  (side/mid was -9.0 dB, typical -7.0 dB), correlation low so width capped",
        "Bass mono below 120 Hz  (found stereo energy in the lows)",
        "Limiter gain +6.5 dB toward -8.0 LUFS  (source was -14.5 LUFS; first fine-tuning after ~10 s of "
        "playback)",
    };
    // The count is asserted first, so the loop compares line with line and a missing or additional
    // note is reported as such.
    ASSERT_EQ (result.notes.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (result.notes[i], expected[i]) << "line " << i + 1;

    // The lines quote what is really set; switches on, multiband gains cleared, preset values kept.
    const std::pair<const char*, float> values[] = {
        { "eqOn", 1 },           { "lowGain", -1.4f }, { "lowFreq", 100 },     { "highGain", 1.4f },
        { "highFreq", 9000 },    { "midGain", -1.4f }, { "midFreq", 250 },     { "midQ", 1 },
        { "compThresh", -9 },    { "compOn", 1 },      { "mbLowThresh", -20 }, { "mbMidThresh", -19 },
        { "mbHighThresh", -25 }, { "mbLowGain", 0 },   { "mbMidGain", 0 },     { "mbHighGain", 0 },
        { "width", 90 },         { "bassMono", 120 },  { "stereoOn", 1 },      { "limGain", 6.5f },
        { "limOn", 1 },          { "satDrive", 5 },    { "xoLow", 150 },       { "targetLufs", -8 },
        { "compAttack", 10 },    { "mbOn", 1 },        { "satOn", 1 },         { "inputGain", 0 },
        { "padX", 0.5f },
    };
    // This list mixes values computed by the steps with ones the steps leave alone, such as
    // satDrive and xoLow, which proves that a computed change does not push out the rest of the
    // chain.
    for (auto [id, v] : values)
        EXPECT_NEAR (to (result, id), v, 1e-3f) << id;
}

TEST_F (AutoMaster, EveryGenreSetsTheWholeChainFromItsPreset)
{
    // Expectations for a neutral song, which sits at -14 LUFS. The limiter gain is therefore the
    // target plus 14: 6 dB for a target of -8, 5 dB for -9 and 0 dB for -14.
    struct Case
    {
        int genre;
        // Number of notes. Hall has one fewer because its multiband compressor is off and the step
        // writes no line.
        int lines;
        // Compared as a whole line. Where the bass is made mono here, the preset asks for it, so
        // the text lacks the remark about stereo energy found in the lows.
        const char* bassLine;
        // Compared as a prefix only; the rest of the line quotes the source loudness and the
        // fine-tuning hint.
        const char* limiterLine;
    };
    const char* const stereo = "Bass left in stereo (the target keeps natural low-end width)";
    const Case cases[] = {
        { Flat, 8, stereo, "Limiter gain +0.0 dB toward -14.0 LUFS" },
        { Weight, 8, "Bass mono below 150 Hz", "Limiter gain +6.0 dB toward -8.0 LUFS" },
        { Lustre, 8, "Bass mono below 120 Hz", "Limiter gain +6.0 dB toward -8.0 LUFS" },
        { Iron, 8, "Bass mono below 120 Hz", "Limiter gain +5.0 dB toward -9.0 LUFS" },
        { Hall, 7, stereo, "Limiter gain +0.0 dB toward -14.0 LUFS" },
        { Drift, 8, "Bass mono below 100 Hz", "Limiter gain +0.0 dB toward -14.0 LUFS" },
    };
    // What the steps themselves set; everything else comes from the preset or the defaults.
    const std::set<juce::String> stepIds{ "eqOn",        "lowFreq",     "lowGain",      "highGain",
                                          "highFreq",    "midGain",     "compThresh",   "compOn",
                                          "mbLowThresh", "mbMidThresh", "mbHighThresh", "mbLowGain",
                                          "mbMidGain",   "mbHighGain",  "width",        "bassMono",
                                          "stereoOn",    "limGain",     "limOn" };

    for (auto& c : cases)
    {
        const auto& preset = getGenrePresets()[(size_t) c.genre];
        SCOPED_TRACE (preset.name);
        const auto result = run (c.genre, nullptr);
        const juce::String g (preset.name);

        // Must stop the test on a mismatch, since the checks below index from the end of the list
        // with this count.
        ASSERT_EQ (result.notes.size(), c.lines);
        EXPECT_TRUE (result.notes[0].endsWith (" vs typical " + g + ")")) << result.notes[0];
        EXPECT_EQ (result.notes[2], "EQ mid bell flat  (mid-range already close to the " + g + " curve)");
        EXPECT_EQ (result.notes[3].startsWith ("Glue threshold "), true);
        // Compares two booleans, so it also demands that Hall has something else in this place:
        // without a multiband line the width note moves up to index 4.
        EXPECT_EQ (result.notes[4].startsWith ("Multiband thresholds "), c.genre != Hall) << result.notes[4];
        // Counting from the end finds the bass and limiter notes in both the seven-line and the
        // eight-line list.
        EXPECT_EQ (result.notes[c.lines - 2], c.bassLine);
        EXPECT_TRUE (result.notes[c.lines - 1].startsWith (c.limiterLine)) << result.notes[c.lines - 1];

        // One entry per parameter but the monitor switches, ordered by ID as byte strings.
        ASSERT_EQ (result.changes.size(), 45u);
        // The comparison is strict, so it rules out duplicate IDs as well as wrong order. Together
        // with the size of 45 and the search for each parameter below, it shows that the list
        // holds exactly the expected set.
        for (size_t i = 1; i < result.changes.size(); ++i)
            EXPECT_LT (std::strcmp (result.changes[i - 1].paramId.toRawUTF8(),
                                    result.changes[i].paramId.toRawUTF8()),
                       0);
        EXPECT_EQ (find (result, "bypass"), nullptr);
        EXPECT_EQ (find (result, "levelMatch"), nullptr);
        for (auto* p : processor.getParameters())
        {
            // The parameter ID is read through RangedAudioParameter, while getParameters() hands
            // out base class pointers. A parameter of another kind ends the test here instead of
            // being dereferenced as null.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ASSERT_NE (ranged, nullptr);
            const auto id = ranged->getParameterID();
            if (id != "bypass" && id != "levelMatch")
            {
                EXPECT_NE (find (result, id), nullptr) << id;
            }
        }

        for (auto [id, v] : preset.params)
        {
            // midFreq and midQ are not among the step IDs on purpose: a neutral song leaves the
            // bell flat, which sets midGain but keeps the bell's frequency and Q from the preset.
            if (stepIds.count (id) == 0)
            {
                EXPECT_NEAR (to (result, id), v, 1e-3f) << id;
            }
        }

        // With the multiband stage off its parameters are still listed, so values left over from
        // an earlier setting are put back too.
        if (c.genre == Hall)
        {
            EXPECT_EQ (to (result, "mbOn"), 0.0f);
            EXPECT_EQ (to (result, "mbLowThresh"), -20.0f); // not placed: the defaults stay
            EXPECT_EQ (to (result, "mbHighGain"), 0.0f);
        }
    }

    // Upper-case letters sort before lower-case ones.
    const auto flat = run (Flat, nullptr);
    juce::StringArray comp;
    for (auto& ch : flat.changes)
        if (ch.paramId.startsWith ("comp"))
            comp.add (ch.paramId);
    EXPECT_EQ (comp.joinIntoString (","), "compAttack,compMakeup,compOn,compRatio,compRelease,compThresh");
}

// Each row sits on or just beside a threshold or limit, and checks one note and one parameter.
// Moving a limit, or turning a "greater than" into "greater or equal", should fail the row that
// names it.
TEST_F (AutoMaster, DecisionsAtTheirBoundaries)
{
    struct Case
    {
        const char* name;
        int genre;
        Mutation mutate;
        int line; // 0-based
        // A juce::String rather than a char pointer, because the loudness rows join their text to
        // limTail at run time.
        juce::String text;
        const char* param;
        float value;
    };
    // Builds a mutation from band and deviation pairs. Genre and list are captured by value, since
    // the returned function is called long after devs has returned.
    auto devs = [] (int genre, std::vector<std::pair<int, float>> list) -> Mutation
    {
        return [genre, list] (AnalysisResult& r)
        {
            for (auto [k, d] : list)
                deviate (r, genre, k, d);
        };
    };
    const char* const limTail = " LUFS; first fine-tuning after ~10 s of playback)";
    // The low-end figures fit a weighting of 0.4 for band 0 and 0.6 for band 1: 3 and 2 give 1.2 +
    // 1.2 = 2.4, and 3.5 and 2 give 1.4 + 1.2 = 2.6. The top end is the plain mean of bands 6 and
    // 7, so 2 and 3.6 give 2.8. Gains are rounded to tenths: a deviation of -0.04 gives 0.028,
    // which must be set as 0.
    const Case cases[] = {
        { "|d0| = |d1| + 1 keeps 100 Hz", Flat, devs (Flat, { { 0, 3 }, { 1, 2 } }), 0,
          "EQ low shelf -1.7 dB @ 100 Hz  (low end was +2.4 dB vs typical Flat)", "lowFreq", 100 },
        { "|d0| > |d1| + 1 goes to 60 Hz", Flat, devs (Flat, { { 0, 3.5f }, { 1, 2 } }), 0,
          "EQ low shelf -1.8 dB @ 60 Hz  (low end was +2.6 dB vs typical Flat)", "lowFreq", 60 },
        { "low shelf limited to -4", Flat, devs (Flat, { { 0, 8 }, { 1, 8 } }), 0,
          "EQ low shelf -4.0 dB @ 100 Hz  (low end was +8.0 dB vs typical Flat)", "lowGain", -4 },
        { "a small negative low end prints its sign", Flat, devs (Flat, { { 0, -0.04f }, { 1, -0.04f } }), 0,
          "EQ low shelf +0.0 dB @ 100 Hz  (low end was -0.0 dB vs typical Flat)", "lowGain", 0 },
        { "d7 - d6 = +1 keeps 9 kHz", Flat, devs (Flat, { { 6, 2.5f }, { 7, 3.5f } }), 1,
          "EQ high shelf -2.1 dB @ 9.0 kHz  (top end was +3.0 dB)", "highFreq", 9000 },
        { "d7 - d6 = -1 keeps 9 kHz", Flat, devs (Flat, { { 6, 3.5f }, { 7, 2.5f } }), 1,
          "EQ high shelf -2.1 dB @ 9.0 kHz  (top end was +3.0 dB)", "highFreq", 9000 },
        { "d7 - d6 beyond 1 goes to 12 kHz", Flat, devs (Flat, { { 6, 2 }, { 7, 3.6f } }), 1,
          "EQ high shelf -2.0 dB @ 12.0 kHz  (top end was +2.8 dB)", "highFreq", 12000 },
        { "equal |d| in bands 2 and 5 choose band 2", Flat, devs (Flat, { { 2, 2 }, { 5, 2 } }), 2,
          "EQ bell -1.4 dB @ 250 Hz  (Low-mids were +2.0 dB, muddy)", "midFreq", 250 },
        { "|d| of exactly 1 places the bell", Flat, devs (Flat, { { 4, -1 } }), 2,
          "EQ bell +0.7 dB @ 1.7 kHz  (Upper-mids were -1.0 dB, distant)", "midQ", 1 },
        { "bell limited to +3", Flat, devs (Flat, { { 3, -5 } }), 2,
          "EQ bell +3.0 dB @ 630 Hz  (Mids were -5.0 dB, hollow)", "midGain", 3 },
        { "bell flat below 1 dB keeps the bell where it was", Iron, devs (Iron, { { 3, 0.9f } }), 2,
          "EQ mid bell flat  (mid-range already close to the Iron curve)", "midFreq", 2500 },
        { "glue threshold from the peak level", Flat, [] (AnalysisResult& r) { r.peakDb = -3; }, 3,
          "Glue threshold -7.5 dB, 1.5:1  (aims for ~1.5 dB on peaks)", "compThresh", -7.5f },
        { "glue threshold limited to -40", Flat, [] (AnalysisResult& r) { r.peakDb = -40; }, 3,
          "Glue threshold -40.0 dB, 1.5:1  (aims for ~1.5 dB on peaks)", "compThresh", -40 },
        { "width within 1 dB stays 100", Flat, [] (AnalysisResult& r) { r.sideMidDb = -8.5f; }, 5,
          "Width 100 %  (side/mid was -8.5 dB, typical -9.0 dB)", "width", 100 },
        { "width within 1 dB, low correlation: 90", Flat,
          [] (AnalysisResult& r)
          {
              // Only 0.5 dB from typical, so the width alone would stay at 100 %; the low
              // correlation still brings it down to 90 %.
              r.sideMidDb = -8.5f;
              r.correlation = 0.29f;
          },
          5, "Width 90 %  (side/mid was -8.5 dB, typical -9.0 dB), correlation low so width capped", "width",
          90 },
        { "narrow already, low correlation still says so", Flat,
          [] (AnalysisResult& r)
          {
              // The sides are 4 dB above typical, so the width already comes out at 70 %, under
              // the cap of 90 %. The cap must not raise it, yet the note still mentions the
              // correlation.
              r.sideMidDb = -5;
              r.correlation = 0.1f;
          },
          5, "Width 70 %  (side/mid was -5.0 dB, typical -9.0 dB), correlation low so width capped", "width",
          70 },
        { "width limited to 140", Flat, [] (AnalysisResult& r) { r.sideMidDb = -15; }, 5,
          "Width 140 %  (side/mid was -15.0 dB, typical -9.0 dB)", "width", 140 },
        { "Flat with SL = -18 keeps the bass in stereo", Flat,
          [] (AnalysisResult& r) { r.lowSideMidDb = -18; }, 6,
          "Bass left in stereo (the target keeps natural low-end width)", "bassMono", 0 },
        { "Flat with stereo lows: 100 Hz", Flat, [] (AnalysisResult& r) { r.lowSideMidDb = -17.9f; }, 6,
          "Bass mono below 100 Hz  (found stereo energy in the lows)", "bassMono", 100 },
        { "Hall with stereo lows: 100 Hz on line 6", Hall, [] (AnalysisResult& r) { r.lowSideMidDb = -10; },
          5, "Bass mono below 100 Hz  (found stereo energy in the lows)", "bassMono", 100 },
        { "louder than the target: turned down at the input", Flat,
          [] (AnalysisResult& r) { r.integratedLufs = -10; }, 7,
          juce::String ("Input gain -4.0 dB toward -14.0 LUFS  (source was -10.0") + limTail, "inputGain",
          -4 },
        { "far louder: the input gain stops at -12", Flat, [] (AnalysisResult& r) { r.integratedLufs = -1; },
          7, juce::String ("Input gain -12.0 dB toward -14.0 LUFS  (source was -1.0") + limTail, "inputGain",
          -12 },
        { "more than 20 LU under: 20", Flat, [] (AnalysisResult& r) { r.integratedLufs = -40; }, 7,
          juce::String ("Limiter gain +20.0 dB toward -14.0 LUFS  (source was -40.0") + limTail, "limGain",
          20 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = run (c.genre, c.mutate);
        // Guards the index on the next line when a step has written no note.
        ASSERT_GT (result.notes.size(), c.line);
        EXPECT_EQ (result.notes[c.line], c.text);
        EXPECT_NEAR (to (result, c.param), c.value, 1e-3f);
    }
}

// A song louder than the target is turned down at the input (the limiter gain cannot go below
// 0 dB) and the compressors' thresholds follow its levels down by as much, so they still aim at
// the same gain reduction.
TEST_F (AutoMaster, LoudSongIsTurnedDownAtTheInputWithItsThresholds)
{
    struct Case
    {
        // inputGain is the distance down to Flat's -14 LUFS target, limited to -12 dB: -7.7 gives
        // -6.3, while 0 would need -14 and stops at -12.
        float sourceLufs, inputGain;
    };
    const Case cases[] = { { -14.0f, 0.0f }, { -10.0f, -4.0f }, { -7.7f, -6.3f }, { 0.0f, -12.0f } };
    // The reference for the thresholds: at exactly the target the input gain is 0, so these are
    // the values before any turning down.
    const auto quiet = run (Flat, nullptr); // at the target: nothing to turn down
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sourceLufs);
        const auto result = run (Flat, [&] (AnalysisResult& r) { r.integratedLufs = c.sourceLufs; });
        EXPECT_NEAR (to (result, "inputGain"), c.inputGain, 1e-4f);
        EXPECT_EQ (to (result, "limGain"), 0.0f);
        // The thresholds follow the limited gain, so at 0 LUFS they drop by 12 dB and not 14. The
        // tolerance of 0.051 leaves room for half a step of rounding to tenths.
        for (const char* id : { "compThresh", "mbLowThresh", "mbMidThresh", "mbHighThresh" })
            EXPECT_NEAR (to (result, id), to (quiet, id) + c.inputGain, 0.051f) << id;
    }
}

TEST_F (AutoMaster, ApplyingTheListResetsWhatNeitherPresetNorStepsName)
{
    // Moves parameters away from their resting values first, so that a list which left one of them
    // out would be noticed after it is applied.
    set ("inputGain", 5);
    set ("satOn", 0);
    set ("mbAttack", 50);
    set ("padX", 0.9f);
    set ("bypass", 1);
    set ("levelMatch", 1);

    const auto result = run (Flat, nullptr);
    const auto* input = find (result, "inputGain");
    ASSERT_NE (input, nullptr);
    // "from" reports the value in force when the list was computed, here the 5 dB set above, not
    // the parameter's default.
    EXPECT_NEAR (input->from, 5.0f, 1e-4f);
    EXPECT_EQ (input->to, 0.0f);

    // Applies the list the way a caller would, one entry after another. The entries hold their own
    // target values, so setting one does not alter those still to come.
    for (auto& c : result.changes)
        set (c.paramId.toRawUTF8(), c.to);

    EXPECT_EQ (raw ("inputGain"), 0.0f);
    EXPECT_EQ (raw ("satOn"), 1.0f);
    EXPECT_NEAR (raw ("mbAttack"), 20.0f, 1e-3f);
    EXPECT_NEAR (raw ("padX"), 0.5f, 1e-6f);
    EXPECT_EQ (raw ("satDrive"), 0.0f); // Flat's preset
    EXPECT_EQ (raw ("bypass"), 1.0f);   // monitor switches are left alone
    EXPECT_EQ (raw ("levelMatch"), 1.0f);

    // Computing again on the applied state changes nothing more.
    for (auto& c : run (Flat, nullptr).changes)
        EXPECT_NEAR (c.from, c.to, 1e-3f) << c.paramId;
}

// A single value that is not finite, or a genre outside the table, must reject the whole
// computation: no partial list, just one note that says so.
TEST_F (AutoMaster, InvalidInputChangesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        int genre;
        Mutation mutate;
    };
    // One row for each kind of measurement, because a NaN makes ordinary comparisons false and
    // could otherwise slip past a limit into a parameter.
    const Case cases[] = {
        { "NaN band level", Flat, [=] (AnalysisResult& r) { r.bandDb[4] = nan; } },
        { "infinite band level", Flat, [=] (AnalysisResult& r) { r.bandDb[0] = -inf; } },
        { "NaN peak", Flat, [=] (AnalysisResult& r) { r.peakDb = nan; } },
        { "NaN region level", Weight, [=] (AnalysisResult& r) { r.highDb = nan; } },
        { "infinite side/mid", Flat, [=] (AnalysisResult& r) { r.sideMidDb = inf; } },
        { "NaN low side/mid", Flat, [=] (AnalysisResult& r) { r.lowSideMidDb = nan; } },
        { "NaN correlation", Flat, [=] (AnalysisResult& r) { r.correlation = nan; } },
        { "NaN loudness", Flat, [=] (AnalysisResult& r) { r.integratedLufs = nan; } },
        { "genre below the table", -1, nullptr },
        { "genre past the table", 6, nullptr },
    };
    for (auto& c : cases)
    {
        // Calls the computation directly instead of through run(), which would also build the
        // neutral result from the invalid genre.
        auto r = neutral (Flat);
        if (c.mutate)
            c.mutate (r);
        const auto result = Assistant::computeAutoMaster (r, c.genre, apvts);
        EXPECT_TRUE (result.changes.empty()) << c.name;
        ASSERT_EQ (result.notes.size(), 1) << c.name;
        EXPECT_TRUE (result.notes[0].contains ("Nothing was changed")) << c.name;
    }
}

// A song analysed at 22.05 kHz has no Air band: the shelf follows Brilliance alone, its corner is
// not tilted by the empty band, and the median of the other seven bands stays put.
TEST_F (AutoMaster, BandAboveNyquistTakesNoPart)
{
    const auto result = run (Lustre,
                             [] (AnalysisResult& r)
                             {
                                 // If the level of -200 dB were counted, it would pull the top-end
                                 // average far down and make the difference between bands 7 and 6
                                 // exceed 1 dB, moving the corner to 12 kHz.
                                 r.bandDb[7] = -200.0f;
                                 r.bandCovered[7] = false;
                                 deviate (r, Lustre, 6, -2.0f);
                             });
    ASSERT_GE (result.notes.size(), 3);
    EXPECT_EQ (result.notes[1], "EQ high shelf +1.4 dB @ 9.0 kHz  (top end was -2.0 dB)");
    EXPECT_EQ (result.notes[2], "EQ mid bell flat  (mid-range already close to the Lustre curve)");
    // Band 6 alone gives 0.7 x 2.0 = 1.4 dB; averaging its -2.0 with a zero for the empty band
    // would halve that.
    EXPECT_NEAR (to (result, "highGain"), 1.4f, 1e-3f);
    EXPECT_EQ (to (result, "highFreq"), 9000.0f);
}
