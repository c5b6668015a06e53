#include "ui/pages/AnimaLight.h"

#include "tests/ui/pages/LightAlpha.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using quor::anima::Light;

using qdtest::alphaAt;

namespace
{
// Sum of alpha over a row or a column of the buffer.
float rowSum (const Light& light, int y)
{
    float sum = 0.0f;
    for (int x = 0; x < light.width; ++x)
        sum += alphaAt (light, x, y);
    return sum;
}

float columnSum (const Light& light, int x)
{
    float sum = 0.0f;
    for (int y = 0; y < light.height; ++y)
        sum += alphaAt (light, x, y);
    return sum;
}

Light prepared (float w, float h, float scale = 1.0f)
{
    Light light;
    light.prepare ({ 0.0f, 0.0f, w, h }, scale);
    return light;
}
} // namespace

TEST (AnimaLight, SizeFollowsAreaAndScaleWithOnePixelAtLeast)
{
    const struct
    {
        float w, h, scale;
        int width, height;
    } rows[] = { { 624, 152, 1, 624, 152 },    { 624, 152, 2, 1248, 304 },   { 624, 152, 3, 1248, 304 },
                 { 624, 152, 0.5f, 624, 152 }, { 10.3f, 4.6f, 1.5f, 15, 7 }, { 0, 0, 1, 1, 1 },
                 { 0.2f, 0, 2, 1, 1 } };
    for (const auto& row : rows)
    {
        auto light = prepared (row.w, row.h, row.scale);
        EXPECT_EQ (light.width, row.width) << row.w << " x " << row.h << " @ " << row.scale;
        EXPECT_EQ (light.height, row.height) << row.w << " x " << row.h << " @ " << row.scale;
        EXPECT_EQ (light.image.getWidth(), row.width);
        EXPECT_EQ (light.image.getHeight(), row.height);
        EXPECT_EQ (light.pixels.size(), (size_t) row.width * (size_t) row.height * 4);
        EXPECT_EQ (light.dirtyTop, light.height);
        EXPECT_EQ (light.dirtyBottom, -1);
    }
}

