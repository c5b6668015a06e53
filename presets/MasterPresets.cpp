/*
 * Holds the mastering data as pairs of parameter id and value: factory presets, starting points
 * for single modules, groups to reset, and a help text per parameter. Builders such as eq and lim
 * turn plain numbers into the pairs of one module, off writes zeros for switches, and operator+
 * joins such parts into one preset. The list getters build their tables at the first call and hand
 * out the same object afterwards, so an index into a list keeps its meaning while the program
 * runs. The ids are plain text and must match the parameters' ids exactly, letter case included.
 */
#include "presets/MasterPresets.h"

#include "analysis/Genres.h"

#include <initializer_list>
#include <map>

namespace quor::master
{
// Indexed by the numeric value of Module, as is the table in getModuleParams. A new or moved
// enumerator needs the same change in both tables and in both bounds of 6.
const char* const moduleLabels[6] = { "EQ", "GLUE", "MULTIBAND", "STEREO", "SATURATE", "LIMITER" };

const char* moduleLabel (Module module)
{
    // The range check works on the plain int, so a value cast from outside the enum gives an empty
    // string and not a read past the table. Index 4 gives SATURATE; -1 and 6 both give the empty
    // label, so the result can be used as text without a null check.
    const int m = (int) module;
    return m >= 0 && m < 6 ? moduleLabels[m] : "";
}

// Each list starts with the module's on / off switch and goes on with its settings. The reference
// points at a static table, so a caller may keep it. The input gain, BYPASS, LEVEL MATCH and the
// pad parameters belong to no module and are in none of the lists.
const juce::StringArray& getModuleParams (Module module)
{
    // The builders further down write the same ids: eq fills the nine of the first list, mb the
    // fourteen of the third, lim the five of the last. A setting added to a module has to go into
    // its list and its builder, or presets made with that builder would carry no value for it.
    static const juce::StringArray lists[6] = {
        { "eqOn", "lowCut", "lowFreq", "lowGain", "midFreq", "midGain", "midQ", "highFreq", "highGain" },
        { "compOn", "compThresh", "compRatio", "compAttack", "compRelease", "compMakeup" },
        { "mbOn", "xoLow", "xoHigh", "mbLowThresh", "mbLowRatio", "mbLowGain", "mbMidThresh", "mbMidRatio",
          "mbMidGain", "mbHighThresh", "mbHighRatio", "mbHighGain", "mbAttack", "mbRelease" },
        { "stereoOn", "width", "bassMono" },
        { "satOn", "satDrive", "satMix" },
        { "limOn", "limGain", "limCeiling", "limRelease", "targetLufs" },
    };
    // The function returns a reference, so an out-of-range module needs a lasting object to refer
    // to. A caller looping over this empty list simply does nothing.
    static const juce::StringArray none;
    const int m = (int) module;
    return m >= 0 && m < 6 ? lists[m] : none;
}

namespace
{
// One multiband band: threshold (dB), ratio, gain (dB).
struct Band
{
    // Filled by position, so { -22, 1.8f, 0 } is a threshold of -22, a ratio of 1.8 and no gain.
    // Whole numbers may stand in the braces because they are constants that a float holds exactly;
    // an int variable there would be a narrowing conversion and would not compile.
    float thresh, ratio, gain;
};

// Gives each id the value 0, which means off for a switch. The module's other settings are not in
// the result, so a preset that turns a module off says nothing about its knobs. Pass switches
// only: off ({ "limGain" }) would be a limiter gain of 0, not a limiter turned off. An empty list
// gives an empty result.
PairList off (std::initializer_list<const char*> ids)
{
    PairList list;
    for (auto* id : ids)
        list.emplace_back (id, 0.0f);
    return list;
}

// Ready-made parts for a row without MULTIBAND, and below it for one without SATURATE. A row adds
// noMb where mb (...) would stand, so the module is set to off and not merely left unmentioned.
const PairList noMb = off ({ "mbOn" });
const PairList noSat = off ({ "satOn" });

// Joins two parts with the left one first and does not look for an id that is in both. off ({
// "eqOn" }) + eq (...) would hold eqOn twice, first as 0 and then as 1, so the parts of one row
// have to cover different ids.
PairList operator+ (PairList left, const PairList& right)
{
    // left is a copy owned by this function, so appending to it leaves shared operands such as
    // noMb unchanged for the next row. In a chain a + b + c the result of the first sum becomes
    // the next left, and returning the parameter moves its storage instead of copying the pairs
    // again.
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

// Sets eqOn to 1 even when the gains are all 0. The arguments are all floats, so two swapped
// numbers compile unnoticed; read them as low cut, low shelf, mid band, high shelf. eq (25, 90,
// 0.5f, 400, -0.5f, 0.8f, 11000, 1) cuts below 25 Hz, lifts the shelf at 90 Hz by 0.5 dB, takes
// 0.5 dB at 400 Hz with a Q of 0.8 and adds 1 dB from 11 kHz.
PairList eq (float lowCut, float lowFreq, float lowGain, float midFreq, float midGain, float midQ,
             float highFreq, float highGain)
{
    return { { "eqOn", 1.0f },       { "lowCut", lowCut },     { "lowFreq", lowFreq },
             { "lowGain", lowGain }, { "midFreq", midFreq },   { "midGain", midGain },
             { "midQ", midQ },       { "highFreq", highFreq }, { "highGain", highGain } };
}

// The order follows the panel text: glue (-18, 1.8f, 30, 200, 0.5f) is a threshold of -18, a ratio
// of 1.8, attack 30, release 200 and makeup 0.5. The makeup is a number of its own and is not
// worked out from threshold and ratio, so a row that compresses harder has to raise it by hand.
PairList glue (float thresh, float ratio, float attack, float release, float makeup)
{
    return { { "compOn", 1.0f },       { "compThresh", thresh },   { "compRatio", ratio },
             { "compAttack", attack }, { "compRelease", release }, { "compMakeup", makeup } };
}

// The crossovers come first, then the bands from low to high, then one attack and one release that
// all three bands share. The lower crossover is below the upper one in every row here: the lower
// runs from 80 to 300 Hz, the upper from 1500 to 6000 Hz. A new row should keep that order, or the
// mid band would have no range left.
PairList mb (float xoLow, float xoHigh, Band low, Band mid, Band high, float attack, float release)
{
    return { { "mbOn", 1.0f },
             { "xoLow", xoLow },
             { "xoHigh", xoHigh },
             { "mbLowThresh", low.thresh },
             { "mbLowRatio", low.ratio },
             { "mbLowGain", low.gain },
             { "mbMidThresh", mid.thresh },
             { "mbMidRatio", mid.ratio },
             { "mbMidGain", mid.gain },
             { "mbHighThresh", high.thresh },
             { "mbHighRatio", high.ratio },
             { "mbHighGain", high.gain },
             { "mbAttack", attack },
             { "mbRelease", release } };
}

// Turns the module on whatever the drive is. Bare uses sat (0.5f, 15) for a trace of colour with
// the module running, while a row that wants no saturation adds noSat in this place.
PairList sat (float drive, float mix)
{
    return { { "satOn", 1.0f }, { "satDrive", drive }, { "satMix", mix } };
}

// Width is in percent, with 100 as neutral and 0 as mono; bassMono is the frequency below which
// the sound is mono, with 0 for off. stereo (108, 100) widens a little and holds everything under
// 100 Hz in mono. In stereo (0, 0) the whole signal is mono already, so the second 0 takes nothing
// away.
PairList stereo (float width, float bassMono)
{
    return { { "stereoOn", 1.0f }, { "width", width }, { "bassMono", bassMono } };
}

// Writes the loudness target along with the limiter's own settings, so a preset or template made
// with lim carries a new target too. The target is not derived from the gain: in lim (4, -1, 120,
// -14) the gain of 4 and the target of -14 LUFS are two separate choices, and changing one leaves
// the other as it is.
PairList lim (float gain, float ceiling, float release, float targetLufs)
{
    return { { "limOn", 1.0f },
             { "limGain", gain },
             { "limCeiling", ceiling },
             { "limRelease", release },
             { "targetLufs", targetLufs } };
}

// Adds the genre rows first and then the handwritten rows by category. Each handwritten row
// settles all six module switches, on through a builder or off through off, noMb, noSat or noLim.
// A new row has to do the same, or the preset would have no say about the module it forgot. The
// input gain appears in only two handwritten rows, the broadcast one and the gain stage one.
void addFactory (std::vector<FactoryPreset>& list)
{
    const auto& genres = getGenrePresets();

    // Turns the literals of one row into a FactoryPreset. The pairs are taken by value and moved
    // on, so the temporary list made by a row's chain of sums is not copied again. list is held by
    // reference, which is fine for a lambda used only inside this function.
    auto add = [&list] (const char* name, const char* category, int genre, PairList params) {
        list.push_back ({ juce::String (name), juce::String (category), genre, std::move (params) });
    };

    // Counts with an index because the position itself is stored as the genre number. The list is
    // empty at this point, so factory preset k belongs to genre k for each genre; a row added
    // before this loop would shift that. An empty genre table adds no rows here.
    for (size_t k = 0; k < genres.size(); ++k)
    {
        // The values are taken over from the genre table as they are, so editing a genre there
        // also changes its preset, with no second copy of the numbers here.
        PairList params;
        for (const auto& [id, value] : genres[k].params)
            params.emplace_back (juce::String (id), value);
        add (genres[k].name, "TARGETS", (int) k, std::move (params));
    }

    // Names all six switches, for the rows that process nothing module by module. A further module
    // would need its switch here as well, or those rows would leave it unsettled.
    const auto offAll = off ({ "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "limOn" });
    // Takes the place of lim in the bus rows without a limiter. Since lim is also what writes
    // targetLufs, a row ending in noLim carries no loudness target.
    const auto noLim = off ({ "limOn" });

    // Delivery targets: the number in the name is the loudness the row aims for.
    const char* streaming = "STREAMING";
    // The 0 after the category is the genre number, the same field the genre rows fill with their
    // index. The handwritten rows use 0 to 5, so reordering the genre table changes which genre
    // they point to. The last argument of lim is the -14 of the name; the two are separate
    // literals and have to be changed together.
    add ("Spotify -14", streaming, 0,
         eq (25, 90, 0.5f, 400, -0.5f, 0.8f, 11000, 1) + glue (-18, 1.8f, 30, 200, 0.5f) +
             mb (150, 4500, { -22, 1.8f, 0 }, { -22, 1.5f, 0 }, { -24, 1.8f, 0 }, 20, 150) + sat (2, 40) +
             stereo (108, 100) + lim (4, -1, 120, -14));
    // Louder than the row above by several small steps and not by the limiter alone: the glue
    // ratio goes from 1.8 to 2.2, the drive from 2 to 3.5, the limiter gain from 4 to 6.5 and its
    // release from 120 down to 90. The target moves from -14 to -11 to match.
    add ("Spotify Loud -11", streaming, 2,
         eq (28, 90, 1, 350, -0.8f, 0.8f, 12000, 1.5f) + glue (-17, 2.2f, 20, 150, 1) +
             mb (140, 4500, { -20, 2.5f, 0.3f }, { -21, 2, 0 }, { -23, 2, 0.5f }, 15, 120) + sat (3.5f, 45) +
             stereo (115, 110) + lim (6.5f, -1, 90, -11));
    // The lower target of -16 goes with less work in every dynamic stage: ratios of 1.4 to 1.6 in
    // the bands, a limiter gain of 2.5 and a longer limiter release of 150.
    add ("Apple Music -16", streaming, 0,
         eq (22, 90, 0.5f, 500, -0.3f, 0.7f, 12000, 0.8f) + glue (-20, 1.5f, 40, 250, 0.5f) +
             mb (150, 4500, { -24, 1.5f, 0 }, { -24, 1.4f, 0 }, { -26, 1.6f, 0 }, 25, 180) + sat (1.5f, 30) +
             stereo (105, 80) + lim (2.5f, -1, 150, -16));
    add ("YouTube -14", streaming, 0,
         eq (30, 100, 0.3f, 2500, 0.5f, 0.8f, 11000, 0.8f) + glue (-18, 2, 25, 180, 0.8f) +
             mb (160, 4500, { -22, 2, 0 }, { -22, 1.6f, 0.2f }, { -24, 2, -0.2f }, 18, 140) + sat (2.5f, 40) +
             stereo (105, 110) + lim (4.5f, -1, 110, -14));
    // A mid gain of 0 leaves the band at 800 Hz flat; the frequency and Q are still stored and are
    // heard only once somebody raises or lowers the gain. The second 0 in stereo turns bass mono
    // off.
    add ("Tidal -14", streaming, 4,
         eq (20, 100, 0.3f, 800, 0, 0.7f, 13000, 0.8f) + glue (-22, 1.5f, 40, 250, 0.5f) + noMb +
             sat (1, 25) + stereo (105, 0) + lim (3.5f, -1, 160, -14));
    // Equal to the first row of this category but for two numbers: a width of 106 in place of 108
    // and a ceiling of -2 in place of -1 dBTP. The rows share no code, so a tone change made in
    // one does not reach the other.
    add ("Amazon Music -14", streaming, 0,
         eq (25, 90, 0.5f, 400, -0.5f, 0.8f, 11000, 1) + glue (-18, 1.8f, 30, 200, 0.5f) +
             mb (150, 4500, { -22, 1.8f, 0 }, { -22, 1.5f, 0 }, { -24, 1.8f, 0 }, 20, 150) + sat (2, 40) +
             stereo (106, 100) + lim (4, -2, 120, -14));
    add ("Deezer -15", streaming, 0,
         eq (25, 90, 0.4f, 450, -0.4f, 0.8f, 11500, 0.8f) + glue (-19, 1.7f, 30, 200, 0.5f) +
             mb (150, 4500, { -23, 1.7f, 0 }, { -23, 1.5f, 0 }, { -25, 1.7f, 0 }, 22, 160) + sat (2, 35) +
             stereo (106, 90) + lim (3.2f, -1, 130, -15));
    // The name carries no number here, so the target can be read only from the last argument: -9
    // LUFS, reached with a limiter gain of 8 and a short release of 70.
    add ("SoundCloud Loud", streaming, 1,
         eq (28, 70, 2, 350, -1.5f, 0.9f, 10000, 1.5f) + glue (-16, 2.5f, 20, 120, 1.5f) +
             mb (120, 4000, { -18, 3, 0.5f }, { -20, 2.2f, 0 }, { -22, 2.5f, 0.3f }, 12, 100) + sat (5, 55) +
             stereo (112, 140) + lim (8, -1, 70, -9));
    add ("Bandcamp -12", streaming, 0,
         eq (25, 90, 0.8f, 400, -0.6f, 0.8f, 11000, 1.2f) + glue (-17, 2, 25, 180, 0.8f) +
             mb (150, 4500, { -21, 2, 0.2f }, { -21, 1.7f, 0 }, { -23, 2, 0.2f }, 18, 140) + sat (3, 45) +
             stereo (110, 100) + lim (5.5f, -1, 100, -12));
    // Set for speech: the low cut goes up to 80 Hz, the low shelf comes down by 1 dB and 3 kHz is
    // raised by 1.5 dB for presence. The high band then works at 3:1 from -28 so that sibilance
    // does not rise with it. A width of 60 and mono below 300 Hz keep the voice in the middle.
    add ("Podcast Voice -16", streaming, 0,
         eq (80, 150, -1, 3000, 1.5f, 0.9f, 9000, 0.5f) + glue (-24, 3, 10, 120, 2) +
             mb (200, 5500, { -26, 2, -0.5f }, { -24, 2, 0 }, { -28, 3, -0.5f }, 8, 100) + noSat +
             stereo (60, 300) + lim (2, -1.5f, 100, -16));
    // Goes further than the podcast row towards an even, quiet voice: width 30, the high band at
    // 3.5:1 with 1 dB less gain, a limiter gain of only 0.5 and a ceiling of -3 dBTP under a
    // target of -18.
    add ("Audiobook -18", streaming, 0,
         eq (80, 150, -1.5f, 3000, 1, 1, 8000, -0.5f) + glue (-22, 2.5f, 15, 150, 1.5f) +
             mb (200, 5000, { -26, 2, -0.5f }, { -24, 1.8f, 0 }, { -30, 3.5f, -1 }, 8, 100) + noSat +
             stereo (30, 300) + lim (0.5f, -3, 120, -18));
    // The input gain is in no builder, so it joins as a list of its own. The type name is needed,
    // because bare braces cannot be an operand of +. Lowering the input by 5 dB and leaving the
    // limiter gain at 0 suits the low target of -23; the limiter then acts only on peaks above its
    // ceiling.
    add ("Broadcast EBU -23", streaming, 0,
         PairList{ { "inputGain", -5.0f } } + eq (30, 100, 0, 500, 0, 0.7f, 12000, 0.5f) +
             glue (-26, 1.5f, 40, 300, 0) + noMb + noSat + stereo (100, 0) + lim (0, -1, 200, -23));
    // The ceiling of -0.3 dBTP is higher than the -1 that this file's help text recommends for
    // streaming, since this row is meant for a disc.
    add ("CD Master -9", streaming, 3,
         eq (30, 100, 1, 2500, 0.8f, 0.8f, 10000, 0.8f) + glue (-15, 3, 20, 120, 1.5f) +
             mb (180, 3800, { -18, 2.5f, 0.3f }, { -20, 2, 0.3f }, { -23, 3, -0.3f }, 12, 110) + sat (6, 60) +
             stereo (108, 120) + lim (7, -0.3f, 80, -9));

    // Weight: sub-heavy, mono-solid low end, loud.
    const char* weight = "WEIGHT";
    // The low end is raised twice, by 2.5 dB at the 60 Hz shelf and by 0.8 in the band below 110
    // Hz. Those steps add up, and the 3:1 ratio in the same band keeps the result from jumping
    // out. Bass mono at 160 Hz lies above both, so all of the raised range is mono.
    add ("Sub Weight", weight, 1,
         eq (22, 60, 2.5f, 350, -1.5f, 1, 10000, 1.5f) + glue (-18, 2, 30, 150, 1) +
             mb (110, 4000, { -18, 3, 0.8f }, { -22, 2, 0 }, { -24, 2.5f, 0.5f }, 15, 120) + sat (4, 60) +
             stereo (115, 160) + lim (7.5f, -1, 80, -8));
    add ("Dust Swing", weight, 1,
         eq (28, 90, 1.8f, 300, -1, 0.9f, 9000, -0.5f) + glue (-17, 3, 20, 110, 1.5f) +
             mb (120, 4000, { -19, 2.5f, 0.5f }, { -21, 2, 0.3f }, { -25, 2.5f, -0.5f }, 15, 110) +
             sat (6, 60) + stereo (100, 140) + lim (6.5f, -1, 90, -9));
    // Reaches lowest in this category, with the shelf at 55 Hz and the band split at 100 Hz, and
    // has its highest bass mono setting, 180 Hz. That goes with a width of 118: the widening is
    // heard above the bass only.
    add ("Slide Weight", weight, 1,
         eq (20, 55, 3, 300, -1.5f, 0.9f, 11000, 1.5f) + glue (-17, 2, 30, 150, 1) +
             mb (100, 4500, { -17, 2.5f, 1 }, { -22, 2, 0 }, { -23, 2, 0.5f }, 20, 140) + sat (4.5f, 50) +
             stereo (118, 180) + lim (8, -1, 70, -8));
    // The high shelf adds 2.5 dB from 12 kHz, and the high band above 5.5 kHz works at 3:1 from a
    // threshold of -27. The two belong together: the shelf opens the voice and the band holds down
    // the loud sibilants it would otherwise lift.
    add ("Voice Air", weight, 1,
         eq (25, 80, 1.5f, 3500, 1, 0.8f, 12000, 2.5f) + glue (-20, 2, 25, 180, 1) +
             mb (130, 5500, { -20, 2.5f, 0.3f }, { -22, 1.8f, 0 }, { -27, 3, 0 }, 10, 120) + sat (3, 40) +
             stereo (118, 130) + lim (6, -1, 100, -10));
    add ("Coast Bounce", weight, 1,
         eq (25, 70, 2.2f, 400, -1, 0.9f, 10000, 1.5f) + glue (-17, 2.2f, 25, 120, 1) +
             mb (120, 4500, { -18, 2.8f, 0.5f }, { -21, 2, 0 }, { -23, 2, 0.5f }, 15, 120) + sat (4, 55) +
             stereo (120, 150) + lim (7.5f, -1, 80, -8.5f));
    // The dull top is made in two stages, 4 dB less from the shelf at 7 kHz and another 1.5 less
    // in the band above 3.5 kHz. Raising only one of them brings back only part of the top.
    add ("Worn Beat Tape", weight, 1,
         eq (40, 120, 1.5f, 1200, 0.8f, 0.7f, 7000, -4) + glue (-20, 2.5f, 30, 200, 1.5f) +
             mb (140, 3500, { -20, 2, 0.5f }, { -22, 2, 0.5f }, { -26, 2.5f, -1.5f }, 20, 200) + sat (8, 70) +
             stereo (90, 150) + lim (4.5f, -1, 120, -12));
    // The loudest row of this category: limiter gain 10, its shortest release, 50, and a target of
    // -7. These numbers move together; more gain with a slow release would hold the level down for
    // longer after each peak.
    add ("Red Line", weight, 1,
         eq (28, 60, 2.5f, 400, -1.5f, 1, 10000, 1.5f) + glue (-15, 3, 10, 80, 1.5f) +
             mb (110, 4000, { -16, 3.5f, 0.8f }, { -18, 2.5f, 0 }, { -20, 3, 0.3f }, 8, 80) + sat (7, 65) +
             stereo (115, 160) + lim (10, -1, 50, -7));
    add ("Silk", weight, 1,
         eq (22, 80, 1.5f, 2800, -0.8f, 0.9f, 12000, 1) + glue (-20, 1.8f, 40, 250, 1) +
             mb (120, 5000, { -20, 2.2f, 0.3f }, { -22, 1.6f, 0 }, { -26, 2.5f, -0.3f }, 25, 200) +
             sat (2, 35) + stereo (115, 130) + lim (5.5f, -1, 120, -10));
    // The edge comes from a drive of 9 at a mix of 70 and from 1.5 dB more at 1500 Hz, after which
    // glue works at 3.5:1 with a fast attack of 8 to keep the hits level.
    add ("Grit Pressure", weight, 1,
         eq (30, 70, 1.5f, 1500, 1.5f, 0.8f, 9500, 0.5f) + glue (-16, 3.5f, 8, 90, 2) +
             mb (130, 4000, { -17, 3, 0.5f }, { -18, 2.5f, 0.5f }, { -22, 2.5f, 0 }, 8, 90) + sat (9, 70) +
             stereo (105, 160) + lim (9, -1, 60, -8));
    add ("Cowbell Haze", weight, 1,
         eq (25, 60, 3, 600, -1, 0.8f, 8000, -1) + glue (-16, 3, 15, 100, 1.5f) +
             mb (110, 3500, { -17, 3, 0.8f }, { -20, 2, 0 }, { -24, 2.5f, -0.5f }, 12, 100) + sat (10, 75) +
             stereo (110, 170) + lim (9.5f, -1, 60, -7.5f));

    // Club music: punchy, wide, competitive loudness.
    const char* pulse = "PULSE";
    // The pump is made in glue: a low threshold of -22 at 4:1 catches much of the signal, a
    // release of 60 lets go quickly between the beats, and a makeup of 2.5 brings back the level
    // that was taken. Lengthening the release alone would remove the effect.
    add ("Hearth Pump", pulse, 2,
         eq (30, 70, 1.5f, 350, -1, 0.8f, 11000, 1.5f) + glue (-22, 4, 15, 60, 2.5f) +
             mb (130, 4500, { -18, 3, 0.5f }, { -20, 2, 0 }, { -22, 2, 0.5f }, 10, 80) + sat (4, 50) +
             stereo (120, 130) + lim (8, -1, 60, -8));
    add ("Hearth Warmth", pulse, 2,
         eq (28, 80, 1.8f, 2500, -0.8f, 0.8f, 10000, 0.5f) + glue (-19, 2, 30, 150, 1) +
             mb (130, 4500, { -19, 2.5f, 0.5f }, { -21, 1.8f, 0 }, { -24, 2, 0 }, 18, 140) + sat (4.5f, 55) +
             stereo (112, 120) + lim (6.5f, -1, 90, -9));
    add ("Machine Groove", pulse, 2,
         eq (32, 60, 1.5f, 500, -1.2f, 0.9f, 10500, 1) + glue (-18, 2.5f, 20, 100, 1) +
             mb (120, 4500, { -17, 3, 0.5f }, { -20, 2, 0 }, { -22, 2.5f, 0.2f }, 10, 100) + sat (5, 55) +
             stereo (110, 150) + lim (8.5f, -1, 60, -8));
    // The high shelf has a gain of 0 and so stays flat; the character comes from 1.2 dB more at
    // 1800 Hz and a drive of 8.
    add ("Motorik Foundry", pulse, 2,
         eq (35, 80, 1, 1800, 1.2f, 0.8f, 9000, 0) + glue (-16, 3.5f, 10, 80, 2) +
             mb (140, 4000, { -17, 3, 0.3f }, { -19, 2.5f, 0.5f }, { -22, 3, -0.3f }, 8, 80) + sat (8, 65) +
             stereo (105, 150) + lim (9, -1, 50, -7.5f));
    add ("Sparse Space", pulse, 2,
         eq (28, 70, 1, 600, -0.5f, 0.8f, 12000, 1.5f) + glue (-20, 1.8f, 30, 150, 0.8f) +
             mb (130, 5000, { -20, 2, 0.3f }, { -23, 1.6f, 0 }, { -24, 1.8f, 0.3f }, 15, 150) +
             sat (2.5f, 40) + stereo (125, 130) + lim (5.5f, -1, 100, -10));
    // A width of 140 has to be read together with bass mono at 130: the spread applies to what
    // lies above 130 Hz, while the kick and bass below stay in the centre.
    add ("Aurora Lift", pulse, 2,
         eq (30, 80, 1.2f, 400, -1, 0.8f, 12000, 2.5f) + glue (-18, 2.2f, 20, 120, 1) +
             mb (140, 5000, { -18, 2.5f, 0.3f }, { -20, 2, 0 }, { -22, 2, 0.8f }, 12, 120) + sat (3.5f, 45) +
             stereo (140, 130) + lim (8, -1, 70, -8));
    add ("Tremor Weight", pulse, 2,
         eq (25, 55, 2.5f, 500, -1.5f, 0.9f, 10000, 1) + glue (-16, 3, 10, 80, 1.5f) +
             mb (110, 4500, { -16, 3.5f, 0.5f }, { -18, 2.5f, 0 }, { -21, 3, 0.3f }, 6, 80) + sat (7, 60) +
             stereo (118, 150) + lim (10, -1, 50, -7));
    add ("Roller", pulse, 2,
         eq (30, 65, 1.5f, 400, -1, 0.8f, 11000, 1.5f) + glue (-17, 3, 8, 70, 1.5f) +
             mb (120, 4500, { -17, 3, 0.5f }, { -19, 2.2f, 0 }, { -22, 2.5f, 0.3f }, 6, 70) + sat (5, 55) +
             stereo (115, 140) + lim (9, -1, 50, -7.5f));
    add ("Sparkle", pulse, 2,
         eq (28, 80, 1, 3000, 1, 0.8f, 13000, 3) + glue (-18, 2.2f, 20, 120, 1) +
             mb (140, 5500, { -19, 2.5f, 0.3f }, { -21, 1.8f, 0 }, { -24, 2.5f, 0.5f }, 10, 110) +
             sat (3.5f, 45) + stereo (135, 130) + lim (8, -1, 70, -8));
    // Quick times throughout: attack 5 and release 60 in both glue and the multiband, and a
    // limiter release of 40. The low band takes the kick at 4:1 from -15, and the target of -6 is
    // the loudest in this category.
    add ("Hard Kick", pulse, 2,
         eq (30, 70, 2, 2500, 1, 0.9f, 10000, 1) + glue (-15, 3.5f, 5, 60, 1.5f) +
             mb (130, 4000, { -15, 4, 0.5f }, { -18, 2.5f, 0.3f }, { -20, 3, 0 }, 5, 60) + sat (9, 75) +
             stereo (115, 150) + lim (10, -1, 40, -6));
    add ("Halogen", pulse, 2,
         eq (32, 70, 1.2f, 2000, 1, 0.9f, 11000, 2) + glue (-17, 3, 10, 80, 1.5f) +
             mb (130, 4500, { -17, 3, 0.3f }, { -19, 2.5f, 0.3f }, { -22, 2.5f, 0.3f }, 8, 80) + sat (6, 60) +
             stereo (118, 140) + lim (9, -1, 55, -7.5f));
    // Has the 4:1 ratio of the pumping row but an attack of 30 in place of 15, so more of each hit
    // passes before glue reacts. That is where the punch comes from, so shortening the attack
    // would flatten it.
    add ("Circuit Punch", pulse, 2,
         eq (30, 75, 1.5f, 450, -1, 0.8f, 10500, 1.2f) + glue (-17, 4, 30, 80, 2) +
             mb (125, 4500, { -18, 3, 0.5f }, { -20, 2.2f, 0 }, { -22, 2.2f, 0.3f }, 15, 80) +
             sat (5.5f, 55) + stereo (112, 140) + lim (8.5f, -1, 60, -8));
    add ("Skip", pulse, 2,
         eq (30, 70, 1.5f, 350, -1, 0.9f, 11500, 1.2f) + glue (-19, 2.5f, 20, 90, 1) +
             mb (125, 5000, { -18, 2.8f, 0.5f }, { -21, 2, 0 }, { -23, 2.2f, 0.3f }, 10, 90) + sat (4, 50) +
             stereo (115, 130) + lim (7.5f, -1, 70, -8.5f));
    add ("Horizon Wide", pulse, 2,
         eq (30, 80, 1, 400, -0.8f, 0.8f, 12000, 2) + glue (-19, 2, 25, 150, 1) +
             mb (140, 5000, { -19, 2.5f, 0.3f }, { -21, 1.8f, 0 }, { -23, 2, 0.5f }, 15, 130) + sat (3, 45) +
             stereo (150, 140) + lim (7, -1, 80, -8.5f));

    // Pop sheen and the softer relatives around it.
    const char* lustre = "LUSTRE";
    add ("Radio Shine", lustre, 2,
         eq (30, 90, 1, 3000, 1, 0.8f, 12000, 2.5f) + glue (-17, 2.5f, 15, 120, 1.2f) +
             mb (150, 5000, { -19, 2.5f, 0.3f }, { -20, 2, 0.3f }, { -22, 2.5f, 0.5f }, 10, 100) +
             sat (4, 45) + stereo (122, 120) + lim (8, -1, 60, -8));
    // The voice is lifted twice: 1.8 dB around 2500 Hz, then 0.8 for the whole band from 160 to
    // 5500 Hz, which includes that point. The high band at 3:1 from -25 keeps the consonants from
    // rising as well.
    add ("Voice Forward", lustre, 2,
         eq (30, 100, 0.5f, 2500, 1.8f, 0.9f, 12000, 1.5f) + glue (-18, 2.2f, 20, 150, 1) +
             mb (160, 5500, { -19, 2.5f, 0 }, { -21, 2, 0.8f }, { -25, 3, 0 }, 10, 100) + sat (3, 40) +
             stereo (112, 120) + lim (7, -1, 80, -9));
    // All six modules are on but barely work: ratios of 1.3 and 1.2, a drive of 0.5 at a mix of
    // 15, and neutral width. The lightness is in the values and not in the switches, so each knob
    // responds as soon as it is turned.
    add ("Bare", lustre, 0,
         eq (20, 100, 0, 1000, 0, 0.7f, 12000, 0.5f) + glue (-24, 1.3f, 50, 250, 0.3f) +
             mb (150, 4000, { -26, 1.2f, 0 }, { -26, 1.2f, 0 }, { -26, 1.2f, 0 }, 30, 200) + sat (0.5f, 15) +
             stereo (100, 0) + lim (2, -1, 150, -14));
    add ("Gloss", lustre, 2,
         eq (28, 90, 1, 400, -1, 0.8f, 12500, 3) + glue (-18, 2.2f, 15, 120, 1) +
             mb (150, 5500, { -19, 2.5f, 0.3f }, { -21, 2, 0 }, { -24, 2, 0.8f }, 10, 100) + sat (3, 40) +
             stereo (128, 120) + lim (7.5f, -1, 70, -8.5f));
    add ("Velvet", lustre, 4,
         eq (22, 120, 1, 3000, -0.8f, 0.7f, 10000, -0.5f) + glue (-22, 1.6f, 40, 250, 0.5f) +
             mb (150, 4500, { -22, 1.6f, 0.3f }, { -24, 1.5f, 0 }, { -26, 2, -0.5f }, 30, 250) +
             sat (2.5f, 40) + stereo (108, 0) + lim (3.5f, -1, 150, -13));
    add ("Ballad Open", lustre, 4,
         eq (25, 100, 0.5f, 400, -0.5f, 0.7f, 12500, 1.5f) + glue (-22, 1.6f, 40, 250, 0.5f) + noMb +
             sat (2, 40) + stereo (115, 90) + lim (4, -1, 150, -12));
    add ("Mirror Ball", lustre, 2,
         eq (30, 90, 1.2f, 800, 0.5f, 0.7f, 11000, 2) + glue (-18, 2.5f, 25, 120, 1.2f) +
             mb (140, 4500, { -18, 2.5f, 0.5f }, { -20, 2, 0.3f }, { -22, 2, 0.5f }, 12, 110) + sat (4, 50) +
             stereo (125, 130) + lim (7.5f, -1, 70, -8.5f));
    // The genre number is chosen for each row and not for the category: this one is 5, while the
    // others in the group use 0, 2 or 4.
    add ("Bedroom Haze", lustre, 5,
         eq (30, 120, 1.2f, 2500, -1, 0.7f, 9000, -1) + glue (-22, 2, 40, 300, 1) +
             mb (150, 4500, { -22, 1.8f, 0.3f }, { -24, 1.6f, 0 }, { -26, 2, -0.5f }, 30, 300) + sat (5, 50) +
             stereo (125, 100) + lim (4, -1, 150, -12));

    // Guitars and drums: dense mids, tamed cymbals.
    const char* iron = "IRON";
    // Band splits at 180 and 3800 Hz put guitars and snare in one wide mid band, which gets 0.5
    // more gain while the cymbals above are held at 3:1 and lowered by 0.3.
    add ("Steel", iron, 3,
         eq (35, 100, 1, 2500, 1, 0.8f, 9500, 0.5f) + glue (-16, 3, 20, 120, 1) +
             mb (180, 3800, { -19, 2.5f, 0 }, { -21, 2, 0.5f }, { -24, 3, -0.3f }, 15, 120) + sat (6, 70) +
             stereo (108, 120) + lim (6.5f, -1, 90, -8.5f));
    add ("Tape Amps", iron, 3,
         eq (35, 100, 1.2f, 1500, 0.8f, 0.8f, 9000, -0.5f) + glue (-17, 2.5f, 25, 150, 1) +
             mb (180, 3800, { -20, 2.2f, 0.3f }, { -21, 2, 0.3f }, { -25, 2.5f, -0.5f }, 15, 130) +
             sat (7, 65) + stereo (105, 120) + lim (6, -1, 100, -9));
    // The cut of 1.5 dB at 400 Hz and the mid band's gain of 0.5 do not cancel each other: the cut
    // is a narrow dip with a Q of 1, while the gain lifts everything from 180 to 3500 Hz.
    add ("Anvil Wall", iron, 3,
         eq (40, 90, 0.5f, 400, -1.5f, 1, 9000, 0.5f) + glue (-15, 3.5f, 15, 100, 1.5f) +
             mb (180, 3500, { -17, 3, 0 }, { -19, 2.5f, 0.5f }, { -23, 3, -0.5f }, 10, 100) + sat (7, 70) +
             stereo (110, 120) + lim (8.5f, -1, 70, -7.5f));
    add ("Raw", iron, 3,
         eq (30, 100, 0.5f, 2000, 0.5f, 0.8f, 10000, 0) + glue (-16, 2, 30, 150, 0.5f) +
             mb (180, 4000, { -22, 1.6f, 0 }, { -22, 1.6f, 0 }, { -24, 2, 0 }, 20, 150) + sat (4, 50) +
             stereo (100, 100) + lim (5, -1, 100, -10));
    add ("Thick Wool", iron, 3,
         eq (35, 150, 1.5f, 3000, -1, 0.8f, 8500, -1) + glue (-17, 2.5f, 30, 200, 1) +
             mb (200, 3500, { -19, 2.5f, 0.5f }, { -21, 2, 0.5f }, { -25, 2.5f, -0.8f }, 20, 180) +
             sat (8, 70) + stereo (105, 120) + lim (6.5f, -1, 110, -9));
    // Slow times let the swells through: attacks of 40 and 30, releases of 300 in both compressors
    // and 200 in the limiter, with ratios no higher than 1.8.
    add ("Long Swell", iron, 5,
         eq (30, 100, 0.8f, 2500, -0.5f, 0.7f, 12000, 1.5f) + glue (-22, 1.6f, 40, 300, 0.5f) +
             mb (180, 4500, { -22, 1.8f, 0 }, { -23, 1.6f, 0 }, { -25, 1.8f, 0.3f }, 30, 300) + sat (3, 45) +
             stereo (130, 100) + lim (3.5f, -1, 200, -12));
    add ("Desert Fuzz", iron, 3,
         eq (35, 120, 1.2f, 1200, 1, 0.7f, 8500, -0.5f) + glue (-17, 2.5f, 25, 150, 1) +
             mb (180, 3800, { -19, 2.2f, 0.3f }, { -21, 2, 0.5f }, { -24, 2.5f, -0.5f }, 15, 150) +
             sat (9, 70) + stereo (108, 110) + lim (6.5f, -1, 90, -9));
    add ("Bright Bite", iron, 3,
         eq (35, 100, 0.5f, 3000, 1.5f, 0.8f, 10000, 2) + glue (-16, 3, 15, 100, 1.5f) +
             mb (180, 4000, { -18, 2.5f, 0 }, { -20, 2, 0.3f }, { -23, 2.5f, 0.3f }, 10, 100) + sat (6, 60) +
             stereo (110, 120) + lim (7.5f, -1, 70, -8));

    // Acoustic music: keep the dynamics, add a little air.
    const char* hall = "HALL";
    // One gentle compressor at 1.4:1 with a slow release is the only dynamic stage before the
    // limiter, as noMb leaves the bands out. The limiter gain of 2 and the target of -16 leave the
    // playing its range.
    add ("Trio", hall, 4,
         eq (22, 100, 0.5f, 600, -0.5f, 0.7f, 12000, 1) + glue (-24, 1.4f, 50, 300, 0.5f) + noMb +
             sat (1.5f, 30) + stereo (105, 0) + lim (2, -1, 200, -16));
    add ("Voice & Strings", hall, 4,
         eq (25, 120, 0.5f, 2500, 0.5f, 0.8f, 12000, 1.2f) + glue (-22, 1.5f, 40, 250, 0.5f) +
             mb (180, 5000, { -24, 1.5f, 0 }, { -24, 1.5f, 0 }, { -28, 2.5f, -0.3f }, 20, 200) +
             sat (1.5f, 30) + stereo (110, 0) + lim (2.5f, -1, 200, -15));
    // One call to off settles the three modules between the EQ and the stereo part. With both
    // compressors off, the limiter at a gain of 1 is the only stage here that acts on the
    // dynamics, and its release of 300 keeps that slow.
    add ("Concert Hall", hall, 4,
         eq (18, 100, 0, 800, 0, 0.7f, 14000, 0.5f) + off ({ "compOn", "mbOn", "satOn" }) + stereo (100, 0) +
             lim (1, -1, 300, -18));
    add ("Warm Room", hall, 4,
         eq (20, 150, 1, 3000, -0.5f, 0.7f, 10000, -0.3f) + glue (-22, 1.5f, 50, 300, 0.5f) + noMb +
             sat (2.5f, 40) + stereo (100, 0) + lim (2.5f, -1, 200, -15));
    add ("Late Night Nylon", hall, 4,
         eq (40, 150, -0.5f, 250, -1, 0.9f, 11000, 1) + glue (-24, 1.5f, 40, 250, 0.5f) + noMb +
             sat (1.5f, 30) + stereo (105, 0) + lim (2, -1, 200, -16));
    add ("Piano Solo", hall, 4,
         eq (20, 100, 0, 400, -0.5f, 0.7f, 12000, 0.5f) + glue (-26, 1.3f, 60, 400, 0.3f) + noMb + noSat +
             stereo (100, 0) + lim (1.5f, -1, 250, -17));
    add ("Brass Room", hall, 4,
         eq (30, 120, 0.5f, 1500, -0.8f, 0.9f, 11000, 0.5f) + glue (-20, 1.8f, 30, 200, 0.8f) +
             mb (180, 4000, { -22, 1.8f, 0 }, { -22, 2, 0 }, { -26, 2.5f, -0.5f }, 15, 150) + sat (2, 35) +
             stereo (105, 0) + lim (3, -1, 150, -14));
    add ("Live Session", hall, 4,
         eq (30, 100, 0.5f, 500, -0.8f, 0.8f, 11000, 1) + glue (-20, 1.8f, 30, 180, 0.8f) +
             mb (150, 4500, { -22, 1.8f, 0.2f }, { -22, 1.6f, 0 }, { -24, 1.8f, 0.2f }, 20, 160) +
             sat (2, 40) + stereo (108, 0) + lim (3.5f, -1, 150, -13));

    // Ambient and score: soft, wide, slow.
    const char* drift = "DRIFT";
    // Long times suit held tones: releases of 600 in glue, 500 in the bands and 350 in the
    // limiter. Shorter ones would make the level move audibly under a sound that has no beat to
    // hide it.
    add ("Drone Bed", drift, 5,
         eq (20, 120, 0.5f, 400, -1, 0.7f, 14000, 2) + glue (-26, 1.4f, 80, 600, 0.5f) +
             mb (150, 5000, { -24, 1.4f, 0 }, { -25, 1.3f, 0 }, { -27, 1.5f, 0.3f }, 50, 500) + sat (2, 50) +
             stereo (150, 80) + lim (2.5f, -1, 350, -15));
    add ("Score Wide", drift, 5,
         eq (20, 100, 1, 500, -0.5f, 0.7f, 13000, 1.5f) + glue (-24, 1.5f, 50, 400, 0.5f) +
             mb (150, 5000, { -24, 1.5f, 0 }, { -25, 1.4f, 0 }, { -27, 1.5f, 0.3f }, 40, 400) +
             sat (1.5f, 35) + stereo (140, 80) + lim (2.5f, -1, 300, -16));
    // The exception among the soft rows of this category: genre 3, a low shelf up 2.5 dB at 60 Hz,
    // ratios up to 3 and a target of -8, where the others stay at -13 or below.
    add ("Trailer Impact", drift, 3,
         eq (25, 60, 2.5f, 400, -1, 0.8f, 10000, 1.5f) + glue (-16, 3, 20, 100, 1.5f) +
             mb (120, 4000, { -17, 3, 0.8f }, { -19, 2.5f, 0 }, { -22, 2.5f, 0.5f }, 10, 100) + sat (6, 60) +
             stereo (125, 120) + lim (9, -1, 60, -8));
    add ("Low Lounge", drift, 5,
         eq (25, 100, 1.5f, 2500, -0.8f, 0.8f, 10000, -0.5f) + glue (-22, 1.8f, 40, 300, 0.8f) +
             mb (140, 4500, { -22, 1.8f, 0.3f }, { -24, 1.5f, 0 }, { -26, 1.8f, -0.3f }, 35, 350) +
             sat (3, 45) + stereo (120, 100) + lim (3.5f, -1, 200, -13));
    // The haze comes from a broad cut with a Q of 0.6 at 2 kHz and a shelf 2 dB down from 8 kHz,
    // with a further 0.5 less in the high band. A width of 145 then spreads what is left above 90
    // Hz.
    add ("Fog Bank", drift, 5,
         eq (25, 150, 1, 2000, -1, 0.6f, 8000, -2) + glue (-24, 1.6f, 60, 400, 0.5f) +
             mb (150, 4000, { -24, 1.5f, 0 }, { -25, 1.4f, 0 }, { -27, 2, -0.5f }, 50, 500) + sat (3, 50) +
             stereo (145, 90) + lim (2.5f, -1, 300, -15));
    add ("Meditation Soft", drift, 5,
         eq (20, 120, 0.5f, 3000, -1, 0.6f, 12000, 0.5f) + glue (-28, 1.3f, 80, 600, 0.3f) + noMb +
             sat (1, 30) + stereo (130, 80) + lim (1, -1, 400, -18));
    add ("Game Menu Loop", drift, 5,
         eq (25, 100, 0.8f, 600, -0.5f, 0.8f, 12000, 1) + glue (-22, 2, 30, 250, 1) +
             mb (150, 5000, { -22, 1.8f, 0 }, { -23, 1.6f, 0 }, { -25, 1.8f, 0.3f }, 30, 300) + sat (2, 40) +
             stereo (130, 100) + lim (4, -1, 150, -14));
    add ("Space Station", drift, 5,
         eq (22, 80, 0.8f, 1000, -0.8f, 0.7f, 14000, 2.5f) + glue (-24, 1.5f, 60, 450, 0.5f) +
             mb (150, 5500, { -24, 1.5f, 0 }, { -25, 1.4f, 0 }, { -26, 1.6f, 0.5f }, 40, 450) + sat (2, 40) +
             stereo (160, 110) + lim (3, -1, 300, -15));

    // Period colours: tape, vinyl, radio and the decades.
    const char* patina = "PATINA";
    add ("Cassette Warmth", patina, 5,
         eq (35, 120, 1.5f, 2500, -0.5f, 0.7f, 8000, -3) + glue (-20, 2, 30, 200, 1) +
             mb (150, 4000, { -20, 2, 0.5f }, { -22, 1.8f, 0 }, { -26, 2.5f, -1 }, 25, 250) + sat (7, 65) +
             stereo (92, 100) + lim (4, -1, 150, -12));
    // Treats the two ends that a record groove limits: mono below 150 Hz, and a fast high band
    // above 6 kHz at 3.5:1 with an attack of 5.
    add ("Vinyl Cut", patina, 4,
         eq (30, 100, 0.5f, 3000, -0.5f, 0.8f, 11000, -1) + glue (-20, 1.8f, 30, 200, 0.5f) +
             mb (150, 6000, { -22, 2, 0 }, { -22, 1.6f, 0 }, { -28, 3.5f, -0.5f }, 5, 100) + sat (2.5f, 40) +
             stereo (100, 150) + lim (2, -1, 200, -14));
    // The narrow radio band is made by several parts together: the low cut at 150 Hz, shelves of
    // -2 and -6 dB, and outer bands lowered by 2 and 3 around a mid band from 300 to 3000 Hz that
    // is raised by 1. Width 0 makes it mono, and a drive of 12 at a mix of 90 adds the grit.
    // Removing one part leaves the others audible.
    add ("AM Radio", patina, 0,
         eq (150, 300, -2, 1500, 3, 0.6f, 5000, -6) + glue (-24, 4, 10, 150, 3) +
             mb (300, 3000, { -24, 3, -2 }, { -22, 3, 1 }, { -28, 4, -3 }, 10, 150) + sat (12, 90) +
             stereo (0, 0) + lim (5, -1, 100, -12));
    add ("Sixties Mono", patina, 3,
         eq (60, 150, -1, 1500, 2, 0.7f, 7000, -2.5f) + glue (-18, 3, 15, 150, 1.5f) +
             mb (200, 3500, { -20, 2, 0 }, { -20, 2, 0.5f }, { -24, 2.5f, -1 }, 15, 150) + sat (8, 70) +
             stereo (0, 0) + lim (4, -1, 120, -12));
    add ("Seventies Velvet", patina, 4,
         eq (30, 120, 1.2f, 3000, -0.5f, 0.7f, 9500, 0.5f) + glue (-20, 2, 30, 250, 1) +
             mb (180, 4500, { -22, 1.8f, 0.3f }, { -22, 1.6f, 0 }, { -25, 2, -0.3f }, 25, 250) + sat (5, 55) +
             stereo (105, 0) + lim (3.5f, -1, 150, -13));
    add ("Eighties Gloss", patina, 2,
         eq (40, 120, 0.5f, 400, -1.5f, 0.8f, 11000, 3) + glue (-18, 2.5f, 10, 100, 1.2f) +
             mb (180, 5000, { -20, 2.5f, 0 }, { -21, 2, 0.3f }, { -23, 2, 0.8f }, 10, 100) + sat (3, 40) +
             stereo (125, 0) + lim (6, -1, 100, -10));
    add ("Nineties Dust", patina, 1,
         eq (35, 90, 1.8f, 1000, 0.8f, 0.8f, 8000, -1.5f) + glue (-17, 3, 20, 120, 1.5f) +
             mb (130, 3800, { -19, 2.5f, 0.5f }, { -21, 2, 0.3f }, { -25, 2.5f, -0.8f }, 15, 120) +
             sat (7, 65) + stereo (95, 150) + lim (6, -1, 100, -10));
    // Wears the sound down less than the radio row: the shelf takes 5 dB from 6 kHz and the high
    // band 1.5 more above 3.5 kHz, but a width of 85 keeps some of the stereo picture.
    add ("Worn VHS", patina, 5,
         eq (50, 150, 1, 1200, 1, 0.6f, 6000, -5) + glue (-20, 2.5f, 30, 250, 1.5f) +
             mb (200, 3500, { -20, 2, 0.3f }, { -22, 2, 0.5f }, { -28, 3, -1.5f }, 30, 300) + sat (9, 70) +
             stereo (85, 120) + lim (3.5f, -1, 150, -13));

    // Club masters for the small hours: loud, mono-safe low end.
    const char* afterhours = "AFTERHOURS";
    // Here too the number in the name has to agree with the last argument of lim, -7.
    add ("Night Master -7", afterhours, 2,
         eq (30, 65, 1.8f, 400, -1, 0.8f, 10500, 1.2f) + glue (-16, 2.5f, 15, 80, 1.5f) +
             mb (120, 4500, { -16, 3, 0.5f }, { -18, 2.5f, 0 }, { -21, 2.5f, 0.3f }, 8, 70) + sat (6, 60) +
             stereo (112, 150) + lim (10, -1, 50, -7));
    // The setting that gives the row its name is the 250 in stereo: everything below 250 Hz is
    // mono, although the width above it is 112.
    add ("Mono Low End", afterhours, 2,
         eq (30, 70, 1.5f, 350, -1, 0.8f, 10500, 1) + glue (-18, 2.2f, 20, 100, 1) +
             mb (130, 4500, { -17, 3, 0.5f }, { -20, 2, 0 }, { -22, 2, 0.3f }, 10, 90) + sat (4.5f, 50) +
             stereo (112, 250) + lim (8, -1, 60, -8));
    // A limiter gain of 11 with a release of 40 drives the row to -6 LUFS, and the low band at 4:1
    // from -15 catches the kick before it reaches the limiter.
    add ("Tool Loud", afterhours, 2,
         eq (32, 70, 1.5f, 400, -1, 0.8f, 10500, 1) + glue (-16, 3, 10, 70, 1.5f) +
             mb (120, 4500, { -15, 4, 0.5f }, { -18, 2.5f, 0 }, { -20, 2.5f, 0.3f }, 8, 70) + sat (6, 65) +
             stereo (108, 200) + lim (11, -1, 40, -6));
    add ("Warm-Up Set", afterhours, 2,
         eq (30, 80, 1.5f, 2800, -0.5f, 0.8f, 10000, 0.5f) + glue (-20, 2, 30, 150, 1) +
             mb (130, 4500, { -19, 2.5f, 0.3f }, { -21, 1.8f, 0 }, { -23, 2, 0 }, 15, 130) + sat (4, 55) +
             stereo (110, 130) + lim (6, -1, 90, -10));
    add ("Peak Time", afterhours, 2,
         eq (32, 65, 1.8f, 400, -1.2f, 0.8f, 11000, 2) + glue (-17, 3, 10, 70, 1.5f) +
             mb (120, 4500, { -16, 3.5f, 0.5f }, { -18, 2.5f, 0 }, { -20, 2.5f, 0.5f }, 6, 60) + sat (6, 60) +
             stereo (118, 160) + lim (10.5f, -1, 45, -6.5f));
    add ("Small Hours", afterhours, 2,
         eq (30, 80, 1.2f, 3000, -1, 0.7f, 9000, -0.5f) + glue (-20, 2, 30, 180, 1) +
             mb (130, 4000, { -19, 2.5f, 0.3f }, { -22, 1.8f, 0 }, { -25, 2, -0.3f }, 20, 180) + sat (4, 55) +
             stereo (122, 130) + lim (7, -1, 80, -9));

    // Buses and stems: shaping before the master, most without a limiter.
    const char* buses = "BUS & STEMS";
    // Keeps the limiter, as do the next row and the last one of this category; the other bus rows
    // end in noLim, so a later stage sets the final level.
    add ("Drum Bus Glue", buses, 1,
         eq (30, 80, 1, 400, -1.5f, 1, 10000, 1) + glue (-18, 3, 30, 100, 2) + noMb + sat (4, 40) +
             stereo (100, 120) + lim (3, -1, 80, -12));
    // Glue does the smashing: 8:1 from -28 with an attack of 1 leaves hardly any hit untouched.
    // The makeup of 6 belongs to that, since this much compression lowers the level a great deal;
    // a gentler ratio would need less makeup.
    add ("Drum Bus Smash", buses, 1,
         eq (35, 70, 2, 500, -2, 1, 9000, 2) + glue (-28, 8, 1, 60, 6) + noMb + sat (10, 60) +
             stereo (100, 120) + lim (4, -1, 60, -10));
    add ("Mix Bus Glue", buses, 0,
         eq (20, 100, 0, 1000, 0, 0.7f, 12000, 0.5f) + glue (-20, 2, 30, 100, 1.5f) + noMb + sat (1.5f, 25) +
             stereo (100, 0) + noLim);
    add ("Vocal Bus Polish", buses, 0,
         eq (90, 200, -1, 3000, 1, 0.9f, 12000, 2) + glue (-22, 2.5f, 15, 150, 1.5f) +
             mb (250, 6000, { -24, 2, 0 }, { -22, 1.8f, 0 }, { -28, 4, -0.5f }, 5, 80) + sat (2.5f, 35) +
             stereo (100, 0) + noLim);
    // The band splits move down to 100 and 1500 Hz, so that the three bands divide the range of a
    // bass and not that of a whole mix. The low part gets 3:1 and a little gain, the string noise
    // above 1500 Hz a little less.
    add ("Bass Bus Lock", buses, 1,
         eq (30, 80, 1.5f, 250, -2, 1.2f, 5000, -1) + glue (-20, 4, 10, 80, 2) +
             mb (100, 1500, { -20, 3, 0.5f }, { -22, 2.5f, 0 }, { -24, 2, -0.5f }, 10, 80) + sat (5, 40) +
             stereo (60, 200) + noLim);
    add ("Synth Bus Width", buses, 2,
         eq (60, 150, -1, 500, -1, 0.8f, 11000, 1.5f) + glue (-20, 2, 20, 150, 1) + noMb + sat (3, 35) +
             stereo (150, 150) + noLim);
    add ("Guitar Bus Bite", buses, 3,
         eq (80, 200, -1, 2500, 2, 1, 8000, -1) + glue (-20, 3, 15, 120, 1.5f) +
             mb (200, 4500, { -22, 2.5f, -0.5f }, { -20, 2, 0.5f }, { -25, 3, -0.5f }, 8, 100) + sat (5, 50) +
             stereo (110, 0) + noLim);
    add ("Keys Bus Smooth", buses, 4,
         eq (40, 150, -0.5f, 600, -1, 0.8f, 10000, 0.5f) + glue (-22, 1.8f, 30, 250, 0.8f) + noMb +
             sat (2, 35) + stereo (110, 0) + noLim);
    add ("FX Return Clean", buses, 5,
         eq (150, 300, -2, 500, -1.5f, 0.7f, 8000, -2) + off ({ "compOn", "mbOn", "satOn" }) +
             stereo (130, 200) + noLim);
    // Five modules are off and the limiter gain is 0, so the row changes only peaks above -1 dBTP.
    // off leaves limOn out because lim sets it to 1; naming it in both would put it into the row
    // twice.
    add ("Stem Safety", buses, 0,
         off ({ "eqOn", "compOn", "mbOn", "satOn", "stereoOn" }) + lim (0, -1, 100, -14));

    // One problem each, fixed gently.
    const char* repair = "TONE & REPAIR";
    // Only the cut of 2.5 dB at 300 Hz answers the name; the low gain is 0, so the 100 beside it
    // is a resting position. The light glue and the limiter are the same in several rows of this
    // group.
    add ("De-Mud", repair, 0,
         eq (25, 100, 0, 300, -2.5f, 1.2f, 10000, 0.5f) + glue (-20, 1.5f, 30, 200, 0.5f) + noMb + noSat +
             stereo (100, 0) + lim (3, -1, 120, -14));
    // The harsh range is treated in two ways: a fixed cut of 2 dB at 3500 Hz with a Q of 1.8, and
    // a high band above 4 kHz that works at 3.5:1 only when the top gets loud.
    add ("Tame Harsh Top", repair, 0,
         eq (25, 100, 0, 3500, -2, 1.8f, 9000, -1) + glue (-20, 1.6f, 30, 200, 0.5f) +
             mb (150, 4000, { -24, 1.4f, 0 }, { -24, 1.5f, 0 }, { -28, 3.5f, -0.5f }, 5, 100) + noSat +
             stereo (100, 0) + lim (3, -1, 120, -14));
    add ("Add Air", repair, 0,
         eq (20, 100, 0, 1000, 0, 0.7f, 12000, 3) + glue (-20, 1.5f, 30, 200, 0.5f) + noMb + noSat +
             stereo (105, 0) + lim (3, -1, 120, -14));
    add ("Warm It Up", repair, 0,
         eq (22, 150, 1.5f, 3000, -0.8f, 0.7f, 10000, -1) + glue (-20, 1.8f, 30, 200, 0.8f) + noMb +
             sat (5, 50) + stereo (100, 0) + lim (3.5f, -1, 120, -14));
    add ("Tighten Low End", repair, 1,
         eq (35, 60, 0.5f, 200, -1.5f, 1, 10000, 0) + glue (-18, 2, 30, 150, 1) +
             mb (120, 4000, { -22, 3.5f, 0 }, { -22, 1.5f, 0 }, { -24, 1.5f, 0 }, 10, 80) + noSat +
             stereo (100, 120) + lim (4, -1, 100, -12));
    // This row and the next two differ only in the stereo part: width 100 with mono below 160 Hz,
    // then 75 and 130, both with mono below 120 Hz. Everything else is off but a limiter with no
    // added gain, so the change in width can be judged on its own.
    add ("Mono The Bass", repair, 0,
         off ({ "eqOn", "compOn", "mbOn", "satOn" }) + stereo (100, 160) + lim (0, -1, 100, -14));
    add ("Narrow A Wide Mix", repair, 0,
         off ({ "eqOn", "compOn", "mbOn", "satOn" }) + stereo (75, 120) + lim (0, -1, 100, -14));
    add ("Open Up A Narrow Mix", repair, 0,
         off ({ "eqOn", "compOn", "mbOn", "satOn" }) + stereo (130, 120) + lim (0, -1, 100, -14));
    add ("Bright And Present", repair, 2,
         eq (25, 100, 0, 3000, 2, 0.8f, 11000, 2.5f) + glue (-18, 2, 20, 150, 1) + noMb + sat (3, 40) +
             stereo (110, 0) + lim (5, -1, 100, -11));
    add ("Dark And Smooth", repair, 5,
         eq (22, 100, 1, 3500, -1.5f, 0.7f, 8000, -2.5f) + glue (-22, 1.8f, 40, 300, 0.8f) + noMb +
             sat (3.5f, 50) + stereo (110, 0) + lim (3.5f, -1, 200, -13));

    // Single tools and checks.
    const char* utility = "UTILITY";
    // The same parts as the stem row above, but with a limiter gain of 4 in place of 0, so this
    // one does raise the loudness.
    add ("Limiter Only", utility, 0,
         off ({ "eqOn", "compOn", "mbOn", "satOn", "stereoOn" }) + lim (4, -1, 100, -14));
    // Switches only, no other value: the row carries no loudness target, so it does not say what
    // the meter should be compared with.
    add ("Loudness Meter Only", utility, 0, offAll);
    add ("Glue Only", utility, 0,
         off ({ "eqOn", "mbOn", "satOn", "stereoOn", "limOn" }) + glue (-18, 2, 30, 200, 1));
    // Turns the EQ on with all three gains at 0, a neutral start for setting it by hand. The six
    // switches are still complete, five from off and eqOn from the builder.
    add ("EQ Only", utility, 0,
         off ({ "compOn", "mbOn", "satOn", "stereoOn", "limOn" }) + eq (20, 100, 0, 1000, 0, 0.7f, 10000, 0));
    // The limiter is off too, so the level heard in mono is that of the plain fold-down and not a
    // limited one.
    add ("Mono Check", utility, 0, off ({ "eqOn", "compOn", "mbOn", "satOn", "limOn" }) + stereo (0, 0));
    add ("Safe Ceiling -2 dBTP", utility, 0,
         off ({ "eqOn", "compOn", "mbOn", "satOn", "stereoOn" }) + lim (2, -2, 120, -14));
    // The one change to the sound is the input gain of -6 dB, since the modules are all off. It
    // works because the input gain belongs to no module and has no switch of its own.
    add ("Gain Stage -6 dB", utility, 0, PairList{ { "inputGain", -6.0f } } + offAll);
    add ("Reference Level -14", utility, 0,
         off ({ "eqOn", "compOn", "mbOn", "satOn", "stereoOn" }) + lim (3, -1, 150, -14));

    // The house signatures.
    const char* house = "QUOR DAVAZ";
    // This last group mixes quite different sounds, so its genre numbers change between 5, 2 and
    // 1. Here the slow glue, with a release of 400, and a width of 145 above 100 Hz make a wide,
    // calm master at -14.
    add ("After QUOR KITE", house, 5,
         eq (22, 110, 1, 350, -1, 0.7f, 13000, 2) + glue (-24, 1.6f, 50, 400, 0.5f) +
             mb (150, 5000, { -23, 1.6f, 0.3f }, { -24, 1.4f, 0 }, { -26, 1.6f, 0.5f }, 40, 400) +
             sat (3, 45) + stereo (145, 100) + lim (3, -1, 250, -14));
    add ("QUOR Tessel Bus", house, 2,
         eq (30, 70, 1.5f, 350, -1, 0.8f, 11000, 1.5f) + glue (-18, 2.5f, 15, 100, 1) +
             mb (130, 4500, { -18, 3, 0.5f }, { -20, 2, 0 }, { -22, 2, 0.5f }, 10, 100) + sat (4, 55) +
             stereo (115, 140) + lim (8, -1, 70, -8));
    add ("VARN Pad Master", house, 5,
         eq (30, 120, 0.5f, 600, -1, 0.7f, 13000, 1.5f) + glue (-24, 1.5f, 60, 500, 0.5f) +
             mb (160, 5000, { -24, 1.5f, 0 }, { -25, 1.4f, 0 }, { -27, 1.8f, 0.3f }, 50, 500) +
             sat (2.5f, 45) + stereo (150, 120) + lim (2.5f, -1, 300, -15));
    // Weight and clarity are set against each other: the low shelf adds 3.5 dB at 70 Hz, while a
    // cut of 2 dB at 250 Hz with a Q of 1.2 clears the range just above, so the added bass does
    // not turn muddy. Mono up to 180 Hz covers most of that area.
    add ("VARN Bass Weight", house, 1,
         eq (25, 70, 3.5f, 250, -2, 1.2f, 9000, 0.5f) + glue (-18, 2.2f, 30, 150, 1) +
             mb (110, 3800, { -16, 3.5f, 1 }, { -22, 2, 0 }, { -24, 2, 0.3f }, 15, 130) + sat (5, 55) +
             stereo (112, 180) + lim (8, -1, 70, -8));
    add ("Halo Veil Night", house, 5,
         eq (25, 120, 1, 2500, -1.2f, 0.7f, 14000, 1.5f) + glue (-23, 1.6f, 50, 350, 0.5f) +
             mb (150, 5000, { -23, 1.6f, 0.3f }, { -24, 1.5f, -0.3f }, { -26, 1.6f, 0.3f }, 40, 350) +
             sat (3.5f, 45) + stereo (140, 100) + lim (3.5f, -1, 250, -14));
    add ("Drover Quor", house, 2,
         eq (30, 75, 1.5f, 450, -1, 0.8f, 11500, 1.8f) + glue (-17, 2.8f, 15, 90, 1.2f) +
             mb (130, 4800, { -17, 3, 0.5f }, { -20, 2, 0 }, { -22, 2.2f, 0.5f }, 10, 90) + sat (5, 55) +
             stereo (125, 140) + lim (8.5f, -1, 60, -8));
    add ("Pellory Glue", house, 5,
         eq (25, 100, 0.8f, 400, -0.8f, 0.7f, 12000, 1) + glue (-24, 2, 50, 400, 1.5f) +
             mb (150, 4500, { -22, 1.6f, 0 }, { -23, 1.5f, 0 }, { -25, 1.6f, 0.3f }, 40, 400) +
             sat (2.5f, 45) + stereo (125, 100) + lim (3.5f, -1, 250, -14));
    // The crunch is a drive of 11 at a mix of 70. Glue follows the idea with 4:1 and an attack of
    // 5, and the gain of 1.5 dB at 1500 Hz puts the added edge where it is easily heard.
    add ("Cutter Crunch", house, 1,
         eq (30, 70, 2, 1500, 1.5f, 0.9f, 9000, 0.5f) + glue (-16, 4, 5, 80, 2) +
             mb (120, 4000, { -17, 3, 0.5f }, { -18, 2.5f, 0.5f }, { -22, 2.5f, 0 }, 8, 80) + sat (11, 70) +
             stereo (108, 150) + lim (9.5f, -1, 55, -7.5f));
}

// Gives each module its own set of starting points. A row holds pairs of its own module only, so
// it says nothing about the other five. Nothing checks that the Module argument and the builder
// agree: EQ together with glue (...) would compile, so they have to be kept in step by hand.
void addTemplates (std::vector<ModuleTemplate>& list)
{
    auto add = [&list] (const char* name, Module module, PairList params) {
        list.push_back ({ juce::String (name), module, std::move (params) });
    };

    // The EQ is on with all gains at 0, and the frequencies are resting positions. EQ Off, at the
    // end of the group, writes only the switch and so gives no values for the curve.
    add ("Flat", EQ, eq (20, 100, 0, 1000, 0, 0.7f, 10000, 0));
    add ("Rumble Cut 30 Hz", EQ, eq (30, 100, 0, 1000, 0, 0.7f, 10000, 0));
    add ("Sub Lift", EQ, eq (20, 60, 2.5f, 1000, 0, 0.7f, 10000, 0));
    add ("Warmth", EQ, eq (20, 200, 1.5f, 3000, -0.5f, 0.7f, 10000, -1));
    add ("De-Mud 300 Hz", EQ, eq (25, 100, 0, 300, -2.5f, 1.2f, 10000, 0));
    add ("Box Cut 500 Hz", EQ, eq (25, 100, 0, 500, -2, 1.5f, 10000, 0));
    add ("Nasal Cut 1 kHz", EQ, eq (25, 100, 0, 1000, -2, 1.8f, 10000, 0));
    add ("Vocal Presence", EQ, eq (25, 100, 0, 3000, 2, 1, 10000, 0.5f));
    add ("Harshness Tamer", EQ, eq (20, 100, 0, 3500, -2, 1.8f, 10000, -0.5f));
    add ("Air Lift", EQ, eq (20, 100, 0, 1000, 0, 0.7f, 12000, 3));
    add ("Smile Curve", EQ, eq (25, 100, 2, 800, -1.5f, 0.5f, 10000, 2));
    // Two broad shelves, 1 dB up from 300 Hz downwards and 2 dB down from 5 kHz upwards, lean the
    // whole spectrum; the mid gain is 0. The next row uses the same corner frequencies with both
    // signs reversed.
    add ("Dark Tilt", EQ, eq (20, 300, 1, 1000, 0, 0.7f, 5000, -2));
    add ("Bright Tilt", EQ, eq (20, 300, -1, 1000, 0, 0.7f, 5000, 2));
    add ("Worn Band", EQ, eq (120, 200, -1, 1200, 1.5f, 0.6f, 6000, -5));
    add ("EQ Off", EQ, off ({ "eqOn" }));

    // In this group a ratio in the name is the second argument of glue, so the two have to be
    // changed together. Low ratios go with slow times here, 1.3 with attack 50 and release 300.
    add ("Transparent 1.3:1", GLUE, glue (-20, 1.3f, 50, 300, 0.5f));
    add ("Gentle 1.5:1", GLUE, glue (-20, 1.5f, 30, 250, 0.5f));
    add ("Bus 2:1", GLUE, glue (-18, 2, 30, 150, 1));
    add ("Punch 4:1", GLUE, glue (-18, 4, 30, 100, 2));
    add ("Fast 4:1", GLUE, glue (-20, 4, 1, 60, 2));
    add ("Slow Glue", GLUE, glue (-22, 2, 80, 600, 1));
    // The low threshold of -26 at 6:1 takes a lot of level and the release of 50 gives it back
    // quickly, which is heard as pumping. The makeup of 4 restores the average level.
    add ("Pumping 6:1", GLUE, glue (-26, 6, 5, 50, 4));
    add ("Acoustic Ride", GLUE, glue (-24, 1.5f, 60, 400, 0.5f));
    add ("Heavy 8:1", GLUE, glue (-24, 8, 3, 80, 5));
    add ("Glue Off", GLUE, off ({ "compOn" }));

    add ("Gentle 3-Band", MULTIBAND,
         mb (150, 4000, { -22, 1.6f, 0 }, { -22, 1.5f, 0 }, { -24, 1.6f, 0 }, 25, 180));
    // Only the low band works hard, at 4:1 from -24; the other two stay at 1.5:1 so that they move
    // little. Its gain of 0.5 gives back a part of what the ratio takes.
    add ("Lock The Low End", MULTIBAND,
         mb (120, 4000, { -24, 4, 0.5f }, { -22, 1.5f, 0 }, { -24, 1.5f, 0 }, 10, 100));
    add ("Control The Mids", MULTIBAND,
         mb (200, 3500, { -24, 1.5f, 0 }, { -24, 3, 0 }, { -24, 1.5f, 0 }, 15, 120));
    // The band above 5 kHz does the work, at 4:1 from -28 with the short times 3 and 60, so it
    // drops for an s and is back soon after. The times are shared by all bands, which is why the
    // other two are kept at only 1.2:1.
    add ("De-Ess The Top", MULTIBAND,
         mb (150, 5000, { -24, 1.2f, 0 }, { -24, 1.2f, 0 }, { -28, 4, -0.5f }, 3, 60));
    add ("Smooth Highs", MULTIBAND,
         mb (150, 6000, { -24, 1.3f, 0 }, { -24, 1.3f, 0 }, { -26, 2.5f, -1 }, 10, 150));
    add ("Loud Gloss", MULTIBAND,
         mb (140, 5000, { -18, 2.5f, 0.5f }, { -20, 2, 0.3f }, { -22, 2.5f, 1 }, 10, 100));
    add ("Iron Density", MULTIBAND,
         mb (200, 3500, { -19, 2.8f, 0.3f }, { -21, 2.2f, 0.8f }, { -25, 3, -0.5f }, 12, 110));
    // The high band adds 1.5 of gain but compresses at 1.5:1 from -20, so quiet treble is lifted
    // by the full amount and loud treble by less.
    add ("Dynamic Bright", MULTIBAND,
         mb (150, 5000, { -24, 1.5f, 0 }, { -24, 1.5f, 0 }, { -20, 1.5f, 1.5f }, 20, 150));
    // The lower split at 80 Hz leaves only the sub in the 4:1 band.
    add ("Sub Control", MULTIBAND, mb (80, 4000, { -26, 4, 0 }, { -20, 1.2f, 0 }, { -20, 1.2f, 0 }, 15, 150));
    add ("Slow Drift", MULTIBAND,
         mb (150, 5000, { -24, 1.5f, 0 }, { -25, 1.4f, 0 }, { -26, 1.5f, 0.3f }, 50, 500));
    add ("Multiband Off", MULTIBAND, off ({ "mbOn" }));

    // On but neutral, with width 100 and bass mono off; Stereo Off at the end of the group writes
    // the switch alone.
    add ("Natural", STEREO, stereo (100, 0));
    add ("Mono Bass 100 Hz", STEREO, stereo (100, 100));
    add ("Mono Bass 150 Hz", STEREO, stereo (100, 150));
    add ("Night Safe", STEREO, stereo (105, 200));
    add ("Wide 120 %", STEREO, stereo (120, 100));
    add ("Wider 140 %", STEREO, stereo (140, 120));
    add ("Huge 170 %", STEREO, stereo (170, 150));
    add ("Narrow 80 %", STEREO, stereo (80, 0));
    add ("Mono", STEREO, stereo (0, 0));
    add ("Stereo Off", STEREO, off ({ "stereoOn" }));

    add ("Touch", SATURATE, sat (1.5f, 30));
    add ("Warm", SATURATE, sat (4, 50));
    add ("Tape", SATURATE, sat (6, 60));
    // More drive than Warm, 5 against 4, but with a smaller share of the saturated sound, 40
    // against 50. Drive and mix are separate choices, so the rows of this group do not simply rise
    // in both.
    add ("Console Drive", SATURATE, sat (5, 40));
    add ("Hot", SATURATE, sat (10, 75));
    add ("Crushed", SATURATE, sat (14, 90));
    add ("Saturate Off", SATURATE, off ({ "satOn" }));

    // Each row here that turns the limiter on also sets the loudness target, since lim writes
    // both. Picking this one therefore moves the target to -14 as well.
    add ("Transparent", LIMITER, lim (2, -1, 200, -14));
    add ("Streaming -14", LIMITER, lim (4, -1, 120, -14));
    add ("Apple -16", LIMITER, lim (2.5f, -1, 150, -16));
    add ("Loud -9", LIMITER, lim (7, -1, 80, -9));
    add ("Night -7", LIMITER, lim (10, -1, 50, -7));
    add ("Maximum -6", LIMITER, lim (12, -1, 40, -6));
    // The number in this name and in the next is the ceiling, the second argument, and not the
    // loudness: this row aims at -9 LUFS under a ceiling of -0.3 dBTP.
    add ("CD -0.3 dBTP", LIMITER, lim (6, -0.3f, 90, -9));
    add ("Safe -2 dBTP", LIMITER, lim (3, -2, 120, -14));
    // A gain of 0 with a target of -23: the limiter guards the ceiling and adds no loudness.
    add ("Broadcast -23", LIMITER, lim (0, -1, 200, -23));
    add ("Fast Release", LIMITER, lim (5, -1, 30, -12));
    add ("Slow Release", LIMITER, lim (3, -1, 300, -14));
    add ("Limiter Off", LIMITER, off ({ "limOn" }));
}
} // namespace

const std::vector<FactoryPreset>& getFactoryPresets()
{
    // The lambda runs once, at the first call, and C++ makes any other thread that arrives
    // meanwhile wait for it. The list is const afterwards, so references and indexes taken from it
    // stay valid.
    static const std::vector<FactoryPreset> presets = []
    {
        std::vector<FactoryPreset> list;
        addFactory (list);
        return list;
    }();
    return presets;
}

const std::vector<ModuleTemplate>& getModuleTemplates()
{
    // Built apart from the factory presets, so asking for the templates does not build the longer
    // list.
    static const std::vector<ModuleTemplate> templates = []
    {
        std::vector<ModuleTemplate> list;
        addTemplates (list);
        return list;
    }();
    return templates;
}

// Groups parameters that go back to their defaults together. Each part has a short name, a line of
// explanation and the ids it covers; the default values are not here. No id is in two parts, so
// resetting one part leaves the others alone.
const std::vector<ResetPart>& getResetParts()
{
    // Most module parts take their ids from getModuleParams and so follow any setting added there.
    // The limiter's are written out because its module list includes targetLufs, which has its own
    // part; using that list would reset the target with the limiter. A new limiter setting
    // therefore has to be added here as well.
    static const std::vector<ResetPart> parts{
        { "INPUT", "INPUT: the input gain back to 0 dB", { "inputGain" } },
        { "EQ", "EQ: low cut, low, mid, high back to flat (and on)", getModuleParams (EQ) },
        { "GLUE", "GLUE: threshold, ratio, attack, release, makeup (and on)", getModuleParams (GLUE) },
        { "MULTIBAND", "MULTIBAND: the crossovers and the three bands (and on)",
          getModuleParams (MULTIBAND) },
        { "STEREO", "STEREO: width 100 %, bass mono off (and on)", getModuleParams (STEREO) },
        { "SATURATE", "SATURATE: drive and mix (and on)", getModuleParams (SATURATE) },
        { "LIMITER",
          "LIMITER: gain, ceiling, release (and on); the TARGET is its own tick",
          { "limOn", "limGain", "limCeiling", "limRelease" } },
        { "TARGET", "TARGET: the loudness you deliver at back to -14 LUFS", { "targetLufs" } },
        { "MONITOR", "MONITOR: BYPASS and LEVEL MATCH let go", { "bypass", "levelMatch" } },
    };
    return parts;
}

// Looks up the text for one parameter id, with letter case counting. An unknown id gives an empty
// string, so a parameter added without a text shows no help and causes no error.
juce::String getHelp (const juce::String& parameterId)
{
    // Covers every id in the module lists as well as the input gain, the two monitor switches and
    // the four pad parameters. If an id were entered twice, the map would keep the first text and
    // drop the second without notice.
    static const std::map<juce::String, juce::String> help{
        { "inputGain",
          "INPUT: the level into the chain, up or down. Set it so the meters move in the middle." },
        { "eqOn", "ON / OFF: the EQ is there or not; every setting stays." },
        { "lowCut",
          "LOW CUT: takes away everything under this (rumble nobody hears but the limiter feels)." },
        { "lowFreq", "LOW FREQ: where the LOW shelf starts." },
        { "lowGain", "LOW: the bottom of the mix, up or down. Double-click: flat." },
        { "midFreq", "MID FREQ: the centre of the MID band (300 Hz = mud, 1 kHz = honk, 3 kHz = presence)." },
        { "midGain", "MID: the band at MID FREQ, up or down." },
        { "midQ", "Q: how wide the MID band is (low = broad and gentle, high = narrow, to fix one thing)." },
        { "highFreq", "HIGH FREQ: where the HIGH shelf starts." },
        { "highGain", "HIGH: the top and the air, up or down." },
        { "compOn", "ON / OFF: GLUE is there or not; every setting stays." },
        { "compThresh", "THRESH: where GLUE starts to push down. Lower = more of the mix is held together." },
        { "compRatio", "RATIO: how hard GLUE pushes down past the threshold (2:1 = gentle, 10:1 = firm)." },
        { "compAttack",
          "ATTACK: how fast GLUE reacts. Slower lets the hits through, so the mix keeps its punch." },
        { "compRelease", "RELEASE: how fast GLUE lets go. Set it to breathe with the groove." },
        { "compMakeup", "MAKEUP: the level back up after GLUE." },
        { "mbOn", "ON / OFF: MULTIBAND is there or not; every setting stays." },
        { "xoLow", "X-OVER LOW: where the LOW band ends and the MID band starts." },
        { "xoHigh", "X-OVER HIGH: where the MID band ends and the HIGH band starts." },
        { "mbLowThresh",
          "LOW THRESH: where the low band starts to be held down (a boomy bass, a kick that jumps out)." },
        { "mbLowRatio", "LOW RATIO: how hard the low band is held down." },
        { "mbLowGain", "LOW GAIN: the low band's level after it is held." },
        { "mbMidThresh", "MID THRESH: where the middle starts to be held down (vocals, snares, guitars)." },
        { "mbMidRatio", "MID RATIO: how hard the middle is held down." },
        { "mbMidGain", "MID GAIN: the middle's level after it is held." },
        { "mbHighThresh", "HIGH THRESH: where the top starts to be held down (hi-hats, sibilance)." },
        { "mbHighRatio", "HIGH RATIO: how hard the top is held down." },
        { "mbHighGain", "HIGH GAIN: the top's level after it is held." },
        { "mbAttack", "ATTACK: how fast every band reacts." },
        { "mbRelease", "RELEASE: how fast every band lets go." },
        { "satOn", "ON / OFF: SATURATE is there or not; every setting stays." },
        { "satDrive", "DRIVE: how hard the mix goes into the saturation: warmth, then edge." },
        { "satMix", "MIX: the saturated sound against the clean one." },
        { "stereoOn", "ON / OFF: STEREO is there or not; every setting stays." },
        { "width", "WIDTH: narrower (left of 100 %) or wider (right). 0 % = mono." },
        { "bassMono", "BASS MONO: everything under this in mono, so the low end stays solid on a club system "
                      "(OFF at the left)." },
        { "limOn", "ON / OFF: the LIMITER is there or not; every setting stays." },
        { "limGain", "GAIN: how hard the mix goes into the limiter. More = louder (and, too far, flatter)." },
        { "limCeiling",
          "CEILING: the loudest the output may ever be, in true peak. -1 dBTP is safe for streaming." },
        { "limRelease", "RELEASE: how fast the limiter lets go. Faster = louder, slower = smoother." },
        { "targetLufs",
          "TARGET: the loudness you aim for (-14 LUFS is where the streaming services play it). "
          "MATCH TARGET gets you there." },
        { "bypass", "BYPASS: hear the mix without DAZURE, lined up in time (delay-compensated). Press again: "
                    "back." },
        { "levelMatch",
          "LEVEL MATCH: A / B and BYPASS at the same loudness, so you judge the sound, not the volume." },
        { "padX",
          "PAD X: the pad's dot, across. It moves the control the pad's X is set to (or blends the four "
          "corners)." },
        { "padY", "PAD Y: the pad's dot, up. It moves the control the pad's Y is set to (or blends the four "
                  "corners)." },
        { "padZ",
          "PAD Z: the pad's right-hand ring (scroll on the pad). It moves the control the pad's Z is set "
          "to." },
        { "padW",
          "PAD W: the pad's left-hand ring (Shift + scroll on the pad). It moves the control the pad's W "
          "is set to." },
    };
    // find leaves the map as it is; operator[] would add an entry for an unknown id and is not
    // available on a const map.
    const auto found = help.find (parameterId);
    return found != help.end() ? found->second : juce::String();
}
} // namespace quor::master
