// qd_wavtool gen <out.wav> <seconds> <rate> [peakDb]
//     2-channel 32-bit float WAV: L = 997 Hz sine + noise, R = noise (a channel swap shows).
// qd_wavtool compare <reference.wav> <recorded.wav> <expectedOffset> [gainDb] [tolerance]
//     the reference must start exactly <expectedOffset> frames into the recording (silence before),
//     and every sample of both channels must match reference * gain within the tolerance.
// qd_wavtool truepeak <reference.wav> <recorded.wav> <expectedOffset> <ceilingDb>
//     locates the reference in the recording (phase-transform cross-correlation, which a chain
//     with filters and dynamics does not mislead) and measures the recording's true peak with
//     4x oversampling; both channels must sit exactly <expectedOffset> frames late and the true
//     peak must not exceed the ceiling (dBTP).
// qd_wavtool latency <rate> <blockSize>
//     prints the latency in samples the processor reports when prepared for that rate.
// qd_wavtool song <out.wav> <seconds> <rate> <lufs>
//     2-channel 32-bit float WAV of a music-like programme (kick, bass line, chords, hats and
//     shaped noise in a 32 s song of quiet intro, verse, chorus and breakdown, repeated), scaled
//     to an integrated loudness.
// qd_wavtool genre <index>
//     prints the genre's target loudness (LUFS) and its limiter ceiling (dBTP).
// qd_wavtool loudness <rec.wav> <fromSeconds> <toSeconds> <targetLufs> <tolerance> <ceilingDb> [fine]
//     measures the integrated loudness and the true peak of a stretch of a recording with
//     libebur128, a meter independent of the processor's; the loudness must lie within the
//     tolerance of the target and the true peak at or below the ceiling; "fine" adds the
//     truepeak command's slower 256-tap reading for comparison.
#include "analysis/Genres.h"
#include "engine/MasterProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#if QD_HAVE_EBUR128
#include <ebur128.h>
#endif

#include <cmath>
#include <complex>
#include <iostream>
#include <vector>

namespace
{
bool readWav (const juce::File& file, juce::AudioBuffer<float>& out, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return false;
    out.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    rate = reader->sampleRate;
    return reader->read (&out, 0, (int) reader->lengthInSamples, 0, true, true);
}

int generate (const juce::File& file, double seconds, double rate, float peakDb)
{
    const int n = (int) (seconds * rate);
    const float scale = std::pow (10.0f, peakDb / 20.0f) / 0.55f;
    juce::AudioBuffer<float> buffer (2, n);
    juce::Random rng (12345);
    for (int i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        const float l = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * t)) +
                        0.05f * (rng.nextFloat() * 2.0f - 1.0f);
        buffer.setSample (0, i, scale * l);
        buffer.setSample (1, i, scale * 0.3f * (rng.nextFloat() * 2.0f - 1.0f));
    }
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 2, 32, {}, 0));
    if (writer == nullptr || !writer->writeFromAudioSampleBuffer (buffer, 0, n))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 2;
    }
    std::cout << "wrote " << n << " frames at " << rate << " Hz\n";
    return 0;
}