TEST (AnimaLight, HorizontalLineSplitsItsLightBetweenTwoRows)
{
    auto light = prepared (32, 32);
    light.line (2.0f, 10.25f, 20.0f, 10.25f, 1.0f, 0.5f, 0.25f, 1.0f);
    for (int x = 0; x < 32; ++x)
    {
        const bool on = x >= 2 && x < 20;
        EXPECT_FLOAT_EQ (alphaAt (light, x, 10), on ? 0.75f : 0.0f) << x;
        EXPECT_FLOAT_EQ (alphaAt (light, x, 11), on ? 0.25f : 0.0f) << x;
        EXPECT_EQ (alphaAt (light, x, 9), 0.0f);
        EXPECT_EQ (alphaAt (light, x, 12), 0.0f);
    }
    const float* p = light.pixels.data() + (10 * 32 + 5) * 4;
    EXPECT_FLOAT_EQ (p[0], 0.75f);
    EXPECT_FLOAT_EQ (p[1], 0.375f);
    EXPECT_FLOAT_EQ (p[2], 0.1875f);
    EXPECT_EQ (light.dirtyTop, 10);
    EXPECT_EQ (light.dirtyBottom, 11);

    // Overlapping lines add up, unclamped.
    light.line (2.0f, 10.0f, 20.0f, 10.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (alphaAt (light, 5, 10), 1.75f);
}

TEST (AnimaLight, SameLightPerUnitOfLengthAtEveryAngle)
{
    // Along x with slope 1/2: each column carries sqrt(1.25); steep along y with slope 1/3:
    // each row carries sqrt(10/9); the rows touched widen the dirty range.
    auto light = prepared (40, 40);
    light.line (4.0f, 5.5f, 24.0f, 15.5f, 0.0f, 0.0f, 0.0f, 1.0f);
    for (int x = 4; x < 24; ++x)
        EXPECT_NEAR (columnSum (light, x), std::sqrt (1.25f), 1e-5f) << x;
    EXPECT_EQ (columnSum (light, 3), 0.0f);
    EXPECT_EQ (columnSum (light, 24), 0.0f);
    EXPECT_EQ (light.dirtyTop, 5);
    EXPECT_EQ (light.dirtyBottom, 15);

    auto steep = prepared (40, 40);
    steep.line (12.0f, 30.0f, 6.0f, 12.0f, 0.0f, 0.0f, 0.0f, 0.5f); // drawn bottom to top
    for (int y = 12; y < 30; ++y)
        EXPECT_NEAR (rowSum (steep, y), 0.5f * std::sqrt (10.0f / 9.0f), 1e-5f) << y;
    EXPECT_EQ (rowSum (steep, 30), 0.0f);
    EXPECT_EQ (steep.dirtyTop, 12);
    EXPECT_EQ (steep.dirtyBottom, 29);
}

TEST (AnimaLight, ALineWithinTheBufferLightsWhatItsPartOfALongerLineLights)
{
    // A line whose steps all lie within the buffer is drawn without testing each step; the same
    // slope carried on past an edge (dyadic numbers, so every step lands on the same place) is
    // tested step by step. Their first 32 steps must hold the same light, value for value, and
    // mark the same blocks; along x in a 64 x 8 buffer, and transposed along y in 8 x 64.
    const struct
    {
        float v0, v1, longV1;              // across from 0 to 32 along the line, and on to 64
    } rows[] = { { 2.25f, 6.25f, 10.25f }, // growing, on past the far edge
                 { 6.5f, 1.5f, -3.5f },    // shrinking, on past the near edge
                 { 0.0f, 4.0f, 8.0f } };   // from the first row, on whole rows every eighth step
    for (bool steep : { false, true })
        for (const auto& row : rows)
        {
            const float w = steep ? 8.0f : 64.0f, h = steep ? 64.0f : 8.0f;
            auto inside = prepared (w, h), past = prepared (w, h);
            auto line = [steep] (Light& light, float v0, float u1, float v1)
            {
                if (steep)
                    light.line (v0, 0.0f, v1, u1, 0.3f, 0.5f, 0.7f, 0.9f);
                else
                    light.line (0.0f, v0, u1, v1, 0.3f, 0.5f, 0.7f, 0.9f);
            };
            line (inside, row.v0, 32.0f, row.v1);
            line (past, row.v0, 64.0f, row.longV1);
            // The first 32 steps: columns along x, rows along y.
            const int shownW = steep ? 8 : 32, shownH = steep ? 32 : 8;
            for (size_t at = 0; at < (size_t) shownH * (size_t) inside.width * 4; ++at)
                if ((int) (at / 4) % inside.width < shownW)
                {
                    ASSERT_EQ (inside.pixels[at], past.pixels[at]) << steep << " " << row.v0 << ": " << at;
                }
            juce::Image a (juce::Image::ARGB, (int) w, (int) h, true),
                b (juce::Image::ARGB, (int) w, (int) h, true);
            {
                juce::Graphics ga (a), gb (b);
                inside.render (ga);
                past.render (gb);
            }
            int lit = 0;
            for (int y = 0; y < shownH; ++y)
                for (int x = 0; x < shownW; ++x)
                {
                    EXPECT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << steep << " " << x << "," << y;
                    lit += a.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
                }
            EXPECT_GE (lit, 32) << steep << " " << row.v0;
        }
}

TEST (AnimaLight, AStripLightsWhatItsLinesDrawnOneByOneLight)
{
    // A strip sets up its lines four at a time, and lights runs of lines along x rightwards in
    // one pass over their columns; each line must light, value for value, what the same line
    // drawn alone lights, and mark the same rows and blocks: shown whole or tested against a
    // clip, as a moving line or in a held layer, at either pixel scale.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points every step units along x from x0 to x1 on a wave about y.
    auto wave = [] (float x0, float x1, float step, float y, float height, float rate)
    {
        std::vector<float> xs, ys;
        for (float x = x0; x <= x1; x += step)
        {
            xs.push_back (x);
            ys.push_back (y + height * std::sin (rate * x));
        }
        return std::make_pair (xs, ys);
    };
    auto [waterX, waterY] = wave (-9.0f, 131.0f, 6.0f, 19.7f, 2.5f, 0.37f);
    auto [floodX, floodY] = wave (-31.0f, 170.0f, 5.3f, 20.0f, 30.0f, 0.03f);
    auto [fineX, fineY] = wave (2.0f, 118.0f, 0.75f, 8.25f, 1.5f, 0.2f);
    auto [brokenX, brokenY] = wave (-4.0f, 124.0f, 6.0f, 30.1f, 3.0f, 0.25f);
    brokenY[5] = nan;
    brokenX[9] = nan;
    brokenX[14] -= 9.0f;  // a step back
    brokenY[18] += 12.0f; // a steep line between runs
    const struct
    {
        const char* what;
        std::vector<float> xs, ys;
    } strips[] = {
        { "a wave of short lines", waterX, waterY },
        { "a wave beyond every edge", floodX, floodY },
        { "lines shorter than a pixel", fineX, fineY },
        { "runs broken by gaps, a step back and a steep line", brokenX, brokenY },
        { "whole columns", { 0, 8, 16, 17, 24, 40, 40, 41 }, { 3, 4, 4, 5, 6, 6, 6, 6.5f } },
        { "a wave over blocks",
          { 0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 119.5f },
          { 20.3f, 21.7f, 22.9f, 22.1f, 20.4f, 18.8f, 18.2f, 19.6f, 21.1f, 22.5f, 22.0f } },
        { "steep, backwards, a point",
          { 10, 14, 14, 50, 20, 20, 90, 85, 3 },
          { 2, 38, 38, 30.5f, 31.25f, 5, 6, 39, 1 } },
        { "off the edges", { -20, 15, 70, 140, 100, 60 }, { 10, -8, 20, 45, 30, 50 } },
        { "not a number", { 5, 30, nan, 60, 80, 100, 110 }, { 5, 9, 12, 14, 16, nan, 30 } },
    };
    for (const auto& strip : strips)
        for (int scale = 1; scale <= 2; ++scale)
            for (int way = 0; way < 3; ++way) // 0 shown whole, 1 tested against a clip, 2 held
            {
                SCOPED_TRACE (testing::Message() << strip.what << ", scale " << scale << ", way " << way);
                Light one, all;
                for (auto* light : { &one, &all })
                {
                    light->prepare ({ 0, 0, 120, 40 }, (float) scale);
                    if (way == 1)
                    {
                        light->clip = juce::RectangleList<int> (juce::Rectangle<int> (40, 0, 50, 40) * scale);
                        light->clip.add (juce::Rectangle<int> (0, 28, 12, 6) * scale);
                    }
                    if (way == 2)
                        light->beginHeld (0, 1);
                }
                std::vector<float> xs (strip.xs), ys (strip.ys);
                for (size_t i = 0; i < xs.size(); ++i)
                {
                    xs[i] *= (float) scale;
                    ys[i] *= (float) scale;
                }
                const int points = (int) xs.size();
                all.strip (xs.data(), ys.data(), points, 0.2f, 0.4f, 0.6f, 0.8f, way != 1);
                for (size_t i = 0; i + 1 < xs.size(); ++i)
                    if (way == 1)
                        one.line (xs[i], ys[i], xs[i + 1], ys[i + 1], 0.2f, 0.4f, 0.6f, 0.8f);
                    else
                        one.lineShown (xs[i], ys[i], xs[i + 1], ys[i + 1], 0.2f, 0.4f, 0.6f, 0.8f);
                if (way == 2)
                {
                    one.endHeld();
                    all.endHeld();
                }
                const auto& a = way == 2 ? one.held[0].pixels : one.pixels;
                const auto& b = way == 2 ? all.held[0].pixels : all.pixels;
                float light = 0.0f;
                for (size_t at = 0; at < a.size(); ++at)
                {
                    ASSERT_EQ (a[at], b[at]) << "at " << at;
                    light += a[at];
                }
                EXPECT_GT (light, 1.0f);
                EXPECT_EQ (one.dirtyTop, all.dirtyTop);
                EXPECT_EQ (one.dirtyBottom, all.dirtyBottom);
                for (int l = 0; l < Light::heldLayers; ++l)
                {
                    EXPECT_EQ (one.held[l].top, all.held[l].top);
                    EXPECT_EQ (one.held[l].bottom, all.held[l].bottom);
                    EXPECT_EQ (one.held[l].blocks, all.held[l].blocks);
                }
                // Rendered at the device scale: every pixel of the buffer's image.
                juce::Image ia (juce::Image::ARGB, 120 * scale, 40 * scale, true),
                    ib (juce::Image::ARGB, 120 * scale, 40 * scale, true);
                {
                    juce::Graphics ga (ia), gb (ib);
                    ga.addTransform (juce::AffineTransform::scale ((float) scale));
                    gb.addTransform (juce::AffineTransform::scale ((float) scale));
                    one.render (ga);
                    all.render (gb);
                }
                // What the render left behind: the light of blocks not marked would stay.
                EXPECT_EQ (one.pixels, all.pixels);
                for (int y = 0; y < ia.getHeight(); ++y)
                    for (int x = 0; x < ia.getWidth(); ++x)
                        ASSERT_EQ (ia.getPixelAt (x, y), ib.getPixelAt (x, y)) << x << "," << y;
            }
}

TEST (AnimaLight, LinesOutsideOrShorterThanAPixelAddNothing)
{
    const struct
    {
        float x0, y0, x1, y1;
    } rows[] = { { 2, -5, 30, -5 },       { 2, 40, 30, 40 }, { -20, 3, -2, 9 },
                 { 3.2f, 5, 3.8f, 5.5f }, { 7, 7, 7, 7 },    { 40, 3, 90, 3 },
                 { 5, 1e30f, 6, 1e30f },  { NAN, 1, 5, 5 },  { 1, 1, INFINITY, 1 },
                 { -1e9f, 5, 1e9f, 5.0f } };
    for (const auto& row : rows)
    {
        auto light = prepared (32, 32);
        light.line (row.x0, row.y0, row.x1, row.y1, 1.0f, 1.0f, 1.0f, 1.0f);
        float total = 0.0f;
        for (int y = 0; y < 32; ++y)
            total += rowSum (light, y);
        const bool spans = row.x0 == -1e9f; // the last row: a very long line across the buffer
        if (spans)
        {
            EXPECT_NEAR (total, 32.0f, 1e-3f);
            continue;
        }
        EXPECT_EQ (total, 0.0f) << row.x0 << "," << row.y0 << " - " << row.x1 << "," << row.y1;
        EXPECT_EQ (light.dirtyTop, 32);
        EXPECT_EQ (light.dirtyBottom, -1);
    }
}

TEST (AnimaLight, SlantingLinesLeaveNothingBehindWhenTheyMove)
{
    // Lines across many blocks and rows, moving and held, over frames that reuse one buffer:
    // each frame's picture equals a fresh buffer's, and a prepare leaves no light behind (a
    // lit block that went unmarked would keep its light or never be erased, a pixel the writer
    // skipped would not be emptied). 99 wide, over a backdrop (RGB) and without (ARGB), so rows
    // end in a part-block and the writer's every step, eight, four and one pixel, empties.
    struct Line
    {
        float x0, y0, x1, y1;
    };
    const Line frames[][3] = {
        { { 0.0f, 1.2f, 100.0f, 30.7f }, { 95.0f, 0.5f, 3.0f, 20.25f }, { 10.0f, 31.0f, 60.0f, 0.0f } },
        { { 2.0f, -0.6f, 90.0f, 6.5f }, { 99.0f, 30.0f, 0.0f, 31.5f }, { 40.0f, 2.0f, 47.0f, 29.0f } },
        { { -5.0f, 16.0f, 105.0f, 16.0f }, { 0.0f, 31.9f, 100.0f, -1.0f }, { 30.0f, 8.0f, 80.0f, 9.0f } },
    };
    for (auto backdrop : { juce::Colours::darkslategrey, juce::Colour() })
    {
        Light reused;
        reused.backdrop = backdrop;
        int held = 0;
        for (const auto& lines : frames)
        {
            Light fresh;
            fresh.backdrop = reused.backdrop;
            for (auto* light : { &reused, &fresh })
            {
                light->prepare ({ 0, 0, 99, 32 }, 1.0f);
                if (light == &reused)
                {
                    for (float v : light->pixels)
                        ASSERT_EQ (v, 0.0f) << held;
                }
                light->beginHeld (0, held);
                light->line (lines[2].x0, lines[2].y0, lines[2].x1, lines[2].y1, 0.3f, 0.2f, 0.1f, 0.4f);
                light->endHeld();
                for (int i = 0; i < 2; ++i)
                    light->line (lines[i].x0, lines[i].y0, lines[i].x1, lines[i].y1, 0.9f, 0.6f, 0.3f, 1.0f);
                light->convert();
            }
            ++held;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 99; ++x)
                    ASSERT_EQ (reused.image.getPixelAt (x, y), fresh.image.getPixelAt (x, y))
                        << x << "," << y << " " << backdrop.toDisplayString (true);
        }
    }
}

