#include "ui/pages/SpectrumStroke.h"

#include <cmath>
#include <vector>

namespace quor::master::ui
{
namespace
{
// A segment and its two offset sides: left (l) runs along it, right (r) back against it.
struct Section
{
    float x1, y1, x2, y2;
    float lx1, ly1, lx2, ly2;
    float rx1, ry1, rx2, ry2;
};

// Where two offset edges cross, when they do within both of them (the inside of a bend).
bool edgesCross (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float& jx,
                 float& jy)
{
    if (x2 == x3 && y2 == y3)
    {
        jx = x2;
        jy = y2;
        return true;
    }
    const float dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
    const float divisor = dx1 * dy2 - dx2 * dy1;
    if (divisor == 0.0f)
        return false;
    const float along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;
    if (along1 < 0.0f || along1 > 1.0f)
        return false;
    const float along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;
    if (along2 < 0.0f || along2 > 1.0f)
        return false;
    jx = x1 + along1 * dx1;
    jy = y1 + along1 * dy1;
    return true;
}

// The end of one offset edge joined to the start of the next around the point (mx, my).
// cosStep: the cosine of a little less than step (-2 when every turn fits in one step).
void join (juce::Path& path, float step, float cosStep, float width, float x1, float y1, float x2, float y2,
           float x3, float y3, float x4, float y4, float mx, float my)
{
    float jx, jy;
    if ((x3 == x4 && y3 == y4) || (x1 == x2 && y1 == y2))
    {
        path.lineTo (x2, y2);
        path.lineTo (x3, y3);
        return;
    }
    if (edgesCross (x1, y1, x2, y2, x3, y3, x4, y4, jx, jy))
    {
        path.lineTo (jx, jy);
        return;
    }
    // A bend within one step needs no point between the edges: about half of them, and the angles
    // below are the costly part.
    const float ux = x2 - mx, uy = y2 - my, vx = x3 - mx, vy = y3 - my;
    if (ux * vx + uy * vy >= cosStep * std::sqrt ((ux * ux + uy * uy) * (vx * vx + vy * vy)))
    {
        path.lineTo (x2, y2);
        path.lineTo (x3, y3);
        return;
    }
    // Round the outside of the bend, the short way.
    const float a1 = std::atan2 (x2 - mx, y2 - my), a2 = std::atan2 (x3 - mx, y3 - my);
    float turn = a2 - a1;
    if (turn > juce::MathConstants<float>::pi)
        turn -= juce::MathConstants<float>::twoPi;
    else if (turn < -juce::MathConstants<float>::pi)
        turn += juce::MathConstants<float>::twoPi;
    path.lineTo (x2, y2);
    const int n = (int) std::ceil (std::abs (turn) / step);
    for (int k = 1; k < n; ++k)
    {
        const float a = a1 + turn * (float) k / (float) n;
        path.lineTo (mx + width * std::sin (a), my + width * std::cos (a));
    }
    path.lineTo (x3, y3);
}
} // namespace

juce::Path roundJoinedStroke (const juce::Point<float>* points, int count, float thickness, float pixelScale)
{
    juce::Path path;
    const float width = 0.5f * thickness;
    if (count < 2 || width <= 0.0f)
        return path;

    // The angle whose chord lies 1/20 physical pixel inside the arc.
    const float radius = width * juce::jmax (pixelScale, 0.01f);
    const float step = radius <= 0.05f ? juce::MathConstants<float>::pi
                                       : juce::jlimit (0.1f, juce::MathConstants<float>::pi,
                                                       2.0f * std::acos (1.0f - 0.05f / radius));

    // Short of the step by more than the angles' rounding, so that a bend this test lets through
    // would have had no point between its edges either way.
    const float cosStep = step >= juce::MathConstants<float>::pi ? -2.0f : std::cos (step * 0.999f);

    std::vector<Section> sections;
    sections.reserve ((size_t) count);
    juce::Point<float> start = points[0];
    for (int i = 1; i < count; ++i)
    {
        Section s;
        s.x1 = start.x;
        s.y1 = start.y;
        s.x2 = points[i].x;
        s.y2 = points[i].y;
        float dx = s.x2 - s.x1, dy = s.y2 - s.y1;
        const float lengthSquared = dx * dx + dy * dy;
        if (lengthSquared <= 0.0001f && i < count - 1)
            continue; // too short to give a direction: the next segment starts where this one did
        if (lengthSquared == 0.0f)
        {
            s.lx1 = s.lx2 = s.rx1 = s.rx2 = s.x1;
            s.ly1 = s.ly2 = s.ry1 = s.ry2 = s.y1;
        }
        else
        {
            const float offset = width / std::sqrt (lengthSquared);
            dx *= offset;
            dy *= offset;
            s.lx1 = s.x1 + dy;
            s.ly1 = s.y1 - dx;
            s.lx2 = s.x2 + dy;
            s.ly2 = s.y2 - dx;
            s.rx1 = s.x2 - dy;
            s.ry1 = s.y2 + dx;
            s.rx2 = s.x1 - dy;
            s.ry2 = s.y1 + dx;
        }
        sections.push_back (s);
        start = points[i];
    }
    if (sections.empty())
        return path;

    // Out along the left side, back along the right.
    path.preallocateSpace (3 * (4 * (int) sections.size() + 4));
    const auto& first = sections.front();
    path.startNewSubPath (first.rx2, first.ry2);
    path.lineTo (first.lx1, first.ly1);
    for (size_t i = 1; i < sections.size(); ++i)
    {
        const auto &a = sections[i - 1], &b = sections[i];
        join (path, step, cosStep, width, a.lx1, a.ly1, a.lx2, a.ly2, b.lx1, b.ly1, b.lx2, b.ly2, b.x1, b.y1);
    }
    const auto& last = sections.back();
    path.lineTo (last.lx2, last.ly2);
    path.lineTo (last.rx1, last.ry1);
    for (size_t i = sections.size() - 1; i-- > 0;)
    {
        const auto &a = sections[i + 1], &b = sections[i];
        join (path, step, cosStep, width, a.rx1, a.ry1, a.rx2, a.ry2, b.rx1, b.ry1, b.rx2, b.ry2, b.x2, b.y2);
    }
    path.lineTo (first.rx2, first.ry2);
    path.closeSubPath();
    return path;
}
} // namespace quor::master::ui
