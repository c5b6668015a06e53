#include "ui/pages/Revazaz.h"

#include "engine/MasterProcessor.h"
#include "engine/StepName.h"
#include "ui/look/JoinedArea.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/AnimaPlates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace quor::master::ui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// 0 .. 1, and 0 for a reading that is not a number.
float unit (float v)
{
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
}

float hashValue (uint32_t n)
{
    uint32_t h = n ^ (n >> 13);
    h *= 1274126177u;
    return (float) ((h & 0xffffffu) ^ (h >> 16)) / 16777216.0f;
}

// Smooth value noise: cell values blended with a smoothstep weight.
float noise (float u, uint32_t seed)
{
    const float cell = std::floor (u);
    const float f = u - cell;
    const auto n = seed + (uint32_t) (int64_t) cell;
    const float a = hashValue (n), b = hashValue (n + 1);
    return a + (b - a) * f * f * (3.0f - 2.0f * f);
}

// Fixed seeds, far apart in the 32-bit range, so no two rows walk the same cells.
constexpr uint32_t spread = 0x9e3779b9u;
uint32_t skySeed (int row, int which)
{
    return spread * (uint32_t) (2 * row + which + 1);
}
constexpr uint32_t shoreSeed = 0x85ebca6bu;

struct Rgb
{
    explicit Rgb (juce::Colour c) : r (c.getFloatRed()), g (c.getFloatGreen()), b (c.getFloatBlue()) {}
    float r, g, b;
};

constexpr float corner = 6.0f; // the plate's corner radius

bool insidePlate (float x, float y, float W, float H)
{
    if (x < 0.0f || y < 0.0f || x > W || y > H)
        return false;
    const float cx = juce::jlimit (corner, std::max (W - corner, corner), x);
    const float cy = juce::jlimit (corner, std::max (H - corner, corner), y);
    return juce::square (x - cx) + juce::square (y - cy) <= corner * corner;
}

// A key for a list of values and colours (FNV-1a over their bits).
juce::int64 keyOf (std::initializer_list<float> values, std::initializer_list<juce::Colour> colours)
{
    uint64_t key = 14695981039346656037ull;
    auto mix = [&key] (uint32_t v)
    {
        for (int i = 0; i < 4; ++i, v >>= 8)
            key = (key ^ (v & 0xffu)) * 1099511628211ull;
    };
    for (float v : values)
    {
        uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        mix (bits);
    }
    for (auto c : colours)
        mix (c.getARGB());
    return (juce::int64) key;
}

// The sky drifts by a small fraction of a pixel per tick: it is drawn again ten times a second.
constexpr float skyRate = 10.0f;

// The floodlight's beams, from the lamp to their ends.
constexpr int beamCount = 20;
juce::Point<float> beamEnd (const Revazaz::Geometry& geo, int k)
{
    const float theta = (0.62f + 0.5f * (float) k / 19.0f) * pi;
    return { geo.lamp.x + 320.0f * geo.s * std::cos (theta),
             geo.lamp.y + 40.0f * geo.s + 160.0f * geo.s * std::sin (theta) };
}

bool isPopup (const juce::MouseEvent& e)
{
    return e.mods.isRightButtonDown() || e.mods.isCtrlDown();
}
} // namespace

//==============================================================================
float Revazaz::Geometry::faceX (float y) const noexcept
{
    const float t = (y - crestY) / std::max (floorY - crestY, 1.0f);
    return damX + 6.0f * s + t * t * 40.0f * s;
}

Revazaz::Revazaz (MasterProcessor& p) : processor (p), random (7)
{
    lowGainValue = processor.apvts.getRawParameterValue ("lowGain");
    highGainValue = processor.apvts.getRawParameterValue ("highGain");
    ceilingValue = processor.apvts.getRawParameterValue ("limCeiling");
    drops.reserve (200);
    buildTouch();
    // Opaque: the plate covers all but its rounded corners, which show what lies behind.
    setOpaque (true);
    showingChanged (isShowing());
}

void Revazaz::showingChanged (bool showing)
{
    // The scene animates only while it is on screen; hidden, it costs nothing.
    ticksToMinimisedCheck = 0;
    if (showing)
        startTimer (33);
    else
        stopTimer();
}

Revazaz::~Revazaz()
{
    // A scene closed mid-drag still ends its change gestures.
    endGestures();
}

float Revazaz::plain (const std::atomic<float>* value) const
{
    if (value == nullptr)
        return 0.0f;
    const float v = value->load();
    return std::isfinite (v) ? v : 0.0f;
}

Revazaz::Geometry Revazaz::geometry() const
{
    Geometry g;
    g.W = (float) getWidth();
    g.H = (float) getHeight();
    g.s = g.H / 165.0f;
    g.damX = 0.6f * g.W;
    g.topY = 0.24f * g.H;
    g.floorY = 0.8f * g.H;
    g.depth = 1.0f - juce::jlimit (0.0f, 1.0f, (plain (ceilingValue) + 3.0f) / 3.0f);
    g.crestY = g.topY + 0.2f * g.H * g.depth;
    g.waterY = g.floorY - std::min (waterLevel, 1.0f) * (g.floorY - g.topY);
    g.surfaceY = std::max (g.crestY - 1.0f, g.waterY);
    g.lamp = { g.damX + 2.0f * g.s, g.crestY - 24.0f * g.s };
    g.hi = (plain (highGainValue) + 12.0f) / 24.0f;
    g.lo = (plain (lowGainValue) + 12.0f) / 24.0f;
    g.lampStrength = 0.65f * g.hi + 0.35f;
    return g;
}

Revazaz::Colours Revazaz::colours() const
{
    const auto& p = getPalette (currentSkin());
    const auto geo = geometry();
    Colours c;
    c.plate =
        juce::Colour ((juce::uint8) (p.well.getRed() * 5 / 7), (juce::uint8) (p.well.getGreen() * 5 / 7),
                      (juce::uint8) (p.well.getBlue() * 5 / 7));
    c.text = p.text.withAlpha ((juce::uint8) 255);
    c.soft = p.accent2.interpolatedWith (p.text, 0.3f).withAlpha ((juce::uint8) 255);
    c.accent = p.accent.withAlpha ((juce::uint8) 255);
    c.lamp =
        juce::Colour (0xffe8a456)
            .interpolatedWith (juce::Colour (0xffff8a3c), juce::jlimit (0.0f, 1.0f, (geo.lo - 0.5f) * 1.6f))
            .interpolatedWith (juce::Colour (0xfffff4dc), juce::jlimit (0.0f, 0.7f, (geo.hi - 0.5f) * 1.4f));
    return c;
}

