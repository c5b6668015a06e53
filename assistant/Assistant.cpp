#include "assistant/Assistant.h"

#include "presets/MasterPresets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

const float Assistant::bandCentres[BandInfo::numBands] = { 40.0f,   100.0f,  250.0f,  630.0f,
                                                           1700.0f, 4200.0f, 8500.0f, 15000.0f };

const char* const Assistant::tooMuch[BandInfo::numBands] = {
    "rumbly / boomy", "boomy", "muddy", "boxy", "harsh / honky", "harsh / sibilant", "brittle", "hissy"
};

const char* const Assistant::tooLittle[BandInfo::numBands] = {
    "lacking sub weight", "thin", "lacking body", "hollow", "distant", "dull / unclear", "dull", "closed-in"
};

namespace
{
using ParamChange = Assistant::ParamChange;
using Suggestion = Assistant::Suggestion;
using Apvts = juce::AudioProcessorValueTreeState;

// ---- number texts ----------------------------------------------------------------------------

juce::String decimals (float v, int places)
{
    return juce::String ((double) v, places);
}

juce::String oneDecimal (float v)
{
    return decimals (v, 1);
}

// Ties go to the even neighbour (the default rounding mode).
juce::String wholeNumber (float v)
{
    return juce::String ((long long) std::nearbyint ((double) v));
}

// "+" for zero and above; negative values carry their own minus sign.
juce::String signedOneDecimal (float v)
{
    return v >= 0.0f ? "+" + oneDecimal (v) : oneDecimal (v);
}

juce::String frequencyText (float hz)
{
    if (hz >= 1000.0f)
        return oneDecimal (hz / 1000.0f) + " kHz";
    return wholeNumber (hz) + " Hz";
}

// ---- parameters -------------------------------------------------------------------------------

float rawValue (const Apvts& apvts, const char* id)
{
    auto* raw = apvts.getRawParameterValue (id);
    jassert (raw != nullptr);
    return raw != nullptr ? raw->load() : 0.0f;
}

// Limited to the range, then snapped to its interval the way the framework stores values.
float legalValue (const juce::NormalisableRange<float>& range, float v)
{
    v = juce::jlimit (range.start, range.end, v);
    return range.snapToLegalValue (v);
}

// A move of `id` toward `v`; a request that is not a number leaves the parameter where it is.
ParamChange makeMove (const Apvts& apvts, const char* id, float v)
{
    ParamChange move{ id, rawValue (apvts, id), 0.0f };
    auto* param = apvts.getParameter (id);
    move.to =
        (param != nullptr && !std::isnan (v)) ? legalValue (param->getNormalisableRange(), v) : move.from;
    return move;
}

// ---- shared analysis helpers ------------------------------------------------------------------

bool isFinite (float v)
{
    return std::isfinite (v);
}

// Deviation of each band from the genre's shape, with the median removed. Bands above the
// Nyquist frequency of the analysed audio measured nothing: they read 0 and stay out of the
// median, so an empty top band cannot tilt the rest. False when a band that counts is not a
// finite number: the shape is then unknown.
bool bandDeviations (const AnalysisResult& result, const GenreTarget& target, float dev[BandInfo::numBands])
{
    float sorted[BandInfo::numBands];
    int n = 0;
    for (int k = 0; k < BandInfo::numBands; ++k)
    {
        dev[k] = 0.0f;
        if (!result.bandCovered[k])
            continue;
        if (!isFinite (result.bandDb[k]))
            return false;
        dev[k] = result.bandDb[k] - target.bandOffset[k];
        // Kept in order as they come: a handful of bands needs no general sort.
        int i = n++;
        for (; i > 0 && sorted[i - 1] > dev[k]; --i)
            sorted[i] = sorted[i - 1];
        sorted[i] = dev[k];
    }
    if (n == 0)
        return false;

    const float median = (n % 2 == 0) ? (sorted[n / 2 - 1] + sorted[n / 2]) * 0.5f : sorted[n / 2];
    for (int k = 0; k < BandInfo::numBands; ++k)
        if (result.bandCovered[k])
            dev[k] -= median;
    return true;
}

// The band of 2 ... 5 with the largest deviation; equal deviations keep the lower band.
// -1 when none of them was measured.
int midBellBand (const float dev[BandInfo::numBands], const bool covered[BandInfo::numBands])
{
    int k = -1;
    for (int j = 2; j <= 5; ++j)
        if (covered[j] && (k < 0 || std::abs (dev[j]) > std::abs (dev[k])))
            k = j;
    return k;
}

// Mean deviation of the two top bands that were measured; false when neither was.
bool topEndDeviation (const float dev[BandInfo::numBands], const bool covered[BandInfo::numBands], float& H)
{
    if (covered[6] && covered[7])
        H = (dev[6] + dev[7]) * 0.5f;
    else if (covered[6] || covered[7])
        H = covered[6] ? dev[6] : dev[7];
    else
        return false;
    return true;
}

// ---- modules ----------------------------------------------------------------------------------

// The switch of the module a parameter belongs to; empty for a switch itself and for parameters
// outside the modules.
juce::String moduleSwitchOf (const juce::String& id)
{
    for (int m = 0; m < 6; ++m)
    {
        const auto& params = quor::master::getModuleParams ((quor::master::Module) m);
        if (params.contains (id))
            return params[0] == id ? juce::String() : params[0];
    }
    return {};
}

// ---- suggestions ------------------------------------------------------------------------------

class SuggestionBuilder
{
public:
    SuggestionBuilder (const Apvts& a, const juce::StringArray& d) : apvts (a), dismissed (d) {}

