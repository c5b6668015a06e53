/*
 * Supplies two read-only tables with one row per genre: the measurements a master is compared
 * with, and the parameter values that a genre starts from. Both are function-local statics, built
 * on the first call of their own function and shared by reference afterwards. Nothing in a target
 * row names its genre except the comment at its end, so the two tables are tied together by row
 * position alone. Adding, removing or moving a genre therefore means making the same change at the
 * same index in both.
 */
#include "analysis/Genres.h"

// The rows are filled by position, in the order in which GenreTarget declares its fields. After
// the eight band offsets come seven plain floats, so two swapped numbers would still compile and
// only shift the meaning. The offsets are relative to Mids, which is 0 in each row: Weight asks
// for Sub 4 dB above Mids and Air 9 dB below, a fall of 13 dB whatever the loudness of the song. A
// new row must keep that zero and have lraMin below lraMax, as the present ones do.
const std::vector<GenreTarget>& getGenreTargets()
{
    // bandOffset (Sub ... Air), lraMin, lraMax, sideMid, bassMonoHz, glueGr, mbGr, limGrMax
    // clang-format off
    static const std::vector<GenreTarget> targets {
        { { 2.0f, 2.5f, 0.5f, 0.0f, -1.5f, -3.0f, -5.0f, -8.0f }, 4.0f, 10.0f, -9.0f, 0.0f, 1.5f, 1.5f, 4.0f }, // Flat
        { { 4.0f, 4.0f, 1.0f, 0.0f, -2.0f, -4.0f, -6.0f, -9.0f }, 3.0f, 7.0f, -10.0f, 150.0f, 2.5f, 2.0f, 6.0f }, // Weight
        { { 3.0f, 3.5f, 0.0f, 0.0f, -1.5f, -3.0f, -4.5f, -7.0f }, 3.0f, 6.0f, -7.0f, 120.0f, 3.0f, 2.0f, 6.0f }, // Lustre
        { { -1.0f, 2.0f, 1.0f, 0.0f, 0.0f, -2.0f, -4.5f, -8.0f }, 3.0f, 7.0f, -9.0f, 120.0f, 3.0f, 2.0f, 5.0f }, // Iron
        { { -3.0f, 1.0f, 1.0f, 0.0f, -2.0f, -4.0f, -6.0f, -9.0f }, 6.0f, 15.0f, -9.0f, 0.0f, 1.0f, 1.0f, 2.0f }, // Hall
        { { 0.0f, 1.5f, 0.0f, 0.0f, -2.5f, -4.0f, -5.0f, -6.5f }, 5.0f, 14.0f, -6.0f, 100.0f, 1.5f, 1.5f, 2.5f }, // Drift
    };
    // clang-format on
    return targets;
}