juce::String Revazaz::readoutText() const
{
    const float m = processor.outputLoudness.momentary.load();
    const auto loudness =
        std::isfinite (m) && m > -70.0f ? juce::String (m, 1) + " LUFS" : juce::String ("-- LUFS");
    return loudness + "   CEILING " + juce::String (plain (ceilingValue), 1) + " dBTP";
}

const juce::String& Revazaz::currentReadout()
{
    const float shown[2] = { processor.outputLoudness.momentary.load(), plain (ceilingValue) };
    if (std::memcmp (shown, readoutFor, sizeof shown) != 0 || readoutNow.isEmpty())
    {
        readoutNow = readoutText();
        std::memcpy (readoutFor, shown, sizeof shown);
    }
    return readoutNow;
}

//==============================================================================
void Revazaz::timerCallback()
{
    if (--ticksToMinimisedCheck < 0)
    {
        ticksToMinimisedCheck = 15;
        onScreen = isShowing();
    }
    if (!onScreen)
        return;
    for (const auto& area : advance())
        repaint (area);
}

juce::RectangleList<int> Revazaz::advance()
{
    // What a box costs the window beyond its pixels, in square units of the scene's area.
    JoinedArea area (1024);
    movingArea (area);
    const float skyBefore = skyClock(), surfaceBefore = geometry().surfaceY;
    step();
    const auto geo = geometry();
    const auto c = colours();
    // The parts that stand (the dam, the colours) changed: all of it. The EQ shelves change only
    // the floodlight's light (its beams, its head, a jet's colour), not where it stands.
    const auto key = keyOf ({ geo.W, geo.H, geo.crestY }, { c.plate, c.text, c.soft, c.accent });
    const auto lamp = keyOf ({ geo.hi, geo.lo, geo.lampStrength }, { c.lamp });
    if (key != standingKey)
    {
        standingKey = key;
        lampKey = lamp;
        return juce::RectangleList<int> (getLocalBounds());
    }
    movingArea (area);
    if (lamp != lampKey)
    {
        lampKey = lamp;
        floodlightArea (area);
    }
    auto add = [&area] (float x0, float y0, float x1, float y1)
    {
        area.add (juce::Rectangle<float>::leftTopRightBottom (x0, y0, x1, y1)
                      .getSmallestIntegerContainer()
                      .expanded (2));
    };
    if (skyClock() != skyBefore) // each row of strands where it was and where it is
        for (float time : { skyBefore, skyClock() })
            for (const auto& row : skyPath (geo, time).rows)
                add (row.getX(), row.getY(), row.getRight(), row.getBottom());
    if (geo.surfaceY != surfaceBefore) // the gauge
        add (geo.W - 20.0f, geo.topY - 6.0f, geo.W - 6.0f, geo.floorY);
    const auto& text = currentReadout(); // it reads the meters, which move between ticks
    if (text != readout)                 // the readout plate
    {
        const auto font = LookAndFeel::font (10.5f);
        add (0.0f, 0.0f,
             24.0f + std::max (font.getStringWidthFloat (text), font.getStringWidthFloat (readout)), 24.0f);
        readout = text;
    }
    return area.take (getLocalBounds());
}

void Revazaz::movingArea (JoinedArea& area) const
{
    const auto geo = geometry();
    const float W = geo.W, s = geo.s;
    // Anti-aliased lines reach a pixel beyond their ends; two units of room cover that.
    auto add = [&area] (float x0, float y0, float x1, float y1)
    {
        area.add (juce::Rectangle<float>::leftTopRightBottom (x0, y0, x1, y1)
                      .getSmallestIntegerContainer()
                      .expanded (2));
    };
    // The reservoir's waves from the surface down.
    if (geo.damX - 4.0f * s >= 0.0f)
        add (0.0f, geo.surfaceY - 2.4f * s, geo.damX - 4.0f * s, geo.floorY + 1.2f * s);
    // The jets.
    for (int band = 0; band < 3; ++band)
    {
        const float y = geo.outletY (band);
        if (y < geo.crestY + 6.0f)
            continue;
        const float x = geo.faceX (y) + 3.0f * s;
        const float lit = 0.88f * bandLevels[band] + 0.12f;
        add (x, y - 2.3f * s, x + 12.0f * (6.0f * lit + 4.0f) * s, y + (0.35f * 144.0f + 2.3f) * s);
    }
    // The spill over the crest.
    if (limiterLevel > 0.04f || geo.crestY >= geo.surfaceY)
        add (geo.damX - 4.0f * s, geo.crestY, geo.damX + 35.0f * s, geo.floorY);
    // The river.
    if (W - 26.0f >= geo.damX + 40.0f * s)
        add (geo.damX + 40.0f * s, geo.floorY + 2.8f * s, W - 26.0f, geo.floorY + 29.2f * s);
    // The spray.
    if (!drops.empty())
    {
        juce::Rectangle<float> spray (drops.front().x, drops.front().y, 1.2f, 1.2f);
        for (const auto& d : drops)
            spray = spray.getUnion ({ d.x, d.y, 1.2f, 1.2f });
        add (spray.getX(), spray.getY(), spray.getRight(), spray.getBottom());
    }
}

