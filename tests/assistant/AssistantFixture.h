#pragma once

#include "assistant/Assistant.h"
#include "engine/MasterProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace assistant_test
{
enum Genre
{
    Flat,
    Weight,
    Lustre,
    Iron,
    Hall,
    Drift
};

constexpr float baseLevel = -30.0f;

// Matches the genre in every measure: no rule fires with the default parameters.
inline AnalysisResult neutral (int genre)
{
    const auto& t = getGenreTargets()[(size_t) genre];
    AnalysisResult r;
    r.seconds = 30.0;
    for (int k = 0; k < 8; ++k)
        r.bandDb[k] = t.bandOffset[k] + baseLevel;
    r.integratedLufs = -14.0f;
    r.lra = (t.lraMin + t.lraMax) * 0.5f;
    r.peakDb = -3.0f;
    r.sideMidDb = t.sideMid;
    r.lowSideMidDb = -30.0f;
    r.correlation = 0.8f;
    r.lowDb = -20.0f;
    r.midDb = -20.0f;
    r.highDb = -25.0f;
    return r;
}

// Band k deviates by `dev` dB from the genre's shape; the untouched bands keep the median.
inline void deviate (AnalysisResult& r, int genre, int k, float dev)
{
    r.bandDb[k] = getGenreTargets()[(size_t) genre].bandOffset[k] + baseLevel + dev;
}

// A real processor for its 47 parameters.
class AssistantFixture : public ::testing::Test
{
protected:
    MasterProcessor processor;
    juce::AudioProcessorValueTreeState& apvts = processor.apvts;

    void set (const char* id, float plain)
    {
        auto* p = apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float raw (const juce::String& id) { return apvts.getRawParameterValue (id)->load(); }

    void resetToDefaults()
    {
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getDefaultValue());
    }

    // The value lies in the parameter's range and on its interval.
    void expectLegal (const Assistant::ParamChange& c)
    {
        auto* p = apvts.getParameter (c.paramId);
        ASSERT_NE (p, nullptr) << c.paramId;
        const auto& range = p->getNormalisableRange();
        EXPECT_GE (c.to, range.start) << c.paramId;
        EXPECT_LE (c.to, range.end) << c.paramId;
        if (range.interval > 0.0f)
        {
            const float steps = (c.to - range.start) / range.interval;
            EXPECT_NEAR (steps, std::round (steps), 1e-3f) << c.paramId << " " << c.to;
        }
    }
};
} // namespace assistant_test
