#pragma once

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
// the loudness of whatever section was heard last would not. Message thread only.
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
    };

    SongLoudnessModel();

    // 100 ms blocks (mean K-weighted energy of left² + right²) in the order they were played;
    // end is the position after the block and tells a gap from the next block.
    void addSongBlock (double inputEnergy, int64_t end, int blockSize);
    void addHeardBlock (double inputEnergy, double outputEnergy, int64_t end, int blockSize);
    void clearSong();
    void clearHeard();
    bool hasSong() const noexcept { return songWindows > 0; }

    Prediction predict() const;

private:
    struct Windows
    {
        double input[3]{}, output[3]{};
        int count = 0;
        int64_t lastEnd = 0;
        // The 400 ms window ending with this block, once four blocks follow one another.
        bool add (double in, double out, int64_t end, int blockSize, double& windowIn, double& windowOut);
    };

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
};
} // namespace qx