void Revazaz::floodlightArea (JoinedArea& area) const
{
    const auto geo = geometry();
    // Per band of rows as tall as the paint's tiles, from the leftmost to the rightmost place a
    // beam crosses it: the fan, not its bounds. Two units of room as in movingArea.
    constexpr int bandHeight = 16;
    const int bands = (getHeight() + bandHeight - 1) / bandHeight;
    std::vector<juce::Range<float>> spans ((size_t) std::max (bands, 0));
    std::vector<bool> crossed (spans.size(), false);
    auto cross = [&] (juce::Point<float> a, juce::Point<float> b)
    {
        const float top = std::min (a.y, b.y) - 2.0f, bottom = std::max (a.y, b.y) + 2.0f;
        const int first = std::max ((int) std::floor (top / (float) bandHeight), 0);
        const int last = std::min ((int) std::floor (bottom / (float) bandHeight), bands - 1);
        for (int band = first; band <= last; ++band)
        {
            // Where the segment runs within the band and two units above and below it.
            float t0 = 0.0f, t1 = 1.0f;
            if (b.y != a.y)
            {
                const float u0 = ((float) (band * bandHeight) - 2.0f - a.y) / (b.y - a.y);
                const float u1 = ((float) ((band + 1) * bandHeight) + 2.0f - a.y) / (b.y - a.y);
                t0 = std::max (std::min (u0, u1), 0.0f);
                t1 = std::min (std::max (u0, u1), 1.0f);
                if (t0 > t1)
                    continue;
            }
            const float x0 = a.x + t0 * (b.x - a.x), x1 = a.x + t1 * (b.x - a.x);
            const juce::Range<float> span (std::min (x0, x1) - 2.0f, std::max (x0, x1) + 2.0f);
            auto& kept = spans[(size_t) band];
            kept = crossed[(size_t) band] ? kept.getUnionWith (span) : span;
            crossed[(size_t) band] = true;
        }
    };
    for (int k = 0; k < beamCount; ++k)
        cross (geo.lamp, beamEnd (geo, k));

    // The lamp's head, a disc of 7 units' radius.
    const float head = 7.0f * geo.s + 2.0f;
    area.add (juce::Rectangle<float> (geo.lamp.x - head, geo.lamp.y - head, 2.0f * head, 2.0f * head)
                  .getSmallestIntegerContainer());
    for (int band = 0; band < bands; ++band)
        if (crossed[(size_t) band])
            area.add (juce::Rectangle<float>::leftTopRightBottom (
                          spans[(size_t) band].getStart(), (float) (band * bandHeight),
                          spans[(size_t) band].getEnd(), (float) ((band + 1) * bandHeight))
                          .getSmallestIntegerContainer());
}

void Revazaz::step (float)
{
    const float momentary = processor.outputLoudness.momentary.load();
    const float target = std::isfinite (momentary) ? unit ((momentary + 40.0f) / 34.0f) : 0.0f;
    waterLevel += (target - waterLevel) * (target > waterLevel ? 0.266666681f : 0.0833333358f);

    const float peak = std::max (processor.outputPeakDb[0].load(), processor.outputPeakDb[1].load());
    peakLevel = std::max (unit ((peak + 30.0f) / 30.0f), peakLevel * 0.90483743f);

    glueLevel += (unit (processor.glueReductionDb.load() / 8.0f) - glueLevel) / 6.0f;

    const float l = unit (processor.limiterReductionDb.load() / 6.0f);
    limiterLevel = std::max (l, limiterLevel * 0.84648174f);

    for (int b = 0; b < 3; ++b)
        bandLevels[b] += (unit (processor.bandReductionDb[b].load() / 8.0f) - bandLevels[b]) * 0.13333334f;

    clock += 0.033333335f;

    const auto next = [this] { return std::min (random.nextFloat(), 0.9999999f); };
    if (l > 0.15f && drops.size() <= 179 && next() < 0.5f)
    {
        const auto geo = geometry();
        for (int i = 0; i < 4; ++i)
        {
            Drop d;
            d.x = geo.damX + (12.0f * next() - 6.0f) * geo.s;
            d.y = geo.crestY;
            d.vx = (40.0f * next() + 20.0f) * geo.s;
            d.vy = -(40.0f * next() + 30.0f) * geo.s;
            drops.push_back (d);
        }
    }

    const float gravity = 160.0f * (float) getHeight() / 165.0f / 30.0f;
    for (auto& d : drops)
    {
        d.x += d.vx / 30.0f;
        d.y += d.vy / 30.0f;
        d.vy += gravity;
        d.life -= 1.4f / 30.0f;
    }
    drops.erase (std::remove_if (drops.begin(), drops.end(), [] (const Drop& d) { return d.life <= 0.0f; }),
                 drops.end());
}

//==============================================================================

juce::int64 Revazaz::damKey (const Geometry& geo, const Colours& colours, float scale)
{
    return keyOf ({ geo.W, geo.H, geo.crestY, geo.floorY, geo.lamp.x, geo.lamp.y, scale }, { colours.text });
}

juce::int64 Revazaz::stillKey (const Geometry& geo, const Colours& colours, float scale)
{
    return keyOf (
        { geo.W, geo.H, geo.crestY, geo.floorY, geo.lamp.x, geo.lamp.y, geo.hi, geo.lampStrength, scale },
        { colours.text, colours.lamp });
}

float Revazaz::skyClock() const noexcept
{
    return std::floor (clock * skyRate) / skyRate;
}

void Revazaz::stripStart (float x, float y)
{
    stripX.clear();
    stripY.clear();
    stripTo (x, y);
}

void Revazaz::stripTo (float x, float y)
{
    stripX.push_back (x);
    stripY.push_back (y);
}

void Revazaz::stripDraw (float r, float g, float b, float a, bool covered)
{
    lightBuffer.strip (stripX.data(), stripY.data(), (int) stripX.size(), r, g, b, a, covered);
}

