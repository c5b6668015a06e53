/*
 * Builds the factory pad set-ups through two small helpers and turns slot numbers and typed names
 * into letters and saved names. Axis and corner set-ups share one struct but not one slot order:
 * slot 0 is X for axes and W for corners, and the letter functions have to follow the same two
 * orders. The list is built anew at each call, so a caller may change its copy.
 */
#include "pad/PadTemplate.h"

#include "io/NameText.h"

namespace quor::pad
{
namespace
{
Template axes (const char* name, const char* x, const char* y, const char* z, const char* w)
{
    // Leaves corners false and the corner slots empty; "THE MIDDLE" gets midFreq in t[0], the X
    // slot.
    Template tpl;
    tpl.name = name;
    tpl.t[0] = x;
    tpl.t[1] = y;
    tpl.t[2] = z;
    tpl.t[3] = w;
    return tpl;
}

struct Corner
{
    const char* id;
    bool down;
};

Template corners (const char* name, Corner w, Corner x, Corner y, Corner z)
{
    Template tpl;
    tpl.name = name;
    tpl.corners = true;
    // Id and direction stay together until both land at the same index, W first.
    const Corner all[4] = { w, x, y, z };
    for (int i = 0; i < 4; ++i)
    {
        tpl.c[i] = all[i].id;
        tpl.d[i] = all[i].down;
    }
    return tpl;
}
} // namespace

std::vector<Template> padTemplates()
{
    constexpr bool up = false, down = true;
    return {
        axes ("WARMTH AND AIR", "lowGain", "highGain", "midGain", "satDrive"),
        axes ("THE MIDDLE", "midFreq", "midGain", "midQ", "lowCut"),
        axes ("LOW END", "lowFreq", "lowGain", "lowCut", "mbLowThresh"),
        axes ("GLUE", "compThresh", "compRatio", "compMakeup", "compAttack"),
        axes ("THREE BANDS", "mbLowGain", "mbHighGain", "mbMidGain", "mbMidThresh"),
        axes ("HEAT", "satDrive", "satMix", "inputGain", "lowGain"),
        axes ("WIDE OPEN", "width", "bassMono", "highGain", "highFreq"),
        axes ("LOUDNESS", "limGain", "limCeiling", "limRelease", "inputGain"),
        corners ("FOUR MASTERS", { "lowGain", up }, { "highGain", up }, { "satDrive", up }, { "width", up }),
        corners ("OLD RECORD", { "satDrive", up }, { "highGain", down }, { "lowGain", up },
                 { "width", down }),
        corners ("PRESS AND BREATHE", { "compThresh", down }, { "limGain", up }, { "compRelease", up },
                 { "width", up }),
        corners ("LIFT", { "highGain", up }, { "width", up }, { "mbLowGain", down }, { "limGain", up }),
    };
}

juce::String axisLetter (int index)
{
    static const char* const letters[4] = { "X", "Y", "Z", "W" };
    return letters[juce::jlimit (0, 3, index)];
}

juce::String cornerLetter (int index)
{
    static const char* const letters[4] = { "W", "X", "Y", "Z" };
    return letters[juce::jlimit (0, 3, index)];
}
juce::String templateNameOf (const juce::String& typed)
{
    // The text is made valid before trimming, so the trim sees the final characters; a blank name
    // ends up empty.
    return quor::NameText::upper (quor::NameText::valid (typed).trim());
}

bool sameTemplateName (const juce::String& a, const juce::String& b)
{
    return quor::NameText::upper (a) == quor::NameText::upper (b);
}
} // namespace quor::pad
