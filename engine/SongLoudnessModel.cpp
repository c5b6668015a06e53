#include "engine/SongLoudnessModel.h"

#include <algorithm>
#include <cmath>

namespace qx
{
namespace
{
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
      heardOutputEnergy ((size_t) songBins, 0.0)
{
}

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

void SongLoudnessModel::addSongBlock (double inputEnergy, int64_t end, int blockSize)
{
    double in = 0.0, out = 0.0;
    if (!songRun.add (inputEnergy, 0.0, end, blockSize, in, out))
        return;
    const int bin = binOf (loudnessOf (in), 0.1, songBins);
    ++songCount[(size_t) bin];
    songEnergy[(size_t) bin] += in;
    ++songWindows;
    if (in > energyOf (-70.0))
        ++songAudible;
}

void SongLoudnessModel::addHeardBlock (double inputEnergy, double outputEnergy, int64_t end, int blockSize)
{
    double in = 0.0, out = 0.0;
    if (!heardRun.add (inputEnergy, outputEnergy, end, blockSize, in, out))
        return;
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
}

void SongLoudnessModel::clearHeard()
{
    std::fill (heardCount.begin(), heardCount.end(), 0);
    std::fill (heardInput.begin(), heardInput.end(), 0.0);
    std::fill (heardOutput.begin(), heardOutput.end(), 0.0);
    std::fill (heardOutputCount.begin(), heardOutputCount.end(), 0);
    std::fill (heardOutputEnergy.begin(), heardOutputEnergy.end(), 0.0);
    heardWindows = 0;
    heardAudible = 0;
    heardRun = {};
}

SongLoudnessModel::Prediction SongLoudnessModel::predict() const
{
    Prediction p;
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

    // The chain's gain in dB over input loudness: one point per well-heard bin, at the bin's
    // mean input loudness; straight lines between them, level beyond the ends.
    std::vector<std::pair<double, double>> curve;
    for (int b = 0; b < heardBins; ++b)
        if (heardCount[(size_t) b] >= minBlocksPerBin)
            curve.push_back ({ loudnessOf (heardInput[(size_t) b] / (double) heardCount[(size_t) b]),
                               10.0 * std::log10 (heardOutput[(size_t) b] / heardInput[(size_t) b]) });
    if (curve.empty() || songWindows == 0)
        return p;
    auto gainAt = [&curve] (double x)
    {
        if (x <= curve.front().first)
            return curve.front().second;
        if (x >= curve.back().first)
            return curve.back().second;
        const auto upper = std::lower_bound (curve.begin(), curve.end(), std::make_pair (x, -1.0e300));
        const auto lower = upper - 1;
        const double f = (x - lower->first) / (upper->first - lower->first);
        return lower->second + f * (upper->second - lower->second);
    };

    std::vector<double> count ((size_t) songBins), input ((size_t) songBins), output ((size_t) songBins);
    for (size_t j = 0; j < (size_t) songBins; ++j)
    {
        if (songCount[j] == 0)
            continue;
        count[j] = (double) songCount[j];
        input[j] = songEnergy[j];
        output[j] = songEnergy[j] * std::pow (10.0, gainAt (loudnessOf (songEnergy[j] / count[j])) / 10.0);
    }

    const double predicted = gatedMean (count, output);
    std::vector<char> counted;
    const double songInput = gatedMean (count, input, &counted);
    if (!(predicted > 0.0) || !(songInput > 0.0))
        return p;

    // A song level counts as heard when a point of the curve lies within 1 LU of it.
    double total = 0.0, covered = 0.0;
    for (size_t j = 0; j < (size_t) songBins; ++j)
        if (counted[j])
        {
            total += input[j];
            const double x = loudnessOf (input[j] / count[j]);
            const bool near =
                std::any_of (curve.begin(), curve.end(),
                             [x] (const auto& point) { return std::abs (point.first - x) <= 1.0; });
            if (near)
                covered += input[j];
        }

    p.valid = true;
    p.lufs = (float) loudnessOf (predicted);
    p.coverage = total > 0.0 ? (float) (covered / total) : 0.0f;
    return p;
}
} // namespace qx
