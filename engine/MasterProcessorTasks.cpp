// The processor's message-thread work, run on its 50 ms timer: MIDI hand-overs, analysis
// upkeep, the loudness passes after an Auto-Master and the assistant's runs.
#include "engine/MasterProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// "On target" is claimed only this close to the target, and only on the whole song measured.
constexpr float onTargetTolerance = 0.25f;
// The passes stop predicting this close to the target and wait to measure instead: a prediction
// is good to a few tenths of a LU, so stopping anywhere within the claim's tolerance would leave
// the song itself further off. While they wait, the song plays on and its prediction improves; one
// that moves further than this from the target makes a pass again.
constexpr float aimTolerance = 0.2f;
constexpr float recheckTolerance = 0.5f;
// Passes never stop while the song plays off the target; this many is plenty for any song and
// ends a search that cannot settle.
constexpr int mostPasses = 12;
// A whole song measured off the target earns passes beyond that: the measurement is the song.
constexpr int mostPassesMeasured = mostPasses + 4;
// A pass moves the level no further than its error in LU, or twice the last move whose effect
// on this song it measured. While the heard levels cover little of the song, the prediction
// leans on levels it has not heard at these settings: the pass moves at most this far.
constexpr float coverageNeeded = 0.9f;
constexpr float carefulStepDb = 3.0f;
constexpr double heardLongEnough = 30.0;
constexpr int assistantCadence = 30;
// The level path: the limiter gain turns the song up; below 0 dB of it the input gain turns it
// down, so no stored setting changes its meaning.
constexpr float mostLimiterGain = 24.0f;
constexpr float leastInputGain = -12.0f;

juce::String oneDecimal (float v)
{
    return juce::String ((double) v, 1);
}

juce::String gainsText (float limGain, float inputGain)
{
    auto text = "limiter gain " + oneDecimal (limGain) + " dB";
    if (inputGain != 0.0f)
        text << " and input gain " + oneDecimal (inputGain) + " dB";
    return text;
}

// "0.4 LU above the target", "0.4 LU below the target".
juce::String offText (float measured, float target)
{
    return oneDecimal (std::abs (measured - target)) + " LU " + (measured > target ? "above" : "below") +
           " the target";
}
} // namespace

void MasterProcessor::runBackgroundTasks()
{
    finishMidiLearn();
    applyMidiHandOvers();
    feedAnalyzers();
    restartAnalysisOrSampleReduction();
    collectLoudnessBlocks();
    runLoudnessPass();
    runAssistant();
}

void MasterProcessor::quietMetersWhenStalled (double nowMs)
{
    const auto processed = samplesProcessed.load();
    if (processed != blocksSeenAt)
    {
        blocksSeenAt = processed;
        blocksSeenMs = nowMs;
        metersQuiet = false;
        return;
    }
    if (metersQuiet || nowMs - blocksSeenMs < stallMs)
        return;
    metersQuiet = true;
    // What the audio thread publishes for silence; its next block overwrites it.
    for (int ch = 0; ch < 2; ++ch)
    {
        inputPeakDb[ch].store (-100.0f);
        outputPeakDb[ch].store (-100.0f);
    }
    glueReductionDb.store (0.0f);
    limiterReductionDb.store (0.0f);
    for (auto& reduction : bandReductionDb)
        reduction.store (0.0f);
    for (auto* meter : { &inputLoudness, &outputLoudness })
    {
        meter->momentary.store (-100.0f);
        meter->shortTerm.store (-100.0f);
    }
    for (auto& ring : scope)
        for (auto& sample : ring)
            sample.store (0.0f, std::memory_order_relaxed);
}