void Revazaz::addDamLines (const Geometry& geo, const Colours& colours, float scale)
{
    const float s = geo.s;
    const Rgb textRgb (colours.text);
    auto line = [&] (float x0, float y0, float x1, float y1, const Rgb& c, float k)
    { lightBuffer.line (x0 * scale, y0 * scale, x1 * scale, y1 * scale, c.r * k, c.g * k, c.b * k, k); };

    // Far shore.
    {
        auto shoreY = [&] (float x)
        { return geo.topY + 18.0f * s - 18.0f * s * noise (x * 0.012f / s, shoreSeed); };
        for (float x = 0.0f; x + 4.0f <= geo.damX; x += 4.0f)
            line (x, shoreY (x), x + 4.0f, shoreY (x + 4.0f), textRgb, 0.35f);
    }

    // Dam: crest, upstream face, curved downstream face and hatching.
    const float span = std::max (geo.floorY - geo.crestY, 1.0f);
    line (geo.damX - 8.0f * s, geo.crestY, geo.damX + 6.0f * s, geo.crestY, textRgb, 0.75f);
    line (geo.damX - 8.0f * s, geo.crestY, geo.damX - 8.0f * s, geo.floorY, textRgb, 0.75f);
    {
        float px = geo.faceX (geo.crestY), py = geo.crestY;
        for (int n = 1; n <= 24; ++n)
        {
            const float y = geo.crestY + (float) n * (geo.floorY - geo.crestY) / 24.0f;
            const float x = geo.faceX (y);
            line (px, py, x, y, textRgb, 0.75f);
            px = x;
            py = y;
        }
    }
    if (s > 0.0f)
        for (float y = geo.crestY + 4.0f; y <= geo.floorY; y += 3.0f * s)
            line (geo.damX - 8.0f * s, y, geo.faceX (y), y, textRgb, 0.12f + 0.1f * (y - geo.crestY) / span);

    // The outlets' gates.
    for (int band = 0; band < 3; ++band)
    {
        const float y = geo.outletY (band);
        if (y < geo.crestY + 6.0f)
            continue;
        const float xf = geo.faceX (y);
        const float l = xf - 3.0f * s, r = xf + 3.0f * s, t = y - 4.0f * s, b = y + 4.0f * s;
        line (l, t, r, t, textRgb, 0.8f);
        line (r, t, r, b, textRgb, 0.8f);
        line (r, b, l, b, textRgb, 0.8f);
        line (l, b, l, t, textRgb, 0.8f);
    }

    // The floodlight's mast.
    line (geo.lamp.x, geo.crestY, geo.lamp.x, geo.lamp.y + 6.0f * s, textRgb, 0.5f);
}

void Revazaz::addBeams (const Geometry& geo, const Colours& colours, float scale)
{
    const Rgb lampRgb (colours.lamp);
    auto line = [&] (float x0, float y0, float x1, float y1, const Rgb& c, float k)
    { lightBuffer.line (x0 * scale, y0 * scale, x1 * scale, y1 * scale, c.r * k, c.g * k, c.b * k, k); };

    // A fan of beams over the reservoir.
    const float beam = (geo.lampStrength + 0.5f) * (0.06f * geo.hi + 0.05f);
    for (int k = 0; k < beamCount; ++k)
    {
        const auto end = beamEnd (geo, k);
        line (geo.lamp.x, geo.lamp.y, end.x, end.y, lampRgb, beam);
    }
}

namespace
{
// Where a row's strands start along x, and where strand i (of that row) starts along y.
float skyRowX (int row, float W)
{
    return (0.05f + 0.9f * hashValue (1000u + (uint32_t) row)) * W;
}
float skyStrandY (int i, int row, float H, float s)
{
    return H * (0.05f + 0.16f * hashValue (2000u + (uint32_t) row)) +
           (hashValue (3000u + (uint32_t) i) - 0.5f) * 20.0f * s;
}
constexpr int skyStrands = 90;
} // namespace

const Revazaz::SkyPath& Revazaz::skyPath (const Geometry& geo, float time)
{
    if (skyKept.W == geo.W && skyKept.H == geo.H && skyKept.time == time)
        return skyKept;
    skyKept.W = geo.W;
    skyKept.H = geo.H;
    skyKept.time = time;
    const float s = geo.s;
    for (int row = 0; row < skyRows; ++row)
    {
        // The bend of each piece depends on where along x it starts, the same for every strand.
        float x = skyRowX (row, geo.W), y = 0.0f;
        float left = x, right = x, top = 0.0f, bottom = 0.0f;
        for (int piece = 0; piece < skyPieces; ++piece)
        {
            const float u = x * 0.01f + 0.03f * time;
            const float n = 0.5f * (noise (u, skySeed (row, 0)) + noise (u, skySeed (row, 1)));
            const float a = (n - 0.5f) * 1.4f;
            skyKept.dx[row][piece] = 4.0f * s * std::cos (a);
            skyKept.dy[row][piece] = 1.2f * s * std::sin (a);
            x = x + skyKept.dx[row][piece];
            y = y + skyKept.dy[row][piece];
            left = std::min (left, x);
            right = std::max (right, x);
            top = std::min (top, y);
            bottom = std::max (bottom, y);
        }
        float first = std::numeric_limits<float>::max(), last = std::numeric_limits<float>::lowest();
        for (int i = row; i < skyStrands; i += skyRows)
        {
            first = std::min (first, skyStrandY (i, row, geo.H, s));
            last = std::max (last, skyStrandY (i, row, geo.H, s));
        }
        skyKept.rows[row] =
            juce::Rectangle<float>::leftTopRightBottom (left, first + top, right, last + bottom);
    }
    return skyKept;
}

void Revazaz::addSky (const Geometry& geo, const Colours& colours, float scale, float time)
{
    const float W = geo.W, H = geo.H, s = geo.s;
    const Rgb textRgb (colours.text);

    // Sky: strands drifting slowly and mostly sideways, eight rows of them.
    const auto& path = skyPath (geo, time);
    for (int i = 0; i < skyStrands; ++i)
    {
        const int row = i % skyRows;
        float x = skyRowX (row, W);
        float y = skyStrandY (i, row, H, s);
        const float k = i % 7 == 0 ? 0.08f : 0.035f;
        stripStart (x * scale, y * scale);
        for (int piece = 0; piece < skyPieces; ++piece)
        {
            x = x + path.dx[row][piece];
            y = y + path.dy[row][piece];
            stripTo (x * scale, y * scale);
        }
        stripDraw (textRgb.r * k, textRgb.g * k, textRgb.b * k, k, false);
    }
}

