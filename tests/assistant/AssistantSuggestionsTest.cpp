/*
 * Checks which suggestions Assistant::computeSuggestions draws from an analysis, and with which
 * texts, scores and parameter moves. A test sets the processor's parameters, then run() builds a
 * neutral AnalysisResult for a genre, lets a mutation disturb it and passes it on together with
 * those parameters. The neutral result fires nothing at default settings, so whatever comes back
 * is due to the disturbance or the settings. Parameter values live in the fixture and persist
 * between runs inside one test, which is why tests that vary them per table row call apply()
 * first. GoogleTest builds a new fixture, and so a new processor, for each TEST_F.
 */
#include "tests/assistant/AssistantFixture.h"

#include <functional>
#include <limits>

using namespace assistant_test;

namespace
{
using Mutation = std::function<void (AnalysisResult&)>;
using Params = std::vector<std::pair<const char*, float>>;

// Expected parameter change in plain units, not the host's 0 to 1 scale.
struct Move
{
    const char* id;
    // `from` is the value the parameter holds, even where the proposal is counted from another
    // base. With the EQ off and highGain at 12, a +1.8 dB proposal is from 12, to 1.8.
    float from, to;
};

// Ordered comparisons with NaN are all false, so a check of the form "reject if below the limit"
// lets it through. The gate and the measure tests feed it in for that reason.
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// The expected texts are spelled out here and compared as whole strings, so a change of wording in
// the assistant must be repeated here.
const char* const subHeavyDetail = "Sub rumble eats loudness and can overload small speakers. Listen on good "
                                   "headphones: is the 808/kick still deep but cleaner?";
const char* const subLightDetail = "More sub adds weight on big systems. Check it doesn't get woolly.";
const char* const lowHeavyDetail = "Can sound boomy and eat headroom. Listen to the kick and bass: do they "
                                   "get tighter without losing weight?";
const char* const lowLightDetail =
    "Can sound thin on bigger speakers. Listen for more weight under the kick and bass.";
const char* const brightDetail =
    "Watch cymbals and vocal 's' sounds: do they get smoother without the mix going dull?";
const char* const darkDetail = "Listen for more air and clarity on vocals and hats, without harshness.";
const char* const loudDetail = "Turn Level Match ON first, so you judge the sound and not the volume.";
const char* const lraLowDetail =
    "Eases the compression so verses and choruses breathe. Listen for movement and impact.";
const char* const lraHighDetail =
    "More glue compression evens out quiet and loud sections. Listen for a steadier, denser feel.";
const char* const widerDetail =
    "Narrowing focuses the centre (vocal, kick, snare). Check it still feels open.";
const char* const narrowerDetail = "Widening opens up the sides. Check the vocal stays centred and solid.";
const char* const bassMonoDetail =
    "Mono bass is tighter and safer on club systems, phones and vinyl. Listen: the "
    "low end should feel more centred and solid.";
const char* const corrDetail =
    "Parts can disappear on phones and mono speakers. Narrowing helps. Check in mono if you can.";

// `g` is the genre's limit for average gain reduction, already formatted with one decimal: "6.0"
// for Weight, "4.0" for Flat.
juce::String limDetail (const char* g)
{
    // The first literal is wrapped in juce::String because two char pointers cannot be joined with
    // +.
    return juce::String ("Above ~") + g +
           " dB the drums lose punch. This hands some work to the glue compressor; you may land a little "
           "under "
           "target, which is usually a good trade. Listen to kick and snare transients.";
}

// `f` is the bell frequency as the user reads it, so a midFreq move to 1700 goes with "1.7 kHz"
// and one to 630 with "630 Hz".
juce::String bellDetail (const char* f)
{
    return juce::String ("Moves the mid bell to ") + f + ". Focus on vocals and snare while you switch.";
}

// Builds a mutation that moves the listed bands, given as pairs of band index and dB. With up to
// three of the eight bands moved, the middle two of the sorted deviations are still 0, so the
// median stays 0 and the rules see exactly the listed numbers. From four bands on it can shift.
Mutation devs (int genre, std::vector<std::pair<int, float>> list)
{
    // The list is captured by value because the mutation outlives this call: it is stored in case
    // tables and run later.
    return [genre, list] (AnalysisResult& r)
    {
        // deviate() sets an absolute level instead of adding to the present one, so a band listed
        // twice ends at its last value.
        for (auto [k, d] : list)
            deviate (r, genre, k, d);
    };
}

// Keeps the order of the list, so comparing the joined ids checks which rules fired, how many and
// in what order, and a failure prints them all.
juce::StringArray idsOf (const std::vector<Assistant::Suggestion>& list)
{
    juce::StringArray ids;
    for (auto& s : list)
        ids.add (s.id);
    return ids;
}

class AssistantSuggestions : public AssistantFixture
{
protected:
    // Starts from a fresh neutral result on each call but reads the parameters as they stand. The
    // default limiterGr of 0 stands for an idle limiter, and `dismissed` holds suggestion ids.
    std::vector<Assistant::Suggestion> run (int genre, const Mutation& mutate, float limiterGr = 0.0f,
                                            const juce::StringArray& dismissed = {})
    {
        auto r = neutral (genre);
        // Passing nullptr gives an empty std::function, and calling that would throw. Tests use it
        // when the settings alone should decide.
        if (mutate)
            mutate (r);
        auto list = Assistant::computeSuggestions (r, genre, apvts, limiterGr, dismissed);
        for (auto& s : list)
        {
            // These checks hold whatever the test is about, so every test that goes through run()
            // also proves that new suggestions are not yet being tried and that their targets lie
            // in range and on the parameter's step.
            EXPECT_FALSE (s.trying);
            for (auto& c : s.changes)
                expectLegal (c);
        }
        return list;
    }

