#pragma once

#include <utility>
#include <vector>

// The eight analysis bands, low to high, shared by the analyzer, the assistant and the views.
struct BandInfo
{
    static constexpr int numBands = 8;

    // Band k spans edges[k] up to (not including) edges[k + 1], in Hz.
    static const float edges[numBands + 1];
    static const char* const names[numBands];
    static const char* const ranges[numBands];
};

// What a finished master of one genre typically measures.
struct GenreTarget
{
    // Typical level per band in dB per octave; only the shape counts, the median is removed.
    float bandOffset[BandInfo::numBands];
    float lraMin;     // LU
    float lraMax;     // LU
    float sideMid;    // dB, side-to-mid above 150 Hz
    float bassMonoHz; // 0 keeps the bass in stereo
    float glueGr;     // dB of glue gain reduction on peaks
    float mbGr;       // dB of gain reduction per multiband band
    float limGrMax;   // dB of average limiter gain reduction that counts as overworked
};

// A complete starting setting of the chain for one genre.
struct GenrePreset
{
    const char* name;
    const char* description;
    // (parameter ID, plain value); parameters not named take their defaults.
    std::vector<std::pair<const char*, float>> params;
};

// Six rows each, indexed by the genre index 0 to 5; built once, never changed.
const std::vector<GenreTarget>& getGenreTargets();
const std::vector<GenrePreset>& getGenrePresets();
