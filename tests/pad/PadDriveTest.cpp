#include "pad/PadDrive.h"

#include <gtest/gtest.h>

using quor::pad::drivePoint;

TEST (PadDrive, ShapesPlaceTheDotAroundTheCentre)
{
    const struct
    {
        int shape;
        double phase;
        float size, cx, cy, x, y;
    } cases[] = {
        { 0, 0.0, 0.7f, 0.5f, 0.5f, 0.85f, 0.5f },                       // CIRCLE starts right of the centre
        { 0, 0.25, 0.7f, 0.5f, 0.5f, 0.5f, 0.85f },                      // ... and turns anticlockwise
        { 9, 0.25, 0.7f, 0.5f, 0.5f, 0.5f, 0.85f },                      // unknown shapes move like CIRCLE
        { 1, 0.125, 0.4f, 0.5f, 0.5f, 0.5f + 0.2f * 0.70710678f, 0.6f }, // FIGURE 8
        { 2, 0.25, 0.6f, 0.4f, 0.3f, 0.7f, 0.3f },                       // SWEEP stays on its line
        { 3, 0.0, 0.7f, 0.5f, 0.5f, 0.15f, 0.5f },                       // BOUNCE: (-1, tri(0.25) = 0)
        { 3, 0.5, 0.7f, 0.5f, 0.5f, 0.85f, 0.15f },                      // tri(0.5) = 1, tri(1.0) = -1
        { 4, 0.3, 0.7f, 0.5f, 0.5f, 0.85f, 0.85f },  // SQUARE rests on the top-right corner
        { 4, 0.0, 0.7f, 0.5f, 0.5f, 0.15f, 0.15f },  // a quarter starts at the previous corner
        { 4, 0.025, 0.7f, 0.5f, 0.5f, 0.15f, 0.5f }, // halfway through the glide up
        { 4, -0.3, 0.7f, 0.5f, 0.5f, 0.85f, 0.15f }, // negative positions wrap into the corners
        { 0, 0.0, 1.0f, 0.9f, 0.5f, 1.0f, 0.5f },    // flattened against the edge
        { 0, 0.5, 1.0f, 0.1f, 0.5f, 0.0f, 0.5f },
    };
    for (const auto& c : cases)
    {
        const auto p = drivePoint (c.shape, c.phase, c.size, c.cx, c.cy);
        EXPECT_NEAR (p.x, c.x, 1.0e-5f) << "shape " << c.shape << " at " << c.phase;
        EXPECT_NEAR (p.y, c.y, 1.0e-5f) << "shape " << c.shape << " at " << c.phase;
    }
}

TEST (PadDrive, TablesClampTheirIndex)
{
    const int beats[] = { 1, 1, 2, 4, 8, 16, 32, 32 };
    for (int rate = -1; rate <= 6; ++rate)
        EXPECT_EQ (quor::pad::driveBeats (rate), beats[rate + 1]);
    EXPECT_EQ (quor::pad::driveRateName (-3), "1/4");
    EXPECT_EQ (quor::pad::driveRateName (2), "1 BAR");
    EXPECT_EQ (quor::pad::driveRateName (8), "8 BARS");
    EXPECT_EQ (quor::pad::driveShapeName (-1), "CIRCLE");
    EXPECT_EQ (quor::pad::driveShapeName (1), "FIGURE 8");
    EXPECT_EQ (quor::pad::driveShapeName (7), "DRIFT");
}

TEST (PadDrive, NonFinitePositionsParkTheDot)
{
    const auto p = drivePoint (0, std::numeric_limits<double>::quiet_NaN(), 0.7f, 0.5f, 0.5f);
    EXPECT_EQ (p, juce::Point<float> (0.5f, 0.5f));
}
