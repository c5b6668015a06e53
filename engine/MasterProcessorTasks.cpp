// The processor's message-thread work, run on its 50 ms timer: MIDI hand-overs, analysis
// upkeep, the loudness passes after an Auto-Master and the assistant's runs.
#include "engine/MasterProcessor.h"

#include <cmath>

namespace
{
constexpr float onTargetTolerance = 0.5f;
// The passes stop early only this close to the target: a prediction is good to a few tenths of
// a LU, so stopping anywhere within 0.5 LU would leave the song itself up to that much further.
constexpr float aimTolerance = 0.2f;
constexpr int mostPasses = 3;
// The heard levels must carry this share of the song's gated input power before a pass; after
// this many seconds heard at the same settings a pass goes ahead on what there is.
constexpr float coverageNeeded = 0.9f;
constexpr double heardLongEnough = 30.0;
constexpr int assistantCadence = 30;

juce::String oneDecimal (float v)
{
    return juce::String ((double) v, 1);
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
        // Passes without a listened song take the song from what plays while they run.
        songFromPasses = !songLoudness.hasSong();
        coverageShown = -100;
    }
    passesWereActive = autoLoudnessActive;

    loudnessTap.drain (loudnessBlocks);
    const int size = loudnessTap.getBlockSize();
    for (const auto& block : loudnessBlocks)
    {
        if (block.listening && !blocksWereListening)
        {
            songLoudness.clearSong(); // a new LISTEN: a new song
            songFromPasses = false;
        }
        blocksWereListening = block.listening;
        if ((block.listening && block.end - size >= songFrom) || (autoLoudnessActive && songFromPasses))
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
    const float measured = prediction.lufs;
    if (!prediction.valid || prediction.heardSeconds < needed || !(measured > -70.0f))
        return;
    if (prediction.coverage < coverageNeeded && prediction.heardSeconds < heardLongEnough)
    {
        const int percent = (int) (prediction.coverage * 100.0f);
        if (percent / 10 != coverageShown / 10)
        {
            coverageShown = percent;
            statusLine = "Fine-tuning loudness: the levels heard so far cover " + juce::String (percent) +
                         " % of the song. Keep playing...";
        }
        return;
    }

    const float target = rawParams->get (RawParams::targetLufs);
    const float gain = rawParams->get (RawParams::limGain);
    float slope = 1.0f;
    // One 0.1 dB step of the parameter differs by a hair more than 0.1 in float: it still
    // counts as too small a step to measure a slope from. The predictions are of the whole
    // song, so a slope at or below 0 can only be noise: the first guess stands then.
    if (autoLoudnessPass > 0 && std::abs (gain - autoLoudnessLastGain) > 0.1f + 1.0e-4f)
    {
        const float measuredSlope = (measured - autoLoudnessLastLufs) / (gain - autoLoudnessLastGain);
        if (measuredSlope > 0.0f)
            slope = juce::jlimit (0.25f, 1.0f, measuredSlope);
    }

    const float error = std::abs (target - measured);
    if (error <= aimTolerance || autoLoudnessPass >= mostPasses)
    {
        autoLoudnessActive = false;
        if (error <= onTargetTolerance)
            statusLine = "Loudness on target: " + oneDecimal (measured) + " LUFS with limiter gain " +
                         oneDecimal (gain) + " dB. Assistant suggestions follow shortly.";
        else
            statusLine = "Loudness not on target after " + juce::String (mostPasses) + " passes: measured " +
                         oneDecimal (measured) + " LUFS for a target of " + oneDecimal (target) +
                         " LUFS, limiter gain " + oneDecimal (gain) + " dB.";
        return;
    }
    float next = gain + (target - measured) / slope;
    autoLoudnessLastGain = gain;
    autoLoudnessLastLufs = measured;
    autoLoudnessPass += 1;
    next = juce::jlimit (0.0f, 24.0f, next);

    // The parameter state records changes on its own timer: flush what is pending into the
    // earlier step, then flush this change into the new one.
    flushParameterState();
    undoManager.beginNewTransaction ("LOUDNESS MATCH");
    if (auto* param = apvts.getParameter ("limGain"))
        setWithGesture (*param, next);
    flushParameterState();
    resetMeters();

    // At a limit of the gain the passes stop; they stop short of the target when even the
    // expected loudness at that gain misses it, and the status says so.
    const bool atLimit = next >= 24.0f || next <= 0.0f;
    const float expected = measured + slope * (next - gain);
    if (atLimit && std::abs (target - expected) > onTargetTolerance)
    {
        autoLoudnessActive = false;
        statusLine = "Loudness can't reach the target: limiter gain at its limit of " + oneDecimal (next) +
                     " dB, measured " + oneDecimal (measured) + " LUFS for a target of " +
                     oneDecimal (target) + " LUFS.";
        return;
    }

    statusLine = "Fine-tuning loudness (pass " + juce::String (autoLoudnessPass) + "): measured " +
                 oneDecimal (measured) + " LUFS, limiter gain now " + oneDecimal (next) +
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
    songFromPasses = false;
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