void Revazaz::addMovingLines (const Geometry& geo, const Colours& colours, float scale)
{
    const float W = geo.W, s = geo.s;
    const Rgb textRgb (colours.text), lampRgb (colours.lamp);
    bool covered = false; // whether the clip shows all of the group drawn
    // The lines of a strip, joined end to start, in device pixels.
    auto strip = [&] (const Rgb& c, float k) { stripDraw (c.r * k, c.g * k, c.b * k, k, covered); };
    // Groups of lines within an area (component units) that a partial repaint does not show
    // are skipped whole; those it shows whole are drawn without testing each line.
    auto shown = [&] (float x0, float y0, float x1, float y1)
    {
        const auto area = juce::Rectangle<float>::leftTopRightBottom (x0, y0, x1, y1) * scale;
        if (!lightBuffer.shows (area))
            return false;
        covered = lightBuffer.covers (area);
        return true;
    };

    // Reservoir: the surface and fifteen fainter layers below it; GLUE calms the waves.
    const float reach = geo.damX - 4.0f * s;
    if (reach >= 0.0f)
    {
        const float amplitude = (1.0f - 0.8f * glueLevel) * 2.4f * s;
        for (int m = 0; m < 16; ++m)
        {
            const float ym = geo.surfaceY + (float) m * (geo.floorY - geo.surfaceY) / 16.0f;
            const float f = m == 0 ? 1.0f : 0.5f;
            const float k = m == 0 ? 0.7f : 0.12f * (1.0f - (float) m / 20.0f);
            if (!shown (0.0f, ym - amplitude * f, reach, ym + amplitude * f))
                continue;
            auto wave = [&] (float x)
            { return ym + std::sin (1.6f * clock + 0.05f * x / s + (float) m) * amplitude * f; };
            stripStart (0.0f, wave (0.0f) * scale); // each point ends one segment and starts the next
            for (float x = 0.0f; x + 6.0f <= reach; x += 6.0f)
                stripTo ((x + 6.0f) * scale, wave (x + 6.0f) * scale);
            strip (textRgb, k);
        }
    }

    // The outlets' jets, which grow with each band's gain reduction.
    const Rgb outletRgb[3] = { lampRgb, textRgb, Rgb (colours.accent) };
    for (int band = 0; band < 3; ++band)
    {
        const float y = geo.outletY (band);
        if (y < geo.crestY + 6.0f)
            continue;
        const float xf = geo.faceX (y);
        const float lit = 0.88f * bandLevels[band] + 0.12f;
        const float r = xf + 3.0f * s;
        if (!shown (r, y - 2.3f * s, r + 12.0f * (6.0f * lit + 4.0f) * s, y + 52.7f * s))
            continue;
        for (int j = 0; j < 5; ++j)
        {
            stripStart (r * scale, (y + (float) (j - 2) * s) * scale);
            for (int k = 1; k <= 12; ++k)
            {
                const float fk = (float) k;
                const float x = r + fk * (6.0f * lit + 4.0f) * s;
                const float yy = y + (0.35f * fk * fk + (float) j - 2.0f) * s +
                                 0.3f * s * std::sin (7.0f * clock + fk + (float) j);
                stripTo (x * scale, yy * scale);
            }
            strip (outletRgb[band], 0.5f * lit + 0.15f);
        }
    }

    // Spill over the crest while the limiter works or the water reaches the crest.
    if ((limiterLevel > 0.04f || geo.crestY >= geo.surfaceY) &&
        shown (geo.damX - 4.0f * s, geo.crestY, geo.damX + 35.0f * s, geo.floorY))
    {
        const float F = juce::jlimit (0.35f, 1.0f, 4.0f * limiterLevel);
        const float k = (0.4f * std::min (peakLevel, 1.0f) + 0.25f) * F;
        for (int c = 0; c < 9; ++c)
        {
            const float fc = (float) c;
            stripStart ((geo.damX - 4.0f * s + 1.2f * fc * s) * scale, geo.crestY * scale);
            for (int i = 1; i <= 14; ++i)
            {
                const float fi = (float) i;
                const float x = geo.damX + 2.0f * s + 1.2f * fc * s + 1.6f * fi * s +
                                0.6f * s * std::sin (9.0f * clock + fc + fi);
                const float y = geo.crestY + 0.7f * fi * fi * s;
                if (y > geo.floorY)
                    break;
                stripTo (x * scale, y * scale);
            }
            strip (textRgb, k);
        }
    }

    // River below the dam.
    const float riverStart = geo.damX + 40.0f * s;
    if (W - 26.0f >= riverStart)
        for (int a = 0; a < 9; ++a)
        {
            const float ya = geo.floorY + (3.0f * (float) a + 4.0f) * s;
            if (!shown (riverStart, ya - 1.2f * s, W - 26.0f, ya + 1.2f * s))
                continue;
            auto wave = [&] (float x)
            { return ya + 1.2f * s * std::sin (-3.0f * clock + 0.04f * x / s + (float) a); };
            stripStart (riverStart * scale, wave (riverStart) * scale);
            for (float x = riverStart; x + 6.0f <= W - 26.0f; x += 6.0f)
                stripTo ((x + 6.0f) * scale, wave (x + 6.0f) * scale);
            strip (textRgb, 0.18f - 0.015f * (float) a);
        }
}

