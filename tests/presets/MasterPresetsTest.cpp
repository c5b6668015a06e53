/*
 * Pins the factory presets, module templates, module lists, reset parts and help texts to tables
 * written out here, so a changed name, value or order fails a test. Helpers find rows by name,
 * expand a short form into its IDs and switch values, and strip the switches from a row. The tests
 * lean on each other: the form test fixes which ID stands at each position, which lets the value
 * test compare bare numbers. Legality is judged by the parameter ranges of a real MasterProcessor.
 * An intended change to the data has to be repeated in these tables.
 */
#include "engine/MasterProcessor.h"
#include "presets/MasterPresets.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qm = quor::master;

namespace
{
// Each module's parameters, switch first, written out here independently of the library.
const std::map<juce::String, juce::StringArray>& moduleIds()
{
    // The map sorts its keys alphabetically, so callers look modules up by key and do not rely on
    // its order. The lists hold 9 + 6 + 14 + 3 + 3 + 5 = 40 IDs. Order inside a list matters:
    // entry 0 must be the switch, since expandForm gives it the value 1, and the rest is compared
    // position by position.
    static const std::map<juce::String, juce::StringArray> ids{
        { "eq",
          { "eqOn", "lowCut", "lowFreq", "lowGain", "midFreq", "midGain", "midQ", "highFreq", "highGain" } },
        { "glue", { "compOn", "compThresh", "compRatio", "compAttack", "compRelease", "compMakeup" } },
        { "mb",
          { "mbOn", "xoLow", "xoHigh", "mbLowThresh", "mbLowRatio", "mbLowGain", "mbMidThresh", "mbMidRatio",
            "mbMidGain", "mbHighThresh", "mbHighRatio", "mbHighGain", "mbAttack", "mbRelease" } },
        { "stereo", { "stereoOn", "width", "bassMono" } },
        { "sat", { "satOn", "satDrive", "satMix" } },
        { "lim", { "limOn", "limGain", "limCeiling", "limRelease", "targetLufs" } },
    };
    return ids;
}

std::vector<juce::String> idsOf (const qm::PairList& list)
{
    // Keeps pair order and repeats, so two equal results mean that index k names the same ID in
    // both lists.
    std::vector<juce::String> ids;
    for (const auto& p : list)
        ids.push_back (p.first);
    return ids;
}

// Returns the first match as a pointer into the library's own list, or null for an unknown name.
// The pointer stays usable because getFactoryPresets is tested to hand out the same list each
// time, and the first match is the only one because the names are tested to be distinct.
const qm::FactoryPreset* findPreset (const juce::String& name)
{
    for (const auto& row : qm::getFactoryPresets())
        if (row.name == name)
            return &row;
    return nullptr;
}

// Works as findPreset does, on the templates. "Flat" is both a preset and a template, with
// different contents, so the two lookups must not be swapped.
const qm::ModuleTemplate* findTemplate (const juce::String& name)
{
    for (const auto& row : qm::getModuleTemplates())
        if (row.name == name)
            return &row;
    return nullptr;
}

// Null means that the row does not name the ID, which is not the same as naming it with 0: the
// Flat preset has no "limOn", while the "Limiter Off" template sets it to 0. Only the first pair
// with the ID is seen; expectLegal rejects a second one.
const float* findValue (const qm::PairList& list, const juce::String& id)
{
    for (const auto& p : list)
        if (p.first == id)
            return &p.second;
    return nullptr;
}

// Every pair names a settable parameter once, with a value the parameter holds as it is.
void expectLegal (MasterProcessor& processor, const qm::PairList& list, const juce::String& where)
{
    // A failed ASSERT below returns from this helper only, not from the calling test. The caller's
    // loop goes on with its next row, and the rest of this row stays unchecked.
    std::set<juce::String> seen;
    for (const auto& [id, value] : list)
    {
        SCOPED_TRACE ((where + " / " + id).toStdString());
        EXPECT_TRUE (seen.insert (id).second) << "named twice";
        // These parameters exist in the processor, so the null check below would accept them; a
        // preset or template that names one has to be rejected by its ID.
        EXPECT_FALSE (id == "bypass" || id == "levelMatch" || id.startsWith ("pad"));
        auto* param = processor.apvts.getParameter (id);
        // getParameter gives null for an unknown ID, so a misspelt one has to stop here, before
        // its range is read.
        ASSERT_NE (param, nullptr);
        // The range is in the parameter's own units, such as Hz or dB, like the pair values, and
        // not in the normalised 0 to 1.
        const auto range = param->getNormalisableRange();
        EXPECT_GE (value, range.start);
        EXPECT_LE (value, range.end);
        // A switch has two legal values, both exact in a float, so it needs no tolerance. For the
        // rest, a value is on its step when snapping leaves it where it is. The tolerance grows
        // with the value as float rounding does: 0.0001 for values up to 1, but 0.4 at 4000.
        if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
            EXPECT_TRUE (value == 0.0f || value == 1.0f);
        else
            EXPECT_NEAR (range.snapToLegalValue (value), value, 1.0e-4f * juce::jmax (1.0f, std::abs (value)))
                << "off the parameter's step";
    }
    // Each crossover can be inside its own range and still be on the wrong side of the other, so
    // the pair is compared too. Rows without multiband settings name neither and skip this.
    const auto* lo = findValue (list, "xoLow");
    const auto* hi = findValue (list, "xoHigh");
    if (lo != nullptr && hi != nullptr)
    {
        EXPECT_LT (*lo, *hi) << where;
    }
}

// One expected preset. Its program number is not stored; it is the row's index in the table.
struct PresetRow
{
    const char* name;
    const char* category;
    // 0 to 5, numbered like the first six programs: 1 is Weight, 3 is Iron, 5 is Drift.
    int genre;
};

const std::vector<PresetRow>& expectedRows()
{
    // The index is the program number, so a row put in the middle shifts every later program. Rows
    // of one category have to stay together, as the order test counts categories in runs. Rows 0
    // to 5 are also the genre starting presets, and there index and genre are equal, which the
    // test of those rows uses.
    static const std::vector<PresetRow> rows{
        { "Flat", "TARGETS", 0 },
        { "Weight", "TARGETS", 1 },
        { "Lustre", "TARGETS", 2 },
        { "Iron", "TARGETS", 3 },
        { "Hall", "TARGETS", 4 },
        { "Drift", "TARGETS", 5 },
        { "Spotify -14", "STREAMING", 0 },
        { "Spotify Loud -11", "STREAMING", 2 },
        { "Apple Music -16", "STREAMING", 0 },
        { "YouTube -14", "STREAMING", 0 },
        { "Tidal -14", "STREAMING", 4 },
        { "Amazon Music -14", "STREAMING", 0 },
        { "Deezer -15", "STREAMING", 0 },
        { "SoundCloud Loud", "STREAMING", 1 },
        { "Bandcamp -12", "STREAMING", 0 },
        { "Podcast Voice -16", "STREAMING", 0 },
        { "Audiobook -18", "STREAMING", 0 },
        { "Broadcast EBU -23", "STREAMING", 0 },
        { "CD Master -9", "STREAMING", 3 },
        { "Sub Weight", "WEIGHT", 1 },
        { "Dust Swing", "WEIGHT", 1 },
        { "Slide Weight", "WEIGHT", 1 },
        { "Voice Air", "WEIGHT", 1 },
        { "Coast Bounce", "WEIGHT", 1 },
        { "Worn Beat Tape", "WEIGHT", 1 },
        { "Red Line", "WEIGHT", 1 },
        { "Silk", "WEIGHT", 1 },
        { "Grit Pressure", "WEIGHT", 1 },
        { "Cowbell Haze", "WEIGHT", 1 },
        { "Hearth Pump", "PULSE", 2 },
        { "Hearth Warmth", "PULSE", 2 },
        { "Machine Groove", "PULSE", 2 },
        { "Motorik Foundry", "PULSE", 2 },
        { "Sparse Space", "PULSE", 2 },
        { "Aurora Lift", "PULSE", 2 },
        { "Tremor Weight", "PULSE", 2 },
        { "Roller", "PULSE", 2 },
        { "Sparkle", "PULSE", 2 },
        { "Hard Kick", "PULSE", 2 },
        { "Halogen", "PULSE", 2 },
        { "Circuit Punch", "PULSE", 2 },
        { "Skip", "PULSE", 2 },
        { "Horizon Wide", "PULSE", 2 },
        { "Radio Shine", "LUSTRE", 2 },
        { "Voice Forward", "LUSTRE", 2 },
        { "Bare", "LUSTRE", 0 },
        { "Gloss", "LUSTRE", 2 },
        { "Velvet", "LUSTRE", 4 },
        { "Ballad Open", "LUSTRE", 4 },
        { "Mirror Ball", "LUSTRE", 2 },
        { "Bedroom Haze", "LUSTRE", 5 },
        { "Steel", "IRON", 3 },
        { "Tape Amps", "IRON", 3 },
        { "Anvil Wall", "IRON", 3 },
        { "Raw", "IRON", 3 },
        { "Thick Wool", "IRON", 3 },
        { "Long Swell", "IRON", 5 },
        { "Desert Fuzz", "IRON", 3 },
        { "Bright Bite", "IRON", 3 },
        { "Trio", "HALL", 4 },
        { "Voice & Strings", "HALL", 4 },
        { "Concert Hall", "HALL", 4 },
        { "Warm Room", "HALL", 4 },
        { "Late Night Nylon", "HALL", 4 },
        { "Piano Solo", "HALL", 4 },
        { "Brass Room", "HALL", 4 },
        { "Live Session", "HALL", 4 },
        { "Drone Bed", "DRIFT", 5 },
        { "Score Wide", "DRIFT", 5 },
        { "Trailer Impact", "DRIFT", 3 },
        { "Low Lounge", "DRIFT", 5 },
        { "Fog Bank", "DRIFT", 5 },
        { "Meditation Soft", "DRIFT", 5 },
        { "Game Menu Loop", "DRIFT", 5 },
        { "Space Station", "DRIFT", 5 },
        { "Cassette Warmth", "PATINA", 5 },
        { "Vinyl Cut", "PATINA", 4 },
        { "AM Radio", "PATINA", 0 },
        { "Sixties Mono", "PATINA", 3 },
        { "Seventies Velvet", "PATINA", 4 },
        { "Eighties Gloss", "PATINA", 2 },
        { "Nineties Dust", "PATINA", 1 },
        { "Worn VHS", "PATINA", 5 },
        { "Night Master -7", "AFTERHOURS", 2 },
        { "Mono Low End", "AFTERHOURS", 2 },
        { "Tool Loud", "AFTERHOURS", 2 },
        { "Warm-Up Set", "AFTERHOURS", 2 },
        { "Peak Time", "AFTERHOURS", 2 },
        { "Small Hours", "AFTERHOURS", 2 },
        { "Drum Bus Glue", "BUS & STEMS", 1 },
        { "Drum Bus Smash", "BUS & STEMS", 1 },
        { "Mix Bus Glue", "BUS & STEMS", 0 },
        { "Vocal Bus Polish", "BUS & STEMS", 0 },
        { "Bass Bus Lock", "BUS & STEMS", 1 },
        { "Synth Bus Width", "BUS & STEMS", 2 },
        { "Guitar Bus Bite", "BUS & STEMS", 3 },
        { "Keys Bus Smooth", "BUS & STEMS", 4 },
        { "FX Return Clean", "BUS & STEMS", 5 },
        { "Stem Safety", "BUS & STEMS", 0 },
        { "De-Mud", "TONE & REPAIR", 0 },
        { "Tame Harsh Top", "TONE & REPAIR", 0 },
        { "Add Air", "TONE & REPAIR", 0 },
        { "Warm It Up", "TONE & REPAIR", 0 },
        { "Tighten Low End", "TONE & REPAIR", 1 },
        { "Mono The Bass", "TONE & REPAIR", 0 },
        { "Narrow A Wide Mix", "TONE & REPAIR", 0 },
        { "Open Up A Narrow Mix", "TONE & REPAIR", 0 },
        { "Bright And Present", "TONE & REPAIR", 2 },
        { "Dark And Smooth", "TONE & REPAIR", 5 },
        { "Limiter Only", "UTILITY", 0 },
        { "Loudness Meter Only", "UTILITY", 0 },
        { "Glue Only", "UTILITY", 0 },
        { "EQ Only", "UTILITY", 0 },
        { "Mono Check", "UTILITY", 0 },
        { "Safe Ceiling -2 dBTP", "UTILITY", 0 },
        { "Gain Stage -6 dB", "UTILITY", 0 },
        { "Reference Level -14", "UTILITY", 0 },
        { "After QUOR KITE", "QUOR DAVAZ", 5 },
        { "QUOR Tessel Bus", "QUOR DAVAZ", 2 },
        { "VARN Pad Master", "QUOR DAVAZ", 5 },
        { "VARN Bass Weight", "QUOR DAVAZ", 1 },
        { "Halo Veil Night", "QUOR DAVAZ", 5 },
        { "Drover Quor", "QUOR DAVAZ", 2 },
        { "Pellory Glue", "QUOR DAVAZ", 5 },
        { "Cutter Crunch", "QUOR DAVAZ", 1 },
    };
    return rows;
}

// A form as its pieces: a module key sets the whole module (switch at 1), a switch ID alone is that
// switch at 0, "inputGain" is the input pair.
using Pieces = std::vector<juce::String>;

Pieces formOf (const juce::String& name)
{
    // The whole chain, 40 pairs. Saturation stands before stereo here, because that is the pair
    // order of the presets, while the Module enum numbers stereo 3 and saturation 4. The two
    // orders must not be mixed up when a form is added.
    static const Pieces full{ "eq", "glue", "mb", "sat", "stereo", "lim" };
    // A preset that is not listed counts as full. A misspelt key is therefore not reported as such
    // but shows up as a wrong pair count, since each form here is shorter than 40. Pieces stand in
    // pair order, which can differ between rows: "Glue Only" names five switches first and its
    // module last.
    static const std::map<juce::String, Pieces> special{
        { "Tidal -14", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Ballad Open", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Trio", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Warm Room", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Late Night Nylon", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Meditation Soft", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Drum Bus Glue", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Drum Bus Smash", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Warm It Up", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Bright And Present", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Dark And Smooth", { "eq", "glue", "mbOn", "sat", "stereo", "lim" } },
        { "Podcast Voice -16", { "eq", "glue", "mb", "satOn", "stereo", "lim" } },
        { "Audiobook -18", { "eq", "glue", "mb", "satOn", "stereo", "lim" } },
        { "Tame Harsh Top", { "eq", "glue", "mb", "satOn", "stereo", "lim" } },
        { "Tighten Low End", { "eq", "glue", "mb", "satOn", "stereo", "lim" } },
        { "Piano Solo", { "eq", "glue", "mbOn", "satOn", "stereo", "lim" } },
        { "De-Mud", { "eq", "glue", "mbOn", "satOn", "stereo", "lim" } },
        { "Add Air", { "eq", "glue", "mbOn", "satOn", "stereo", "lim" } },
        { "Broadcast EBU -23", { "inputGain", "eq", "glue", "mbOn", "satOn", "stereo", "lim" } },
        { "Vocal Bus Polish", { "eq", "glue", "mb", "sat", "stereo", "limOn" } },
        { "Bass Bus Lock", { "eq", "glue", "mb", "sat", "stereo", "limOn" } },
        { "Guitar Bus Bite", { "eq", "glue", "mb", "sat", "stereo", "limOn" } },
        { "Mix Bus Glue", { "eq", "glue", "mbOn", "sat", "stereo", "limOn" } },
        { "Synth Bus Width", { "eq", "glue", "mbOn", "sat", "stereo", "limOn" } },
        { "Keys Bus Smooth", { "eq", "glue", "mbOn", "sat", "stereo", "limOn" } },
        { "Concert Hall", { "eq", "compOn", "mbOn", "satOn", "stereo", "lim" } },
        { "FX Return Clean", { "eq", "compOn", "mbOn", "satOn", "stereo", "limOn" } },
        { "Mono The Bass", { "eqOn", "compOn", "mbOn", "satOn", "stereo", "lim" } },
        { "Narrow A Wide Mix", { "eqOn", "compOn", "mbOn", "satOn", "stereo", "lim" } },
        { "Open Up A Narrow Mix", { "eqOn", "compOn", "mbOn", "satOn", "stereo", "lim" } },
        { "Stem Safety", { "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "lim" } },
        { "Limiter Only", { "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "lim" } },
        { "Safe Ceiling -2 dBTP", { "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "lim" } },
        { "Reference Level -14", { "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "lim" } },
        { "Glue Only", { "eqOn", "mbOn", "satOn", "stereoOn", "limOn", "glue" } },
        { "EQ Only", { "compOn", "mbOn", "satOn", "stereoOn", "limOn", "eq" } },
        { "Mono Check", { "eqOn", "compOn", "mbOn", "satOn", "limOn", "stereo" } },
        { "Loudness Meter Only", { "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "limOn" } },
        { "Gain Stage -6 dB", { "inputGain", "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "limOn" } },
    };
    const auto found = special.find (name);
    return found != special.end() ? found->second : full;
}

// The (ID, switch value) a form yields; the value is -1 where the pair is not a module switch.
std::vector<std::pair<juce::String, float>> expandForm (const Pieces& pieces)
{
    std::vector<std::pair<juce::String, float>> out;
    for (const auto& piece : pieces)
    {
        // A piece is first tried as a module key. { "stereo", "limOn" } gives stereoOn 1, width
        // -1, bassMono -1, limOn 0. A misspelt module key falls to the else branch as an ID with
        // value 0 and then fails the comparison with the row.
        const auto module = moduleIds().find (piece);
        if (module != moduleIds().end())
        {
            // The -1 marks a setting whose value the form leaves open. Real settings can be
            // negative too, so a caller must test for the mark and not compare it with the row.
            for (int i = 0; i < module->second.size(); ++i)
                out.emplace_back (module->second[i], i == 0 ? 1.0f : -1.0f);
        }
        else
        {
            out.emplace_back (piece, piece == "inputGain" ? -1.0f : 0.0f);
        }
    }
    return out;
}

// The non-switch values of a row, in pair order.
std::vector<float> settingValues (const qm::PairList& list)
{
    // The same six switches that open the lists in moduleIds. A new module has to be added in both
    // places, or its switch would count as a setting and shift the values after it.
    static const std::set<juce::String> switches{ "eqOn", "compOn", "mbOn", "satOn", "stereoOn", "limOn" };
    // "Mono Check" has eight pairs, six of them switches, and leaves { 0, 0 } for width and
    // bassMono.
    std::vector<float> values;
    for (const auto& [id, value] : list)
        if (switches.count (id) == 0)
            values.push_back (value);
    return values;
}
} // namespace

TEST (MasterPresetsModules, ListsLabelsAndCoverage)
{
    // The index m is cast to the enum in the loop, so both arrays must stand in enum order. That
    // ties the parameter list, the label function and the label array to the same module number.
    const char* keys[6] = { "eq", "glue", "mb", "stereo", "sat", "lim" };
    const char* labels[6] = { "EQ", "GLUE", "MULTIBAND", "STEREO", "SATURATE", "LIMITER" };
    std::set<juce::String> inModules;
    for (int m = 0; m < 6; ++m)
    {
        const auto module = (qm::Module) m;
        EXPECT_EQ (qm::getModuleParams (module), moduleIds().at (keys[m])) << labels[m];
        // Compares addresses, not contents: the list has to be one lasting object, so a caller may
        // keep a reference to it.
        EXPECT_EQ (&qm::getModuleParams (module), &qm::getModuleParams (module));
        EXPECT_STREQ (qm::moduleLabel (module), labels[m]);
        EXPECT_STREQ (qm::moduleLabels[m], labels[m]);
        // insert reports false for an ID that an earlier module already holds, so each parameter
        // belongs to one module.
        for (const auto& id : qm::getModuleParams (module))
            EXPECT_TRUE (inModules.insert (id).second) << id << " in two modules";
    }
    // One past the last module and one before the first must give an empty text and an empty list.
    // EXPECT_STREQ tells "" from a null pointer, so a null label would fail.
    EXPECT_STREQ (qm::moduleLabel ((qm::Module) 6), "");
    EXPECT_STREQ (qm::moduleLabel ((qm::Module) -1), "");
    EXPECT_TRUE (qm::getModuleParams ((qm::Module) 6).isEmpty());
    EXPECT_TRUE (qm::getModuleParams ((qm::Module) -1).isEmpty());

    // With the input gain and the two monitor switches, the lists hold every layout parameter.
    MasterProcessor processor;
    // The IDs come from a real processor, so a parameter added to the layout without a place in a
    // module fails here. The pad parameters are skipped by their prefix, which is why the count is
    // 43 and not the 47 of the help test.
    std::set<juce::String> layout;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (!ranged->getParameterID().startsWith ("pad"))
                layout.insert (ranged->getParameterID());
    EXPECT_EQ (layout.size(), 43u);
    EXPECT_EQ (inModules.size(), 40u);
    // The 40 module IDs and these three make up the 43. Comparing the sets as well as the sizes
    // catches a renamed ID, which would leave both counts as they are.
    auto all = inModules;
    all.insert ({ "inputGain", "bypass", "levelMatch" });
    EXPECT_EQ (all, layout);
}

TEST (FactoryPresets, NamesCategoriesAndGenresInProgramOrder)
{
    const auto& presets = qm::getFactoryPresets();
    EXPECT_EQ (&presets, &qm::getFactoryPresets());
    // ASSERT and not EXPECT, here and for the expected rows: the loop reads both lists by the same
    // index, so a shorter one has to end the test first.
    ASSERT_EQ (presets.size(), 125u);
    const auto& rows = expectedRows();
    ASSERT_EQ (rows.size(), 125u);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE ("program " + std::to_string (i));
        EXPECT_EQ (presets[i].name, rows[i].name);
        EXPECT_EQ (presets[i].category, rows[i].category);
        EXPECT_EQ (presets[i].genre, rows[i].genre);
    }

    // Each category is one run of rows, in menu order, with its count.
    const std::vector<std::pair<juce::String, int>> categories{
        { "TARGETS", 6 }, { "STREAMING", 13 }, { "WEIGHT", 10 },      { "PULSE", 14 },
        { "LUSTRE", 8 },  { "IRON", 8 },       { "HALL", 8 },         { "DRIFT", 8 },
        { "PATINA", 8 },  { "AFTERHOURS", 6 }, { "BUS & STEMS", 10 }, { "TONE & REPAIR", 10 },
        { "UTILITY", 8 }, { "QUOR DAVAZ", 8 },
    };
    std::vector<std::pair<juce::String, int>> runs;
    std::set<juce::String> names;
    for (const auto& row : presets)
    {
        // A run starts where the category differs from the row before, so a category split in two
        // gives two entries and fails even if its total is right. At row 6, TARGETS stands at 6
        // and STREAMING is added with 0, then counted to 1.
        if (runs.empty() || runs.back().first != row.category)
            runs.emplace_back (row.category, 0);
        ++runs.back().second;
        // Lookups by name stop at the first match, so a repeated name would hide the later row;
        // the set has to reach 125.
        names.insert (row.name);
        // Preset names are stricter than template names: a colon, a percent sign or a full stop,
        // as in "Bus 2:1", "Wide 120 %" or "CD -0.3 dBTP", would fail here.
        EXPECT_TRUE (
            row.name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -&"))
            << row.name;
    }
    EXPECT_EQ (runs, categories);
    EXPECT_EQ (names.size(), 125u);
}

TEST (FactoryPresets, TargetRowsAreTheGenreStartingPresets)
{
    using List = std::vector<std::pair<juce::String, float>>;
    // A short list of eight pairs that names no EQ parameter, no stereo parameter and, of the
    // limiter's, only the target. Order counts, since the lists are compared pair by pair.
    const List flat{ { "satDrive", 0 },       { "satMix", 0 },        { "compThresh", -10 },
                     { "compRatio", 1.5f },   { "mbLowThresh", -10 }, { "mbMidThresh", -10 },
                     { "mbHighThresh", -10 }, { "targetLufs", -14 } };
    // The five full lists share one order; Hall leaves out the multiband and switches it off.
    const juce::StringArray order{ "lowCut",      "lowFreq",      "lowGain",     "midFreq",     "midGain",
                                   "midQ",        "highFreq",     "highGain",    "compThresh",  "compRatio",
                                   "compAttack",  "compRelease",  "compMakeup",  "xoLow",       "xoHigh",
                                   "mbLowThresh", "mbLowRatio",   "mbLowGain",   "mbMidThresh", "mbMidRatio",
                                   "mbMidGain",   "mbHighThresh", "mbHighRatio", "mbHighGain",  "mbAttack",
                                   "mbRelease",   "satDrive",     "satMix",      "width",       "bassMono",
                                   "limGain",     "limCeiling",   "limRelease",  "targetLufs" };
    // values[g - 1] belongs to genre g, so the empty list keeps the place of genre 4, Hall. Each
    // filled list must hold 34 numbers, one for each ID in order, because the loop reads it by
    // that index. Weight, for example, starts with lowCut 25, lowFreq 80 and lowGain 2.
    const std::vector<std::vector<float>> values{
        { 25,   80,  2, 400, -1.5f, 1,    10000, 1.5f, -18, 2, 30, 150, 1,   120, 4000, -20, 3,
          0.5f, -22, 2, 0,   -24,   2.5f, 0.5f,  15,   120, 4, 60, 115, 150, 7,   -1,   80,  -8 },
        { 30,   90,  1.5f, 300, -1,  0.8f, 12000, 2.5f, -16, 2.5f, 10, 100, 1,   150, 5000, -18, 3,
          0.5f, -20, 2,    0,   -22, 2,    1,     10,   100, 5,    50, 130, 120, 8,   -1,   60,  -8 },
        { 35, 100, 1, 2500, 1,   0.8f, 9000,  -0.5f, -15, 3, 20, 120, 1,   200, 3500, -20, 2.5f,
          0,  -22, 2, 0.5f, -26, 3,    -0.5f, 15,    120, 6, 70, 105, 120, 6,   -1,   100, -9 },
        {},
        { 20, 120, 0.5f, 300, -1,  0.7f, 14000, 2,  -26, 1.5f, 80, 500, 0.5f, 150, 5000, -24, 1.5f,
          0,  -24, 1.5f, 0,   -26, 1.5f, 0.5f,  40, 400, 2,    50, 140, 100,  3,   -1,   300, -14 },
    };
    // 22 pairs in the order used above, with mbOn 0 where the 13 multiband settings would stand.
    const List hall{ { "lowCut", 20 },       { "lowFreq", 100 },   { "lowGain", 0.5f },
                     { "midFreq", 800 },     { "midGain", 0 },     { "midQ", 0.7f },
                     { "highFreq", 12000 },  { "highGain", 1 },    { "compThresh", -24 },
                     { "compRatio", 1.5f },  { "compAttack", 50 }, { "compRelease", 300 },
                     { "compMakeup", 0.5f }, { "mbOn", 0 },        { "satDrive", 1.5f },
                     { "satMix", 40 },       { "width", 100 },     { "bassMono", 0 },
                     { "limGain", 2 },       { "limCeiling", -1 }, { "limRelease", 200 },
                     { "targetLufs", -14 } };

    const auto& presets = qm::getFactoryPresets();
    ASSERT_GE (presets.size(), 6u);
    EXPECT_EQ (presets[0].params, flat);
    EXPECT_EQ (presets[4].params, hall);
    // Genres 0 and 4 are compared with their own lists above. With 4 in this loop, the empty list
    // would be read by index.
    for (int g : { 1, 2, 3, 5 })
    {
        List expected;
        for (int i = 0; i < order.size(); ++i)
            expected.emplace_back (order[i], values[(size_t) (g - 1)][(size_t) i]);
        EXPECT_EQ (presets[(size_t) g].params, expected) << presets[(size_t) g].name;
    }
}

TEST (FactoryPresets, EveryRowFollowsItsForm)
{
    const auto& presets = qm::getFactoryPresets();
    ASSERT_EQ (presets.size(), 125u);
    // The pair counts that the forms add up to: 40 for the whole chain, 27 with the multiband as a
    // lone switch (40 - 13), 38 with saturation as one (40 - 2), 25 with both, down to 6 for six
    // switches at 0. A form with a new count has to be entered here as well.
    const std::set<size_t> pairCounts{ 40, 38, 36, 27, 26, 25, 23, 20, 16, 14, 12, 11, 10, 8, 7, 6 };
    int inputRows = 0;
    // Starts after the six genre rows, which follow no form and are checked at the end of this
    // test.
    for (size_t i = 6; i < presets.size(); ++i)
    {
        const auto& row = presets[i];
        SCOPED_TRACE (row.name.toStdString());
        const auto form = expandForm (formOf (row.name));
        // The size comes first because the loop below reads both lists by the same index.
        ASSERT_EQ (row.params.size(), form.size());
        EXPECT_EQ (pairCounts.count (row.params.size()), 1u);
        for (size_t k = 0; k < form.size(); ++k)
        {
            EXPECT_EQ (row.params[k].first, form[k].first) << "pair " << k;
            // A form fixes switch values only. Settings carry the -1 mark and are skipped here;
            // whether their values fit the parameter is left to the legality test.
            if (form[k].second >= 0.0f)
            {
                EXPECT_EQ (row.params[k].second, form[k].second) << row.params[k].first;
            }
        }
        if (findValue (row.params, "inputGain") != nullptr)
            ++inputRows;
    }
    // The two are "Broadcast EBU -23" and "Gain Stage -6 dB", whose forms start with the input
    // piece.
    EXPECT_EQ (inputRows, 2);

    // The genre rows name no switch but Hall's multiband, and no input gain.
    for (size_t i = 0; i < 6; ++i)
        for (const auto& [id, value] : presets[i].params)
        {
            // All six switch IDs end in "On" and no setting does, so the suffix does the work of a
            // list. A new setting with that ending would be taken for a switch.
            EXPECT_FALSE (id.endsWith ("On") && !(i == 4 && id == "mbOn")) << presets[i].name << " " << id;
            EXPECT_NE (id, "inputGain");
        }
}

TEST (FactoryPresets, EveryValueIsALegalValueOfItsParameter)
{
    // One processor serves all rows, since only its parameter ranges are read and no value is set.
    MasterProcessor processor;
    std::set<juce::String> ids;
    for (const auto& row : qm::getFactoryPresets())
    {
        expectLegal (processor, row.params, row.name);
        for (const auto& p : row.params)
            ids.insert (p.first);
        EXPECT_GE (row.genre, 0);
        EXPECT_LE (row.genre, 5);
    }
    // The 40 module parameters and inputGain: each is named by at least one row. A count of 40
    // would mean that some parameter is left out by every preset.
    EXPECT_EQ (ids.size(), 41u);

    // No row is a copy of another.
    std::set<qm::PairList> distinct;
    // The set orders lists pair by pair, by ID and then by value, so one changed value makes a row
    // distinct. Name and category are not part of it, so the same settings under two names fail.
    for (const auto& row : qm::getFactoryPresets())
        EXPECT_TRUE (distinct.insert (row.params).second) << row.name << " repeats an earlier row";
}

TEST (FactoryPresets, ValuesSpelledOutAreExact)
{
    // Rows given in full: their setting values in pair order (input, EQ, GLUE, MULTIBAND, SATURATE,
    // STEREO, LIMITER); the form test checks the switches.
    const std::vector<std::pair<const char*, std::vector<float>>> full{
        { "Spotify -14",
          { 25, 90,  0.5f, 400, -0.5f, 0.8f, 11000, 1,  -18, 1.8f, 30, 200, 0.5f, 150, 4500, -22, 1.8f,
            0,  -22, 1.5f, 0,   -24,   1.8f, 0,     20, 150, 2,    40, 108, 100,  4,   -1,   120, -14 } },
        { "Podcast Voice -16",
          { 80, 150,   -1,  3000, 1.5f, 0.9f, 9000, 0.5f,  -24, 3,   10, 120, 2, 200,   5500, -26,
            2,  -0.5f, -24, 2,    0,    -28,  3,    -0.5f, 8,   100, 60, 300, 2, -1.5f, 100,  -16 } },
        { "Broadcast EBU -23",
          { -5, 30, 100, 0, 500, 0, 0.7f, 12000, 0.5f, -26, 1.5f, 40, 300, 0, 100, 0, 0, -1, 200, -23 } },
        { "Sub Weight",
          { 22,   60,  2.5f, 350, -1.5f, 1,    10000, 1.5f, -18, 2, 30, 150, 1,   110,  4000, -18, 3,
            0.8f, -22, 2,    0,   -24,   2.5f, 0.5f,  15,   120, 4, 60, 115, 160, 7.5f, -1,   80,  -8 } },
        { "Hard Kick",
          { 30,   70,  2,    2500, 1,   0.9f, 10000, 1, -15, 3.5f, 5,  60,  1.5f, 130, 4000, -15, 4,
            0.5f, -18, 2.5f, 0.3f, -20, 3,    0,     5, 60,  9,    75, 115, 150,  10,  -1,   40,  -6 } },
        { "Ballad Open", { 25,  100,  0.5f, 400, -0.5f, 0.7f, 12500, 1.5f, -22, 1.6f, 40,
                           250, 0.5f, 2,    40,  115,   90,   4,     -1,   150, -12 } },
        { "Steel",
          { 35, 100, 1, 2500, 1,   0.8f, 9500,  0.5f, -16, 3, 20, 120, 1,   180,  3800, -19, 2.5f,
            0,  -21, 2, 0.5f, -24, 3,    -0.3f, 15,   120, 6, 70, 108, 120, 6.5f, -1,   90,  -8.5f } },
        { "Concert Hall", { 18, 100, 0, 800, 0, 0.7f, 14000, 0.5f, 100, 0, 1, -1, 300, -18 } },
        { "Drone Bed",
          { 20, 120, 0.5f, 400, -1,  0.7f, 14000, 2,  -26, 1.4f, 80, 600, 0.5f, 150,  5000, -24, 1.4f,
            0,  -25, 1.3f, 0,   -27, 1.5f, 0.3f,  50, 500, 2,    50, 150, 80,   2.5f, -1,   350, -15 } },
        { "AM Radio", { 150, 300, -2, 1500, 3,   0.6f, 5000, -6, -24, 4,  10, 150, 3, 300, 3000, -24, 3,
                        -2,  -22, 3,  1,    -28, 4,    -3,   10, 150, 12, 90, 0,   0, 5,   -1,   100, -12 } },
        { "Tool Loud",
          { 32,   70,  1.5f, 400, -1,  0.8f, 10500, 1, -16, 3, 10, 70,  1.5f, 120, 4500, -15, 4,
            0.5f, -18, 2.5f, 0,   -20, 2.5f, 0.3f,  8, 70,  6, 65, 108, 200,  11,  -1,   40,  -6 } },
        { "Vocal Bus Polish",
          { 90,  200, -1, 3000, 1,    0.9f, 12000, 2, -22,   2.5f, 15, 150,  1.5f, 250, 6000,
            -24, 2,   0,  -22,  1.8f, 0,    -28,   4, -0.5f, 5,    80, 2.5f, 35,   100, 0 } },
        { "Stem Safety", { 0, -1, 100, -14 } },
        { "Tame Harsh Top",
          { 25,   100, 0,   3500, -2, 1.8f, 9000, -1,    -20, 1.6f, 30,  200, 0.5f, 150, 4000, -24,
            1.4f, 0,   -24, 1.5f, 0,  -28,  3.5f, -0.5f, 5,   100,  100, 0,   3,    -1,  120,  -14 } },
        { "Mono The Bass", { 100, 160, 0, -1, 100, -14 } },
        { "Limiter Only", { 4, -1, 100, -14 } },
        { "Loudness Meter Only", {} },
        { "Glue Only", { -18, 2, 30, 200, 1 } },
        { "EQ Only", { 20, 100, 0, 1000, 0, 0.7f, 10000, 0 } },
        { "Mono Check", { 0, 0 } },
        { "Safe Ceiling -2 dBTP", { 2, -2, 120, -14 } },
        { "Gain Stage -6 dB", { -6 } },
        { "Reference Level -14", { 3, -1, 150, -14 } },
        { "QUOR Tessel Bus",
          { 30,   70,  1.5f, 350, -1,  0.8f, 11000, 1.5f, -18, 2.5f, 15, 100, 1,   130, 4500, -18, 3,
            0.5f, -20, 2,    0,   -22, 2,    0.5f,  10,   100, 4,    55, 115, 140, 8,   -1,   70,  -8 } },
    };
    for (const auto& [name, values] : full)
    {
        const auto* row = findPreset (name);
        // Ends the whole test on a missing name, because row is read right after.
        ASSERT_NE (row, nullptr) << name;
        // Bare numbers are enough because the form test fixes the ID at each position. "Broadcast
        // EBU -23" gives input -5, eight EQ values from 30, five glue values from -26, width 100,
        // bassMono 0, then the limiter's 0, -1, 200 and -23. Floats are compared exactly, and a
        // missing or extra value fails too.
        EXPECT_EQ (settingValues (row->params), values) << name;
    }

    // The limiter of every streaming row: gain, ceiling, release, target.
    const std::vector<std::pair<const char*, std::array<float, 4>>> streaming{
        { "Spotify -14", { 4, -1, 120, -14 } },        { "Spotify Loud -11", { 6.5f, -1, 90, -11 } },
        { "Apple Music -16", { 2.5f, -1, 150, -16 } }, { "YouTube -14", { 4.5f, -1, 110, -14 } },
        { "Tidal -14", { 3.5f, -1, 160, -14 } },       { "Amazon Music -14", { 4, -2, 120, -14 } },
        { "Deezer -15", { 3.2f, -1, 130, -15 } },      { "SoundCloud Loud", { 8, -1, 70, -9 } },
        { "Bandcamp -12", { 5.5f, -1, 100, -12 } },    { "Podcast Voice -16", { 2, -1.5f, 100, -16 } },
        { "Audiobook -18", { 0.5f, -3, 120, -18 } },   { "Broadcast EBU -23", { 0, -1, 200, -23 } },
        { "CD Master -9", { 7, -0.3f, 80, -9 } },
    };
    // In the order of the four numbers above. "Spotify -14", "Podcast Voice -16" and "Broadcast
    // EBU -23" stand in both tables, so a change to their limiter has to be entered twice.
    const char* limIds[4] = { "limGain", "limCeiling", "limRelease", "targetLufs" };
    for (const auto& [name, values] : streaming)
    {
        const auto* row = findPreset (name);
        ASSERT_NE (row, nullptr) << name;
        // The table holds 13 names, the size of the category in the order test, so no streaming
        // row is left out.
        EXPECT_EQ (row->category, "STREAMING");
        for (int k = 0; k < 4; ++k)
        {
            const auto* v = findValue (row->params, limIds[k]);
            ASSERT_NE (v, nullptr) << name << " " << limIds[k];
            EXPECT_EQ (*v, values[(size_t) k]) << name << " " << limIds[k];
        }
    }

    // Amazon differs from Spotify only in its width and its ceiling.
    const auto* spotify = findPreset ("Spotify -14");
    const auto* amazon = findPreset ("Amazon Music -14");
    ASSERT_TRUE (spotify != nullptr && amazon != nullptr);
    // Both presets must name the same IDs in the same order before index k can be used on the two
    // at once.
    ASSERT_EQ (idsOf (spotify->params), idsOf (amazon->params));
    for (size_t k = 0; k < spotify->params.size(); ++k)
    {
        const auto& id = spotify->params[k].first;
        // Spotify has width 108 and ceiling -1. Amazon's own 106 and -2 are spelled out, and every
        // other pair, switches included, must be equal, so a change to a shared value has to be
        // made in both presets.
        if (id == "width")
            EXPECT_EQ (amazon->params[k].second, 106.0f);
        else if (id == "limCeiling")
            EXPECT_EQ (amazon->params[k].second, -2.0f);
        else
            EXPECT_EQ (amazon->params[k].second, spotify->params[k].second) << id;
    }

    // Numbers the names carry.
    const std::vector<std::tuple<const char*, const char*, float>> carried{
        { "Night Master -7", "targetLufs", -7 },
        { "Reference Level -14", "targetLufs", -14 },
        { "Safe Ceiling -2 dBTP", "limCeiling", -2 },
        { "Gain Stage -6 dB", "inputGain", -6 },
    };
    // Name and value have to change together. For "Night Master -7" this is the one exact check of
    // a setting; the other three are in the table of full rows too.
    for (const auto& [name, id, value] : carried)
    {
        const auto* row = findPreset (name);
        ASSERT_NE (row, nullptr) << name;
        const auto* v = findValue (row->params, id);
        ASSERT_NE (v, nullptr) << name;
        EXPECT_EQ (*v, value) << name;
    }
}

TEST (FactoryPresets, AreTheProcessorsPrograms)
{
    MasterProcessor processor;
    const auto& presets = qm::getFactoryPresets();
    ASSERT_EQ (processor.getNumPrograms(), 125);
    // Programs and presets are matched index for index, so reordering the presets changes what
    // each program number means to a host.
    for (int i = 0; i < 125; ++i)
        EXPECT_EQ (processor.getProgramName (i), presets[(size_t) i].name);
    // One before the first and one past the last must give an empty name, not the name of the
    // nearest program.
    EXPECT_EQ (processor.getProgramName (-1), juce::String());
    EXPECT_EQ (processor.getProgramName (125), juce::String());
}

TEST (ModuleTemplates, NamesModulesAndForms)
{
    // Grouped by module in enum order: EQ 0 to 14, GLUE 15 to 24, MULTIBAND 25 to 35, STEREO 36 to
    // 45, SATURATE 46 to 52, LIMITER 53 to 64. A template added to a group moves every later
    // index, so offRows has to be moved along.
    const std::vector<std::pair<const char*, qm::Module>> expected{
        { "Flat", qm::EQ },
        { "Rumble Cut 30 Hz", qm::EQ },
        { "Sub Lift", qm::EQ },
        { "Warmth", qm::EQ },
        { "De-Mud 300 Hz", qm::EQ },
        { "Box Cut 500 Hz", qm::EQ },
        { "Nasal Cut 1 kHz", qm::EQ },
        { "Vocal Presence", qm::EQ },
        { "Harshness Tamer", qm::EQ },
        { "Air Lift", qm::EQ },
        { "Smile Curve", qm::EQ },
        { "Dark Tilt", qm::EQ },
        { "Bright Tilt", qm::EQ },
        { "Worn Band", qm::EQ },
        { "EQ Off", qm::EQ },
        { "Transparent 1.3:1", qm::GLUE },
        { "Gentle 1.5:1", qm::GLUE },
        { "Bus 2:1", qm::GLUE },
        { "Punch 4:1", qm::GLUE },
        { "Fast 4:1", qm::GLUE },
        { "Slow Glue", qm::GLUE },
        { "Pumping 6:1", qm::GLUE },
        { "Acoustic Ride", qm::GLUE },
        { "Heavy 8:1", qm::GLUE },
        { "Glue Off", qm::GLUE },
        { "Gentle 3-Band", qm::MULTIBAND },
        { "Lock The Low End", qm::MULTIBAND },
        { "Control The Mids", qm::MULTIBAND },
        { "De-Ess The Top", qm::MULTIBAND },
        { "Smooth Highs", qm::MULTIBAND },
        { "Loud Gloss", qm::MULTIBAND },
        { "Iron Density", qm::MULTIBAND },
        { "Dynamic Bright", qm::MULTIBAND },
        { "Sub Control", qm::MULTIBAND },
        { "Slow Drift", qm::MULTIBAND },
        { "Multiband Off", qm::MULTIBAND },
        { "Natural", qm::STEREO },
        { "Mono Bass 100 Hz", qm::STEREO },
        { "Mono Bass 150 Hz", qm::STEREO },
        { "Night Safe", qm::STEREO },
        { "Wide 120 %", qm::STEREO },
        { "Wider 140 %", qm::STEREO },
        { "Huge 170 %", qm::STEREO },
        { "Narrow 80 %", qm::STEREO },
        { "Mono", qm::STEREO },
        { "Stereo Off", qm::STEREO },
        { "Touch", qm::SATURATE },
        { "Warm", qm::SATURATE },
        { "Tape", qm::SATURATE },
        { "Console Drive", qm::SATURATE },
        { "Hot", qm::SATURATE },
        { "Crushed", qm::SATURATE },
        { "Saturate Off", qm::SATURATE },
        { "Transparent", qm::LIMITER },
        { "Streaming -14", qm::LIMITER },
        { "Apple -16", qm::LIMITER },
        { "Loud -9", qm::LIMITER },
        { "Night -7", qm::LIMITER },
        { "Maximum -6", qm::LIMITER },
        { "CD -0.3 dBTP", qm::LIMITER },
        { "Safe -2 dBTP", qm::LIMITER },
        { "Broadcast -23", qm::LIMITER },
        { "Fast Release", qm::LIMITER },
        { "Slow Release", qm::LIMITER },
        { "Limiter Off", qm::LIMITER },
    };
    // The last row of each group, which turns its module off. It has a single pair, the switch at
    // 0, and names no setting.
    const std::set<size_t> offRows{ 14, 24, 35, 45, 52, 64 };

    const auto& templates = qm::getModuleTemplates();
    EXPECT_EQ (&templates, &qm::getModuleTemplates());
    ASSERT_EQ (templates.size(), 65u);
    MasterProcessor processor;
    std::set<qm::PairList> distinct;
    for (size_t i = 0; i < templates.size(); ++i)
    {
        const auto& row = templates[i];
        SCOPED_TRACE ("template " + std::to_string (i) + " " + row.name.toStdString());
        EXPECT_EQ (row.name, expected[i].first);
        EXPECT_EQ (row.module, expected[i].second);
        // ids[0] is the module's switch. The library's list can serve as the yardstick here
        // because the module test compares it with the table in moduleIds.
        const auto& ids = qm::getModuleParams (row.module);
        if (offRows.count (i) != 0)
        {
            ASSERT_EQ (row.params.size(), 1u);
            EXPECT_EQ (row.params[0].first, ids[0]);
            EXPECT_EQ (row.params[0].second, 0.0f);
        }
        else
        {
            // A template that turns its module on names all of the module's parameters, so none of
            // them is left at the value an earlier template gave it.
            ASSERT_EQ ((int) row.params.size(), ids.size());
            for (int k = 0; k < ids.size(); ++k)
                EXPECT_EQ (row.params[(size_t) k].first, ids[k]);
            EXPECT_EQ (row.params[0].second, 1.0f);
        }
        expectLegal (processor, row.params, row.name);
        // Modules share no ID, so templates of different modules cannot be equal; a failure means
        // two equal ones within a module.
        EXPECT_TRUE (distinct.insert (row.params).second) << "repeats an earlier template";
    }
}

TEST (ModuleTemplates, ValuesSpelledOutAreExact)
{
    using List = std::vector<std::pair<juce::String, float>>;
    // Unlike the table of full presets, these lists carry IDs and switches, so each can be
    // compared as a whole without the form check. They cover two complete templates for each
    // module and all six that turn a module off.
    const std::vector<std::pair<const char*, List>> telling{
        { "Flat",
          { { "eqOn", 1 },
            { "lowCut", 20 },
            { "lowFreq", 100 },
            { "lowGain", 0 },
            { "midFreq", 1000 },
            { "midGain", 0 },
            { "midQ", 0.7f },
            { "highFreq", 10000 },
            { "highGain", 0 } } },
        { "Worn Band",
          { { "eqOn", 1 },
            { "lowCut", 120 },
            { "lowFreq", 200 },
            { "lowGain", -1 },
            { "midFreq", 1200 },
            { "midGain", 1.5f },
            { "midQ", 0.6f },
            { "highFreq", 6000 },
            { "highGain", -5 } } },
        { "Bus 2:1",
          { { "compOn", 1 },
            { "compThresh", -18 },
            { "compRatio", 2 },
            { "compAttack", 30 },
            { "compRelease", 150 },
            { "compMakeup", 1 } } },
        { "Pumping 6:1",
          { { "compOn", 1 },
            { "compThresh", -26 },
            { "compRatio", 6 },
            { "compAttack", 5 },
            { "compRelease", 50 },
            { "compMakeup", 4 } } },
        { "Gentle 3-Band",
          { { "mbOn", 1 },
            { "xoLow", 150 },
            { "xoHigh", 4000 },
            { "mbLowThresh", -22 },
            { "mbLowRatio", 1.6f },
            { "mbLowGain", 0 },
            { "mbMidThresh", -22 },
            { "mbMidRatio", 1.5f },
            { "mbMidGain", 0 },
            { "mbHighThresh", -24 },
            { "mbHighRatio", 1.6f },
            { "mbHighGain", 0 },
            { "mbAttack", 25 },
            { "mbRelease", 180 } } },
        { "De-Ess The Top",
          { { "mbOn", 1 },
            { "xoLow", 150 },
            { "xoHigh", 5000 },
            { "mbLowThresh", -24 },
            { "mbLowRatio", 1.2f },
            { "mbLowGain", 0 },
            { "mbMidThresh", -24 },
            { "mbMidRatio", 1.2f },
            { "mbMidGain", 0 },
            { "mbHighThresh", -28 },
            { "mbHighRatio", 4 },
            { "mbHighGain", -0.5f },
            { "mbAttack", 3 },
            { "mbRelease", 60 } } },
        { "Natural", { { "stereoOn", 1 }, { "width", 100 }, { "bassMono", 0 } } },
        { "Mono", { { "stereoOn", 1 }, { "width", 0 }, { "bassMono", 0 } } },
        { "Touch", { { "satOn", 1 }, { "satDrive", 1.5f }, { "satMix", 30 } } },
        { "Crushed", { { "satOn", 1 }, { "satDrive", 14 }, { "satMix", 90 } } },
        { "Streaming -14",
          { { "limOn", 1 },
            { "limGain", 4 },
            { "limCeiling", -1 },
            { "limRelease", 120 },
            { "targetLufs", -14 } } },
        { "CD -0.3 dBTP",
          { { "limOn", 1 },
            { "limGain", 6 },
            { "limCeiling", -0.3f },
            { "limRelease", 90 },
            { "targetLufs", -9 } } },
        { "EQ Off", { { "eqOn", 0 } } },
        { "Glue Off", { { "compOn", 0 } } },
        { "Multiband Off", { { "mbOn", 0 } } },
        { "Stereo Off", { { "stereoOn", 0 } } },
        { "Saturate Off", { { "satOn", 0 } } },
        { "Limiter Off", { { "limOn", 0 } } },
    };
    for (const auto& [name, list] : telling)
    {
        const auto* row = findTemplate (name);
        ASSERT_NE (row, nullptr) << name;
        EXPECT_EQ (row->params, list) << name;
    }

    // Ties the number in a name to the parameter it speaks of: the 300 in "De-Mud 300 Hz" is
    // midFreq, and "1 kHz" stands for 1000. In the dBTP names it is the ceiling, while a negative
    // number without a unit is the loudness target.
    const std::vector<std::tuple<const char*, const char*, float>> carried{
        { "Rumble Cut 30 Hz", "lowCut", 30 },
        { "De-Mud 300 Hz", "midFreq", 300 },
        { "Box Cut 500 Hz", "midFreq", 500 },
        { "Nasal Cut 1 kHz", "midFreq", 1000 },
        { "Transparent 1.3:1", "compRatio", 1.3f },
        { "Gentle 1.5:1", "compRatio", 1.5f },
        { "Bus 2:1", "compRatio", 2 },
        { "Punch 4:1", "compRatio", 4 },
        { "Fast 4:1", "compRatio", 4 },
        { "Pumping 6:1", "compRatio", 6 },
        { "Heavy 8:1", "compRatio", 8 },
        { "Mono Bass 100 Hz", "bassMono", 100 },
        { "Mono Bass 150 Hz", "bassMono", 150 },
        { "Wide 120 %", "width", 120 },
        { "Wider 140 %", "width", 140 },
        { "Huge 170 %", "width", 170 },
        { "Narrow 80 %", "width", 80 },
        { "CD -0.3 dBTP", "limCeiling", -0.3f },
        { "Safe -2 dBTP", "limCeiling", -2 },
        { "Streaming -14", "targetLufs", -14 },
        { "Apple -16", "targetLufs", -16 },
        { "Loud -9", "targetLufs", -9 },
        { "Night -7", "targetLufs", -7 },
        { "Maximum -6", "targetLufs", -6 },
        { "Broadcast -23", "targetLufs", -23 },
    };
    for (const auto& [name, id, value] : carried)
    {
        const auto* row = findTemplate (name);
        ASSERT_NE (row, nullptr) << name;
        const auto* v = findValue (row->params, id);
        // findValue gives null if the template leaves the ID out, so the value may be read only
        // after this check.
        ASSERT_NE (v, nullptr) << name;
        EXPECT_EQ (*v, value) << name;
    }
}

TEST (ResetParts, RowsTextsAndCoverage)
{
    // The order is fixed, since the parameter lists below are checked by index: input gain first,
    // the six modules at 1 to 6 in enum order, then target and monitor.
    const std::vector<std::pair<const char*, const char*>> expected{
        { "INPUT", "INPUT: the input gain back to 0 dB" },
        { "EQ", "EQ: low cut, low, mid, high back to flat (and on)" },
        { "GLUE", "GLUE: threshold, ratio, attack, release, makeup (and on)" },
        { "MULTIBAND", "MULTIBAND: the crossovers and the three bands (and on)" },
        { "STEREO", "STEREO: width 100 %, bass mono off (and on)" },
        { "SATURATE", "SATURATE: drive and mix (and on)" },
        { "LIMITER", "LIMITER: gain, ceiling, release (and on); the TARGET is its own tick" },
        { "TARGET", "TARGET: the loudness you deliver at back to -14 LUFS" },
        { "MONITOR", "MONITOR: BYPASS and LEVEL MATCH let go" },
    };
    const auto& parts = qm::getResetParts();
    EXPECT_EQ (&parts, &qm::getResetParts());
    ASSERT_EQ (parts.size(), expected.size());
    for (size_t i = 0; i < parts.size(); ++i)
    {
        EXPECT_STREQ (parts[i].label, expected[i].first);
        EXPECT_STREQ (parts[i].text, expected[i].second);
    }
    EXPECT_EQ (parts[0].params, juce::StringArray ("inputGain"));
    EXPECT_EQ (parts[1].params, moduleIds().at ("eq"));
    EXPECT_EQ (parts[2].params, moduleIds().at ("glue"));
    EXPECT_EQ (parts[3].params, moduleIds().at ("mb"));
    EXPECT_EQ (parts[4].params, moduleIds().at ("stereo"));
    EXPECT_EQ (parts[5].params, moduleIds().at ("sat"));
    // One ID short of the "lim" list in moduleIds: targetLufs belongs to the module but is reset
    // by the next row alone, as the LIMITER text says. The module's list therefore cannot be used
    // here.
    EXPECT_EQ (parts[6].params, juce::StringArray ("limOn", "limGain", "limCeiling", "limRelease"));
    EXPECT_EQ (parts[7].params, juce::StringArray ("targetLufs"));
    EXPECT_EQ (parts[8].params, juce::StringArray ("bypass", "levelMatch"));

    // Together the rows name every layout parameter exactly once.
    MasterProcessor processor;
    // A multiset keeps repeats. In a plain set an ID named by two rows would collapse into one and
    // the comparison would still pass. The rows add up to 1 + 9 + 6 + 14 + 3 + 3 + 4 + 1 + 2 = 43.
    std::multiset<juce::String> named;
    for (const auto& part : parts)
        for (const auto& id : part.params)
            named.insert (id);
    std::multiset<juce::String> layout;
    // The pad parameters belong to no reset row, so they are skipped by prefix as in the module
    // test.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (!ranged->getParameterID().startsWith ("pad"))
                layout.insert (ranged->getParameterID());
    EXPECT_EQ (named, layout);
}

TEST (HelpTexts, EveryParameterHasItsOwnText)
{
    // One entry for each of the 47 parameters. Long texts are split into adjacent literals, which
    // the compiler joins without adding anything, so the space at a break has to be inside one of
    // the pieces.
    const std::vector<std::pair<const char*, const char*>> expected{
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
        { "bassMono",
          "BASS MONO: everything under this in mono, so the low end stays solid on a club system (OFF "
          "at the left)." },
        { "limOn", "ON / OFF: the LIMITER is there or not; every setting stays." },
        { "limGain", "GAIN: how hard the mix goes into the limiter. More = louder (and, too far, flatter)." },
        { "limCeiling",
          "CEILING: the loudest the output may ever be, in true peak. -1 dBTP is safe for streaming." },
        { "limRelease", "RELEASE: how fast the limiter lets go. Faster = louder, slower = smoother." },
        { "targetLufs",
          "TARGET: the loudness you aim for (-14 LUFS is where the streaming services play it). MATCH "
          "TARGET gets you there." },
        { "bypass",
          "BYPASS: hear the mix without DAZURE, lined up in time (delay-compensated). Press again: back." },
        { "levelMatch",
          "LEVEL MATCH: A / B and BYPASS at the same loudness, so you judge the sound, not the volume." },
        { "padX",
          "PAD X: the pad's dot, across. It moves the control the pad's X is set to (or blends the four "
          "corners)." },
        { "padY", "PAD Y: the pad's dot, up. It moves the control the pad's Y is set to (or blends the four "
                  "corners)." },
        { "padZ", "PAD Z: the pad's right-hand ring (scroll on the pad). It moves the control the pad's Z is "
                  "set to." },
        { "padW",
          "PAD W: the pad's left-hand ring (Shift + scroll on the pad). It moves the control the pad's W is "
          "set to." },
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ (qm::getHelp (id), juce::String (text)) << id;

    // Every processor parameter has a text of its own, in the caption-colon-sentence form.
    MasterProcessor processor;
    // The loop walks the processor and not the table, so a new parameter without a text fails even
    // when nobody has added it above.
    std::set<juce::String> texts;
    for (auto* p : processor.getParameters())
    {
        // No prefix filter here, unlike the layout loops: the pad parameters need a text too. The
        // result of the cast is used directly, so the test relies on every parameter being a
        // ranged one.
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID();
        const auto text = qm::getHelp (id);
        SCOPED_TRACE (id.toStdString());
        // Ends the test at the first parameter without a text, as the checks below say nothing
        // useful about an empty one.
        ASSERT_TRUE (text.isNotEmpty());
        // Whole texts must differ, captions need not: "ON / OFF" opens six of them and "ATTACK"
        // two.
        EXPECT_TRUE (texts.insert (text).second) << "shared text";
        // Without a ": " in the text, upToFirstOccurrenceOf returns all of it and its lower-case
        // words fail here; the contains check below then names the cause. Captions may hold
        // capitals, spaces, hyphens and slashes, as in "X-OVER LOW" and "ON / OFF", but no digits.
        EXPECT_TRUE (
            text.upToFirstOccurrenceOf (": ", false, false).containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZ -/"));
        EXPECT_TRUE (text.contains (": "));
        EXPECT_TRUE (text.endsWith ("."));
        // Printable ASCII only, from the space (32) to the tilde (126), so tabs, line breaks and
        // typographic quotes or dashes fail.
        for (auto c : text)
            EXPECT_TRUE (c >= 32 && c < 127);
    }
    // The 43 layout parameters and the four of the pad. As each text is distinct, this also counts
    // the parameters, so a new one means raising it.
    EXPECT_EQ (texts.size(), 47u);

    // Lookup is exact: no trimming, no case folding.
    for (const char* id : { "", "InputGain", "inputgain", "inputGain ", " padW", "pad" })
        EXPECT_TRUE (qm::getHelp (id).isEmpty()) << "'" << id << "'";
}