    float cur (const char* id) const { return rawValue (apvts, id); }

    bool moduleOn (const char* id) const
    {
        const auto sw = moduleSwitchOf (id);
        return sw.isEmpty() || rawValue (apvts, sw.toRawUTF8()) > 0.5f;
    }

    // The value the output was measured with: a switched-off module passes the audio as if its
    // gains were 0 dB, its width 100 % and its bass mono off, whatever they are set to.
    float heard (const char* id) const
    {
        if (moduleOn (id))
            return cur (id);
        const juce::String p (id);
        if (p == "lowGain" || p == "midGain" || p == "highGain" || p == "limGain" || p == "bassMono")
            return 0.0f;
        if (p == "width")
            return 100.0f;
        return cur (id);
    }

    ParamChange move (const char* id, float v) const { return makeMove (apvts, id, v); }

    // A move toward more of a module's work: a switched-off module is switched on for it.
    void add (Suggestion& s, const char* id, float v) const { s.changes.push_back (move (id, v)); }

    // A move that eases a module's work: nothing to ease while the module is off, and switching
    // it on would add the very work the move takes away.
    void ease (Suggestion& s, const char* id, float v) const
    {
        if (moduleOn (id))
            add (s, id, v);
    }

    // Drops dismissed suggestions and moves that change nothing; keeps the rest. A move of a
    // switched-off module's parameter brings the module's switch in front of it.
    void offer (Suggestion s)
    {
        if (dismissed.contains (s.id))
            return;

        for (size_t i = 0; i < s.changes.size(); ++i)
        {
            const auto sw = moduleSwitchOf (s.changes[i].paramId);
            if (sw.isEmpty() || rawValue (apvts, sw.toRawUTF8()) > 0.5f)
                continue;
            const bool present = std::any_of (s.changes.begin(), s.changes.end(),
                                              [&] (const ParamChange& c) { return c.paramId == sw; });
            if (!present)
                s.changes.insert (s.changes.begin() + (std::ptrdiff_t) i++, move (sw.toRawUTF8(), 1.0f));
        }

        s.changes.erase (std::remove_if (s.changes.begin(), s.changes.end(),
                                         [] (const ParamChange& c)
                                         { return std::abs (c.to - c.from) <= 0.001f; }),
                         s.changes.end());
        if (!s.changes.empty())
            list.push_back (std::move (s));
    }