    // Sets plain values on top of the defaults. The reset comes first so that nothing is left over
    // from the previous table row; without it a limGain of 5 would leak into rows that expect 0.
    void apply (const Params& params)
    {
        resetToDefaults();
        for (auto [id, v] : params)
            set (id, v);
    }
};
} // namespace

TEST_F (AssistantSuggestions, NeutralAnalysisOfEveryGenreGivesNothing)
{
    // The values 0 to 5 are the enumerators of Genre; a genre added there needs this limit raised.
    for (int genre = 0; genre < 6; ++genre)
    {
        EXPECT_TRUE (run (genre, nullptr).empty()) << genre;
        // Band levels that follow the genre's shape at any overall level give no deviation either.
        EXPECT_TRUE (run (genre,
                          [] (AnalysisResult& r)
                          {
                              for (auto& b : r.bandDb)
                                  b += 17.25f;
                          })
                         .empty())
            << genre;
    }
}

TEST_F (AssistantSuggestions, MedianIsTheMeanOfTheMiddleTwo)
{
    // Before the median removal the lower four bands sit 3 dB and the upper four -1 dB off the shape:
    // the median is 1, so the low end reads +2 and the top end -2.
    const auto list = run (
        Flat,
        devs (Flat, { { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 3 }, { 4, -1 }, { 5, -1 }, { 6, -1 }, { 7, -1 } }));
    juce::StringArray titles;
    for (auto& s : list)
        titles.add (s.title);
    // All three score 2.0, so the string also fixes the order among ties. Bands 2 and 3 read +2
    // and bands 4 and 5 read -2; at equal size the lowest band gets the mid bell, hence low-mids.
    // The sub rule stays silent because 2 is not above its limit of 2.5.
    EXPECT_EQ (titles.joinIntoString (" | "),
               "Low end is 2.0 dB heavier than typical Flat | Top end is 2.0 dB "
               "darker than typical Flat | Low-mids (150-400 Hz) 2.0 dB hot: muddy");
}

TEST_F (AssistantSuggestions, GateOnAnalysedSecondsAndLoudness)
{
    struct Case
    {
        double seconds;
        float lufs;
        bool passes;
    };
    // Eight seconds is enough and 7.99 is not, while -70 LUFS is still too quiet and -69.9 is not.
    // Infinite seconds would pass a plain "at least 8" test, so that row demands a finite check as
    // well.
    const Case cases[] = {
        { 7.99, -14.0f, false },         { 8.0, -14.0f, true },   { std::nan (""), -14.0f, false },
        { (double) inf, -14.0f, false }, { 30.0, -70.0f, false }, { 30.0, -69.9f, true },
        { 30.0, notANumber, false },     { 30.0, -inf, false },
    };
    for (auto& c : cases)
    {
        const auto list = run (Flat,
                               [&] (AnalysisResult& r)
                               {
                                   r.seconds = c.seconds;
                                   r.integratedLufs = c.lufs;
                                   r.correlation = 0.1f; // fires "corr" whenever the gate passes
                               });
        // Only emptiness is compared, since at -69.9 LUFS the loudness is also far from its target
        // and more than the correlation rule may have something to say.
        EXPECT_EQ (!list.empty(), c.passes) << c.seconds << " s, " << c.lufs << " LUFS";
    }
}