void Revazaz::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto c = colours();
    const float W = geo.W, H = geo.H, s = geo.s;
    if (W <= 0.0f || H <= 0.0f)
        return;

    {
        juce::Graphics::ScopedSaveState corners (g);
        const int r = (int) std::ceil (corner), w = getWidth(), h = getHeight();
        // The corners, and the edge pixels the plate's anti-aliased outline leaves a hair short
        // of opaque.
        juce::RectangleList<int> squares;
        squares.add (0, 0, r, r);
        squares.add (w - r, 0, r, r);
        squares.add (0, h - r, r, r);
        squares.add (w - r, h - r, r, r);
        squares.add (0, 0, w, 1);
        squares.add (0, h - 1, w, 1);
        squares.add (0, 0, 1, h);
        squares.add (w - 1, 0, 1, h);
        // One piece at a time: the framework clips an image by cutting every hole of the clip
        // out of all the rows it covers, and around these thin pieces all is hole.
        for (const auto& piece : squares)
        {
            juce::Graphics::ScopedSaveState one (g);
            if (g.reduceClipRegion (piece))
                behind.draw (*this, g, [this] (juce::Graphics& lg) { StaticLayer::paintBehind (*this, lg); });
        }
    }

    // The plate and its light in one opaque picture (the plate is the light's backdrop),
    // clipped to the rounded rectangle; the shapes after it keep inside by their places.
    const float scale = juce::jlimit (1.0f, 2.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    lightBuffer.backdrop = c.plate;
    lightBuffer.prepare (getLocalBounds().toFloat(), scale);
    // The buffer's own ratio, so lines land where the stretched image puts them.
    const float ratio = (float) lightBuffer.width / W;
    // The beams, which the EQ shelves move, are drawn over the dam, which stands while they move.
    if (const auto dam = damKey (geo, c, ratio); lightBuffer.heldWanted (0, dam))
    {
        lightBuffer.beginHeld (0, dam);
        addDamLines (geo, c, ratio);
        lightBuffer.endHeld();
    }
    if (const auto still = stillKey (geo, c, ratio); lightBuffer.heldWanted (1, still))
    {
        lightBuffer.beginHeld (1, still, 0);
        addBeams (geo, c, ratio);
        lightBuffer.endHeld();
    }
    const float time = skyClock();
    const auto sky = keyOf ({ W, H, ratio, time }, { c.text });
    if (lightBuffer.heldWanted (2, sky))
    {
        lightBuffer.beginHeld (2, sky);
        addSky (geo, c, ratio, time);
        lightBuffer.endHeld();
    }
    // A repaint of parts of the scene lights and converts only those parts: the tiles of 32 x 16
    // units the clip reaches into. The clip's bounds say little: parts at the top and the
    // bottom span the whole scene while covering half of it.
    lightBuffer.clip.clear();
    {
        // Runs of tiles along each band; a run the band below repeats grows down instead of
        // starting a part of its own, so the light is drawn in few parts.
        runs.clear();
        size_t above = 0; // where the runs reaching the band above begin
        bool all = true;
        for (int y = 0; y < getHeight(); y += 16)
        {
            const size_t here = runs.size();
            auto addRun = [&] (int x0, int x1)
            {
                for (size_t i = above; i < here; ++i)
                    if (runs[i].getBottom() == y && runs[i].getX() == x0 && runs[i].getRight() == x1)
                    {
                        runs[i].setBottom (y + 16);
                        return;
                    }
                runs.push_back (juce::Rectangle<int>::leftTopRightBottom (x0, y, x1, y + 16));
            };
            int runStart = -1;
            // A band the clip misses is told by one test (each test allocates in the framework).
            const bool band = g.clipRegionIntersects ({ 0, y, ((getWidth() + 31) / 32) * 32, 16 });
            for (int x = 0; x < getWidth(); x += 32)
            {
                if (band && g.clipRegionIntersects ({ x, y, 32, 16 }))
                {
                    if (runStart < 0)
                        runStart = x;
                    continue;
                }
                all = false;
                if (runStart >= 0)
                    addRun (runStart, x);
                runStart = -1;
            }
            if (runStart >= 0)
                addRun (runStart, ((getWidth() + 31) / 32) * 32);
            // Runs that did not reach this band end; those that did are found among the first.
            std::partition (runs.begin() + (std::ptrdiff_t) above, runs.end(),
                            [y] (const juce::Rectangle<int>& r) { return r.getBottom() <= y; });
            while (above < runs.size() && runs[above].getBottom() <= y)
                ++above;
        }
        if (!all)
        {
            const juce::Rectangle<int> whole (lightBuffer.width, lightBuffer.height);
            // Runs may overlap by their margins; the buffer only asks what they reach.
            for (const auto& r : runs)
                lightBuffer.clip.addWithoutMerging (
                    (r.toFloat() * ratio).getSmallestIntegerContainer().expanded (1).getIntersection (whole));
            if (lightBuffer.clip.isEmpty())
                lightBuffer.clip.add ({ 0, 0, 1, 1 }); // nothing to show, yet a clip
        }
    }
    addMovingLines (geo, c, ratio);
    lightBuffer.convert();
    {
        // Within the rim and the corners the outline covers every pixel whole: a plain clip
        // there spares the framework cutting the outline out of the clip on every repaint.
        const int w = getWidth(), h = getHeight(), r = (int) std::ceil (corner) + 2;
        juce::RectangleList<int> inner (getLocalBounds().reduced (1));
        juce::RectangleList<int> rim (getLocalBounds());
        for (auto square :
             { juce::Rectangle<int> (0, 0, r, r), juce::Rectangle<int> (w - r, 0, r, r),
               juce::Rectangle<int> (0, h - r, r, r), juce::Rectangle<int> (w - r, h - r, r, r) })
            inner.subtract (square);
        rim.subtract (inner);
        {
            juce::Graphics::ScopedSaveState clip (g);
            if (g.reduceClipRegion (inner))
                lightBuffer.draw (g);
        }
        juce::Graphics::ScopedSaveState clip (g);
        if (g.reduceClipRegion (rim))
        {
            juce::Path outline;
            outline.addRoundedRectangle (0.0f, 0.0f, W, H, corner);
            g.reduceClipRegion (outline);
            lightBuffer.draw (g);
        }
    }

    for (const auto& d : drops)
    {
        if (!insidePlate (d.x, d.y, W, H))
            continue;
        g.setColour (c.text.withAlpha (0.7f * juce::jlimit (0.0f, 1.0f, d.life)));
        g.fillRect (d.x, d.y, 1.2f, 1.2f);
    }

    // The lamp's head; clipping to a disc turns the whole clip into an edge table, so only when
    // the head is within it.
    if (const float radius = 7.0f * s; g.clipRegionIntersects (
            juce::Rectangle<float> (geo.lamp.x - radius, geo.lamp.y - radius, 2.0f * radius, 2.0f * radius)
                .getSmallestIntegerContainer()
                .expanded (1)))
    {
        juce::Graphics::ScopedSaveState head (g);
        juce::Path disc;
        disc.addEllipse (geo.lamp.x - radius, geo.lamp.y - radius, 2.0f * radius, 2.0f * radius);
        g.reduceClipRegion (disc);
        g.setColour (c.lamp.withAlpha (0.55f + 0.4f * geo.lampStrength));
        g.fillPath (disc);
        g.setColour (c.plate);
        const float heights[5] = { 0.4f, 0.75f, 1.1f, 1.45f, 1.8f };
        for (int k = 0; k < 5; ++k)
            g.fillRect (geo.lamp.x - radius, geo.lamp.y + 0.7f * s + 1.4f * s * (float) k, 2.0f * radius,
                        heights[k]);
    }

    g.setColour (c.text.withAlpha (0.5f));
    g.drawRect (juce::Rectangle<float> (W - 16.0f, geo.topY - 6.0f, 6.0f, geo.floorY - geo.topY + 6.0f),
                0.6f);
    g.setColour (c.soft.withAlpha (0.5f));
    g.fillRect (juce::Rectangle<float> (W - 15.0f, geo.surfaceY, 4.0f, geo.floorY - geo.surfaceY));
    g.setColour (c.accent.withAlpha (0.9f));
    g.fillRect (juce::Rectangle<float> (W - 20.0f, geo.crestY, 14.0f, 1.0f));

    const anima::Ink ink{ c.plate, c.text };
    // The plate keeps within the top 25 units whatever its font; most repaints lie below it.
    if (g.clipRegionIntersects ({ 0, 0, getWidth(), 28 }))
        anima::plates::plate (g, currentReadout(), 12.0f, 18.0f, LookAndFeel::font (10.5f), ink, false, false,
                              true);
    if (touch.readout.isNotEmpty())
        anima::plates::plate (g, touch.readout, W - 12.0f, H - 8.0f, LookAndFeel::heading (12.0f), ink, true,
                              false, false);
    else if (touch.hover != nullptr)
        anima::plates::plate (g, touch.hover->hint, W - 12.0f, H - 8.0f, LookAndFeel::font (10.5f), ink, true,
                              true, true);

    g.setColour (c.text.withAlpha (0.45f));
    const float l = 4.0f, t = 4.0f, r = W - 4.0f, b = H - 4.0f;
    g.fillRect (l, t, 9.0f, 1.0f);
    g.fillRect (l, t, 1.0f, 9.0f);
    g.fillRect (r - 9.0f, t, 9.0f, 1.0f);
    g.fillRect (r - 1.0f, t, 1.0f, 9.0f);
    g.fillRect (l, b - 1.0f, 9.0f, 1.0f);
    g.fillRect (l, b - 9.0f, 1.0f, 9.0f);
    g.fillRect (r - 9.0f, b - 1.0f, 9.0f, 1.0f);
    g.fillRect (r - 1.0f, b - 9.0f, 1.0f, 9.0f);

    const auto& p = getPalette (currentSkin());
    if (!p.glow)
    {
        g.setColour (p.raised.brighter (0.1f));
        g.drawRoundedRectangle (0.5f, 0.5f, W - 1.0f, H - 1.0f, corner, 1.0f);
    }
}

