// qd_jackio <in.wav> <out.wav> <play-pattern> <record-pattern> [extra-seconds]
//   e.g. qd_jackio in.wav rec.wav "QUOR DAZURE:in_%d" "QUOR DAZURE:out_%d" 1
// Plays a 2-channel WAV into the play ports and records the record ports in the same JACK
// process callback: no resampling, no disk thread, so the recording is sample-exact.
// The server is the one named by $JACK_DEFAULT_SERVER; it is never started from here.
// Stopped by SIGTERM or SIGINT, it leaves the server as at the end (deactivated, closed) and
// writes nothing: a client that dies in the server's graph stalls a synchronous server for
// seconds, and every other client with it.
// At the end it prints how many cycles the server reported late and the cycles it did not run
// this client for, so a run on a loaded machine shows what the recording went through.
#include <jack/jack.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>

namespace
{
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop (int signal)
{
    stopRequested = signal;
}

// Cycles the server did not run this client for, seen as jumps of the server's frame clock
// between two of its cycles: where the recording stood (frames) and how many frames were missed.
struct Skips
{
    static constexpr int capacity = 256;
    std::atomic<int> count{ 0 };
    std::atomic<int> at[capacity]{}, frames[capacity]{};

    void note (int recorded, int missed) noexcept
    {
        const int i = count.fetch_add (1);
        if (i < capacity)
        {
            at[i].store (recorded);
            frames[i].store (missed);
        }
    }
};

struct Session
{
    jack_client_t* client = nullptr;
    jack_port_t* outs[2]{};
    jack_port_t* ins[2]{};
    juce::AudioBuffer<float> play, rec;
    int playPos = 0, recPos = 0;
    std::atomic<int> recorded{ 0 }; // recPos, for the main thread
    std::atomic<bool> armed{ false }, done{ false };
    // The server's frame clock at the last cycle, to see cycles this client was not run for.
    jack_nframes_t nextFrame = 0;
    bool clockKnown = false;
    Skips skipped;
    std::atomic<int> late{ 0 }; // cycles the server reported late (xruns) while playing
};

int onXrun (void* arg)
{
    auto& s = *static_cast<Session*> (arg);
    if (s.armed.load())
        s.late.fetch_add (1);
    return 0;
}

int process (jack_nframes_t numFrames, void* arg)
{
    auto& s = *static_cast<Session*> (arg);
    const int n = (int) numFrames;

    const jack_nframes_t frame = jack_last_frame_time (s.client);
    if (s.clockKnown && frame != s.nextFrame && s.armed.load())
        s.skipped.note (s.recPos, (int) (frame - s.nextFrame));
    s.nextFrame = frame + numFrames;
    s.clockKnown = true;

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (s.outs[ch], numFrames));
        auto* in = static_cast<const float*> (jack_port_get_buffer (s.ins[ch], numFrames));
        juce::FloatVectorOperations::clear (out, n);

        if (!s.armed.load())
            continue;

        const int toPlay = juce::jlimit (0, n, s.play.getNumSamples() - s.playPos);
        if (toPlay > 0)
            juce::FloatVectorOperations::copy (out, s.play.getReadPointer (ch, s.playPos), toPlay);

        const int toRecord = juce::jlimit (0, n, s.rec.getNumSamples() - s.recPos);
        if (toRecord > 0)
            juce::FloatVectorOperations::copy (s.rec.getWritePointer (ch, s.recPos), in, toRecord);
    }

    if (s.armed.load())
    {
        s.playPos += n;
        s.recPos = juce::jmin (s.recPos + n, s.rec.getNumSamples());
        s.recorded.store (s.recPos);
        if (s.recPos >= s.rec.getNumSamples())
            s.done = true;
    }
    return 0;
}