void MasterProcessor::applyMidiHandOvers()
{
    const int action = midiMap->pendingAction.exchange (-1);
    const int program = midiMap->pendingProgram.exchange (-1);

    if (program >= 0 && program < getNumPrograms())
    {
        loadFactoryPreset (program);
        statusLine = "MIDI  |  PROGRAM " + juce::String (program) + "  |  " + currentPresetName.toUpperCase();
    }

    if (action == 0 || action == 1)
    {
        // In 64 bits: a factory index from a user file may be any integer.
        const int64_t n = getNumPrograms();
        const int64_t current = factoryIndex.load();
        const int64_t i = (action == 0 ? current + 1 : current + n - 1) % n;
        if (i >= 0 && i < n)
            loadFactoryPreset ((int) i);
        statusLine = "MIDI  |  " + currentPresetName.toUpperCase();
    }
    else if (action == 2)
    {
        selectSlot (1 - currentSlot);
        statusLine = "MIDI  |  " + statusLine;
    }
}

void MasterProcessor::feedAnalyzers()
{
    const float lo = rawParams->get (RawParams::xoLow);
    const float hi = rawParams->get (RawParams::xoHigh);
    if (listening.load())
        inputAnalyzer.pump (lo, hi);
    outputAnalyzer.pump (lo, hi);
}

void MasterProcessor::restartAnalysisOrSampleReduction()
{
    const auto delay = (int64_t) (0.5 * sampleRate);
    // parameterChanged stamps the position before it raises the flag; re-reading the stamp after
    // clearing the flag catches a change that arrived in between, so none is lost.
    const auto stamp = analysisResetAt.load();
    if (analysisResetPending.load() && samplesProcessed.load() - stamp > delay)
    {
        analysisResetPending.store (false);
        if (analysisResetAt.load() != stamp)
            analysisResetPending.store (true);
        outputAnalyzer.reset();
        songLoudness.clearHeard();
        loudnessChecking = false; // new settings: predict again before measuring
        checkShown = -1;
        heardFrom = stamp + delay + 1;
        limiterGrSum = 0.0;
        limiterGrCount = 0;
    }
    else if (outputLoudness.momentary.load() > -50.0f)
    {
        limiterGrSum += (double) limiterReductionDb.load();
        limiterGrCount += 1;
    }
}

void MasterProcessor::collectLoudnessBlocks()
{
    if (autoLoudnessActive && !passesWereActive)
    {
        coverageShown = -100;
        loudnessChecking = false;
        checkShown = -1;
    }
    passesWereActive = autoLoudnessActive;

    loudnessTap.drain (loudnessBlocks);
    const int size = loudnessTap.getBlockSize();
    for (const auto& block : loudnessBlocks)
    {
        if (block.listening && !blocksWereListening)
            songLoudness.clearSong(); // a new LISTEN: a new song
        blocksWereListening = block.listening;
        // The song is all that plays from LISTEN on, while listening and while the passes run
        // (without a LISTEN, from when they start): it grows until it is heard to repeat.
        if ((block.listening || autoLoudnessActive) && block.end - size >= songFrom)
            songLoudness.addSongBlock (block.input, block.end, size);
        // Heard at the current settings: rendered wholly after the restart that followed the
        // last change.
        if (!analysisResetPending.load() && block.end - size >= heardFrom)
            songLoudness.addHeardBlock (block.input, block.output, block.end, size);
    }
}