//==============================================================================
void Revazaz::buildTouch()
{
    using anima::Drag;
    using anima::Touch;
    using anima::Zone;
    auto normalised = [this] (const char* id) { return processor.apvts.getParameter (id)->getValue(); };
    auto fixed = [this] (const char* id)
    { return [this, id] (int) { return processor.apvts.getParameter (id); }; };
    // A zone dragged up and down that moves one parameter: pixelsPerRange() pixels of travel
    // cover its whole range, upward raising it (downward when downRaises).
    auto vertical = [this, normalised, fixed] (const char* id, const char* hint, const char* paramId,
                                               const char* stepLabel, const char* readoutLabel,
                                               std::function<float()> pixelsPerRange, bool downRaises)
    {
        Zone zone;
        zone.id = id;
        zone.hint = hint;
        zone.cursor = juce::MouseCursor::UpDownResizeCursor;
        zone.press = [this, normalised, paramId] (juce::Point<float>)
        { startValues[0] = normalised (paramId); };
        zone.drag = [this, paramId, readoutLabel, pixelsPerRange, downRaises] (const Drag& d, Touch& t)
        {
            const float move = d.delta.y / pixelsPerRange();
            setZoneValue (t, paramId, startValues[0] + (downRaises ? move : -move), readoutLabel);
        };
        zone.label = [stepLabel] (int) { return juce::String (stepLabel); };
        zone.param = fixed (paramId);
        return zone;
    };

    Zone light;
    light.id = "light";
    light.hint = "THE FLOODLIGHT: UP / DOWN = EQ HIGH  -  SIDEWAYS = EQ LOW";
    light.twoAxis = true;
    light.hit = [this] (juce::Point<float> p)
    {
        const auto geo = geometry();
        return p.getDistanceFrom (geo.lamp) <= 14.0f * geo.s + 4.0f;
    };
    light.press = [this, normalised] (juce::Point<float>)
    {
        startValues[0] = normalised ("highGain");
        startValues[1] = normalised ("lowGain");
    };
    light.drag = [this] (const Drag& d, Touch& t)
    {
        if (d.axis == 2)
            setZoneValue (t, "lowGain", startValues[1] + d.delta.x / 150.0f, "EQ LOW");
        else
            setZoneValue (t, "highGain", startValues[0] - d.delta.y / 100.0f, "EQ HIGH");
    };
    light.label = [] (int axis) { return juce::String (axis == 2 ? "EQ LOW" : "EQ HIGH"); };
    light.param = [this] (int axis)
    { return processor.apvts.getParameter (axis == 2 ? "lowGain" : "highGain"); };

    // The whole range over the crest's own travel, 0.2 H.
    auto crest = vertical (
        "crest", "THE CREST, UP / DOWN: CEILING", "limCeiling", "CEILING", "CEILING",
        [this] { return std::max (0.2f * (float) getHeight(), 1.0f); }, false);
    crest.hit = [this] (juce::Point<float> p)
    {
        const auto geo = geometry();
        return std::abs (p.y - geo.crestY) < 8.0f && p.x > geo.damX - 20.0f * geo.s &&
               p.x < geo.damX + 26.0f * geo.s;
    };

    auto face = vertical (
        "face", "THE DAM'S FACE, UP / DOWN: GLUE (A CALMER RESERVOIR)", "compThresh", "GLUE", "GLUE THRESH",
        [] { return 120.0f; }, true);
    face.hit = [this] (juce::Point<float> p)
    {
        const auto geo = geometry();
        return p.x > geo.damX - 8.0f * geo.s && p.x < geo.damX + 48.0f * geo.s && p.y > geo.crestY + 8.0f &&
               p.y < geo.floorY;
    };

    auto water = vertical (
        "water", "THE RESERVOIR, UP / DOWN: LIMITER GAIN (RAISE THE WATER)", "limGain", "LIMITER GAIN",
        "LIMITER GAIN", [] { return 120.0f; }, false);
    water.hit = [this] (juce::Point<float> p)
    {
        const auto geo = geometry();
        return p.x < geo.damX - 10.0f * geo.s && p.y > geo.topY + 10.0f * geo.s;
    };

    endGestures();
    touch.hover = touch.active = nullptr; // they point into the zones being replaced
    touch.zones = { light, crest, face, water };

    // One named step per gesture: pending writes of earlier changes go to their own step first.
    touch.onBegin = [this] (const juce::String& label)
    {
        processor.flushParameterState();
        processor.undoManager.beginNewTransaction (label);
    };

    // The MIDI learn menu is the editor's: its right-click routing reads "midiTarget" from the
    // component the mouse went down on, after this scene's own handler has run.
    touch.onMenu = [this] (juce::RangedAudioParameter* parameter, const juce::MouseEvent&)
    { getProperties().set ("midiTarget", processor.getParameters().indexOf (parameter)); };
}

