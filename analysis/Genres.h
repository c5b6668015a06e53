#pragma once

#include "analysis/BandInfo.h"

#include <utility>
#include <vector>

// What a finished master of a genre typically measures. Genre index 0 to 5 selects the same row
// here and in getGenrePresets().
struct GenreTarget
{
    // Level per band on the scale of AnalysisResult::bandDb; only the shape counts (Mids is 0).
    float bandOffset[BandInfo::numBands];
    float lraMin;     // LU
    float lraMax;     // LU
    float sideMid;    // dB, side-to-mid energy above 150 Hz
    float bassMonoHz; // 0: bass stays stereo
    float glueGr;     // dB of glue reduction on peaks
    float mbGr;       // dB of reduction per multiband band
    float limGrMax;   // dB of average limiter reduction above which the limiter is overworked
};

// A genre's starting preset: parameter IDs with plain values; unnamed parameters take defaults.
struct GenrePreset
{
    const char* name;
    const char* description;
    std::vector<std::pair<const char*, float>> params;
};

// The six rows in genre order ("Flat", "Weight", "Lustre", "Iron", "Hall", "Drift"), built once.
const std::vector<GenreTarget>& getGenreTargets();
const std::vector<GenrePreset>& getGenrePresets();