TEST_F (AssistantSuggestions, EachRuleFiresWithItsTextsScoreAndSnappedMoves)
{
    // One row per rule and direction, tuned so that exactly one rule fires.
    struct Case
    {
        const char* name;
        int genre;
        // The present settings matter because moves start from them. The mid bell shows the finer
        // case: its old gain counts only if the bell already sits near the new centre. Going to
        // 630 Hz with +2 dB set, a bell at 1000 Hz gives 2 + 1.2 = 3.2, but one at 1200 Hz starts
        // from 0 and gives 1.2.
        Params params;
        Mutation mutate;
        // Average limiter gain reduction as a positive number of dB. The excess over the genre's
        // limit is halved to get the drop in limGain: 7 on Weight is 1 over 6, so 5 goes to 4.5.
        float limiterGr;
        const char* id;
        juce::String title, detail;
        // Each score is a size times a weight, so that unlike rules can be ranked: sub 0.9 per dB,
        // loudness 0.8 per LU, side/mid 0.6 per dB, and 1.5 per LU below the genre's usual range.
        // An LRA of 2.1 against a minimum of 4 gives 1.5 * 1.9 = 2.85. Bass mono and the low, high
        // and mid rows show their plain numbers.
        float score;
        // In the order the suggestion must list them. A move that would change nothing is expected
        // to be absent, not present with equal ends.
        std::vector<Move> moves;
    };
    // EQ moves undo 0.6 of the deviation and are then snapped to the parameter's step: 3.24 dB too
    // much sub gives -1.944, so -1.9. The low-end figure weighs band 0 by 0.4 and band 1 by 0.6,
    // so deviations of 3 and 1 give 1.2 + 0.6 = 1.8 dB, and the move is -1.08, snapped to -1.1.
    const Case cases[] = {
        { "sub heavy",
          Weight,
          {},
          devs (Weight, { { 0, 3.24f } }),
          0,
          "sub",
          "Sub (20-60 Hz) is 3.2 dB heavy for Weight",
          subHeavyDetail,
          0.9f * 3.24f,
          { { "lowFreq", 100, 50 }, { "lowGain", 0, -1.9f } } },
        { "sub light",
          Weight,
          { { "lowGain", 1.5f } },
          devs (Weight, { { 0, -3 } }),
          0,
          "sub",
          "Sub (20-60 Hz) is 3.0 dB light for Weight",
          subLightDetail,
          2.7f,
          { { "lowFreq", 100, 50 }, { "lowGain", 1.5f, 3.3f } } },
        { "sub boundary |dev0 - dev1| = 2 hands over to low",
          Flat,
          {},
          devs (Flat, { { 0, 3 }, { 1, 1 } }),
          0,
          "low",
          "Low end is 1.8 dB heavier than typical Flat",
          lowHeavyDetail,
          1.8f,
          { { "lowGain", 0, -1.1f } } },
        { "low heavier",
          Flat,
          {},
          devs (Flat, { { 0, 2 }, { 1, 2 } }),
          0,
          "low",
          "Low end is 2.0 dB heavier than typical Flat",
          lowHeavyDetail,
          2.0f,
          { { "lowGain", 0, -1.2f } } },
        { "low lighter",
          Lustre,
          {},
          devs (Lustre, { { 1, -3 } }),
          0,
          "low",
          "Low end is 1.8 dB lighter than typical Lustre",
          lowLightDetail,
          1.8f,
          { { "lowGain", 0, 1.1f } } },
        { "high brighter",
          Iron,
          {},
          devs (Iron, { { 6, 2 }, { 7, 2 } }),
          0,
          "high",
          "Top end is 2.0 dB brighter than typical Iron",
          brightDetail,
          2.0f,
          { { "highGain", 0, -1.2f } } },
        { "high darker",
          Hall,
          { { "highGain", -2 } },
          devs (Hall, { { 6, -3 }, { 7, -3 } }),
          0,
          "high",
          "Top end is 3.0 dB darker than typical Hall",
          darkDetail,
          3.0f,
          { { "highGain", -2, -0.2f } } },
        { "mid2 hot",
          Weight,
          {},
          devs (Weight, { { 2, 2.4f } }),
          0,
          "mid2",
          "Low-mids (150-400 Hz) 2.4 dB hot: muddy",
          bellDetail ("250 Hz"),
          2.4f,
          { { "midFreq", 1000, 250 }, { "midQ", 0.7f, 1 }, { "midGain", 0, -1.4f } } },
        { "mid3 low, bell already near: gain from the current one",
          Drift,
          { { "midGain", 2 } },
          devs (Drift, { { 3, -2 } }),
          0,
          "mid3",
          "Mids (400 Hz-1 kHz) 2.0 dB low: hollow",
          bellDetail ("630 Hz"),
          2.0f,
          { { "midFreq", 1000, 630 }, { "midQ", 0.7f, 1 }, { "midGain", 2, 3.2f } } },
        { "mid3 low, bell at 1200 Hz: gain from 0",
          Drift,
          { { "midGain", 2 }, { "midFreq", 1200 } },
          devs (Drift, { { 3, -2 } }),
          0,
          "mid3",
          "Mids (400 Hz-1 kHz) 2.0 dB low: hollow",
          bellDetail ("630 Hz"),
          2.0f,
          { { "midFreq", 1200, 630 }, { "midQ", 0.7f, 1 }, { "midGain", 2, 1.2f } } },
        { "mid4 low",
          Flat,
          { { "midGain", 2 } },
          devs (Flat, { { 4, -2 } }),
          0,
          "mid4",
          "Upper-mids (1-3 kHz) 2.0 dB low: distant",
          bellDetail ("1.7 kHz"),
          2.0f,
          { { "midFreq", 1000, 1700 }, { "midQ", 0.7f, 1 }, { "midGain", 2, 1.2f } } },
        { "mid5 hot",
          Lustre,
          {},
          devs (Lustre, { { 5, 3 } }),
          0,
          "mid5",
          "Presence (3-6 kHz) 3.0 dB hot: harsh / sibilant",
          bellDetail ("4.2 kHz"),
          3.0f,
          { { "midFreq", 1000, 4200 }, { "midQ", 0.7f, 1 }, { "midGain", 0, -1.8f } } },
        { "equal bands 3 and 4 keep the lower",
          Flat,
          {},
          devs (Flat, { { 3, 2 }, { 4, 2 } }),
          0,
          "mid3",
          "Mids (400 Hz-1 kHz) 2.0 dB hot: boxy",
          bellDetail ("630 Hz"),
          2.0f,
          { { "midFreq", 1000, 630 }, { "midQ", 0.7f, 1 }, { "midGain", 0, -1.2f } } },
        { "louder",
          Flat,
          { { "limGain", 5 } },
          [] (AnalysisResult& r) { r.integratedLufs = -11.7f; },
          0,
          "loud",
          "2.3 LU louder than the -14.0 LUFS target",
          loudDetail,
          0.8f * 2.3f,
          { { "limGain", 5, 2.7f } } },
        { "quieter than a -9 target",
          Flat,
          { { "targetLufs", -9 } },
          nullptr,
          0,
          "loud",
          "5.0 LU quieter than the -9.0 LUFS target",
          loudDetail,
          4.0f,
          { { "limGain", 0, 5 } } },
        { "limiter working hard",
          Weight,
          { { "limGain", 5 } },
          nullptr,
          7.0f,
          "limwork",
          "Limiter averaging 7.0 dB of gain reduction",
          limDetail ("6.0"),
          1.2f,
          { { "limGain", 5, 4.5f }, { "compThresh", -18, -20 } } },
        { "quieter while the limiter works hard: no loud, limGain at 0 vanishes",
          Flat,
          {},
          [] (AnalysisResult& r) { r.integratedLufs = -17; },
          5.0f,
          "limwork",
          "Limiter averaging 5.0 dB of gain reduction",
          limDetail ("4.0"),
          1.2f,
          { { "compThresh", -18, -20 } } },
        { "lra low",
          Flat,
          { { "limGain", 5 } },
          [] (AnalysisResult& r) { r.lra = 2.1f; },
          0,
          "lralow",
          "Dynamics squashed for Flat (LRA 2.1 LU, typical 4-10)",
          lraLowDetail,
          1.5f * 1.9f,
          { { "compThresh", -18, -15 }, { "limGain", 5, 3.5f } } },
        { "lra high",
          Drift,
          {},
          [] (AnalysisResult& r) { r.lra = 16; },
          0,
          "lrahigh",
          "Dynamics wide for Drift (LRA 16.0 LU, typical 5-14)",
          lraHighDetail,
          2.4f,
          { { "compThresh", -18, -21 }, { "compRatio", 2, 2.5f } } },
        { "wider: factor limited to 0.75, stereoOn already on vanishes",
          Flat,
          {},
          [] (AnalysisResult& r) { r.sideMidDb = -5; },
          0,
          "width",
          "Stereo image is wider than typical Flat (4.0 dB side/mid)",
          widerDetail,
          2.4f,
          { { "width", 100, 75 } } },
        { "narrower, stereo off",
          Drift,
          { { "stereoOn", 0 } },
          [] (AnalysisResult& r) { r.sideMidDb = -9; },
          0,
          "width",
          "Stereo image is narrower than typical Drift (3.0 dB side/mid)",
          narrowerDetail,
          1.8f,
          { { "stereoOn", 0, 1 }, { "width", 100, 127 } } },
        { "narrower from 150 %: limited to 160",
          Drift,
          { { "width", 150 } },
          [] (AnalysisResult& r) { r.sideMidDb = -10; },
          0,
          "width",
          "Stereo image is narrower than typical Drift (4.0 dB side/mid)",
          narrowerDetail,
          2.4f,
          { { "width", 150, 160 } } },
        { "bass mono",
          Iron,
          {},
          [] (AnalysisResult& r) { r.lowSideMidDb = -12; },
          0,
          "bassmono",
          "Stereo energy in the low end (-12.0 dB side/mid below 150 Hz)",
          bassMonoDetail,
          3.0f,
          { { "bassMono", 0, 120 } } },
        { "correlation",
          Flat,
          {},
          [] (AnalysisResult& r) { r.correlation = 0.12f; },
          0,
          "corr",
          "Low L/R correlation (0.12): may collapse in mono",
          corrDetail,
          4.0f,
          { { "width", 100, 90 } } },
    };

    for (auto& c : cases)
    {
        // Puts the row's name on each failure below, including those raised inside run() and
        // expectLegal(), which do not know the row.
        SCOPED_TRACE (c.name);
        apply (c.params);
        const auto list = run (c.genre, c.mutate, c.limiterGr);
        // Stops the test if the count is wrong, because list[0] would be out of bounds on an empty
        // list. It also proves that no second rule reacts to the same input.
        ASSERT_EQ (list.size(), 1u) << idsOf (list).joinIntoString (",");
        const auto& s = list[0];
        EXPECT_EQ (s.id, c.id);
        EXPECT_EQ (s.title, c.title);
        EXPECT_EQ (s.detail, c.detail);
        EXPECT_NEAR (s.score, c.score, 1e-4f);
        // Must be an ASSERT: the loop indexes s.changes by the length of c.moves.
        ASSERT_EQ (s.changes.size(), c.moves.size());
        for (size_t i = 0; i < c.moves.size(); ++i)
        {
            EXPECT_EQ (s.changes[i].paramId, c.moves[i].id);
            EXPECT_NEAR (s.changes[i].from, c.moves[i].from, 1e-3f) << c.moves[i].id;
            EXPECT_NEAR (s.changes[i].to, c.moves[i].to, 1e-3f) << c.moves[i].id;
        }
    }
}