int compare (const juce::File& refFile, const juce::File& recFile, int offset, float gainDb, float tolerance)
{
    juce::AudioBuffer<float> ref, rec;
    double refRate = 0, recRate = 0;
    if (!readWav (refFile, ref, refRate) || !readWav (recFile, rec, recRate))
    {
        std::cerr << "cannot read the input files\n";
        return 2;
    }
    if (ref.getNumChannels() != 2 || rec.getNumChannels() != 2 || refRate != recRate || offset < 0 ||
        offset + ref.getNumSamples() > rec.getNumSamples())
    {
        std::cerr << "format or length mismatch\n";
        return 1;
    }
    const float gain = std::pow (10.0f, gainDb / 20.0f);
    float worst = 0.0f;
    int nonZeroBefore = 0;
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < ref.getNumSamples(); ++i)
            worst =
                std::max (worst, std::abs (rec.getSample (ch, offset + i) - gain * ref.getSample (ch, i)));
        for (int i = 0; i < offset; ++i)
            nonZeroBefore += rec.getSample (ch, i) != 0.0f ? 1 : 0;
    }
    std::cout << "offset " << offset << "; " << ref.getNumSamples() << " frames x 2 ch; max |diff| " << worst
              << "; non-zero samples before the signal: " << nonZeroBefore << "\n";
    if (worst > tolerance || nonZeroBefore != 0)
    {
        std::cerr << "FAIL\n";
        return 1;
    }
    std::cout << "PASS\n";
    return 0;
}
// Lag (0 .. maxLag) at which `late` best matches `early`, by the phase transform: every
// frequency counts alike, so the coloured and phase-shifted parts of a processed signal do
// not pull the peak away from the delay of the whole.
int locate (const float* early, int earlyLength, const float* late, int lateLength, int maxLag)
{
    int order = 1;
    while ((1 << order) < earlyLength + lateLength)
        ++order;
    const int n = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<std::complex<float>> a ((size_t) n), b ((size_t) n), fa ((size_t) n), fb ((size_t) n);
    for (int i = 0; i < earlyLength; ++i)
        a[(size_t) i] = early[i];
    for (int i = 0; i < lateLength; ++i)
        b[(size_t) i] = late[i];
    fft.perform (a.data(), fa.data(), false);
    fft.perform (b.data(), fb.data(), false);
    for (int k = 0; k < n; ++k)
    {
        const auto cross = std::conj (fa[(size_t) k]) * fb[(size_t) k];
        const float magnitude = std::abs (cross);
        a[(size_t) k] = magnitude > 1.0e-20f ? cross / magnitude : std::complex<float>();
    }
    fft.perform (a.data(), b.data(), true);
    int best = 0;
    for (int lag = 1; lag <= std::min (maxLag, n - 1); ++lag)
        if (b[(size_t) lag].real() > b[(size_t) best].real())
            best = lag;
    return best;
}

// True peak with 4x oversampling: the samples and three points between each pair, interpolated
// with a 256-tap Kaiser-windowed sinc (beta 10).
float truePeak4x (const float* x, int length)
{
    constexpr int half = 128;
    const double pi = juce::MathConstants<double>::pi;
    auto i0 = [] (double v)
    {
        double sum = 1.0, term = 1.0;
        for (int m = 1; m < 50; ++m)
        {
            term *= (v / (2.0 * m)) * (v / (2.0 * m));
            sum += term;
        }
        return sum;
    };
    std::vector<float> kernel[3];
    for (int p = 1; p <= 3; ++p)
        for (int k = -half + 1; k <= half; ++k)
        {
            const double t = k - p / 4.0, u = t / (half + 0.5);
            const double w = std::abs (u) >= 1.0 ? 0.0 : i0 (10.0 * std::sqrt (1.0 - u * u)) / i0 (10.0);
            kernel[p - 1].push_back ((float) (std::sin (pi * t) / (pi * t) * w));
        }
    float peak = 0.0f;
    for (int n = 0; n < length; ++n)
    {
        peak = std::max (peak, std::abs (x[n]));
        for (const auto& kern : kernel)
        {
            double acc = 0.0;
            for (int k = -half + 1; k <= half; ++k)
                if (n + k >= 0 && n + k < length)
                    acc += kern[(size_t) (k + half - 1)] * x[n + k];
            peak = std::max (peak, (float) std::abs (acc));
        }
    }
    return peak;
}

