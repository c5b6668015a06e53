#include "engine/SongLoudnessModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int songModelBlock = 4800; // 100 ms at 48 kHz

// Levels of 100 ms blocks, one level a second drawn at random between -30 and -18 LUFS.
std::vector<double> randomSection (double seconds, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> level (-30.0, -18.0);
    std::vector<double> blocks;
    for (int s = 0; s < (int) seconds; ++s)
    {
        const double energy = std::pow (10.0, (level (rng) + 0.691) / 10.0);
        blocks.insert (blocks.end(), 10, energy);
    }
    return blocks;
}

struct SongPlayer
{
    qx::SongLoudnessModel model;
    int64_t end = 0;
    void play (const std::vector<double>& blocks, double seconds)
    {
        const int n = (int) std::lround (seconds * 10.0);
        for (int k = 0; k < n; ++k)
            model.addSongBlock (blocks[(size_t) k % blocks.size()], end += songModelBlock, songModelBlock);
    }
};
} // namespace

// A song is known whole once it is heard to repeat, and then counts once however often it
// loops; a section repeated inside a song, a steady tone or a song played once are not a repeat.
TEST (SongLoudnessModel, SongIsWholeOnlyWhenItPlaysAgain)
{
    // Verse, bridge, the same verse again: 65 s.
    const auto verse = randomSection (25.0, 3), bridge = randomSection (15.0, 4);
    std::vector<double> song (verse);
    song.insert (song.end(), bridge.begin(), bridge.end());
    song.insert (song.end(), verse.begin(), verse.end());

    SongPlayer player;
    player.play (song, 65.0);
    EXPECT_FALSE (player.model.songIsWhole()) << "the repeated verse is not the song again";
    EXPECT_NEAR (player.model.predict().songSeconds, 65.0, 0.5);
    player.play (song, 65.0 * 3);
    EXPECT_TRUE (player.model.songIsWhole());
    EXPECT_NEAR (player.model.predict().songSeconds, 65.0, 0.5) << "played four times, counted once";

    // A silence between two plays, as a player leaves between loops, changes nothing.
    SongPlayer paused;
    paused.play (song, 65.0);
    paused.play (std::vector<double> (1, 0.0), 3.0);
    paused.play (song, 65.0);
    EXPECT_TRUE (paused.model.songIsWhole());
    EXPECT_NEAR (paused.model.predict().songSeconds, 65.0, 0.5);

    SongPlayer tone;
    tone.play (std::vector<double> (1, std::pow (10.0, (-20.0 + 0.691) / 10.0)), 180.0);
    EXPECT_FALSE (tone.model.songIsWhole());
    EXPECT_NEAR (tone.model.predict().songSeconds, 180.0, 0.5);

    // A new song after the first: no longer whole, and it grows the song again.
    player.play (randomSection (60.0, 5), 60.0);
    EXPECT_FALSE (player.model.songIsWhole());
    EXPECT_GT (player.model.predict().songSeconds, 100.0);
}
