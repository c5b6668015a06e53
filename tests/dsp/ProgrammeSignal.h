#pragma once

// A generated song for loudness and peak tests: kick, snare, hats, bass and chords at 120 bpm in
// sections whose loudness differs by 6 LU and more, with a crest factor like a mix's. Stationary
// noise has the same loudness in every window and hides what a section-by-section estimate
// gets wrong; this does not.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace programme
{
enum Part
{
    kick = 1,
    snare = 2,
    hats = 4,
    bass = 8,
    chords = 16,
    all = 31,
    lead = 32 // bright sixteenth-note saw stack, for dense electronic material
};

struct Section
{
    double seconds;
    float gainDb;
    int parts;
};

// Quiet intro, verse, chorus, breakdown, chorus: 40 s.
inline std::vector<Section> song()
{
    return { { 8.0, -12.0f, chords | hats },
             { 8.0, -5.0f, kick | bass | hats },
             { 8.0, 0.0f, all },
             { 8.0, -13.0f, chords | bass },
             { 8.0, 0.0f, all } };
}

// Quiet intro, chorus, verse: 24 s, for tests that play a song many times.
inline std::vector<Section> shortSong()
{
    return { { 8.0, -12.0f, chords | hats }, { 8.0, 0.0f, all }, { 8.0, -7.0f, kick | bass | chords } };
}

// Renders the sections at the rate, scaled by levelDb overall; left and right differ.
inline juce::AudioBuffer<float> render (double rate, const std::vector<Section>& sections, float levelDb,
                                        uint32_t seed = 7)
{
    constexpr double pi = 3.14159265358979323846;
    double total = 0.0;
    for (const auto& s : sections)
        total += s.seconds;
    const int n = (int) std::lround (total * rate);
    juce::AudioBuffer<float> out (2, n);
    out.clear();

    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> white (-1.0, 1.0);
    const double beat = 0.5;
    const double bassNotes[8] = { 55.0, 55.0, 65.4, 73.4, 55.0, 82.4, 73.4, 65.4 };
    const double chordRoots[4] = { 220.0, 174.6, 261.6, 196.0 };
    double bassPhase = 0.0, kickPhase = 0.0, hp[2]{}, lastNoise[2]{};
    double chordPhase[3][2]{}, leadPhase[2]{};
    double sectionStart = 0.0;
    size_t section = 0;
    float gain = 0.0f, gainTarget = 0.0f;
    const float overall = std::pow (10.0f, levelDb / 20.0f);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        while (section + 1 < sections.size() && t >= sectionStart + sections[section].seconds)
            sectionStart += sections[section++].seconds;
        const auto& sec = sections[section];
        gainTarget = std::pow (10.0f, sec.gainDb / 20.0f);
        gain += (gainTarget - gain) * (float) (1.0 / (0.02 * rate)); // 20 ms section changes
        const double inBeat = std::fmod (t, beat);
        const int beatIndex = (int) (t / beat);
        double l = 0.0, r = 0.0;

        if (sec.parts & kick)
        {
            const double f = 45.0 + 75.0 * std::exp (-inBeat * 30.0);
            kickPhase += 2.0 * pi * f / rate;
            const double k = 0.9 * std::exp (-inBeat * 9.0) * std::sin (kickPhase);
            l += k;
            r += k;
        }
        if ((sec.parts & snare) && beatIndex % 2 == 1)
        {
            const double env = std::exp (-inBeat * 28.0);
            const double s = env * (0.35 * white (rng) + 0.25 * std::sin (2.0 * pi * 190.0 * inBeat));
            l += s;
            r += 0.9 * s;
        }
        if (sec.parts & hats)
        {
            const double e = std::exp (-std::fmod (t, beat / 2) * 90.0);
            for (int ch = 0; ch < 2; ++ch)
            {
                const double w = white (rng);
                hp[ch] = w - lastNoise[ch]; // first difference: bright noise
                lastNoise[ch] = w;
            }
            l += 0.12 * e * hp[0];
            r += 0.16 * e * hp[1];
        }
        if (sec.parts & bass)
        {
            const double f = bassNotes[beatIndex % 8];
            bassPhase += 2.0 * pi * f / rate;
            double b = 0.0;
            for (int h = 1; h <= 4; ++h)
                b += std::sin (h * bassPhase) / h;
            b *= 0.22 * (0.6 + 0.4 * std::exp (-inBeat * 6.0));
            l += b;
            r += b;
        }
        if (sec.parts & chords)
        {
            const double root = chordRoots[(beatIndex / 8) % 4];
            const double ratios[3] = { 1.0, 1.26, 1.5 };
            const double swell = 0.5 + 0.5 * std::sin (2.0 * pi * t / 4.0);
            for (int v = 0; v < 3; ++v)
                for (int ch = 0; ch < 2; ++ch)
                {
                    chordPhase[v][ch] += 2.0 * pi * root * ratios[v] * (ch == 0 ? 1.0 : 1.003) / rate;
                    const double x =
                        0.07 * (0.6 + 0.4 * swell) *
                        (std::sin (chordPhase[v][ch]) + 0.3 * std::sin (3.0 * chordPhase[v][ch]));
                    (ch == 0 ? l : r) += x;
                }
        }
        if (sec.parts & lead)
        {
            const double sixteenth = beat / 4.0;
            const double env = std::exp (-std::fmod (t, sixteenth) * 14.0);
            const double f = 2.0 * chordRoots[(beatIndex / 8) % 4];
            for (int ch = 0; ch < 2; ++ch)
            {
                leadPhase[ch] += 2.0 * pi * f * (ch == 0 ? 0.997 : 1.004) / rate;
                double saw = 0.0;
                for (int h = 1; h <= 24; ++h)
                    saw += std::sin (h * leadPhase[ch]) / h;
                (ch == 0 ? l : r) += 0.1 * env * saw;
            }
        }
        out.setSample (0, i, (float) (overall * gain * l));
        out.setSample (1, i, (float) (overall * gain * r));
    }
    return out;
}
} // namespace programme
