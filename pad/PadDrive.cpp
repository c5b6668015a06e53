/*
 * Turns a phase into a dot position and looks up beats and labels for clamped settings. drivePoint
 * finds an offset of -1 to 1 per axis, then scales it by half the size around the centre. No state
 * is kept, so equal arguments give equal points.
 */
#include "pad/PadDrive.h"

#include <cmath>

namespace quor::pad
{
namespace
{
// Period 1, from -1 at u = 0 to 1 at 0.5. The floor keeps this true below zero: u = -0.25 gives f
// = 0.75 and returns 0.
double triangle (double u)
{
    const double f = u - std::floor (u);
    return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
}

float unit (double v)
{
    // A non-finite position (a host sending garbage) parks the dot in the middle.
    return std::isfinite (v) ? (float) juce::jlimit (0.0, 1.0, v) : 0.5f;
}
} // namespace

int driveBeats (int rate)
{
    static const int beats[6] = { 1, 2, 4, 8, 16, 32 };
    return beats[juce::jlimit (0, 5, rate)];
}

juce::String driveRateName (int rate)
{
    static const char* const names[6] = { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
    return names[juce::jlimit (0, 5, rate)];
}

juce::String driveShapeName (int shape)
{
    static const char* const names[6] = { "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" };
    return names[juce::jlimit (0, 5, shape)];
}

juce::Point<float> drivePoint (int shape, double phase, float size, float cx, float cy)
{
    const double a = juce::MathConstants<double>::twoPi * phase;
    double x = 0.0, y = 0.0;
    switch (shape)
    {
    case 1:
        x = std::sin (a);
        y = 0.5 * std::sin (2.0 * a);
        break;
    case 2:
        x = std::sin (a);
        break;
    case 3:
        x = triangle (phase);
        // y runs 1.5 times as fast as x, so the path closes after two turns.
        y = triangle (1.5 * phase + 0.25);
        break;
    case 4:
    {
        static const double xs[4] = { -1.0, 1.0, 1.0, -1.0 };
        static const double ys[4] = { 1.0, 1.0, -1.0, -1.0 };
        const double q = std::floor (4.0 * phase);
        // A negative host position still lands on a corner: the index wraps into 0 to 3.
        const int i = (int) (((long long) q % 4 + 4) % 4);
        const int j = (i + 3) % 4;
        // The dot moves in the first fifth of a quarter turn, then rests on corner i: phase 0.275
        // gives q = 1 and u = e = 0.5, halfway from corner 0 to corner 1.
        const double u = (4.0 * phase - q) / 0.2;
        const double e = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * juce::jlimit (0.0, 1.0, u));
        x = xs[j] + e * (xs[i] - xs[j]);
        y = ys[j] + e * (ys[i] - ys[j]);
        break;
    }
    default:
        x = std::cos (a);
        y = std::sin (a);
        break;
    }
    return { unit (cx + 0.5 * size * x), unit (cy + 0.5 * size * y) };
}
} // namespace quor::pad