int truePeak (const juce::File& refFile, const juce::File& recFile, int expectedOffset, float ceilingDb)
{
    juce::AudioBuffer<float> ref, rec;
    double refRate = 0, recRate = 0;
    if (!readWav (refFile, ref, refRate) || !readWav (recFile, rec, recRate))
    {
        std::cerr << "cannot read the input files\n";
        return 2;
    }
    if (ref.getNumChannels() != 2 || rec.getNumChannels() != 2 || refRate != recRate)
    {
        std::cerr << "format mismatch\n";
        return 1;
    }
    bool ok = true;
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        const int lag = locate (ref.getReadPointer (ch), ref.getNumSamples(), rec.getReadPointer (ch),
                                rec.getNumSamples(), (int) recRate);
        const float channelPeak = truePeak4x (rec.getReadPointer (ch), rec.getNumSamples());
        peak = std::max (peak, channelPeak);
        std::cout << "channel " << ch + 1 << ": signal at " << lag << " frames (expected " << expectedOffset
                  << "), true peak " << juce::Decibels::gainToDecibels (channelPeak, -200.0f) << " dBTP\n";
        ok = ok && lag == expectedOffset;
    }
    const float peakDb = juce::Decibels::gainToDecibels (peak, -200.0f);
    std::cout << "true peak " << peakDb << " dBTP, ceiling " << ceilingDb << " dBTP\n";
    ok = ok && peakDb <= ceilingDb && peak > 0.0f;
    std::cout << (ok ? "PASS" : "FAIL") << "\n";
    return ok ? 0 : 1;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 2, 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

#if QD_HAVE_EBUR128
struct Measure
{
    double lufs = -HUGE_VAL, truePeakDb = -HUGE_VAL;
};

// Integrated loudness and true peak (the larger channel) of frames [from, to).
bool measure (const juce::AudioBuffer<float>& buffer, double rate, int from, int to, Measure& out)
{
    auto* state = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (state == nullptr)
        return false;
    std::vector<float> frames;
    const int chunk = 4800;
    bool ok = true;
    for (int start = from; start < to && ok; start += chunk)
    {
        const int n = std::min (chunk, to - start);
        frames.resize ((size_t) n * 2);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                frames[(size_t) (2 * i + ch)] = buffer.getSample (ch, start + i);
        ok = ebur128_add_frames_float (state, frames.data(), (size_t) n) == EBUR128_SUCCESS;
    }
    double peak = 0.0;
    for (unsigned ch = 0; ch < 2 && ok; ++ch)
    {
        double p = 0.0;
        ok = ebur128_true_peak (state, ch, &p) == EBUR128_SUCCESS;
        peak = std::max (peak, p);
    }
    ok = ok && ebur128_loudness_global (state, &out.lufs) == EBUR128_SUCCESS;
    out.truePeakDb = 20.0 * std::log10 (std::max (peak, 1.0e-10));
    ebur128_destroy (&state);
    return ok;
}
#endif

// Music-like: the processor's analysis and loudness passes see quiet and loud sections, a
// spectrum falling toward the highs and transients, as in a song.
constexpr double songSeconds = 32.0;