// Puts each measure exactly on its limit, or takes away the room to move, and expects silence. The
// limits are therefore exclusive, and turning a > into >= in a rule shows up here.
TEST_F (AssistantSuggestions, NothingFiresAtTheBoundaries)
{
    struct Case
    {
        const char* name;
        int genre;
        Params params;
        Mutation mutate;
        float limiterGr;
    };
    // The low-end row uses 2.5 dB in band 1 because 0.6 * 2.5 is exactly the 1.5 limit. The rows
    // with limGain at 0 or width at 90 are past the limit for their measure, but the only move
    // they could offer is already in place, so no suggestion is left.
    const Case cases[] = {
        { "sub |dev0| = 2.5", Flat, {}, devs (Flat, { { 0, 2.5f } }), 0 },
        { "low |L| = 1.5", Flat, {}, devs (Flat, { { 1, 2.5f } }), 0 },
        { "high |H| = 1.5", Flat, {}, devs (Flat, { { 6, 1.5f }, { 7, 1.5f } }), 0 },
        { "mid |d| = 1.5", Flat, {}, devs (Flat, { { 3, 1.5f } }), 0 },
        { "loud D = +1", Flat, { { "limGain", 5 } }, [] (AnalysisResult& r) { r.integratedLufs = -13; }, 0 },
        { "loud D = -1", Flat, {}, [] (AnalysisResult& r) { r.integratedLufs = -15; }, 0 },
        { "louder with limGain already 0", Flat, {}, [] (AnalysisResult& r) { r.integratedLufs = -11; }, 0 },
        { "limwork A = G", Flat, { { "limGain", 5 } }, nullptr, 4.0f },
        { "limwork with the limiter off", Flat, { { "limGain", 5 }, { "limOn", 0 } }, nullptr, 7.0f },
        { "lralow R = Rmin - 0.5", Flat, {}, [] (AnalysisResult& r) { r.lra = 3.5f; }, 0 },
        { "lralow with I = t - 1",
          Flat,
          {},
          [] (AnalysisResult& r)
          {
              // An LRA of 2 is well below Flat's minimum of 4, yet the rule also wants the
              // loudness to be above target minus 1. At -15 against -14 it sits on that limit,
              // where the loudness rule is silent too.
              r.lra = 2;
              r.integratedLufs = -15;
          },
          0 },
        { "lrahigh R = Rmax + 1", Flat, {}, [] (AnalysisResult& r) { r.lra = 11; }, 0 },
        { "width |W| = 2.5", Flat, {}, [] (AnalysisResult& r) { r.sideMidDb = -6.5f; }, 0 },
        { "correlation exactly 0.2: neither width nor corr",
          Flat,
          {},
          [] (AnalysisResult& r)
          {
              // Sides 4 dB wider than Flat's -9 would normally fire the width rule. Its narrowing
              // side needs a correlation above 0.2 and the correlation rule needs one below 0.2,
              // so at exactly 0.2 neither speaks.
              r.sideMidDb = -5;
              r.correlation = 0.2f;
          },
          0 },
        { "bassmono SL = -15", Flat, {}, [] (AnalysisResult& r) { r.lowSideMidDb = -15; }, 0 },
        { "bassmono already at 20 Hz",
          Flat,
          { { "bassMono", 20 } },
          [] (AnalysisResult& r) { r.lowSideMidDb = -12; },
          0 },
        { "corr with width already at 90",
          Flat,
          { { "width", 90 } },
          [] (AnalysisResult& r) { r.correlation = 0.1f; },
          0 },
    };
    for (auto& c : cases)
    {
        apply (c.params);
        EXPECT_EQ (idsOf (run (c.genre, c.mutate, c.limiterGr)).joinIntoString (","), "") << c.name;
    }
}

