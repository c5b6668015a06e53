// qd_wavtool gen <out.wav> <seconds> <rate> [peakDb]
//     2-channel 32-bit float WAV: L = 997 Hz sine + noise, R = noise (a channel swap shows).
// qd_wavtool compare <reference.wav> <recorded.wav> <expectedOffset> [gainDb] [tolerance]
//     the reference must start exactly <expectedOffset> frames into the recording (silence before),
//     and every sample of both channels must match reference * gain within the tolerance.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
bool readWav (const juce::File& file, juce::AudioBuffer<float>& out, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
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
        const float l = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * t))
                        + 0.05f * (rng.nextFloat() * 2.0f - 1.0f);
        buffer.setSample (0, i, scale * l);
        buffer.setSample (1, i, scale * 0.3f * (rng.nextFloat() * 2.0f - 1.0f));
    }
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 2, 32, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, n))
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
    if (! readWav (refFile, ref, refRate) || ! readWav (recFile, rec, recRate))
    {
        std::cerr << "cannot read the input files\n";
        return 2;
    }
    if (ref.getNumChannels() != 2 || rec.getNumChannels() != 2 || refRate != recRate
        || offset < 0 || offset + ref.getNumSamples() > rec.getNumSamples())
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
            worst = std::max (worst, std::abs (rec.getSample (ch, offset + i) - gain * ref.getSample (ch, i)));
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
    std::cerr << "usage: qd_wavtool gen <out.wav> <seconds> <rate> [peakDb]\n"
                 "       qd_wavtool compare <ref.wav> <rec.wav> <offset> [gainDb] [tolerance]\n";
    return 2;
}
