/*
 * Builds a page of seven sections from tables of parameter ids and captions, then gives each a
 * fixed place. The constructor passes each section through fill, which adds the optional power
 * switch and templates chip and then the knobs; resized does the rest of the work.
 */
#include "ui/pages/DetailPage.h"

#include "presets/MasterPresets.h"
#include "ui/look/TemplatesChip.h"

namespace quor::master::ui
{
namespace
{
using Knobs = std::initializer_list<std::pair<const char*, const char*>>;

// A null power id leaves out the switch and a negative chipModule leaves out the chip, which is
// why the module comes as an int and is cast back only after the test.
void fill (Section& section, MasterProcessor& p, const char* power, int chipModule, Knobs knobs)
{
    if (power != nullptr)
        section.setPower (p, power);
    if (chipModule >= 0)
        section.addHeader<TemplatesChip> (p, (Module) chipModule, 120);
    for (const auto& [id, caption] : knobs)
        section.addKnob (p, id, caption);
}
} // namespace

DetailPage::DetailPage (MasterProcessor& p)
{
    // The input section has neither a switch nor a chip, only its one knob.
    fill (input, p, nullptr, -1, { { "inputGain", "INPUT" } });
    fill (eq, p, "eqOn", EQ,
          { { "lowCut", "LOW CUT" },
            { "lowFreq", "LOW FREQ" },
            { "lowGain", "LOW" },
            { "midFreq", "MID FREQ" },
            { "midGain", "MID" },
            { "midQ", "MID Q" },
            { "highFreq", "HIGH FREQ" },
            { "highGain", "HIGH" } });
    fill (multiband, p, "mbOn", MULTIBAND,
          { { "xoLow", "X-OVER LOW" },
            { "mbLowThresh", "LOW THRESH" },
            { "mbLowRatio", "LOW RATIO" },
            { "mbLowGain", "LOW GAIN" },
            { "mbMidThresh", "MID THRESH" },
            { "mbMidRatio", "MID RATIO" },
            { "mbMidGain", "MID GAIN" },
            { "xoHigh", "X-OVER HIGH" },
            { "mbHighThresh", "HIGH THRESH" },
            { "mbHighRatio", "HIGH RATIO" },
            { "mbHighGain", "HIGH GAIN" },
            { "mbAttack", "ATTACK" },
            { "mbRelease", "RELEASE" } });
    fill (glue, p, "compOn", GLUE,
          { { "compThresh", "THRESH" },
            { "compRatio", "RATIO" },
            { "compAttack", "ATTACK" },
            { "compRelease", "RELEASE" },
            { "compMakeup", "MAKEUP" } });
    fill (stereo, p, "stereoOn", -1, { { "width", "WIDTH" }, { "bassMono", "BASS MONO" } });
    fill (saturate, p, "satOn", -1, { { "satDrive", "DRIVE" }, { "satMix", "MIX" } });
    fill (limiter, p, "limOn", LIMITER,
          { { "limGain", "GAIN" },
            { "limCeiling", "CEILING" },
            { "limRelease", "RELEASE" },
            { "targetLufs", "TARGET" } });

    // A section missing from this list would be filled but never shown.
    for (auto* s : { &input, &eq, &multiband, &glue, &stereo, &saturate, &limiter })
        addAndMakeVisible (*s);
}

DetailPage::~DetailPage() = default;

void DetailPage::resized()
{
    // The top row, the multiband and two gaps use 402 pixels of height; the bottom row gets what
    // remains. In it the first three sections and their gaps take 670, so a page 1000 wide leaves
    // 330 for the limiter.
    auto area = getLocalBounds();
    auto top = area.removeFromTop (juce::jmin (150, area.getHeight()));
    input.setBounds (top.removeFromLeft (112));
    top.removeFromLeft (12);
    eq.setBounds (top);
    area.removeFromTop (12);
    multiband.setBounds (area.removeFromTop (228));
    area.removeFromTop (12);
    glue.setBounds (area.removeFromLeft (330));
    area.removeFromLeft (12);
    stereo.setBounds (area.removeFromLeft (152));
    area.removeFromLeft (12);
    saturate.setBounds (area.removeFromLeft (152));
    area.removeFromLeft (12);
    limiter.setBounds (area);
}
} // namespace quor::master::ui
