// Displays without a refresh rate are taken at 60 Hz; a rate a display reports is never touched,
// whether lower or higher than that.
#include "ui/look/DisplayRate.h"

#include "tests/support/OnScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using quor::master::ui::DisplayRate;

TEST (DisplayRate, FillsOnlyMissingRates)
{
    struct Case
    {
        std::optional<double> reported;
        double taken;
    };
    const Case cases[] = {
        { std::nullopt, 60.0 }, // no rate at all (no mode information)
        { 0.0, 60.0 },          // a mode with no dot clock
        { 0.4, 60.0 },          // rounds to zero, which the framework treats as none
        { 59.94, 59.94 },       { 30.0, 30.0 }, { 144.0, 144.0 },
    };
    for (const auto& c : cases)
    {
        juce::Array<juce::Displays::Display> displays;
        displays.add ({});
        displays.getReference (0).verticalFrequencyHz = c.reported;
        const bool changed = DisplayRate::fillMissing (displays);
        ASSERT_TRUE (displays[0].verticalFrequencyHz.has_value());
        EXPECT_DOUBLE_EQ (*displays[0].verticalFrequencyHz, c.taken) << c.reported.value_or (-1.0);
        EXPECT_EQ (changed, c.taken != c.reported.value_or (-1.0)) << c.reported.value_or (-1.0);
    }
}

TEST (DisplayRate, SecondDisplayKeepsItsRateWhileTheFirstIsFilled)
{
    juce::Array<juce::Displays::Display> displays;
    displays.add ({});
    displays.add ({});
    displays.getReference (1).verticalFrequencyHz = 75.0;
    EXPECT_TRUE (DisplayRate::fillMissing (displays));
    EXPECT_DOUBLE_EQ (*displays[0].verticalFrequencyHz, 60.0);
    EXPECT_DOUBLE_EQ (*displays[1].verticalFrequencyHz, 75.0);
    EXPECT_FALSE (DisplayRate::fillMissing (displays)) << "a second pass finds nothing to fill";
}

// The desktop's own displays: the virtual screen the on-screen run uses reports no rate, so it
// is where the fill must reach. Restored afterwards for the other tests of the run.
TEST (OnScreenDisplayRate, TheDesktopsDisplaysTakeTheRate)
{
    QD_NEED_DISPLAY();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    ASSERT_FALSE (displays.displays.isEmpty());
    const auto before = displays.displays;
    const bool anyMissing =
        std::any_of (before.begin(), before.end(),
                     [] (const auto& d) { return d.verticalFrequencyHz.value_or (0.0) < 1.0; });

    EXPECT_EQ (DisplayRate::fillMissingOnDesktop(), anyMissing);
    for (int i = 0; i < before.size(); ++i)
    {
        const double was = before[i].verticalFrequencyHz.value_or (0.0);
        EXPECT_DOUBLE_EQ (displays.displays[i].verticalFrequencyHz.value_or (0.0), was < 1.0 ? 60.0 : was);
    }

    const_cast<juce::Displays&> (displays).displays = before;
}