TEST (AnimaLight, RenderWritesPremultipliedAsOpaqueAsTheBrightestChannel)
{
    auto light = prepared (7, 4); // four pixels at a time, then three one by one
    auto set = [&] (int x, int y, float r, float g, float b, float a)
    { light.line ((float) x, (float) y, (float) x + 1.0f, (float) y, r, g, b, a); };
    set (0, 0, 1.0f, 0.5f, 0.25f, 1.0f);  // plain
    set (1, 0, 3.0f, 0.6f, 0.0f, 2.0f);   // channels clamp to 1
    set (2, 0, 0.2f, 0.1f, 0.0f, 0.3f);   // dim: as opaque as its red
    set (3, 0, 0.5f, 0.5f, 0.5f, 0.001f); // alpha too small
    set (4, 0, 0.0f, 0.0f, 0.0f, 1.0f);   // black light is no light
    juce::Image target (juce::Image::ARGB, 7, 4, true);
    {
        juce::Graphics g (target);
        light.render (g);
    }
    juce::Image::BitmapData data (light.image, juce::Image::BitmapData::readOnly);
    auto raw = [&] (int x, int y)
    { return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y)); };
    const struct
    {
        int x;
        int a, r, g, b;
    } rows[] = { { 0, 255, 255, 127, 63 }, { 1, 255, 255, 153, 0 }, { 2, 51, 51, 25, 0 },
                 { 3, 0, 0, 0, 0 },        { 4, 0, 0, 0, 0 },       { 5, 0, 0, 0, 0 } };
    for (const auto& row : rows)
    {
        const auto p = raw (row.x, 0);
        EXPECT_EQ ((int) p.getAlpha(), row.a) << row.x;
        EXPECT_EQ ((int) p.getRed(), row.r) << row.x;
        EXPECT_EQ ((int) p.getGreen(), row.g) << row.x;
        EXPECT_EQ ((int) p.getBlue(), row.b) << row.x;
    }
    // Drawn one to one onto a transparent target, the picture arrives unchanged.
    EXPECT_EQ (target.getPixelAt (0, 0), light.image.getPixelAt (0, 0));
    EXPECT_EQ (target.getPixelAt (2, 0).getAlpha(), 51);
}

