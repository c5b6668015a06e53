#pragma once

// Change gestures as a host sees them, per parameter index: every begin while that parameter's
// gesture is already open, and every end without an open gesture, are counted as faults.
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <set>

namespace qdtest
{
struct GestureWatch : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begun;
        ++begins[index];
        nested += open.count (index) > 0 ? 1 : 0;
        open.insert (index);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ends[index];
        unmatched += open.erase (index) == 0 ? 1 : 0;
    }

    std::set<int> open;
    std::map<int, int> begins, ends;
    int begun = 0, nested = 0, unmatched = 0;
};
} // namespace qdtest