TEST_F (AssistantSuggestions, EqSwitchLeadsTheEqRulesWhenTheEqIsOff)
{
    // The same +2 dB in both top bands gives a top-end figure of 2, hence a shelf move of -1.2 dB.
    const auto brighter = devs (Flat, { { 6, 2 }, { 7, 2 } });

    // Stays off for the next three runs; the steps of this test build on each other's settings and
    // cannot be reordered freely.
    set ("eqOn", 0);
    auto list = run (Flat, brighter);
    ASSERT_EQ (list.size(), 1u);
    ASSERT_EQ (list[0].changes.size(), 2u);
    // The switch must be the first change, ahead of the shelf it makes audible.
    EXPECT_EQ (list[0].changes[0].paramId, "eqOn");
    EXPECT_EQ (list[0].changes[0].from, 0.0f);
    EXPECT_EQ (list[0].changes[0].to, 1.0f);
    EXPECT_EQ (list[0].changes[1].paramId, "highGain");

    // Switched off, the EQ is heard flat: the shelf is proposed from 0 dB, not from the +12 dB it
    // is set to, or switching it on would add 12 dB where 1.8 were asked for.
    set ("highGain", 12);
    const auto darker = devs (Flat, { { 6, -3 }, { 7, -3 } });
    list = run (Flat, darker);
    ASSERT_EQ (list.size(), 1u);
    ASSERT_EQ (list[0].changes.size(), 2u);
    EXPECT_EQ (list[0].changes[0].paramId, "eqOn");
    EXPECT_EQ (list[0].changes[1].paramId, "highGain");
    // Shows both bases at once: `from` reports the stored 12 dB, while the target is 0 + 0.6 * 3 =
    // 1.8 dB.
    EXPECT_EQ (list[0].changes[1].from, 12.0f);
    EXPECT_NEAR (list[0].changes[1].to, 1.8f, 1e-4f);

    // The shelf already sits at the proposal: only the switch is left to offer.
    set ("highGain", 1.8f);
    // The rule must not be dropped here just because its gain move vanished, since turning the EQ
    // on is still an audible change.
    list = run (Flat, darker);
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].id, "high");
    ASSERT_EQ (list[0].changes.size(), 1u);
    EXPECT_EQ (list[0].changes[0].paramId, "eqOn");

    // With the EQ on and the shelf at the top of its range, the rule has nothing left to move.
    set ("highGain", 12);
    set ("eqOn", 1);
    // 12 + 1.8 is limited to 12, so the move has no effect and, with the EQ already on, the whole
    // suggestion goes.
    EXPECT_TRUE (run (Flat, darker).empty());

    // Rules outside the EQ never carry the switch.
    set ("eqOn", 0);
    list = run (Flat, [] (AnalysisResult& r) { r.correlation = 0.1f; });
    ASSERT_EQ (list.size(), 1u);
    ASSERT_EQ (list[0].changes.size(), 1u);
    EXPECT_EQ (list[0].changes[0].paramId, "width");
}