int song (const juce::File& file, double seconds, double rate, double lufs)
{
#if QD_HAVE_EBUR128
    const int n = (int) (seconds * rate);
    juce::AudioBuffer<float> buffer (2, n);
    juce::Random rng (2024);
    const double pi = juce::MathConstants<double>::pi;
    const double bassNotes[] = { 41.2, 41.2, 49.0, 55.0, 36.7, 36.7, 49.0, 46.2 };
    const double chordNotes[][3] = {
        { 220.0, 261.6, 329.6 }, { 196.0, 246.9, 293.7 }, { 174.6, 220.0, 261.6 }, { 196.0, 246.9, 329.6 }
    };
    float lowL = 0, lowR = 0, hatState = 0;
    double bassPhase = 0, chordPhase[3][2]{};
    for (int i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        // A 32 s song, played again and again: a quiet intro without drums, a verse, a chorus
        // and a sparse breakdown.
        const int part = (int) (std::fmod (t, songSeconds) / 8.0);
        const float sectionGains[4] = { 0.18f, 0.5f, 1.0f, 0.28f };
        const float section = sectionGains[part];
        const float drums = (part == 0 || part == 3) ? 0.0f : 1.0f;
        const double beat = std::fmod (t, 0.5);
        const float kick =
            drums * (float) (std::exp (-beat * 16.0) *
                             std::sin (2.0 * pi * 52.0 * beat * (1.0 + 2.5 * std::exp (-beat * 30.0))));
        const int bar = (int) (t / 2.0);
        bassPhase += 2.0 * pi * bassNotes[bar % 8] / rate;
        const float bass =
            0.35f * (float) std::sin (bassPhase) * (float) (0.6 + 0.4 * std::exp (-beat * 4.0));
        float chordL = 0, chordR = 0;
        const auto& chord = chordNotes[(bar / 2) % 4];
        for (int v = 0; v < 3; ++v)
        {
            chordPhase[v][0] += 2.0 * pi * chord[v] / rate;
            chordPhase[v][1] += 2.0 * pi * chord[v] * 1.003 / rate;
            chordL += 0.06f * (float) (std::sin (chordPhase[v][0]) + 0.3 * std::sin (3.0 * chordPhase[v][0]));
            chordR += 0.06f * (float) (std::sin (chordPhase[v][1]) + 0.3 * std::sin (3.0 * chordPhase[v][1]));
        }
        const double eighth = std::fmod (t, 0.25);
        const float hatNoise = rng.nextFloat() * 2.0f - 1.0f;
        const float hat = drums * (hatNoise - hatState) * 0.12f * (float) std::exp (-eighth * 40.0);
        hatState = hatNoise;
        const float nL = rng.nextFloat() * 2.0f - 1.0f, nR = rng.nextFloat() * 2.0f - 1.0f;
        lowL += 0.05f * (nL - lowL);
        lowR += 0.05f * (nR - lowR);
        const float common = 0.8f * kick + bass;
        buffer.setSample (0, i, section * (common + chordL + hat + 0.8f * lowL + 0.03f * nL));
        buffer.setSample (1, i, section * (common + chordR + 0.8f * hat + 0.8f * lowR + 0.03f * nR));
    }
    Measure m;
    if (!measure (buffer, rate, 0, n, m))
    {
        std::cerr << "cannot measure the programme\n";
        return 2;
    }
    buffer.applyGain ((float) std::pow (10.0, (lufs - m.lufs) / 20.0));
    if (!writeWav (file, buffer, rate))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 2;
    }
    std::cout << "wrote " << n << " frames at " << rate << " Hz, " << lufs << " LUFS\n";
    return 0;
#else
    juce::ignoreUnused (file, seconds, rate, lufs);
    std::cerr << "built without libebur128\n";
    return 2;
#endif
}

int loudness (const juce::File& recFile, double from, double to, float target, float tolerance,
              float ceilingDb, bool fine)
{
#if QD_HAVE_EBUR128
    juce::AudioBuffer<float> rec;
    double rate = 0;
    if (!readWav (recFile, rec, rate) || rec.getNumChannels() != 2)
    {
        std::cerr << "cannot read " << recFile.getFullPathName() << "\n";
        return 2;
    }
    const int a = juce::jlimit (0, rec.getNumSamples(), (int) (from * rate));
    const int b = juce::jlimit (a, rec.getNumSamples(), (int) (to * rate));
    Measure m;
    if (b - a < (int) rate || !measure (rec, rate, a, b, m))
    {
        std::cerr << "cannot measure " << from << " to " << to << " s\n";
        return 2;
    }
    // On request a second true-peak reading with the finer (and slower) interpolation of the
    // truepeak command.
    if (fine)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            peak = std::max (peak, truePeak4x (rec.getReadPointer (ch, a), b - a));
        std::cout << "true peak with the 256-tap interpolation: "
                  << juce::Decibels::gainToDecibels (peak, -200.0f) << " dBTP\n";
    }
    const bool ok = std::abs (m.lufs - target) <= tolerance && m.truePeakDb <= ceilingDb;
    std::cout << "libebur128, " << from << " to " << to << " s: " << juce::String (m.lufs, 2)
              << " LUFS (target " << target << ", off by " << juce::String (m.lufs - target, 2)
              << " LU, tolerance " << tolerance << "), true peak " << juce::String (m.truePeakDb, 2)
              << " dBTP (ceiling " << ceilingDb << ")\n"
              << (ok ? "PASS" : "FAIL") << "\n";
    return ok ? 0 : 1;