// A preset lists only the parameters it sets, so leaving one out is a choice too. Hall switches
// mbOn to 0 and gives no crossover or band values, while the other presets do not mention mbOn and
// so rely on its default. Flat names just eight parameters. Where a preset gives bassMono, it
// equals bassMonoHz in the target row of the same index, for example 150 for Weight and 100 for
// Drift; change the two together, or the preset will start away from its own target.
const std::vector<GenrePreset>& getGenrePresets()
{
    // The first call allocates the outer vector and one parameter list per preset; later calls
    // only hand back the reference. C++ guarantees that concurrent first calls build it once. The
    // IDs are plain text to the compiler, so a misspelt one still builds. A list is a vector, not
    // a map: a repeated ID would stay as two entries, and at present no preset repeats one.
    static const std::vector<GenrePreset> presets{
        { "Flat",
          "Neutral start: everything near unity.",
          {
              { "satDrive", 0.0f },
              { "satMix", 0.0f },
              { "compThresh", -10.0f },
              { "compRatio", 1.5f },
              { "mbLowThresh", -10.0f },
              { "mbMidThresh", -10.0f },
              { "mbHighThresh", -10.0f },
              { "targetLufs", -14.0f },
          } },
        { "Weight",
          "Big, mono-solid sub, controlled mids, loud.",
          {
              { "lowCut", 25.0f },        { "lowFreq", 80.0f },    { "lowGain", 2.0f },
              { "midFreq", 400.0f },      { "midGain", -1.5f },    { "midQ", 1.0f },
              { "highFreq", 10000.0f },   { "highGain", 1.5f },    { "compThresh", -18.0f },
              { "compRatio", 2.0f },      { "compAttack", 30.0f }, { "compRelease", 150.0f },
              { "compMakeup", 1.0f },     { "xoLow", 120.0f },     { "xoHigh", 4000.0f },
              { "mbLowThresh", -20.0f },  { "mbLowRatio", 3.0f },  { "mbLowGain", 0.5f },
              { "mbMidThresh", -22.0f },  { "mbMidRatio", 2.0f },  { "mbMidGain", 0.0f },
              { "mbHighThresh", -24.0f }, { "mbHighRatio", 2.5f }, { "mbHighGain", 0.5f },
              { "mbAttack", 15.0f },      { "mbRelease", 120.0f }, { "satDrive", 4.0f },
              { "satMix", 60.0f },        { "width", 115.0f },     { "bassMono", 150.0f },
              { "limGain", 7.0f },        { "limCeiling", -1.0f }, { "limRelease", 80.0f },
              { "targetLufs", -8.0f },
          } },
        { "Lustre",
          "Bright, wide, punchy and competitive loudness.",
          {
              { "lowCut", 30.0f },        { "lowFreq", 90.0f },    { "lowGain", 1.5f },
              { "midFreq", 300.0f },      { "midGain", -1.0f },    { "midQ", 0.8f },
              { "highFreq", 12000.0f },   { "highGain", 2.5f },    { "compThresh", -16.0f },
              { "compRatio", 2.5f },      { "compAttack", 10.0f }, { "compRelease", 100.0f },
              { "compMakeup", 1.0f },     { "xoLow", 150.0f },     { "xoHigh", 5000.0f },
              { "mbLowThresh", -18.0f },  { "mbLowRatio", 3.0f },  { "mbLowGain", 0.5f },
              { "mbMidThresh", -20.0f },  { "mbMidRatio", 2.0f },  { "mbMidGain", 0.0f },
              { "mbHighThresh", -22.0f }, { "mbHighRatio", 2.0f }, { "mbHighGain", 1.0f },
              { "mbAttack", 10.0f },      { "mbRelease", 100.0f }, { "satDrive", 5.0f },
              { "satMix", 50.0f },        { "width", 130.0f },     { "bassMono", 120.0f },
              { "limGain", 8.0f },        { "limCeiling", -1.0f }, { "limRelease", 60.0f },
              { "targetLufs", -8.0f },
          } },
        { "Iron",
          "Dense midrange, tamed cymbals, solid but not over-squashed.",
          {
              { "lowCut", 35.0f },        { "lowFreq", 100.0f },   { "lowGain", 1.0f },
              { "midFreq", 2500.0f },     { "midGain", 1.0f },     { "midQ", 0.8f },
              { "highFreq", 9000.0f },    { "highGain", -0.5f },   { "compThresh", -15.0f },
              { "compRatio", 3.0f },      { "compAttack", 20.0f }, { "compRelease", 120.0f },
              { "compMakeup", 1.0f },     { "xoLow", 200.0f },     { "xoHigh", 3500.0f },
              { "mbLowThresh", -20.0f },  { "mbLowRatio", 2.5f },  { "mbLowGain", 0.0f },
              { "mbMidThresh", -22.0f },  { "mbMidRatio", 2.0f },  { "mbMidGain", 0.5f },
              { "mbHighThresh", -26.0f }, { "mbHighRatio", 3.0f }, { "mbHighGain", -0.5f },
              { "mbAttack", 15.0f },      { "mbRelease", 120.0f }, { "satDrive", 6.0f },
              { "satMix", 70.0f },        { "width", 105.0f },     { "bassMono", 120.0f },
              { "limGain", 6.0f },        { "limCeiling", -1.0f }, { "limRelease", 100.0f },
              { "targetLufs", -9.0f },
          } },
        { "Hall",
          "Transparent: keep dynamics, add a little air.",
          {
              { "lowCut", 20.0f },      { "lowFreq", 100.0f },   { "lowGain", 0.5f },
              { "midFreq", 800.0f },    { "midGain", 0.0f },     { "midQ", 0.7f },
              { "highFreq", 12000.0f }, { "highGain", 1.0f },    { "compThresh", -24.0f },
              { "compRatio", 1.5f },    { "compAttack", 50.0f }, { "compRelease", 300.0f },
              { "compMakeup", 0.5f },   { "mbOn", 0.0f },        { "satDrive", 1.5f },
              { "satMix", 40.0f },      { "width", 100.0f },     { "bassMono", 0.0f },
              { "limGain", 2.0f },      { "limCeiling", -1.0f }, { "limRelease", 200.0f },
              { "targetLufs", -14.0f },
          } },
        { "Drift",
          "Soft, wide and airy with gentle, slow dynamics.",
          {
              { "lowCut", 20.0f },        { "lowFreq", 120.0f },   { "lowGain", 0.5f },
              { "midFreq", 300.0f },      { "midGain", -1.0f },    { "midQ", 0.7f },
              { "highFreq", 14000.0f },   { "highGain", 2.0f },    { "compThresh", -26.0f },
              { "compRatio", 1.5f },      { "compAttack", 80.0f }, { "compRelease", 500.0f },
              { "compMakeup", 0.5f },     { "xoLow", 150.0f },     { "xoHigh", 5000.0f },
              { "mbLowThresh", -24.0f },  { "mbLowRatio", 1.5f },  { "mbLowGain", 0.0f },
              { "mbMidThresh", -24.0f },  { "mbMidRatio", 1.5f },  { "mbMidGain", 0.0f },
              { "mbHighThresh", -26.0f }, { "mbHighRatio", 1.5f }, { "mbHighGain", 0.5f },
              { "mbAttack", 40.0f },      { "mbRelease", 400.0f }, { "satDrive", 2.0f },
              { "satMix", 50.0f },        { "width", 140.0f },     { "bassMono", 100.0f },
              { "limGain", 3.0f },        { "limCeiling", -1.0f }, { "limRelease", 300.0f },
              { "targetLufs", -14.0f },
          } },
    };
    // The table is const and never resized, so references to its rows, and the name pointers into
    // string literals, can be kept while the program runs without copying.
    return presets;
}