// A move of a switched-off module's parameter switches the module on in front of it, counted from
// what was heard (the module's neutral setting); a move that only eases a module that is off is
// left out, since switching the module on would add the work the move takes away.
TEST_F (AssistantSuggestions, SwitchedOffModulesComeOnWithTheMovesThatNeedThem)
{
    struct Case
    {
        const char* name;
        Params params;
        Mutation mutate;
        float limiterGr;
        const char* id; // the suggestion looked at; nullptr: no suggestion at all
        // The switch stands directly before the first move of its own module, not at the head of
        // the list: in the overworked limiter row, limGain comes first and compOn follows, just
        // ahead of compThresh.
        std::vector<Move> moves;
    };
    const auto quieter = [] (AnalysisResult& r) { r.integratedLufs = -17; };
    const auto louder = [] (AnalysisResult& r) { r.integratedLufs = -11; };
    const auto squashed = [] (AnalysisResult& r) { r.lra = 2; };
    const auto wide = [] (AnalysisResult& r) { r.lra = 13; };
    // The neutral settings used as base are 0 dB for the limiter gain and 100 % for the width.
    // With the stereo module off and width stored at 180, the 1.3 factor gives 100 * 1.3 = 130, so
    // the stored number falls although the image heard gets wider. If the stored value already
    // equals the proposal, as with bassMono at 120, only the switch remains.
    const Case cases[] = {
        { "quieter with the limiter off: on, gain from its unity",
          { { "limOn", 0 }, { "limGain", 6 } },
          quieter,
          0,
          "loud",
          { { "limOn", 0, 1 }, { "limGain", 6, 3 } } },
        { "quieter with the limiter off at the proposed gain: the switch alone",
          { { "limOn", 0 }, { "limGain", 3 } },
          quieter,
          0,
          "loud",
          { { "limOn", 0, 1 } } },
        { "louder with the limiter off: a lower gain of an idle limiter changes nothing",
          { { "limOn", 0 }, { "limGain", 6 } },
          louder,
          0,
          nullptr,
          {} },
        { "wide dynamics with the glue off: on, then more glue",
          { { "compOn", 0 } },
          wide,
          0,
          "lrahigh",
          { { "compOn", 0, 1 }, { "compThresh", -18, -21 }, { "compRatio", 2, 2.5f } } },
        { "squashed with the glue off: only the limiter is eased",
          { { "compOn", 0 }, { "limGain", 5 } },
          squashed,
          0,
          "lralow",
          { { "limGain", 5, 3.5f } } },
        { "squashed with glue and limiter off: nothing to ease",
          { { "compOn", 0 }, { "limOn", 0 }, { "limGain", 5 } },
          squashed,
          0,
          nullptr,
          {} },
        { "limiter overworked with the glue off: the glue comes on to take over",
          { { "compOn", 0 }, { "limGain", 5 } },
          nullptr,
          7.0f,
          "limwork",
          { { "limGain", 5, 3.5f }, { "compOn", 0, 1 }, { "compThresh", -18, -20 } } },
        { "narrow image with the stereo module off: widened from 100 %",
          { { "stereoOn", 0 }, { "width", 180 } },
          [] (AnalysisResult& r) { r.sideMidDb = -14; },
          0,
          "width",
          { { "stereoOn", 0, 1 }, { "width", 180, 130 } } },
        { "stereo lows with the stereo module off, bass mono set",
          { { "stereoOn", 0 }, { "bassMono", 120 } },
          [] (AnalysisResult& r) { r.lowSideMidDb = -10; },
          0,
          "bassmono",
          { { "stereoOn", 0, 1 } } },
        { "low correlation with the stereo module off",
          { { "stereoOn", 0 }, { "width", 150 } },
          [] (AnalysisResult& r) { r.correlation = 0.1f; },
          0,
          "corr",
          { { "stereoOn", 0, 1 }, { "width", 150, 90 } } },
    };
    for (const auto& c : cases)
    {
        apply (c.params);
        const auto list = run (Flat, c.mutate, c.limiterGr);
        // Must come before the id comparison, which would otherwise be given a null pointer as
        // text.
        if (c.id == nullptr)
        {
            EXPECT_TRUE (list.empty()) << c.name << ": " << idsOf (list).joinIntoString (",");
            continue;
        }
        // Comparing the joined ids with a single id also proves that the list holds exactly one
        // entry, which makes list[0] below valid.
        ASSERT_EQ (idsOf (list).joinIntoString (","), c.id) << c.name;
        const auto& changes = list[0].changes;
        ASSERT_EQ (changes.size(), c.moves.size()) << c.name;
        for (size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ (changes[i].paramId, c.moves[i].id) << c.name;
            EXPECT_NEAR (changes[i].from, c.moves[i].from, 1e-4f) << c.name << " " << c.moves[i].id;
            EXPECT_NEAR (changes[i].to, c.moves[i].to, 1e-4f) << c.name << " " << c.moves[i].id;
        }
    }
}

