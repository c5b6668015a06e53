#include "analysis/Genres.h"
#include "engine/MasterProcessor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST (Genres, SixRowsBuiltOnceAndAlignedByIndex)
{
    const auto& targets = getGenreTargets();
    const auto& presets = getGenrePresets();
    ASSERT_EQ (targets.size(), 6u);
    ASSERT_EQ (presets.size(), 6u);
    EXPECT_EQ (&targets, &getGenreTargets());
    EXPECT_EQ (&presets, &getGenrePresets());

    const char* const names[] = { "Flat", "Weight", "Lustre", "Iron", "Hall", "Drift" };
    const size_t entries[] = { 8, 34, 34, 34, 22, 34 };
    const float bassMono[] = { 0, 150, 120, 120, 0, 100 };
    for (size_t g = 0; g < 6; ++g)
    {
        EXPECT_STREQ (presets[g].name, names[g]);
        EXPECT_EQ (presets[g].params.size(), entries[g]) << names[g];
        EXPECT_EQ (targets[g].bandOffset[3], 0.0f) << names[g];
        EXPECT_EQ (targets[g].bassMonoHz, bassMono[g]) << names[g];
        EXPECT_LT (targets[g].lraMin, targets[g].lraMax) << names[g];
    }
    EXPECT_EQ (targets[5].limGrMax, 2.5f);
    EXPECT_EQ (targets[2].sideMid, -7.0f);
}

TEST (Genres, PresetEntriesNameRealParametersWithLegalValues)
{
    MasterProcessor processor;
    for (const auto& preset : getGenrePresets())
    {
        std::set<std::string> seen;
        for (auto [id, v] : preset.params)
        {
            EXPECT_TRUE (seen.insert (id).second) << preset.name << " repeats " << id;
            auto* p = processor.apvts.getParameter (id);
            ASSERT_NE (p, nullptr) << preset.name << " " << id;
            const juce::String sid (id);
            EXPECT_FALSE (sid == "bypass" || sid == "levelMatch" || sid == "inputGain" ||
                          sid.startsWith ("pad"))
                << id;
            const auto& range = p->getNormalisableRange();
            EXPECT_NEAR (range.snapToLegalValue (v), v, 1e-4f) << preset.name << " " << id;
        }
    }

    // Flat's own order; Hall switches the multiband off right after the glue.
    const auto& flat = getGenrePresets()[0].params;
    std::string order;
    for (auto [id, v] : flat)
        order += std::string (id) + ",";
    EXPECT_EQ (order,
               "satDrive,satMix,compThresh,compRatio,mbLowThresh,mbMidThresh,mbHighThresh,targetLufs,");
    const auto& hall = getGenrePresets()[4].params;
    EXPECT_STREQ (hall[12].first, "compMakeup");
    EXPECT_STREQ (hall[13].first, "mbOn");
    EXPECT_EQ (hall[13].second, 0.0f);
    EXPECT_STREQ (hall[14].first, "satDrive");

    // The stored Q values are the nearest floats.
    EXPECT_EQ (getGenrePresets()[2].params[5].second, 0.8f);
    EXPECT_EQ (getGenrePresets()[4].params[5].second, 0.7f);
}

TEST (Genres, BandsCoverTwentyHertzToTwentyKilohertz)
{
    EXPECT_EQ (BandInfo::edges[0], 20.0f);
    EXPECT_EQ (BandInfo::edges[8], 20000.0f);
    for (int k = 0; k < 8; ++k)
        EXPECT_LT (BandInfo::edges[k], BandInfo::edges[k + 1]);
    EXPECT_STREQ (BandInfo::names[2], "Low-mids");
    EXPECT_STREQ (BandInfo::ranges[3], "400 Hz-1 kHz");
    EXPECT_STREQ (BandInfo::names[7], "Air");
    EXPECT_STREQ (BandInfo::ranges[7], "12-20 kHz");
}