    std::vector<Suggestion> ranked()
    {
        // Stable, so equal scores keep the order of the rules.
        std::stable_sort (list.begin(), list.end(),
                          [] (const Suggestion& a, const Suggestion& b) { return a.score > b.score; });
        if (list.size() > (size_t) Assistant::maxSuggestions)
            list.resize ((size_t) Assistant::maxSuggestions);
        return std::move (list);
    }

private:
    const Apvts& apvts;
    const juce::StringArray& dismissed;
    std::vector<Suggestion> list;
};

Suggestion card (juce::String id, juce::String title, juce::String detail, float score)
{
    Suggestion s;
    s.id = std::move (id);
    s.title = std::move (title);
    s.detail = std::move (detail);
    s.score = score;
    return s;
}

// How a card words a region that is above (or below) its target.
struct Wording
{
    const char* comparison; // "brighter", "heavier", ...
    const char* detail;
};

// A region deviation dB off the genre's target: its shelf gain moves back by 0.6 of that.
void offerShelfMove (SuggestionBuilder& b, const char* id, const char* region, float deviation,
                     const char* gainId, const juce::String& genreName, const Wording& above,
                     const Wording& below)
{
    const auto& words = deviation > 0.0f ? above : below;
    auto s = card (id,
                   juce::String (region) + " is " + oneDecimal (std::abs (deviation)) + " dB " +
                       words.comparison + " than typical " + genreName,
                   words.detail, std::abs (deviation));
    b.add (s, gainId, b.heard (gainId) - 0.6f * deviation);
    b.offer (std::move (s));
}

void addBandRules (SuggestionBuilder& b, const float dev[BandInfo::numBands],
                   const bool covered[BandInfo::numBands], const juce::String& genreName)
{
    // 1. Sub band.
    const bool lowsMeasured = covered[0] && covered[1];
    const bool subFires = lowsMeasured && std::abs (dev[0]) > 2.5f && std::abs (dev[0] - dev[1]) > 2.0f;
    if (subFires)
    {
        const bool heavy = dev[0] > 0.0f;
        auto s = card ("sub",
                       "Sub (20-60 Hz) is " + oneDecimal (std::abs (dev[0])) + " dB " +
                           (heavy ? "heavy" : "light") + " for " + genreName,
                       heavy ? "Sub rumble eats loudness and can overload small speakers. Listen on good "
                               "headphones: is the 808/kick still deep but cleaner?"
                             : "More sub adds weight on big systems. Check it doesn't get woolly.",
                       0.9f * std::abs (dev[0]));
        b.add (s, "lowFreq", 50.0f);
        b.add (s, "lowGain", b.heard ("lowGain") - 0.6f * dev[0]);
        b.offer (std::move (s));
    }

    // 2. Low end, only when the sub rule's condition does not hold.
    const float L = 0.4f * dev[0] + 0.6f * dev[1];
    if (lowsMeasured && std::abs (L) > 1.5f && !subFires)
        offerShelfMove (
            b, "low", "Low end", L, "lowGain", genreName,
            { "heavier", "Can sound boomy and eat headroom. Listen to the kick and bass: do they "
                         "get tighter without losing weight?" },
            { "lighter",
              "Can sound thin on bigger speakers. Listen for more weight under the kick and bass." });

    // 3. Top end.
    float H = 0.0f;
    if (topEndDeviation (dev, covered, H) && std::abs (H) > 1.5f)
        offerShelfMove (
            b, "high", "Top end", H, "highGain", genreName,
            { "brighter",
              "Watch cymbals and vocal 's' sounds: do they get smoother without the mix going dull?" },
            { "darker", "Listen for more air and clarity on vocals and hats, without harshness." });

    // 4. Mid bell on the band that deviates most.
    const int k = midBellBand (dev, covered);
    if (k >= 0 && std::abs (dev[k]) > 1.5f)
    {
        const float d = dev[k];
        const float c = Assistant::bandCentres[k];
        const float bellFreq = b.cur ("midFreq");
        const float baseGain = (bellFreq > c / 1.6f && bellFreq < c * 1.6f) ? b.heard ("midGain") : 0.0f;
        const bool hot = d > 0.0f;
        auto s = card ("mid" + juce::String (k),
                       juce::String (BandInfo::names[k]) + " (" + BandInfo::ranges[k] + ") " +
                           oneDecimal (std::abs (d)) + " dB " +
                           (hot ? juce::String ("hot: ") + Assistant::tooMuch[k]
                                : juce::String ("low: ") + Assistant::tooLittle[k]),
                       "Moves the mid bell to " + frequencyText (c) +
                           ". Focus on vocals and snare while you switch.",
                       std::abs (d));
        b.add (s, "midFreq", c);
        b.add (s, "midQ", 1.0f);
        b.add (s, "midGain", baseGain - 0.6f * d);
        b.offer (std::move (s));
    }
}
} // namespace