// The width card's words follow the way its move goes; a width already beyond the 50 ... 160 %
// a suggestion may propose is never pulled back against the measure.
TEST_F (AssistantSuggestions, WidthMovesTheWayItsTitleSays)
{
    const struct
    {
        float width, sideMid; // Flat's typical side/mid is -9 dB
        float to;             // 0: no width suggestion
    } cases[] = {
        { 180, -14, 0 },   // narrower than typical: 180 -> 160 would narrow it further
        { 180, -4, 135 },  // wider than typical: narrowed by the smallest factor, 0.75
        { 40, -14, 52 },   // narrower: widened by the largest factor, 1.3
        { 40, -4, 0 },     // wider than typical: 40 -> 50 would widen it further
        { 100, -14, 130 }, // inside the limits both ways
        { 100, -4, 75 },
    };
    for (auto c : cases)
    {
        apply ({ { "width", c.width } });
        const auto list = run (Flat, [&] (AnalysisResult& r) { r.sideMidDb = c.sideMid; });
        // Looks the card up by id so that its position does not matter. The pointer refers into
        // `list`, which therefore has to stay alive and unchanged until the end of the loop body.
        const auto* card = [&]() -> const Assistant::Suggestion*
        {
            for (auto& s : list)
                if (s.id == "width")
                    return &s;
            return nullptr;
        }();
        // 0 is free to serve as the marker for "no card" because proposed widths never go below
        // 50.
        if (c.to == 0)
        {
            EXPECT_EQ (card, nullptr) << c.width << " " << c.sideMid;
            continue;
        }
        ASSERT_NE (card, nullptr) << c.width << " " << c.sideMid;
        ASSERT_EQ (card->changes.size(), 1u);
        EXPECT_EQ (card->changes[0].paramId, "width");
        EXPECT_NEAR (card->changes[0].to, c.to, 1e-4f);
        // The direction is taken from the move itself and the words are then checked against it,
        // so title, detail and move cannot drift apart.
        const bool widens = card->changes[0].to > card->changes[0].from;
        EXPECT_TRUE (card->title.startsWith (widens ? "Stereo image is narrower" : "Stereo image is wider"))
            << card->title;
        EXPECT_EQ (card->detail, widens ? narrowerDetail : widerDetail);
    }
}

// A band above the Nyquist frequency of the analysed audio (at 22.05 kHz the Air band reads
// -200 dB) takes no part: it neither reads as a huge lack of top end nor shifts the median.
TEST_F (AssistantSuggestions, BandsAboveNyquistAreLeftOut)
{
    const auto uncoveredAir = [] (AnalysisResult& r)
    {
        // Level and flag are set together, as for audio that has no content there. If the flag
        // were ignored, this band would lie far below the shape and drag the top-end figure down
        // with it.
        r.bandDb[7] = -200.0f;
        r.bandCovered[7] = false;
    };
    EXPECT_TRUE (run (Flat, uncoveredAir).empty());

    // The top end is then the Brilliance band alone; the median of the seven others is 0.
    auto list = run (Flat,
                     [&] (AnalysisResult& r)
                     {
                         uncoveredAir (r);
                         deviate (r, Flat, 6, -3);
                     });
    ASSERT_EQ (idsOf (list).joinIntoString (","), "high");
    EXPECT_EQ (list[0].title, "Top end is 3.0 dB darker than typical Flat");
    // The remaining band counts in full: -3 dB gives 0.6 * 3 = 1.8. Averaged with a silent 0 for
    // the missing band, the move would come out smaller.
    EXPECT_NEAR (list[0].changes[0].to, 1.8f, 1e-4f);

    // The mid bell looks only at bands that were measured (here all four), and with both top
    // bands gone there is no top-end rule at all.
    list = run (Flat,
                [&] (AnalysisResult& r)
                {
                    // Six bands remain, and five of them are on the shape, so the median is still
                    // 0 and band 5 reads 2.5.
                    r.bandDb[6] = r.bandDb[7] = -200.0f;
                    r.bandCovered[6] = r.bandCovered[7] = false;
                    deviate (r, Flat, 5, 2.5f);
                });
    EXPECT_EQ (idsOf (list).joinIntoString (","), "mid5");
}

