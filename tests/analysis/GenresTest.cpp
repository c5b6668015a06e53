/*
 * Pins the genre tables to literal values, so a change to a number, name or position listed here
 * shows up as a failure. Band edges and bell frequencies come first, then the targets, then the
 * starting presets, which share the targets' index: entry g of both describes the same genre.
 * Values are compared exactly, since both sides hold plain floats. The last test checks each
 * preset entry against the parameter layout of a real MasterProcessor, which literals alone cannot
 * do.
 */
#include "assistant/Assistant.h"
#include "analysis/BandInfo.h"
#include "analysis/Genres.h"
#include "engine/MasterProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
// Returns the value of the first entry whose text equals id, or missing if there is none. The IDs
// are plain C strings, so they are compared by content and not by address.
float valueOf (const GenrePreset& preset, const char* id, float missing = -1000.0f)
{
    for (const auto& [name, value] : preset.params)
        if (std::strcmp (name, id) == 0)
            return value;
    return missing;
}

// Equal to the default of valueOf's missing, so a table cell of none asserts that the preset has
// no such entry, which differs from an entry of 0. It has to stay outside the values a preset can
// hold.
constexpr float none = -1000.0f;
} // namespace

TEST (Genres, BandTablesAndBellFrequencies)
{
    const float edges[]{ 20, 60, 150, 400, 1000, 3000, 6000, 12000, 20000 };
    const char* names[]{ "Sub", "Bass", "Low-mids", "Mids", "Upper-mids", "Presence", "Brilliance", "Air" };
    const char* ranges[]{ "20-60 Hz", "60-150 Hz", "150-400 Hz", "400 Hz-1 kHz",
                          "1-3 kHz",  "3-6 kHz",   "6-12 kHz",   "12-20 kHz" };
    const float centres[]{ 40, 100, 250, 630, 1700, 4200, 8500, 15000 };
    // Eight bands need nine edges: band k runs from edge k to edge k + 1.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ (BandInfo::edges[k], edges[k]);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_STREQ (BandInfo::names[k], names[k]);
        EXPECT_STREQ (BandInfo::ranges[k], ranges[k]);
        EXPECT_EQ (Assistant::bandCentres[k], centres[k]);
        // A bell has to lie inside its own band, for example 630 Hz between 400 Hz and 1 kHz.
        EXPECT_GT (centres[k], edges[k]);
        EXPECT_LT (centres[k], edges[k + 1]);
    }
}

TEST (Genres, TargetRows)
{
    // clang-format off
    const float rows[6][15] {
        { 2, 2.5f, 0.5f, 0, -1.5f, -3, -5, -8,      4, 10, -9, 0, 1.5f, 1.5f, 4 },
        { 4, 4, 1, 0, -2, -4, -6, -9,               3, 7, -10, 150, 2.5f, 2, 6 },
        { 3, 3.5f, 0, 0, -1.5f, -3, -4.5f, -7,      3, 6, -7, 120, 3, 2, 6 },
        { -1, 2, 1, 0, 0, -2, -4.5f, -8,            3, 7, -9, 120, 3, 2, 5 },
        { -3, 1, 1, 0, -2, -4, -6, -9,              6, 15, -9, 0, 1, 1, 2 },
        { 0, 1.5f, 0, 0, -2.5f, -4, -5, -6.5f,      5, 14, -6, 100, 1.5f, 1.5f, 2.5f },
    };
    // clang-format on
    const auto& targets = getGenreTargets();
    // An ASSERT, because the loop below indexes six rows and would read past the end of a shorter
    // list.
    ASSERT_EQ (targets.size(), 6u);
    EXPECT_EQ (&targets, &getGenreTargets()) << "built once, shared by reference";
    for (size_t g = 0; g < 6; ++g)
    {
        const auto& t = targets[g];
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (t.bandOffset[k], rows[g][k]) << g << " band " << k;
        // A row holds eight band offsets and then these seven fields in this order, so field i is
        // column 8 + i. Row 1, for example, has lraMin 3, lraMax 7, sideMid -10 and bassMonoHz
        // 150.
        const float rest[]{ t.lraMin, t.lraMax, t.sideMid, t.bassMonoHz, t.glueGr, t.mbGr, t.limGrMax };
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (rest[i], rows[g][8 + i]) << g << " field " << i;
        EXPECT_EQ (t.bandOffset[3], 0.0f) << "Mids is the reference of every row";
        EXPECT_LT (t.lraMin, t.lraMax);
    }
}