std::vector<Assistant::Suggestion>
Assistant::computeSuggestions (const AnalysisResult& result, int genre,
                               const juce::AudioProcessorValueTreeState& apvts, float limiterGrAverage,
                               const juce::StringArray& dismissed)
{
    const float I = result.integratedLufs;
    if (!std::isfinite (result.seconds) || result.seconds < 8.0 || !isFinite (I) || I <= -70.0f)
        return {};
    if (genre < 0 || genre >= (int) getGenreTargets().size())
        return {};

    const auto& target = getGenreTargets()[(size_t) genre];
    const juce::String genreName (getGenrePresets()[(size_t) genre].name);
    // A broken gain-reduction figure counts as nothing measured.
    const float A = isFinite (limiterGrAverage) ? limiterGrAverage : 0.0f;
    const float R = result.lra, S = result.sideMidDb, SL = result.lowSideMidDb, C = result.correlation;
    const float Rmin = target.lraMin, Rmax = target.lraMax, G = target.limGrMax;

    SuggestionBuilder b (apvts, dismissed);

    float dev[BandInfo::numBands];
    if (bandDeviations (result, target, dev))
        addBandRules (b, dev, result.bandCovered, genreName);

    // 5. Loudness, unless quieter than the target while the limiter already works too hard.
    const float t = b.cur ("targetLufs");
    const float D = I - t;
    if (std::abs (D) > 1.0f && !(D < 0.0f && A > G))
    {
        auto s = card ("loud",
                       oneDecimal (std::abs (D)) + " LU " + (D > 0.0f ? "louder" : "quieter") + " than the " +
                           oneDecimal (t) + " LUFS target",
                       "Turn Level Match ON first, so you judge the sound and not the volume.",
                       0.8f * std::abs (D));
        // Louder: a lower limiter gain eases the limiter; quieter: more gain, limiter on.
        if (D > 0.0f)
            b.ease (s, "limGain", b.heard ("limGain") - D);
        else
            b.add (s, "limGain", b.heard ("limGain") - D);
        b.offer (std::move (s));
    }

    // 6. Limiter working harder than the genre allows.
    if (A > G && b.cur ("limOn") > 0.5f)
    {
        const float E = A - G;
        auto s =
            card ("limwork", "Limiter averaging " + oneDecimal (A) + " dB of gain reduction",
                  "Above ~" + oneDecimal (G) +
                      " dB the drums lose punch. This hands some work to the glue compressor; you may land a "
                      "little under target, which is usually a good trade. Listen to kick and snare "
                      "transients.",
                  1.2f * E);
        b.ease (s, "limGain", b.heard ("limGain") - 0.5f * E);
        b.add (s, "compThresh", b.cur ("compThresh") - 2.0f);
        b.offer (std::move (s));
    }

    // 7 / 8. Loudness range against the genre's typical span.
    if (isFinite (R))
    {
        const juce::String lraTail =
            " (LRA " + oneDecimal (R) + " LU, typical " + wholeNumber (Rmin) + "-" + wholeNumber (Rmax) + ")";
        if (R < Rmin - 0.5f && I > t - 1.0f)
        {
            auto s =
                card ("lralow", "Dynamics squashed for " + genreName + lraTail,
                      "Eases the compression so verses and choruses breathe. Listen for movement and impact.",
                      1.5f * (Rmin - R));
            b.ease (s, "compThresh", b.cur ("compThresh") + 3.0f);
            b.ease (s, "limGain", b.heard ("limGain") - 1.5f);
            b.offer (std::move (s));
        }
        else if (R > Rmax + 1.0f)
        {
            auto s = card ("lrahigh", "Dynamics wide for " + genreName + lraTail,
                           "More glue compression evens out quiet and loud sections. Listen for a steadier, "
                           "denser feel.",
                           1.2f * (R - Rmax));
            b.add (s, "compThresh", b.cur ("compThresh") - 3.0f);
            b.add (s, "compRatio", b.cur ("compRatio") + 0.5f);
            b.offer (std::move (s));
        }
    }

    // 9. Stereo width against the genre's side/mid ratio. The move never goes against the
    // measure: a width already outside 50 ... 160 % is not pulled back the other way under a
    // title that asks for the opposite.
    const float W = S - target.sideMid;
    if (isFinite (S) && isFinite (C) && std::abs (W) > 2.5f && C > 0.2f)
    {
        const bool wider = W > 0.0f;
        const float f = juce::jlimit (0.75f, 1.3f, std::pow (10.0f, -0.7f * W / 20.0f));
        const float heardWidth = b.heard ("width");
        float width = juce::jlimit (50.0f, 160.0f, heardWidth * f);
        if (wider ? width > heardWidth : width < heardWidth)
            width = heardWidth;
        auto s = card ("width",
                       juce::String ("Stereo image is ") + (wider ? "wider" : "narrower") + " than typical " +
                           genreName + " (" + oneDecimal (std::abs (W)) + " dB side/mid)",
                       wider ? "Narrowing focuses the centre (vocal, kick, snare). Check it still feels open."
                             : "Widening opens up the sides. Check the vocal stays centred and solid.",
                       0.6f * std::abs (W));
        b.add (s, "stereoOn", 1.0f);
        b.add (s, "width", width);
        b.offer (std::move (s));
    }

    // 10. Stereo energy in the lows while bass mono is off.
    if (isFinite (SL) && SL > -15.0f && b.heard ("bassMono") < 20.0f)
    {
        auto s = card (
            "bassmono", "Stereo energy in the low end (" + oneDecimal (SL) + " dB side/mid below 150 Hz)",
            "Mono bass is tighter and safer on club systems, phones and vinyl. Listen: the low end "
            "should feel more centred and solid.",
            3.0f);
        b.add (s, "stereoOn", 1.0f);
        b.add (s, "bassMono", 120.0f);
        b.offer (std::move (s));
    }

    // 11. Low correlation.
    if (isFinite (C) && C < 0.2f)
    {
        auto s = card (
            "corr", "Low L/R correlation (" + decimals (C, 2) + "): may collapse in mono",
            "Parts can disappear on phones and mono speakers. Narrowing helps. Check in mono if you can.",
            4.0f);
        b.add (s, "stereoOn", 1.0f);
        b.add (s, "width", std::min (b.heard ("width"), 90.0f));
        b.offer (std::move (s));
    }

    return b.ranked();
}