TEST (AnimaLight, EmptyFrameLeavesATransparentImageAndReusesTheBuffer)
{
    Light light;
    light.prepare ({ 0, 0, 20, 20 }, 1.0f);
    light.line (0.0f, 3.5f, 20.0f, 3.5f, 1, 1, 1, 1);
    light.line (0.0f, 15.0f, 20.0f, 15.0f, 1, 1, 1, 1);
    juce::Image target (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (target);
        light.render (g);
    }
    EXPECT_EQ (light.shownTop, 3);
    EXPECT_EQ (light.shownBottom, 15); // a whole y puts nothing on the next row
    EXPECT_GT (light.image.getPixelAt (5, 15).getAlpha(), 0);
    const auto* storage = light.pixels.data();

    // Next frame: only one row drawn elsewhere; everything shown before goes.
    light.prepare ({ 0, 0, 20, 20 }, 1.0f);
    EXPECT_EQ (light.pixels.data(), storage);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ (rowSum (light, y), 0.0f) << y;
    light.line (0.0f, 8.0f, 20.0f, 8.0f, 1, 1, 1, 1);
    {
        juce::Graphics g (target);
        light.render (g);
    }
    EXPECT_EQ (light.shownTop, 8);
    EXPECT_EQ (light.shownBottom, 8);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ (light.image.getPixelAt (5, y).getAlpha(), y == 8 ? 255 : 0) << y;

    // A frame that draws nothing.
    light.prepare ({ 0, 0, 20, 20 }, 1.0f);
    {
        juce::Graphics g (target);
        light.render (g);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (light.image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    EXPECT_EQ (light.shownTop, 20);
    EXPECT_EQ (light.shownBottom, -1);

    // A new pixel scale makes a new buffer.
    light.prepare ({ 0, 0, 20, 20 }, 2.0f);
    EXPECT_EQ (light.width, 40);
    EXPECT_EQ (light.image.getWidth(), 40);
}

TEST (AnimaLight, StretchesOverItsAreaAtTheDeviceScale)
{
    // Drawn at scale 2 into a 2x target, device pixel (x, y) is buffer pixel (x, y).
    Light light;
    light.prepare ({ 0, 0, 10, 10 }, 2.0f);
    light.line (0.0f, 7.0f, 20.0f, 7.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    juce::Image target (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        light.render (g);
    }
    for (int y = 5; y < 10; ++y)
        EXPECT_EQ (target.getPixelAt (10, y).getGreen(), y == 7 ? 255 : 0) << y;
}

TEST (AnimaLight, BackdropModeEqualsTheArgbPictureDrawnOverThatColour)
{
    // Lines of every strength, including sums past full scale, over two backdrops; 37 wide so
    // rows end in a part-block and a part of four pixels. Two held layers under the moving
    // lines make pixels the sum of up to three pictures.
    for (auto backdrop : { juce::Colour (0xff0d0c0c), juce::Colour (0xff6080a0) })
    {
        Light argb, rgb;
        rgb.backdrop = backdrop;
        for (auto* light : { &argb, &rgb })
        {
            light->prepare ({ 0, 0, 37, 12 }, 1.0f);
            light->beginHeld (0, 1);
            light->line (0.0f, 3.4f, 37.0f, 1.2f, 0.3f, 0.2f, 0.7f, 0.5f);
            light->line (1.0f, 0.0f, 36.0f, 12.0f, 0.02f, 0.4f, 0.1f, 0.3f);
            light->endHeld();
            light->beginHeld (1, 1);
            light->line (0.0f, 7.7f, 37.0f, 4.4f, 0.6f, 0.1f, 0.05f, 0.7f);
            light->endHeld();
            light->line (0.0f, 2.3f, 37.0f, 9.1f, 0.9f, 0.7f, 0.2f, 0.9f);
            light->line (3.0f, 11.5f, 30.0f, 0.2f, 0.05f, 0.3f, 0.6f, 0.6f);
            light->line (0.0f, 6.0f, 37.0f, 6.0f, 1.6f, 1.2f, 0.001f, 1.3f);
            light->line (0.0f, 8.0f, 37.0f, 8.0f, 0.001f, 0.001f, 0.001f, 0.01f);
        }
        juce::Image expected (juce::Image::RGB, 37, 12, false), got (juce::Image::RGB, 37, 12, false);
        {
            juce::Graphics g (expected);
            g.fillAll (backdrop);
            argb.render (g);
        }
        {
            juce::Graphics g (got);
            rgb.render (g);
        }
        EXPECT_EQ (rgb.image.getFormat(), juce::Image::RGB);
        int differ = 0, lit = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 37; ++x)
            {
                differ += expected.getPixelAt (x, y) != got.getPixelAt (x, y) ? 1 : 0;
                lit += got.getPixelAt (x, y) != backdrop ? 1 : 0;
            }
        EXPECT_EQ (differ, 0) << backdrop.toDisplayString (true);
        EXPECT_GT (lit, 150);
    }
}

TEST (AnimaLight, BackdropModeErasesWhatMovedAndFollowsANewBackdrop)
{
    Light light;
    light.backdrop = juce::Colours::darkblue;
    light.prepare ({ 0, 0, 200, 10 }, 1.0f);
    juce::Image target (juce::Image::RGB, 200, 10, false);
    auto frame = [&] (float x)
    {
        light.prepare ({ 0, 0, 200, 10 }, 1.0f);
        if (x >= 0.0f)
            light.line (x, 5.0f, x + 4.0f, 5.0f, 1, 1, 1, 1);
        juce::Graphics g (target);
        light.render (g);
    };
    auto isBackdrop = [&] (int x) { return light.image.getPixelAt (x, 5) == light.backdrop; };
    frame (150.0f);
    EXPECT_EQ (light.image.getPixelAt (151, 5), juce::Colours::white.withAlpha ((juce::uint8) 255));
    EXPECT_TRUE (isBackdrop (10));
    EXPECT_TRUE (light.image.getPixelAt (10, 0) == light.backdrop); // a row never drawn into
    frame (10.0f);                                                  // same row, elsewhere
    EXPECT_TRUE (isBackdrop (151));
    EXPECT_FALSE (isBackdrop (11));
    frame (-1.0f); // nothing
    for (int x = 0; x < 200; ++x)
        ASSERT_TRUE (isBackdrop (x)) << x;

    light.backdrop = juce::Colours::darkred;
    frame (-1.0f);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ (light.image.getPixelAt (x, y), juce::Colours::darkred) << x << "," << y;

    // Back to no backdrop: a transparent ARGB picture again.
    light.backdrop = {};
    frame (-1.0f);
    EXPECT_EQ (light.image.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (light.image.getPixelAt (50, 5).getAlpha(), 0);
}

TEST (AnimaLight, HeldLayersStandWithoutConversionAndGiveWayWhenRedrawn)
{
    Light light;
    juce::Image target (juce::Image::ARGB, 64, 8, true);
    auto frame = [&] (int heldRow, juce::int64 key, float movingRow)
    {
        light.prepare ({ 0, 0, 64, 8 }, 1.0f);
        if (light.heldWanted (0, key))
        {
            light.beginHeld (0, key);
            light.line (0.0f, (float) heldRow, 64.0f, (float) heldRow, 0.5f, 0.5f, 0.5f, 0.5f);
            light.endHeld();
        }
        light.line (0.0f, movingRow, 20.0f, movingRow, 0.25f, 0.25f, 0.25f, 0.25f);
        juce::Graphics g (target);
        light.render (g);
    };
    frame (2, 1, 5.0f);
    EXPECT_FALSE (light.heldWanted (0, 1));
    EXPECT_TRUE (light.heldWanted (0, 2));
    EXPECT_TRUE (light.heldWanted (1, 1)); // the other layer was never drawn
    EXPECT_EQ (light.image.getPixelAt (40, 2).getAlpha(), 127);
    EXPECT_EQ (light.image.getPixelAt (5, 5).getAlpha(), 63);

    // A block only the standing layer lights is left as it is: a mark put there stays. Where a
    // moving line crosses the layer, both add up.
    light.image.setPixelAt (40, 2, juce::Colours::red);
    frame (2, 1, 2.0f);
    EXPECT_EQ (light.image.getPixelAt (40, 2), juce::Colours::red);
    EXPECT_EQ (light.image.getPixelAt (5, 2).getAlpha(), 191);
    EXPECT_EQ (light.image.getPixelAt (5, 5).getAlpha(), 0);

    // Redrawn under a new key, the layer's old light goes.
    frame (6, 2, 2.0f);
    EXPECT_EQ (light.image.getPixelAt (40, 2).getAlpha(), 0);
    EXPECT_EQ (light.image.getPixelAt (40, 6).getAlpha(), 127);
    EXPECT_EQ (light.image.getPixelAt (5, 2).getAlpha(), 63);
}

TEST (AnimaLight, AClippedRenderConvertsItsAreaAndTheRestCatchesUp)
{
    Light clipped, whole;
    juce::Image target (juce::Image::ARGB, 96, 8, true);
    auto frame = [&] (Light& light, float row, juce::Rectangle<int> clip)
    {
        light.prepare ({ 0, 0, 96, 8 }, 1.0f);
        light.clip = juce::RectangleList<int> (clip);
        if (clip.isEmpty())
            light.clip.clear();
        light.line (0.0f, row, 96.0f, row, 1, 1, 1, 1);
        juce::Graphics g (target);
        light.render (g);
    };
    for (auto* light : { &clipped, &whole })
        frame (*light, 3.0f, {});
    // The line moves; only the left third is shown.
    frame (clipped, 5.0f, { 0, 0, 32, 8 });
    EXPECT_EQ (clipped.image.getPixelAt (10, 5).getAlpha(), 255);
    EXPECT_EQ (clipped.image.getPixelAt (10, 3).getAlpha(), 0);
    EXPECT_EQ (clipped.image.getPixelAt (70, 3).getAlpha(), 255); // not shown, not yet converted
    frame (whole, 5.0f, {});
    // Next frame the line stands and all is shown: the picture is whole again.
    frame (clipped, 5.0f, {});
    frame (whole, 5.0f, {});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 96; ++x)
            ASSERT_EQ (clipped.image.getPixelAt (x, y), whole.image.getPixelAt (x, y)) << x << "," << y;

    // A moving line wholly outside the shown area adds nothing.
    clipped.prepare ({ 0, 0, 96, 8 }, 1.0f);
    clipped.clip = juce::RectangleList<int> ({ 0, 0, 32, 8 });
    clipped.line (60.0f, 1.0f, 90.0f, 1.0f, 1, 1, 1, 1);
    EXPECT_EQ (clipped.dirtyBottom, -1);
}

TEST (AnimaLight, ALayerDrawnOverItsBaseEqualsOneLayerHoldingBoth)
{
    // The base: a row and a slant over the whole width. Drawn over it: a fan on the right half
    // whose lines cross the base's and one another, its strength following its key.
    auto base = [] (Light& light, int row)
    {
        light.line (0.0f, (float) row, 64.0f, (float) row, 0.3f, 0.2f, 0.1f, 0.3f);
        light.line (0.0f, 13.0f, 64.0f, 2.0f, 0.1f, 0.3f, 0.7f, 0.7f);
    };
    auto fan = [] (Light& light, int key)
    {
        for (int k = 0; k < 6; ++k)
            light.line (62.0f, 1.0f, 34.0f, 3.0f + 1.7f * (float) k, 0.7f, 0.35f, 0.1f, 0.13f * (float) key);
    };
    Light split, joined;
    juce::Image target (juce::Image::ARGB, 64, 16, true);
    auto frame = [&] (int row, int key)
    {
        for (auto* light : { &split, &joined })
            light->prepare ({ 0, 0, 64, 16 }, 1.0f);
        if (split.heldWanted (0, row))
        {
            split.beginHeld (0, row);
            base (split, row);
            split.endHeld();
        }
        if (split.heldWanted (1, key))
        {
            split.beginHeld (1, key, 0);
            fan (split, key);
            split.endHeld();
        }
        if (const auto both = row * 100 + key; joined.heldWanted (0, both))
        {
            joined.beginHeld (0, both);
            base (joined, row);
            fan (joined, key);
            joined.endHeld();
        }
        for (auto* light : { &split, &joined })
        {
            light->line (0.0f, 7.5f, 64.0f, 6.0f, 0.2f, 0.2f, 0.2f, 0.2f);
            juce::Graphics g (target);
            light->render (g);
        }
    };
    const juce::Point<int> baseOnly (8, 3);
    auto same = [&] (bool marked)
    {
        EXPECT_TRUE (split.held[1].pixels == joined.held[0].pixels);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x)
                if (!marked || juce::Point<int> (x, y) != baseOnly)
                {
                    ASSERT_EQ (split.image.getPixelAt (x, y), joined.image.getPixelAt (x, y))
                        << x << "," << y;
                }
    };
    frame (3, 1);
    same (false);
    ASSERT_GT (split.image.getPixelAt (baseOnly.x, baseOnly.y).getAlpha(), 0);

    // The fan changes over a standing base: the blocks only the base lights are not converted
    // again (a mark put there stays), and the light stays that of the single layer.
    split.image.setPixelAt (baseOnly.x, baseOnly.y, juce::Colours::red);
    for (int key : { 2, 5, 0, 3 })
    {
        frame (3, key);
        EXPECT_EQ (split.image.getPixelAt (baseOnly.x, baseOnly.y), juce::Colours::red) << key;
        EXPECT_FALSE (split.heldWanted (0, 3));
        same (true);
    }

    // The base moves: the layer over it is wanted again under the same key, and follows.
    frame (4, 3);
    EXPECT_NE (split.image.getPixelAt (baseOnly.x, baseOnly.y), juce::Colours::red);
    same (false);
    frame (4, 4);
    same (false);
}