void MasterProcessor::runLoudnessPass()
{
    if (!autoLoudnessActive || analysisResetPending.load())
        return;

    const auto prediction = songLoudness.predict();
    const double needed = autoLoudnessPass == 0 ? 10.0 : 8.0;
    if (!prediction.valid || prediction.heardSeconds < needed || !(prediction.lufs > -70.0f))
        return;

    const float target = rawParams->get (RawParams::targetLufs);
    const float limGain = rawParams->get (RawParams::limGain);
    const float inputGain = rawParams->get (RawParams::inputGain);
    const float level = limGain + inputGain; // what the level path adds, dB
    const auto songSeconds = juce::String (juce::roundToInt (prediction.songSeconds));

    // Once the song is known whole (it repeated) and all of it has played since the last change,
    // its loudness is measured, not predicted.
    const bool wholeSongHeard = prediction.songWhole &&
                                prediction.heardAudibleSeconds >= prediction.songSeconds &&
                                prediction.heardLufs > -70.0f;
    const float measured = wholeSongHeard ? prediction.heardLufs : prediction.lufs;
    const float error = target - measured;
    const bool atLimit = (error > 0.0f && limGain >= mostLimiterGain) ||
                         (error < 0.0f && limGain <= 0.0f && inputGain <= leastInputGain);
    const juce::String limitText = limGain >= mostLimiterGain
                                       ? "limiter gain at its limit of " + oneDecimal (limGain)
                                       : "input gain at its limit of " + oneDecimal (inputGain);
    // What the figure describes: the song as measured, or as predicted from what has played.
    const juce::String songText = prediction.songWhole ? "the whole song (" + songSeconds + " s)"
                                                       : "the song so far (" + songSeconds + " s)";

    if (wholeSongHeard)
    {
        if (std::abs (error) <= onTargetTolerance)
        {
            autoLoudnessActive = false;
            statusLine = "Loudness on target: " + oneDecimal (measured) + " LUFS over the whole song (" +
                         songSeconds + " s) with " + gainsText (limGain, inputGain) +
                         ". Assistant suggestions follow shortly.";
            return;
        }
        if (atLimit)
        {
            autoLoudnessActive = false;
            statusLine = "Loudness can't reach the target: " + limitText + " dB, measured " +
                         oneDecimal (measured) + " LUFS over the whole song (" + songSeconds +
                         " s) for a target of " + oneDecimal (target) + " LUFS.";
            return;
        }
        if (autoLoudnessPass >= mostPassesMeasured)
        {
            autoLoudnessActive = false;
            statusLine = "Loudness " + offText (measured, target) + " after " +
                         juce::String (autoLoudnessPass) + " passes: measured " + oneDecimal (measured) +
                         " LUFS over the whole song (" + songSeconds + " s) since the last change, " +
                         gainsText (limGain, inputGain) + ".";
            return;
        }
    }
    else
    {
        // After the first pass a prediction waits until the levels heard at these settings
        // carry most of the song, or it would lean on levels it has not heard; after a long
        // stretch at the same settings it goes ahead with care.
        const bool covered =
            prediction.coverage >= coverageNeeded || prediction.heardSeconds >= heardLongEnough;
        const float tolerance = loudnessChecking ? recheckTolerance : aimTolerance;
        if (autoLoudnessPass > 0 && !covered && !loudnessChecking)
        {
            const int percent = (int) (prediction.coverage * 100.0f);
            if (percent / 10 != coverageShown / 10)
            {
                coverageShown = percent;
                statusLine = "Fine-tuning loudness: the levels heard since the last change cover " +
                             juce::String (percent) + " % of the song so far. Keep playing...";
            }
            return;
        }
        if (std::abs (error) <= tolerance || atLimit || autoLoudnessPass >= mostPasses ||
            (autoLoudnessPass > 0 && !covered))
        {
            // The prediction has done what it can: measure the song as it plays on.
            loudnessChecking = true;
            const int heardSeconds = (int) prediction.heardAudibleSeconds;
            if (heardSeconds / 4 != checkShown / 4)
            {
                checkShown = heardSeconds;
                auto text = "Checking loudness: " + songText + " predicts " + oneDecimal (prediction.lufs) +
                            " LUFS, " + offText (prediction.lufs, target) + "; measured " +
                            oneDecimal (prediction.heardLufs) + " LUFS over " + juce::String (heardSeconds) +
                            " s since the last change";
                if (atLimit)
                    text << ", " << limitText << " dB";
                statusLine = text + ". Keep playing the whole song...";
            }
            return;
        }
    }

    float slope = 1.0f;
    float mostStep = std::abs (error);
    // The slope compares this song's predictions at the last two settings, so a song that plays
    // on between the passes does not pass for a change of the gain. One 0.1 dB step of the
    // parameter differs by a hair more than 0.1 in float: it still counts as too small a step to
    // measure a slope from. A slope at or below 0 can only be noise: the first guess stands then.
    const float moved = level - autoLoudnessLastGain;
    if (autoLoudnessPass > 0 && std::abs (moved) > 0.1f + 1.0e-4f && prediction.previousLufs > -70.0f)
    {
        const float measuredSlope = (prediction.lufs - prediction.previousLufs) / moved;
        if (measuredSlope > 0.0f)
        {
            slope = juce::jlimit (0.25f, 1.0f, measuredSlope);
            mostStep = std::max (mostStep, 2.0f * std::abs (moved));
        }
    }
    if (!wholeSongHeard && prediction.coverage < coverageNeeded)
        mostStep = std::min (mostStep, carefulStepDb);
    const float step = juce::jlimit (-mostStep, mostStep, error / slope);

    // The limiter gain carries the level down to 0 dB, the input gain below that.
    const float wanted = level + step;
    float nextLim = limGain, nextInput = inputGain;
    if (wanted >= inputGain)
        nextLim = std::min (mostLimiterGain, wanted - inputGain);
    else
    {
        nextLim = 0.0f;
        nextInput = std::max (leastInputGain, wanted);
    }
    autoLoudnessLastGain = level;
    autoLoudnessLastLufs = measured;
    autoLoudnessPass += 1;
    loudnessChecking = false;
    checkShown = -1;
    coverageShown = -100;

    // The parameter state records changes on its own timer: flush what is pending into the
    // earlier step, then flush this change into the new one.
    flushParameterState();
    undoManager.beginNewTransaction ("LOUDNESS MATCH");
    if (auto* param = apvts.getParameter ("limGain"))
        setWithGesture (*param, nextLim);
    if (nextInput != inputGain)
        if (auto* param = apvts.getParameter ("inputGain"))
            setWithGesture (*param, nextInput);
    flushParameterState();
    resetMeters();
    const float newLim = rawParams->get (RawParams::limGain);
    const float newInput = rawParams->get (RawParams::inputGain);

    const bool inputMoved = newInput != inputGain;
    statusLine =
        "Fine-tuning loudness (pass " + juce::String (autoLoudnessPass) + "): " +
        (wholeSongHeard
             ? "measured " + oneDecimal (measured) + " LUFS over the whole song (" + songSeconds + " s)"
             : songText + " predicts " + oneDecimal (measured) + " LUFS") +
        ", " +
        (inputMoved ? "input gain now " + oneDecimal (newInput) : "limiter gain now " + oneDecimal (newLim)) +
        " dB. Keep playing...";
}