// ---- Auto-Master ------------------------------------------------------------------------------

namespace
{
// Parameter ID to plain value, ordered by ID as byte strings.
using ValueMap = std::map<std::string, float>;

bool autoMasterInputsFinite (const AnalysisResult& r)
{
    for (int k = 0; k < BandInfo::numBands; ++k)
        if (r.bandCovered[k] && !isFinite (r.bandDb[k]))
            return false;
    for (float v : { r.peakDb, r.lowDb, r.midDb, r.highDb, r.sideMidDb, r.lowSideMidDb, r.correlation,
                     r.integratedLufs })
        if (!isFinite (v))
            return false;
    return true;
}

// The glue curve's slope above threshold; nearly flat ratios use the slope of 1.1:1.
float ratioSlope (float ratio)
{
    return ratio > 1.1f ? 1.0f - 1.0f / ratio : 0.09090912f;
}
} // namespace

Assistant::AutoMasterResult Assistant::computeAutoMaster (const AnalysisResult& result, int genre,
                                                          const juce::AudioProcessorValueTreeState& apvts)
{
    AutoMasterResult out;
    if (genre < 0 || genre >= (int) getGenreTargets().size())
    {
        out.notes.add ("Auto-Master skipped: unknown genre. Nothing was changed.");
        return out;
    }
    if (!autoMasterInputsFinite (result))
    {
        out.notes.add ("Auto-Master skipped: the analysis holds invalid values. Nothing was changed.");
        return out;
    }

    const auto& t = getGenreTargets()[(size_t) genre];
    const auto& preset = getGenrePresets()[(size_t) genre];
    const juce::String G (preset.name);

    ValueMap values;
    auto set = [&] (const char* id, float v)
    {
        if (auto* param = apvts.getParameter (id))
            v = legalValue (param->getNormalisableRange(), v);
        values[id] = v;
        return v;
    };
    auto write = [&] (const char* id, float v) { values[id] = v; };

    // 1. Every ranged parameter but the monitor switches at its default, then the genre's preset.
    for (auto* p : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto id = ranged->getParameterID();
            if (id != "bypass" && id != "levelMatch")
                values[id.toStdString()] = ranged->convertFrom0to1 (ranged->getDefaultValue());
        }
    for (const auto& [id, v] : preset.params)
        values[id] = v;

    // 2. Band deviations from the genre's shape.
    float d[BandInfo::numBands]{};
    if (!bandDeviations (result, t, d)) // every band level was checked above: only when none counts
        std::fill (std::begin (d), std::end (d), 0.0f);
    const bool* covered = result.bandCovered;

    // 3. - 6. Equaliser.
    write ("eqOn", 1.0f);

    const float lowFreq = set ("lowFreq", std::abs (d[0]) > std::abs (d[1]) + 1.0f ? 60.0f : 100.0f);
    const float L = 0.4f * d[0] + 0.6f * d[1];
    const float lowGain = set ("lowGain", juce::jlimit (-4.0f, 4.0f, -0.7f * L));
    out.notes.add ("EQ low shelf " + signedOneDecimal (lowGain) + " dB" + " @ " + frequencyText (lowFreq) +
                   "  (low end was " + signedOneDecimal (L) + " dB" + " vs typical " + G + ")");

    float H = 0.0f;
    topEndDeviation (d, covered, H); // 0 when neither top band was measured
    const float highGain = set ("highGain", juce::jlimit (-4.0f, 4.0f, -0.7f * H));
    // The Air band only tilts the shelf's corner when it was measured.
    const bool tilted = covered[6] && covered[7] && (d[7] > d[6] + 1.0f || d[7] < d[6] - 1.0f);
    const float highFreq = set ("highFreq", tilted ? 12000.0f : 9000.0f);
    out.notes.add ("EQ high shelf " + signedOneDecimal (highGain) + " dB" + " @ " + frequencyText (highFreq) +
                   "  (top end was " + signedOneDecimal (H) + " dB" + ")");

    const int k = midBellBand (d, covered);
    if (k >= 0 && std::abs (d[k]) >= 1.0f)
    {
        const float midGain = set ("midGain", juce::jlimit (-4.0f, 3.0f, -0.7f * d[k]));
        set ("midFreq", bandCentres[k]);
        set ("midQ", 1.0f);
        out.notes.add ("EQ bell " + signedOneDecimal (midGain) + " dB" + " @ " +
                       frequencyText (bandCentres[k]) + "  (" + BandInfo::names[k] + " were " +
                       signedOneDecimal (d[k]) + " dB" + ", " + (d[k] > 0.0f ? tooMuch[k] : tooLittle[k]) +
                       ")");
    }
    else
    {
        set ("midGain", 0.0f);
        out.notes.add ("EQ mid bell flat  (mid-range already close to the " + G + " curve)");
    }

    // A song louder than the target is turned down at the input; the thresholds below follow
    // the song's levels down, so the compressors still do what they aim for.
    const float targetLufs = values["targetLufs"];
    const float D = targetLufs - result.integratedLufs;
    const float inputGain = D < 0.0f ? set ("inputGain", std::max (D, -12.0f)) : values["inputGain"];

    // 7. Glue threshold so that peaks see the genre's gain reduction.
    const float ratio = values["compRatio"];
    const float compThresh = set ("compThresh", result.peakDb + inputGain - t.glueGr / ratioSlope (ratio));
    write ("compOn", 1.0f);
    out.notes.add ("Glue threshold " + oneDecimal (compThresh) + " dB, " + oneDecimal (ratio) +
                   ":1  (aims for ~" + oneDecimal (t.glueGr) + " dB on peaks)");

    // 8. Multiband thresholds fitted to each region's level.
    if (values["mbOn"] > 0.5f)
    {
        static const char* const ratioIds[3] = { "mbLowRatio", "mbMidRatio", "mbHighRatio" };
        static const char* const threshIds[3] = { "mbLowThresh", "mbMidThresh", "mbHighThresh" };
        static const char* const gainIds[3] = { "mbLowGain", "mbMidGain", "mbHighGain" };
        const float levels[3] = { result.lowDb + inputGain, result.midDb + inputGain,
                                  result.highDb + inputGain };
        float thresholds[3];
        for (int band = 0; band < 3; ++band)
        {
            const float slope = ratioSlope (values[ratioIds[band]]);
            thresholds[band] = set (threshIds[band], levels[band] + 9.0f - t.mbGr / slope);
            write (gainIds[band], 0.0f);
        }
        out.notes.add (juce::String ("Multiband thresholds") + " " + oneDecimal (thresholds[0]) + " / " +
                       oneDecimal (thresholds[1]) + " / " + oneDecimal (thresholds[2]) +
                       " dB  (low / mid / high, fitted to each band's level)");
    }

    // 9. Width toward the genre's side/mid ratio; capped when the correlation is low.
    const float delta = t.sideMid - result.sideMidDb;
    float w = std::abs (delta) > 1.0f ? 100.0f * std::pow (10.0f, delta / 20.0f) : 100.0f;
    const bool lowCorrelation = result.correlation < 0.3f;
    if (lowCorrelation && w > 90.0f)
        w = 90.0f;
    const float width = set ("width", juce::jlimit (70.0f, 140.0f, w));
    out.notes.add ("Width " + wholeNumber (width) + " %" + "  (side/mid was " +
                   oneDecimal (result.sideMidDb) + " dB, typical " + oneDecimal (t.sideMid) + " dB)" +
                   (lowCorrelation ? ", correlation low so width capped" : ""));

    // 10. Bass mono.
    const bool stereoLows = result.lowSideMidDb > -18.0f;
    const float bassMono = set ("bassMono", (stereoLows && t.bassMonoHz < 100.0f) ? 100.0f : t.bassMonoHz);
    write ("stereoOn", 1.0f);
    if (bassMono < 20.0f)
        out.notes.add ("Bass left in stereo (the target keeps natural low-end width)");
    else
        out.notes.add ("Bass mono below " + frequencyText (bassMono) +
                       (stereoLows ? "  (found stereo energy in the lows)" : ""));

    // 11. Limiter gain toward the target (the input gain above when the song is louder); the
    // loudness passes fine-tune the level on the output.
    const float limGain = set ("limGain", D < 0.0f ? 0.0f : std::min (D, 20.0f));
    write ("limOn", 1.0f);
    const auto toward = " toward " + oneDecimal (targetLufs) + " LUFS  (source was " +
                        oneDecimal (result.integratedLufs) +
                        " LUFS; first fine-tuning after ~10 s of playback)";
    if (D < 0.0f)
        out.notes.add ("Input gain " + oneDecimal (inputGain) + " dB" + toward);
    else
        out.notes.add ("Limiter gain +" + oneDecimal (limGain) + " dB" + toward);

    // 12. One change per entry, in the map's order.
    for (const auto& [id, to] : values)
    {
        auto* raw = apvts.getRawParameterValue (id.c_str());
        out.changes.push_back ({ juce::String (id), raw != nullptr ? raw->load() : to, to });
    }
    return out;
}
