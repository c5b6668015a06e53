/*
 * Collects loudness statistics of a song and of what the chain made of it, and combines them into
 * a loudness prediction. Blocks go through a Windows run, which joins four into one overlapping
 * window. Song windows fill fine input bins and a sequence in which repeats are looked for; heard
 * windows fill coarse input bins with their output energy. predict turns the coarse bins into a
 * gain curve, applies it to the song's bins and gates the result. clearHeard keeps the old heard
 * bins for comparison before emptying them.
 */
#include "engine/SongLoudnessModel.h"

#include <algorithm>
#include <cmath>

namespace qx
{
namespace
{
// The -200 for zero energy stays finite, so binOf can clamp it into the lowest bin. An energy of 1
// gives -0.691.
double loudnessOf (double energy) noexcept
{
    return energy > 0.0 ? -0.691 + 10.0 * std::log10 (energy) : -200.0;
}

double energyOf (double lufs) noexcept
{
    return std::pow (10.0, (lufs + 0.691) / 10.0);
}

int binOf (double lufs, double width, int bins) noexcept
{
    return std::clamp ((int) std::floor ((lufs + 100.0) / width), 0, bins - 1);
}

// BS.1770 gating over bins of blocks, each bin given by its block count and summed energy:
// the absolute gate at -70 LUFS, then the relative gate 10 LU below the mean of what passed.
// Returns the gated mean energy (0 when nothing passes) and marks the bins that count.
double gatedMean (const std::vector<double>& count, const std::vector<double>& energy,
                  std::vector<char>* counted = nullptr)
{
    const double absolute = energyOf (-70.0);
    double n = 0.0, e = 0.0;
    for (size_t j = 0; j < count.size(); ++j)
        if (count[j] > 0.0 && energy[j] / count[j] > absolute)
        {
            n += count[j];
            e += energy[j];
        }
    if (n <= 0.0)
        return 0.0;
    // A tenth of the mean energy is 10 LU below it. With one block at energy 1 and one at 0.01 the
    // mean is 0.505 and the gate 0.0505, so only the first counts and the result is 1.
    const double relative = 0.1 * e / n;
    double gn = 0.0, ge = 0.0;
    if (counted != nullptr)
        counted->assign (count.size(), 0);
    for (size_t j = 0; j < count.size(); ++j)
        if (count[j] > 0.0 && energy[j] / count[j] > absolute && energy[j] / count[j] >= relative)
        {
            gn += count[j];
            ge += energy[j];
            if (counted != nullptr)
                (*counted)[j] = 1;
        }
    return gn > 0.0 ? ge / gn : 0.0;
}
} // namespace

SongLoudnessModel::SongLoudnessModel()
    : songCount ((size_t) songBins, 0), songEnergy ((size_t) songBins, 0.0),
      heardCount ((size_t) heardBins, 0), heardInput ((size_t) heardBins, 0.0),
      heardOutput ((size_t) heardBins, 0.0), heardOutputCount ((size_t) songBins, 0),
      heardOutputEnergy ((size_t) songBins, 0.0), previousCount ((size_t) heardBins, 0),
      previousInput ((size_t) heardBins, 0.0), previousOutput ((size_t) heardBins, 0.0)
{
}

// The first three blocks of a run only fill the store; from the fourth on each block completes a
// window that shares three blocks with the one before. With blockSize 4800, ends of 4800, 9600,
// 14400 and 19200 give one window, and an end of 28800 after that starts over.
bool SongLoudnessModel::Windows::add (double in, double out, int64_t end, int blockSize, double& windowIn,
                                      double& windowOut)
{
    if (count > 0 && end != lastEnd + blockSize)
        count = 0; // a gap: start a new run of blocks
    lastEnd = end;
    if (count == 3)
    {
        windowIn = (input[0] + input[1] + input[2] + in) * 0.25;
        windowOut = (output[0] + output[1] + output[2] + out) * 0.25;
        input[0] = input[1];
        input[1] = input[2];
        input[2] = in;
        output[0] = output[1];
        output[1] = output[2];
        output[2] = out;
        return true;
    }
    input[count] = in;
    output[count] = out;
    ++count;
    return false;
}

void SongLoudnessModel::countSongWindow (double energy, int sign)
{
    const int bin = binOf (loudnessOf (energy), 0.1, songBins);
    songCount[(size_t) bin] += sign;
    songEnergy[(size_t) bin] += sign * energy;
    if (songCount[(size_t) bin] == 0)
        songEnergy[(size_t) bin] = 0.0; // no rounding left behind
    songWindows += sign;
    if (energy > energyOf (-70.0))
        songAudible += sign;
}

double SongLoudnessModel::repeatMismatch (int lag, int length, double limit) const
{
    const size_t n = songSequence.size();
    // Needs lag + length within the sequence, or the earlier index would wrap. With length 600 and
    // limit 0.5 the differences may sum to 300 dB.
    const double budget = limit * length;
    double sum = 0.0;
    for (size_t k = n - (size_t) length; k < n; ++k)
    {
        sum +=
            std::abs (std::max (-70.0f, songSequence[k]) - std::max (-70.0f, songSequence[k - (size_t) lag]));
        if (sum > budget)
            return 1.0e9;
    }
    return sum / length;
}

void SongLoudnessModel::findRepeat()
{
    // Lags run from long to short and the first that passes is taken. At least 300 windows must be
    // compared, so nothing is found before 400 windows are in the sequence.
    const int n = (int) songSequence.size();
    // A longer song than the one taken so far may show itself: a run of the song that repeats
    // inside it looks like a short song until the whole of it plays again.
    for (int lag = n - leastMatchWindows; lag >= std::max (shortestSong, repeatLag + 4); --lag)
    {
        // The song played twice or more is still the song (its length known to a window or so
        // a play).
        if (repeatLag > 0)
        {
            // With repeatLag 1800 and lag 3605, plays is 2 and the lag is 5 off against 8 allowed,
            // so it is passed over as two plays.
            const int plays = (int) std::lround ((double) lag / repeatLag);
            if (plays >= 1 && std::abs (lag - plays * repeatLag) <= 4 * plays)
                continue;
        }
        const int length = std::clamp (lag, leastMatchWindows, repeatMatchWindows);
        if (lag + length > n || repeatMismatch (lag, length, repeatMatchDb) > repeatMatchDb)
            continue;
        double sum = 0.0, squares = 0.0;
        for (int k = n - length; k < n; ++k)
        {
            const double v = std::max (-70.0f, songSequence[(size_t) k]);
            sum += v;
            squares += v * v;
        }
        const double mean = sum / length;
        // The left side is the variance, so it is held against the square of the spread.
        if (squares / length - mean * mean < leastSpreadDb * leastSpreadDb)
            continue;
        // The song's own length matches best of its neighbours.
        int best = lag;
        // The search comes from above, so a lag slightly too long can pass first: at 1802, the
        // lags 1799 to 1801 are tried as well.
        double bestMismatch = repeatMismatch (lag, length, repeatMatchDb);
        for (int other = std::max (shortestSong, lag - 3); other < lag; ++other)
        {
            const double m = repeatMismatch (other, length, repeatMatchDb);
            if (m < bestMismatch)
            {
                bestMismatch = m;
                best = other;
            }
        }
        repeatLag = best;
        // The song is its last play: the windows of one song length, each counted once.
        std::fill (songCount.begin(), songCount.end(), 0);
        std::fill (songEnergy.begin(), songEnergy.end(), 0.0);
        songWindows = 0;
        songAudible = 0;
        for (int k = n - best; k < n; ++k)
            countSongWindow (sequenceEnergy[(size_t) k], 1);
        return;
    }
}

void SongLoudnessModel::checkRepeat()
{
    // Still the same song? The last stretch against the song one length earlier, the length
    // allowed to drift by a window or two (a late cycle, a gap between plays).
    const int n = (int) songSequence.size();
    const int length = std::min (repeatLag, repeatCheckWindows);
    int best = 0;
    double bestMismatch = 1.0e9;
    // With repeatLag 1800 the last 100 windows are compared at lags 1797 to 1803, and the best
    // becomes the new repeatLag, so a slow drift is followed.
    for (int lag = std::max (shortestSong, repeatLag - 3); lag <= repeatLag + 3; ++lag)
        if (lag + length <= n)
        {
            const double m = repeatMismatch (lag, length, repeatHoldDb);
            if (m < bestMismatch)
            {
                bestMismatch = m;
                best = lag;
            }
        }
    // Zero means the song goes on: addSongBlock then counts new windows again.
    repeatLag = bestMismatch <= repeatHoldDb ? best : 0;
}

void SongLoudnessModel::addSongBlock (double inputEnergy, int64_t end, int blockSize)
{
    double in = 0.0, out = 0.0;
    if (!songRun.add (inputEnergy, 0.0, end, blockSize, in, out))
        return;
    // Once the sequence holds 18000 windows it stops growing, and the repeat checks stop with it.
    const bool inSequence = in > energyOf (sequenceFloorLufs) && songSequence.size() < longestSequence;
    if (inSequence)
    {
        songSequence.push_back ((float) loudnessOf (in));
        sequenceEnergy.push_back (in);
    }
    // Counting before the check avoids counting twice: the window is already in the sequence, and
    // findRepeat empties the bins before it counts the last play from there.
    if (repeatLag == 0)
        countSongWindow (in, 1); // while it repeats, the song is counted already
    if (inSequence && ++sinceRepeatCheck >= repeatCheckEvery)
    {
        sinceRepeatCheck = 0;
        if (repeatLag > 0)
            checkRepeat();
        findRepeat();
    }
}

void SongLoudnessModel::addHeardBlock (double inputEnergy, double outputEnergy, int64_t end, int blockSize)
{
    double in = 0.0, out = 0.0;
    if (!heardRun.add (inputEnergy, outputEnergy, end, blockSize, in, out))
        return;
    // curveOf divides by the input energy and takes the logarithm of the ratio, so both must be
    // above zero; written this way the test also refuses NaN.
    if (!(in > 0.0) || !(out > 0.0))
        return;
    if (in > energyOf (-70.0))
        ++heardAudible;
    const int bin = binOf (loudnessOf (in), 1.0, heardBins);
    ++heardCount[(size_t) bin];
    heardInput[(size_t) bin] += in;
    heardOutput[(size_t) bin] += out;
    ++heardWindows;
    const int outBin = binOf (loudnessOf (out), 0.1, songBins);
    ++heardOutputCount[(size_t) outBin];
    heardOutputEnergy[(size_t) outBin] += out;
}

void SongLoudnessModel::clearSong()
{
    std::fill (songCount.begin(), songCount.end(), 0);
    std::fill (songEnergy.begin(), songEnergy.end(), 0.0);
    songWindows = 0;
    songAudible = 0;
    songRun = {};
    songSequence.clear();
    sequenceEnergy.clear();
    repeatLag = 0;
    sinceRepeatCheck = 0;
}

void SongLoudnessModel::clearHeard()
{
    // Must come before the bins are emptied. Two calls with nothing heard between them leave the
    // previous bins empty as well.
    previousCount = heardCount;
    previousInput = heardInput;
    previousOutput = heardOutput;
    std::fill (heardCount.begin(), heardCount.end(), 0);
    std::fill (heardInput.begin(), heardInput.end(), 0.0);
    std::fill (heardOutput.begin(), heardOutput.end(), 0.0);
    std::fill (heardOutputCount.begin(), heardOutputCount.end(), 0);
    std::fill (heardOutputEnergy.begin(), heardOutputEnergy.end(), 0.0);
    heardWindows = 0;
    heardAudible = 0;
    heardRun = {};
}

// The chain's gain in dB over input loudness: one point per well-heard bin, at the bin's mean
// input loudness.
SongLoudnessModel::Curve SongLoudnessModel::curveOf (const std::vector<int64_t>& count,
                                                     const std::vector<double>& input,
                                                     const std::vector<double>& output)
{
    Curve curve;
    // Bins are taken in rising order, so the points rise in loudness, as the search in songThrough
    // needs. Input 0.02 and output 0.04 give about 3 dB.
    for (size_t b = 0; b < count.size(); ++b)
        if (count[b] >= minBlocksPerBin)
            curve.push_back (
                { loudnessOf (input[b] / (double) count[b]), 10.0 * std::log10 (output[b] / input[b]) });
    return curve;
}

// Straight lines between the curve's points, level beyond its ends.
double SongLoudnessModel::songThrough (const Curve& curve, std::vector<double>& count,
                                       std::vector<double>& input, std::vector<double>& output) const
{
    if (curve.empty())
        return 0.0;
    auto gainAt = [&curve] (double x)
    {
        if (x <= curve.front().first)
            return curve.front().second;
        if (x >= curve.back().first)
            return curve.back().second;
        // The tests above leave x strictly inside, so upper has a point before it. Between (-30,
        // 2) and (-20, -2), an x of -25 gives f 0.5 and a gain of 0 dB.
        const auto upper = std::lower_bound (curve.begin(), curve.end(), std::make_pair (x, -1.0e300));
        const auto lower = upper - 1;
        const double f = (x - lower->first) / (upper->first - lower->first);
        return lower->second + f * (upper->second - lower->second);
    };
    count.assign ((size_t) songBins, 0.0);
    input.assign ((size_t) songBins, 0.0);
    output.assign ((size_t) songBins, 0.0);
    for (size_t j = 0; j < (size_t) songBins; ++j)
    {
        if (songCount[j] <= 0)
            continue;
        count[j] = (double) songCount[j];
        input[j] = songEnergy[j];
        output[j] = songEnergy[j] * std::pow (10.0, gainAt (loudnessOf (songEnergy[j] / count[j])) / 10.0);
    }
    // Gating works on the output energies, as the chain can lift or push blocks across the gates.
    return gatedMean (count, output);
}

SongLoudnessModel::Prediction SongLoudnessModel::predict() const
{
    Prediction p;
    // Windows start 0.1 s apart and last 0.4 s, so an unbroken run of 10 covers 1.3 s.
    p.heardSeconds = heardWindows > 0 ? 0.1 * (double) heardWindows + 0.3 : 0.0;
    p.songSeconds = 0.1 * (double) songAudible;
    p.heardAudibleSeconds = 0.1 * (double) heardAudible;
    {
        std::vector<double> count ((size_t) songBins);
        for (size_t j = 0; j < (size_t) songBins; ++j)
            count[j] = (double) heardOutputCount[j];
        const double heard = gatedMean (count, heardOutputEnergy);
        if (heard > 0.0)
            p.heardLufs = (float) loudnessOf (heard);
    }

    const auto curve = curveOf (heardCount, heardInput, heardOutput);
    if (curve.empty() || songWindows == 0)
        return p;
    std::vector<double> count, input, output;
    const double predicted = songThrough (curve, count, input, output);
    std::vector<char> counted;
    const double songInput = gatedMean (count, input, &counted);
    // counted is filled only when something passes the absolute gate, so this return also guards
    // the indexing below.
    if (!(predicted > 0.0) || !(songInput > 0.0))
        return p;
    {
        std::vector<double> c, i, o;
        const double previous = songThrough (curveOf (previousCount, previousInput, previousOutput), c, i, o);
        if (previous > 0.0)
            p.previousLufs = (float) loudnessOf (previous);
    }

    // A song level counts as heard when a point of the curve lies within 1 LU of it.
    double total = 0.0, covered = 0.0;
    for (size_t j = 0; j < (size_t) songBins; ++j)
        if (counted[j])
        {
            // Weighted by energy, so loud bins weigh more: 3 of 4 units near the curve give a
            // coverage of 0.75.
            total += input[j];
            const double x = loudnessOf (input[j] / count[j]);
            const bool near =
                std::any_of (curve.begin(), curve.end(),
                             [x] (const auto& point) { return std::abs (point.first - x) <= 1.0; });
            if (near)
                covered += input[j];
        }

    p.valid = true;
    p.songWhole = repeatLag > 0;
    p.lufs = (float) loudnessOf (predicted);
    p.coverage = total > 0.0 ? (float) (covered / total) : 0.0f;
    return p;
}
} // namespace qx
