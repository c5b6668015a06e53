#pragma once

#include "engine/MasterProcessor.h"

#include <gtest/gtest.h>

#include <map>

// A processor in a clean user folder (HOME is a temporary folder for the whole test binary;
// the product folder is emptied around each test so no file leaks from one test into the next).
class ProcessorFixture : public ::testing::Test
{
protected:
    static juce::File productFolder() { return MasterProcessor::getUserPresetFolder().getParentDirectory(); }

    void SetUp() override
    {
        productFolder().deleteRecursively();
        processor = std::make_unique<MasterProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        productFolder().deleteRecursively();
    }

    float value (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    void set (const juce::String& id, float plain)
    {
        auto* p = processor->apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // Every parameter's plain value by ID.
    std::map<juce::String, float> values() const
    {
        std::map<juce::String, float> all;
        for (auto* p : processor->getParameters())
            if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
                all[r->getParameterID()] = value (r->getParameterID());
        return all;
    }

    // A recognisable non-default setting of many parameters, including skewed ranges.
    void setNonDefaults()
    {
        set ("inputGain", 2.5f);
        set ("lowCut", 37.3f);
        set ("midFreq", 2345.0f);
        set ("midQ", 1.37f);
        set ("compRatio", 3.7f);
        set ("compAttack", 4.2f);
        set ("mbOn", 0.0f);
        set ("mbMidGain", -3.4f);
        set ("width", 142.0f);
        set ("limGain", 6.3f);
        set ("targetLufs", -9.5f);
    }

    std::unique_ptr<MasterProcessor> processor;
};