void Revazaz::setZoneValue (anima::Touch& t, const juce::String& parameterId, float value,
                            const juce::String& label)
{
    auto* parameter = processor.apvts.getParameter (parameterId);
    if (parameter == nullptr || !std::isfinite (value))
        return;
    const float plainValue = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value));
    if (!t.gestures.contains (parameter))
    {
        t.gestures.add (parameter);
        t.starts.add (parameter->getValue());
        // The hand wins over a driving pad: the pad lets go of the parameter first.
        if (auto* pad = processor.padEngine.get())
            pad->handTakes (*parameter);
        parameter->beginChangeGesture();
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    t.readout = label + "  " + parameter->getCurrentValueAsText();
}

const anima::Zone* Revazaz::zoneAt (juce::Point<float> p) const
{
    for (const auto& zone : touch.zones)
        if (zone.hit && zone.hit (p))
            return &zone;
    return nullptr;
}

void Revazaz::endGestures()
{
    if (touch.gestures.isEmpty())
        return;
    // The changes land in this gesture's step before anyone names or opens another.
    processor.flushParameterState();
    for (int i = 0; i < touch.gestures.size(); ++i)
    {
        auto* parameter = touch.gestures[i];
        parameter->endChangeGesture();
        if (auto* pad = processor.padEngine.get())
            pad->handLeaves (*parameter);
        // The status line tells what the hand moved, as a knob's drag does.
        if (const float from = touch.starts[i], to = parameter->getValue(); from != to)
            processor.statusLine = StepName::report (*parameter, processor.getParameters(), from, to);
    }
    touch.gestures.clearQuick();
    touch.starts.clearQuick();
}

void Revazaz::mouseMove (const juce::MouseEvent& e)
{
    const auto* zone = zoneAt (e.position);
    setMouseCursor (zone != nullptr ? juce::MouseCursor ((juce::MouseCursor::StandardCursorType) zone->cursor)
                                    : juce::MouseCursor (juce::MouseCursor::NormalCursor));
    if (zone != touch.hover)
    {
        touch.hover = zone;
        repaint();
    }
}

void Revazaz::mouseExit (const juce::MouseEvent&)
{
    if (touch.active == nullptr && touch.hover != nullptr)
    {
        touch.hover = nullptr;
        repaint();
    }
}

void Revazaz::mouseDown (const juce::MouseEvent& e)
{
    getProperties().remove ("midiTarget");
    const auto* zone = zoneAt (e.position);
    if (isPopup (e))
    {
        if (zone != nullptr && zone->param && touch.onMenu)
            touch.onMenu (zone->param (1), e);
        return;
    }

    endGestures(); // a press without its release (lost capture) still closes what it opened
    touch.active = zone;
    touch.hover = zone;
    touch.begun = false;
    touch.current = anima::Drag{ e.position, {}, e.position, 0 };
    if (zone != nullptr)
    {
        if (zone->press)
            zone->press (e.position);
        repaint();
    }
}

void Revazaz::mouseDrag (const juce::MouseEvent& e)
{
    const auto* zone = touch.active;
    if (zone == nullptr || isPopup (e))
        return;

    auto d = e.getOffsetFromDragStart().toFloat();
    if (e.mods.isShiftDown())
        d *= touch.fine;

    auto& current = touch.current;
    if (current.axis == 0)
    {
        const float r = d.getDistanceFromOrigin();
        if (r < (zone->twoAxis ? 5.0f : 2.0f))
            return;
        current.axis = zone->twoAxis && std::abs (d.x) > 1.4f * std::abs (d.y) ? 2 : 1;
    }
    if (!touch.begun)
    {
        touch.begun = true;
        if (touch.onBegin && zone->label)
            touch.onBegin (zone->label (current.axis));
    }
    current.delta = d;
    current.now = current.start + d;
    if (zone->drag)
        zone->drag (current, touch);
    repaint();
}

void Revazaz::mouseUp (const juce::MouseEvent& e)
{
    endGestures();
    touch.readout.clear();
    touch.begun = false;
    touch.active = nullptr;
    touch.hover = zoneAt (e.position);
    repaint();
}

void Revazaz::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto* zone = zoneAt (e.position);
    if (zone == nullptr || !zone->drag || wheel.deltaY == 0.0f)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    if (touch.active != nullptr)
        return; // a drag in progress keeps its step to itself

    const float step = -wheel.deltaY * touch.wheelStep * (e.mods.isShiftDown() ? touch.fine : 1.0f);
    const anima::Drag nudge{ e.position, { 0.0f, step }, e.position, 1 };
    if (zone->press)
        zone->press (e.position);
    if (touch.onBegin && zone->label)
        touch.onBegin (zone->label (1));
    zone->drag (nudge, touch);
    endGestures();
    touch.readout.clear();
    touch.begun = false;
    repaint();
}
} // namespace quor::master::ui