juce::String portName (const juce::String& pattern, int oneBasedChannel)
{
    return pattern.replace ("%d", juce::String (oneBasedChannel));
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 5)
    {
        std::cerr << "usage: qd_jackio <in.wav> <out.wav> <play-pattern> <record-pattern> [extra-seconds]\n";
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inFile = cwd.getChildFile (argv[1]), outFile = cwd.getChildFile (argv[2]);
    const juce::String playPattern (argv[3]), recPattern (argv[4]);
    const double extraSeconds = argc > 5 ? juce::String (argv[5]).getDoubleValue() : 1.0;
    std::signal (SIGTERM, requestStop);
    std::signal (SIGINT, requestStop);

    Session s;
    juce::WavAudioFormat wav;
    // The framework's WAV reader does not take a missing stream.
    auto stream = inFile.createInputStream();
    std::unique_ptr<juce::AudioFormatReader> reader (
        stream != nullptr ? wav.createReaderFor (stream.release(), true) : nullptr);
    if (reader == nullptr || reader->numChannels != 2)
    {
        std::cerr << "need a 2-channel WAV: " << inFile.getFullPathName() << "\n";
        return 2;
    }
    s.play.setSize (2, (int) reader->lengthInSamples);
    reader->read (&s.play, 0, s.play.getNumSamples(), 0, true, true);

    jack_status_t status{};
    jack_client_t* client = jack_client_open ("qd_jackio", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::cerr << "cannot connect to JACK server (status 0x" << std::hex << (int) status << ")\n";
        return 1;
    }
    const double rate = jack_get_sample_rate (client);
    if (rate != reader->sampleRate)
    {
        std::cerr << "WAV is " << reader->sampleRate << " Hz, JACK runs at " << rate << " Hz\n";
        jack_client_close (client);
        return 1;
    }
    s.rec.setSize (2, s.play.getNumSamples() + (int) (extraSeconds * rate));
    s.rec.clear();

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto n = juce::String (ch + 1);
        s.outs[ch] = jack_port_register (client, ("play_" + n).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                         JackPortIsOutput, 0);
        s.ins[ch] = jack_port_register (client, ("rec_" + n).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsInput, 0);
    }
    s.client = client;
    jack_set_process_callback (client, process, &s);
    jack_set_xrun_callback (client, onXrun, &s);

    int rc = 0;
    if (jack_activate (client) != 0)
        rc = 1;

    for (int ch = 0; ch < 2 && rc == 0; ++ch)
    {
        const auto dest = portName (playPattern, ch + 1), src = portName (recPattern, ch + 1);
        if (jack_connect (client, jack_port_name (s.outs[ch]), dest.toRawUTF8()) != 0 ||
            jack_connect (client, src.toRawUTF8(), jack_port_name (s.ins[ch])) != 0)
        {
            std::cerr << "cannot connect to " << dest << " / " << src << "\n";
            rc = 1;
        }
    }

    if (rc == 0)
    {
        juce::Thread::sleep (200); // let every client see the new connections before the first sample
        s.armed = true;
        // A loaded machine runs the server's cycles late, so the song may take longer than its
        // length: only a recording that stops advancing for 10 s fails. Each second of the
        // song recorded is reported ("at <seconds>"), for scripts that act at a time of the song.
        int lastFrames = 0, lastSecond = -1;
        auto lastProgress = juce::Time::getMillisecondCounter();
        while (!s.done.load() && juce::Time::getMillisecondCounter() - lastProgress < 10000 &&
               stopRequested == 0)
        {
            juce::Thread::sleep (10);
            const int frames = s.recorded.load();
            if (frames != lastFrames)
            {
                lastFrames = frames;
                lastProgress = juce::Time::getMillisecondCounter();
            }
            if ((int) (frames / rate) != lastSecond)
            {
                lastSecond = (int) (frames / rate);
                std::cout << "at " << lastSecond << std::endl;
            }
        }
        if (stopRequested != 0)
        {
            rc = 128 + (int) stopRequested; // as the signal would have ended it
        }
        else if (!s.done.load())
        {
            std::cerr << "stalled: recorded " << s.recorded.load() << " of " << s.rec.getNumSamples()
                      << " frames, none for 10 s\n";
            rc = 1;
        }
    }

    jack_deactivate (client);
    jack_client_close (client);
    if (rc != 0)
        return rc;

    outFile.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (outFile.createOutputStream().release(), rate, 2, 32, {}, 0));
    if (writer == nullptr || !writer->writeFromAudioSampleBuffer (s.rec, 0, s.rec.getNumSamples()))
    {
        std::cerr << "cannot write " << outFile.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "played " << s.play.getNumSamples() << " frames, recorded " << s.rec.getNumSamples()
              << " frames at " << rate << " Hz\n";
    // A late cycle (an xrun of the dummy back-end) still runs every client on every frame, so
    // the recording follows the song; cycles this client missed are listed, one line each:
    // "skipped <recorded frame> <frames>".
    for (int i = 0; i < std::min (s.skipped.count.load(), Skips::capacity); ++i)
        std::cout << "skipped " << s.skipped.at[i].load() << " " << s.skipped.frames[i].load() << "\n";
    std::cout << "late cycles: " << s.late.load() << "; cycles skipped: " << s.skipped.count.load() << "\n";
    return 0;
}
