/*
 * Pins down the colour arithmetic that keeps text readable: the contrast ratio of two colours, the
 * luminance under it, and the search that shifts a foreground until a wanted ratio is met. One
 * table fixes exact results for chosen cases, a sweep over ten colours checks the promise in
 * general, and the last test anchors ratio and luminance to known values. The sweep measures the
 * results of reach with contrast, so a failure there can come from either; the last test helps to
 * tell them apart.
 */
#include "ui/look/Legible.h"

#include <gtest/gtest.h>

namespace
{
struct ReachCase
{
    const char* what;
    juce::uint32 fg, bg;
    float minContrast;
    // Compared bit for bit, alpha included, so a change of one step in one channel fails the row.
    juce::uint32 expected;
};

// Expected values worked out independently of this code (WCAG 2.0 luminance, lightness walk).
const ReachCase reachCases[] = {
    { "QUOR dim caption on panel", 0xff77756b, 0xff201f1c, 5.0f, 0xff928e7a },
    { "SPACE dim caption on panel", 0xff5f7a8f, 0xff0a0e15, 5.0f, 0xff5887ac },
    { "SPACE dim on face, high minimum", 0xff5f7a8f, 0xff0f1620, 7.0f, 0xff82a5c1 },
    { "fg equal to a dark bg lightens", 0xff202020, 0xff202020, 4.5f, 0xff878787 },
    { "fg equal to a light bg darkens", 0xffe0e0e0, 0xffe0e0e0, 4.5f, 0xff636363 },
    { "accent on light text darkens", 0xffe55c2b, 0xffefeee9, 4.5f, 0xffc04114 },
    { "cyan on pale cyan darkens", 0xff3ee6ff, 0xffdcf4ff, 3.0f, 0xff1897aa },
    { "transparent fg that reaches is made opaque", 0x00ffffff, 0xff000000, 4.5f, 0xffffffff },
    { "unreachable minimum on dark bg gives white", 0xff808080, 0xff000000, 22.0f, 0xffffffff },
    { "unreachable minimum on light bg gives black", 0xff808080, 0xffffffff, 22.0f, 0xff000000 },
    { "minimum of 1 keeps fg", 0x80123456, 0xff000000, 1.0f, 0xff123456 },
    { "minimum below 1 keeps fg", 0x00abcdef, 0xffabcdef, 0.5f, 0xffabcdef },
    // Grey 118 has luminance just above 0.18, grey 117 just below: only the background
    // decides the direction of the walk.
    { "light text on bg at 0.18 walks down", 0xffc0c0c0, 0xff767676, 3.0f, 0xff2c2c2c },
    { "light text on bg below 0.18 walks up", 0xffc0c0c0, 0xff757575, 3.0f, 0xffd1d1d1 },
    { "grey stays grey", 0xff757575, 0xff757575, 2.0f, 0xffababab },
    { "bg alpha is ignored", 0xff77756b, 0x00201f1c, 5.0f, 0xff928e7a },
};
} // namespace

TEST (Legible, ReachTable)
{
    for (const auto& c : reachCases)
    {
        const auto got = quor::legible::reach (juce::Colour (c.fg), juce::Colour (c.bg), c.minContrast);
        EXPECT_EQ (got.getARGB(), c.expected)
            << c.what << ": got " << got.toDisplayString (true) << " expected "
            << juce::Colour (c.expected).toDisplayString (true);
    }
}

TEST (Legible, ResultReachesTheMinimumWhenPossible)
{
    const juce::uint32 colours[] = { 0xff1a1917, 0xff201f1c, 0xff77756b, 0xffe55c2b, 0xff05070b,
                                     0xff3ee6ff, 0xffb06cff, 0xffdcf4ff, 0xff808080, 0xff2a3c4e };
    for (auto fg : colours)
        for (auto bg : colours)
            for (float minimum : { 3.0f, 4.5f, 5.0f, 7.0f })
            {
                const auto got = quor::legible::reach (juce::Colour (fg), juce::Colour (bg), minimum);
                EXPECT_EQ (got.getAlpha(), 255);
                const float ratio = quor::legible::contrast (got, juce::Colour (bg));
                // Some pairs can't reach the minimum: on 0xff808080 black gives about 5.3 and
                // white about 3.9, so for 7 the pure black or white end of the walk is accepted
                // instead.
                const bool fellBack = got == juce::Colours::white || got == juce::Colours::black;
                EXPECT_TRUE (ratio >= minimum || fellBack)
                    << std::hex << fg << " on " << bg << " min " << minimum << " ratio " << ratio;
            }
}

TEST (Legible, ContrastOfKnownPairs)
{
    // (1.0 + 0.05) / (0.0 + 0.05) = 21 is the largest ratio there is, which is why the table can
    // use 22 as an unreachable minimum. Swapping the colours must not change it.
    EXPECT_NEAR (quor::legible::contrast (juce::Colours::white, juce::Colours::black), 21.0f, 1.0e-4f);
    EXPECT_NEAR (quor::legible::contrast (juce::Colours::black, juce::Colours::white), 21.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (quor::legible::contrast (juce::Colour (0xff777777), juce::Colour (0xff777777)), 1.0f);
    // WCAG's threshold 0.03928: channel value 10 (0.0392) is still on the linear part.
    EXPECT_NEAR (quor::legible::luminance (juce::Colour (0xff0a0a0a)), 10.0f / 255.0f / 12.92f, 1.0e-7f);
}