void MasterProcessor::runAssistant()
{
    tickCount += 1;
    if (tickCount % assistantCadence != 0 || autoLoudnessActive)
        return;
    for (const auto& s : suggestions)
        if (s.trying)
            return;

    const auto r = outputAnalyzer.getResult();
    if (!(r.seconds >= 8.0) || !(r.integratedLufs > -70.0f) || analysisResetPending.load())
        return;

    const float average = limiterGrCount > 0 ? (float) (limiterGrSum / limiterGrCount) : 0.0f;
    suggestions = Assistant::computeSuggestions (r, genreIndex.load(), apvts, average, dismissedSuggestions);
    ++suggestionGeneration;
}

void MasterProcessor::startListening()
{
    inputAnalyzer.reset();
    // Blocks still queued from an earlier LISTEN belong to the song played then; the blocks'
    // input is the chain's input delayed by the latency.
    songLoudness.clearSong();
    songFrom = samplesProcessed.load() + getLatencySamples();
    listening.store (true);
}

bool MasterProcessor::applyAutoMaster (const Assistant::AutoMasterResult& result)
{
    if (result.changes.empty())
        return false;

    flushParameterState(); // pending parameter writes go into the step before this one
    // A step the program makes by itself carries a plain label: the history shows it without a time.
    undoManager.beginNewTransaction ("AUTO DAZURE");
    for (const auto& change : result.changes)
    {
        if (auto* param = apvts.getParameter (change.paramId))
            setWithGesture (*param, change.to);
    }
    flushParameterState();
    autoMasterNotes = result.notes;
    autoLoudnessActive = true;
    autoLoudnessPass = 0;
    return true;
}