TEST (Genres, StartingPresetsNamesCountsAndOrder)
{
    const auto& presets = getGenrePresets();
    ASSERT_EQ (presets.size(), 6u);
    EXPECT_EQ (&presets, &getGenrePresets());
    // Presets and targets are paired by index, so the two lists must stay equally long.
    ASSERT_EQ (presets.size(), getGenreTargets().size());

    const struct
    {
        const char* name;
        const char* description;
        size_t entries;
    } rows[]{
        { "Flat", "Neutral start: everything near unity.", 8 },
        { "Weight", "Big, mono-solid sub, controlled mids, loud.", 34 },
        { "Lustre", "Bright, wide, punchy and competitive loudness.", 34 },
        { "Iron", "Dense midrange, tamed cymbals, solid but not over-squashed.", 34 },
        { "Hall", "Transparent: keep dynamics, add a little air.", 22 },
        { "Drift", "Soft, wide and airy with gentle, slow dynamics.", 34 },
    };
    for (size_t g = 0; g < 6; ++g)
    {
        EXPECT_STREQ (presets[g].name, rows[g].name);
        EXPECT_STREQ (presets[g].description, rows[g].description);
        EXPECT_EQ (presets[g].params.size(), rows[g].entries) << rows[g].name;
        // The preset makes bass mono where the target says so (a missing entry is the default 0).
        EXPECT_EQ (valueOf (presets[g], "bassMono", 0.0f), getGenreTargets()[g].bassMonoHz) << rows[g].name;
    }

    // Flat sets just these eight; its other parameters have no entry, which is what the none cells
    // of its column in the next test expect.
    const char* flat[]{ "satDrive",    "satMix",      "compThresh",   "compRatio",
                        "mbLowThresh", "mbMidThresh", "mbHighThresh", "targetLufs" };
    const float flatValues[]{ 0, 0, -10, 1.5f, -10, -10, -10, -14 };
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_STREQ (presets[0].params[i].first, flat[i]);
        EXPECT_EQ (presets[0].params[i].second, flatValues[i]);
    }

    // Hall lists mbOn with the value 0 and no other mb or xo parameter, which is why it has 22
    // entries and not 34.
    const char* hall[]{ "lowCut",     "lowFreq",    "lowGain",    "midFreq",   "midGain",    "midQ",
                        "highFreq",   "highGain",   "compThresh", "compRatio", "compAttack", "compRelease",
                        "compMakeup", "mbOn",       "satDrive",   "satMix",    "width",      "bassMono",
                        "limGain",    "limCeiling", "limRelease", "targetLufs" };
    const float hallValues[]{ 20,  100,  0.5f, 800,  0,  0.7f, 12000, 1, -24, 1.5f, 50,
                              300, 0.5f, 0,    1.5f, 40, 100,  0,     2, -1,  200,  -14 };
    // Compared by position, so the order counts as well as the content.
    for (size_t i = 0; i < 22; ++i)
    {
        EXPECT_STREQ (presets[4].params[i].first, hall[i]);
        EXPECT_EQ (presets[4].params[i].second, hallValues[i]) << hall[i];
    }

    // The 34-entry rows share one order: every parameter of the table but Hall's "mbOn".
    for (size_t g : { 2u, 3u, 5u })
        for (size_t i = 0; i < 34; ++i)
            EXPECT_STREQ (presets[g].params[i].first, presets[1].params[i].first) << g << " " << i;
    // The loop above compares only with preset 1, so these positions tie down that preset's own
    // order. Index 13 is where Hall has mbOn and the longer rows go on with xoLow.
    EXPECT_STREQ (presets[1].params[12].first, "compMakeup");
    EXPECT_STREQ (presets[1].params[13].first, "xoLow");
    EXPECT_STREQ (presets[1].params[33].first, "targetLufs");
}

