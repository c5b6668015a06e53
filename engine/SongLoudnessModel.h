#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx
{
// Predicts the integrated loudness of a whole song at the chain's current settings from a part
// of it. The song is known by the input loudness of its 400 ms gating blocks (recorded while the
// assistant listened); what the chain does at the current settings is known from the blocks
// heard since the last change: per 1 LU bin of input loudness, the ratio of output to input
// energy. The chain compresses loud blocks more than quiet ones, so this level-dependent gain,
// applied to every block of the song and gated as BS.1770 gates, predicts the whole song, where
// the loudness of whatever section was heard last would not. The song is everything played since
// it began, until it is heard to repeat: a song played on in a loop then counts once, and is
// known whole. Message thread only.
class SongLoudnessModel
{
public:
    static constexpr int songBins = 1200;     // 0.1 LU from -100 LUFS
    static constexpr int heardBins = 120;     // 1 LU from -100 LUFS
    static constexpr int minBlocksPerBin = 3; // heard windows before a bin's gain counts

    struct Prediction
    {
        bool valid = false;    // a song and some heard blocks above -70 LUFS
        float lufs = -100.0f;  // predicted integrated loudness of the whole song
        float coverage = 0.0f; // share of the song's gated input power in heard bins, 0 .. 1
        double heardSeconds = 0.0;
        // Seconds of windows above -70 LUFS at the input: of the song, and heard since the last
        // change. Silence, a pause included, counts toward neither.
        double songSeconds = 0.0;
        double heardAudibleSeconds = 0.0;
        // Integrated loudness of the output heard since the last change, gated as BS.1770
        // gates; -100 when nothing above -70 LUFS was heard.
        float heardLufs = -100.0f;
        // The song was heard to repeat: songSeconds are the whole of it.
        bool songWhole = false;
        // The same song predicted with the chain as heard at the settings before the last
        // change; -100 when too little was heard then. The two predictions differ only by the
        // settings, so their difference is what the change did to this song.
        float previousLufs = -100.0f;
    };

    SongLoudnessModel();

    // 100 ms blocks (mean K-weighted energy of left² + right²) in the order they were played;
    // end is the position after the block and tells a gap from the next block.
    void addSongBlock (double inputEnergy, int64_t end, int blockSize);
    void addHeardBlock (double inputEnergy, double outputEnergy, int64_t end, int blockSize);
    void clearSong();
    void clearHeard();
    bool hasSong() const noexcept { return songWindows > 0; }
    bool songIsWhole() const noexcept { return repeatLag > 0; }

    Prediction predict() const;

private:
    // Windows above this loudness make the song's sequence; the silence between two plays of a
    // song, of any length, is left out, so a song played again lines up with its first play.
    static constexpr double sequenceFloorLufs = -90.0;
    // A repeat: a run of windows as long as the song, but at least 30 s and at most 60 s,
    // matching the run one song length earlier within this mean difference, with at least this
    // spread of levels (a steady tone repeats at any distance and says nothing). Shorter runs
    // of music match by chance, and a song's sections repeat for a while.
    static constexpr int leastMatchWindows = 300;
    static constexpr int repeatMatchWindows = 600;
    static constexpr int shortestSong = 100;
    static constexpr double repeatMatchDb = 0.5;
    static constexpr double leastSpreadDb = 1.0;
    static constexpr int repeatCheckEvery = 10;
    // While it repeats, the last stretch keeps matching within this, or the song goes on.
    static constexpr int repeatCheckWindows = 100;
    static constexpr double repeatHoldDb = 1.0;
    static constexpr std::size_t longestSequence = 18000; // 30 minutes of windows

    void countSongWindow (double energy, int sign);
    // The mean difference in dB between the last `length` windows and those `lag` earlier;
    // stops early once it cannot be within `limit`.
    double repeatMismatch (int lag, int length, double limit) const;
    void findRepeat();
    void checkRepeat();

    struct Windows
    {
        double input[3]{}, output[3]{};
        int count = 0;
        int64_t lastEnd = 0;
        // The 400 ms window ending with this block, once four blocks follow one another.
        bool add (double in, double out, int64_t end, int blockSize, double& windowIn, double& windowOut);
    };

    std::vector<float> songSequence; // loudness of the windows above the floor, in played order
    std::vector<double> sequenceEnergy;
    int repeatLag = 0; // windows of the song once it repeats, else 0
    int sinceRepeatCheck = 0;

    std::vector<int64_t> songCount;
    std::vector<double> songEnergy;
    int64_t songWindows = 0, songAudible = 0;
    Windows songRun, heardRun;

    std::vector<int64_t> heardCount;
    std::vector<double> heardInput, heardOutput;
    int64_t heardWindows = 0, heardAudible = 0;
    // The heard output windows by their own loudness, 0.1 LU bins like the song's.
    std::vector<int64_t> heardOutputCount;
    std::vector<double> heardOutputEnergy;
    // The chain as heard at the settings before the last change.
    std::vector<int64_t> previousCount;
    std::vector<double> previousInput, previousOutput;

    using Curve = std::vector<std::pair<double, double>>;
    static Curve curveOf (const std::vector<int64_t>& count, const std::vector<double>& input,
                          const std::vector<double>& output);
    // The song's gated loudness through a curve; 0 when nothing passes the gates.
    double songThrough (const Curve& curve, std::vector<double>& count, std::vector<double>& input,
                        std::vector<double>& output) const;
};
} // namespace qx