TEST_F (AssistantSuggestions, AtMostFiveByScoreAndDismissedOnesGiveUpTheirPlace)
{
    // Eight rules fire on Flat: sub 4.5, mid3 3.5, width 3.3, bassmono 3, lralow 2.7, loud 2.4,
    // high 2, limwork 1.2.
    set ("limGain", 6);
    // Needs limGain at 6: the loudness rule wants to lower it, and at 0 there would be no room.
    // Band 0 at 5 dB also makes the low-end figure 0.4 * 5 = 2, above its limit, but the sub rule
    // takes its place, so "low" does not appear among the eight.
    const Mutation eight = [] (AnalysisResult& r)
    {
        deviate (r, Flat, 0, 5);
        deviate (r, Flat, 3, 3.5f);
        deviate (r, Flat, 6, -2);
        deviate (r, Flat, 7, -2);
        r.integratedLufs = -11;
        r.lra = 2.2f;
        r.sideMidDb = -3.5f;
        r.lowSideMidDb = -10;
    };
    const float limiterGr = 5.0f;

    auto list = run (Flat, eight, limiterGr);
    EXPECT_EQ (idsOf (list).joinIntoString (","), "sub,mid3,width,bassmono,lralow");
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GE (list[i - 1].score, list[i].score);

    // Dismissed ids are removed before the cut to five. If the cut came first, only bassmono and
    // lralow would be left here.
    list = run (Flat, eight, limiterGr, { "sub", "mid3", "width" });
    EXPECT_EQ (idsOf (list).joinIntoString (","), "bassmono,lralow,loud,high,limwork");
    EXPECT_NEAR (list[2].score, 2.4f, 1e-4f);
    EXPECT_NEAR (list[4].score, 1.2f, 1e-4f);

    // Dismissal is exact and case-sensitive.
    list = run (Flat, eight, limiterGr, { "mid3", "SUB", "widt" });
    // "SUB" and "widt" match nothing, so only mid3 gives up its place and loud moves up as fifth.
    EXPECT_EQ (idsOf (list).joinIntoString (","), "sub,width,bassmono,lralow,loud");
}

TEST_F (AssistantSuggestions, MeasuresThatAreNotNumbersFireNoRule)
{
    struct Case
    {
        const char* name;
        Mutation mutate;
        float limiterGr;
        const char* ids;
    };
    // A single unusable band silences all band rules, because the median depends on every covered
    // band: the first row puts 6 dB of sub next to a NaN in band 2 and still expects nothing. The
    // other measures fail alone, so a NaN correlation stops the width and correlation rules while
    // bass mono still fires.
    const Case cases[] = {
        { "NaN band level",
          [] (AnalysisResult& r)
          {
              r.bandDb[2] = notANumber;
              deviate (r, Flat, 0, 6);
          },
          0, "" },
        { "infinite band level", [] (AnalysisResult& r) { r.bandDb[0] = -inf; }, 0, "" },
        { "infinite loudness range", [] (AnalysisResult& r) { r.lra = inf; }, 0, "" },
        { "NaN loudness range", [] (AnalysisResult& r) { r.lra = notANumber; }, 0, "" },
        { "infinite side/mid", [] (AnalysisResult& r) { r.sideMidDb = inf; }, 0, "" },
        { "infinite low side/mid", [] (AnalysisResult& r) { r.lowSideMidDb = inf; }, 0, "" },
        { "NaN correlation with wide sides",
          [] (AnalysisResult& r)
          {
              r.correlation = notANumber;
              r.sideMidDb = -3;
              r.lowSideMidDb = -12;
          },
          0, "bassmono" },
        { "NaN gain reduction counts as none", [] (AnalysisResult& r) { r.integratedLufs = -17; }, notANumber,
          "loud" },
        { "infinite gain reduction counts as none", [] (AnalysisResult& r) { r.integratedLufs = -17; }, inf,
          "loud" },
    };
    for (auto& c : cases)
    {
        const auto list = run (Flat, c.mutate, c.limiterGr);
        EXPECT_EQ (idsOf (list).joinIntoString (","), c.ids) << c.name;
        for (auto& s : list)
        {
            // A non-finite score would also upset the sorting, since NaN has no place in an
            // ordering.
            EXPECT_TRUE (std::isfinite (s.score)) << c.name;
            EXPECT_FALSE (s.title.containsIgnoreCase ("nan") || s.title.containsIgnoreCase ("inf")) << c.name;
        }
    }
}

// Plain TEST without the fixture, because these tables are static and need no processor.
TEST (AssistantTables, BandWordsAndBellCentres)
{
    // Each bell centre lies inside its band.
    for (int k = 0; k < 8; ++k)
    {
        // The lower edge belongs to the band and the upper one to the next, so eight bands need
        // nine edges.
        EXPECT_GE (Assistant::bandCentres[k], BandInfo::edges[k]) << k;
        EXPECT_LT (Assistant::bandCentres[k], BandInfo::edges[k + 1]) << k;
    }
    // EXPECT_STREQ compares the characters; EXPECT_EQ on char pointers would compare addresses.
    EXPECT_STREQ (Assistant::tooMuch[0], "rumbly / boomy");
    EXPECT_STREQ (Assistant::tooMuch[4], "harsh / honky");
    EXPECT_STREQ (Assistant::tooMuch[7], "hissy");
    EXPECT_STREQ (Assistant::tooLittle[0], "lacking sub weight");
    EXPECT_STREQ (Assistant::tooLittle[5], "dull / unclear");
    EXPECT_STREQ (Assistant::tooLittle[7], "closed-in");
}