#else
    juce::ignoreUnused (recFile, from, to, target, tolerance, ceilingDb, fine);
    std::cerr << "built without libebur128\n";
    return 2;
#endif
}

int reportGenre (int genre)
{
    const auto& presets = getGenrePresets();
    if (genre < 0 || genre >= (int) presets.size())
    {
        std::cerr << "no genre " << genre << "\n";
        return 2;
    }
    // Unnamed parameters take their defaults, as the Auto-Master's starting point does.
    juce::ScopedJuceInitialiser_GUI juce;
    MasterProcessor processor;
    auto defaultOf = [&] (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        return p->convertFrom0to1 (p->getDefaultValue());
    };
    float target = defaultOf ("targetLufs"), ceiling = defaultOf ("limCeiling");
    for (const auto& [id, v] : presets[(size_t) genre].params)
    {
        if (juce::String (id) == "targetLufs")
            target = v;
        if (juce::String (id) == "limCeiling")
            ceiling = v;
    }
    std::cout << target << " " << ceiling << "\n";
    return 0;
}

int reportLatency (double rate, int blockSize)
{
    juce::ScopedJuceInitialiser_GUI juce;
    MasterProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    std::cout << processor.getLatencySamples() << "\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (args.size() >= 4 && args[0] == "gen")
        return generate (cwd.getChildFile (args[1]), args[2].getDoubleValue(), args[3].getDoubleValue(),
                         args.size() > 4 ? args[4].getFloatValue() : -6.0f);
    if (args.size() >= 4 && args[0] == "compare")
        return compare (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]), args[3].getIntValue(),
                        args.size() > 4 ? args[4].getFloatValue() : 0.0f,
                        args.size() > 5 ? args[5].getFloatValue() : 0.0f);
    if (args.size() >= 5 && args[0] == "truepeak")
        return truePeak (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]), args[3].getIntValue(),
                         args[4].getFloatValue());
    if (args.size() >= 3 && args[0] == "latency")
        return reportLatency (args[1].getDoubleValue(), args[2].getIntValue());
    if (args.size() >= 5 && args[0] == "song")
        return song (cwd.getChildFile (args[1]), args[2].getDoubleValue(), args[3].getDoubleValue(),
                     args[4].getDoubleValue());
    if (args.size() >= 7 && args[0] == "loudness")
        return loudness (cwd.getChildFile (args[1]), args[2].getDoubleValue(), args[3].getDoubleValue(),
                         args[4].getFloatValue(), args[5].getFloatValue(), args[6].getFloatValue(),
                         args.size() > 7 && args[7] == "fine");
    if (args.size() >= 2 && args[0] == "genre")
        return reportGenre (args[1].getIntValue());
    std::cerr << "usage: qd_wavtool gen <out.wav> <seconds> <rate> [peakDb]\n"
                 "       qd_wavtool compare <ref.wav> <rec.wav> <offset> [gainDb] [tolerance]\n"
                 "       qd_wavtool truepeak <ref.wav> <rec.wav> <offset> <ceilingDb>\n"
                 "       qd_wavtool latency <rate> <blockSize>\n"
                 "       qd_wavtool song <out.wav> <seconds> <rate> <lufs>\n"
                 "       qd_wavtool genre <index>\n"
                 "       qd_wavtool loudness <rec.wav> <fromSeconds> <toSeconds> <targetLufs> <tolerance> "
                 "<ceilingDb>\n";
    return 2;
}