TEST (Genres, StartingPresetValuesAcrossGenres)
{
    // The columns follow the preset order: Flat, Weight, Lustre, Iron, Hall, Drift.
    const struct
    {
        const char* id;
        float values[6];
    } rows[]{
        { "lowCut", { none, 25, 30, 35, 20, 20 } },
        { "midFreq", { none, 400, 300, 2500, 800, 300 } },
        { "midGain", { none, -1.5f, -1, 1, 0, -1 } },
        { "midQ", { none, 1, 0.8f, 0.8f, 0.7f, 0.7f } },
        { "highGain", { none, 1.5f, 2.5f, -0.5f, 1, 2 } },
        { "compThresh", { -10, -18, -16, -15, -24, -26 } },
        { "compRatio", { 1.5f, 2, 2.5f, 3, 1.5f, 1.5f } },
        { "compAttack", { none, 30, 10, 20, 50, 80 } },
        { "mbOn", { none, none, none, none, 0, none } },
        { "xoLow", { none, 120, 150, 200, none, 150 } },
        { "xoHigh", { none, 4000, 5000, 3500, none, 5000 } },
        { "mbLowRatio", { none, 3, 3, 2.5f, none, 1.5f } },
        { "mbMidGain", { none, 0, 0, 0.5f, none, 0 } },
        { "mbHighThresh", { -10, -24, -22, -26, none, -26 } },
        { "mbHighGain", { none, 0.5f, 1, -0.5f, none, 0.5f } },
        { "mbRelease", { none, 120, 100, 120, none, 400 } },
        { "satDrive", { 0, 4, 5, 6, 1.5f, 2 } },
        { "satMix", { 0, 60, 50, 70, 40, 50 } },
        { "width", { none, 115, 130, 105, 100, 140 } },
        { "limGain", { none, 7, 8, 6, 2, 3 } },
        { "limRelease", { none, 80, 60, 100, 200, 300 } },
        { "targetLufs", { -14, -8, -8, -9, -14, -14 } },
    };
    const auto& presets = getGenrePresets();
    // valueOf gives none for an absent entry, so one comparison covers both kinds of cell.
    for (const auto& row : rows)
        for (size_t g = 0; g < 6; ++g)
            EXPECT_EQ (valueOf (presets[g], row.id), row.values[g]) << row.id << " in " << presets[g].name;

    // Stored as the nearest floats.
    EXPECT_EQ (valueOf (presets[2], "midQ"), 0.800000011920928955078125f);
    EXPECT_EQ (valueOf (presets[4], "midQ"), 0.699999988079071044921875f);
}

TEST (Genres, PresetEntriesAreDistinctLayoutParametersWithinTheirRanges)
{
    // Used for its parameter layout only. The test main keeps JUCE initialised around the whole
    // run, which a processor with a parameter tree needs.
    MasterProcessor processor;
    // IDs that no preset may contain. The switch mbOn is not among them, because Hall carries it;
    // the check after the inner loop bars it from the others.
    const std::set<std::string> forbidden{ "inputGain", "bypass", "levelMatch", "eqOn", "compOn", "satOn",
                                           "stereoOn",  "limOn",  "padX",       "padY", "padZ",   "padW" };
    for (const auto& preset : getGenrePresets())
    {
        std::set<std::string> seen;
        for (const auto& [id, value] : preset.params)
        {
            // insert returns false in second for an ID already present. The call also fills the
            // set that the mbOn check reads, so it has to run for each entry.
            EXPECT_TRUE (seen.insert (id).second) << id << " twice in " << preset.name;
            EXPECT_EQ (forbidden.count (id), 0u) << id << " in " << preset.name;
            // getParameter gives null for an unknown ID, and the ASSERT ends the test before param
            // is used.
            auto* param = processor.apvts.getParameter (id);
            ASSERT_NE (param, nullptr) << id << " in " << preset.name;
            // The range is in plain units like the stored values, not the host's 0 to 1 scale, and
            // both of its ends are allowed.
            const auto range = param->getNormalisableRange();
            EXPECT_GE (value, range.start) << id << " in " << preset.name;
            EXPECT_LE (value, range.end) << id << " in " << preset.name;
        }
        if (std::strcmp (preset.name, "Hall") != 0)
        {
            EXPECT_EQ (seen.count ("mbOn"), 0u) << preset.name;
        }
    }
}
