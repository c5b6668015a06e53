#pragma once

// A component laid over a view in front of it, and the four ways it may cover a view: whole,
// in part, hidden, or see-through. Only the first hides the view from the window.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace qdtest
{
struct Cover : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

struct CoverCase
{
    const char* what;
    juce::Rectangle<int> cover;
    bool opaque, visible;
    int requests; // repaint requests per change that reach the window
};

// `whole` covers the view; shifted right by `shift` it leaves part of the view bare.
inline std::array<CoverCase, 4> coverCases (juce::Rectangle<int> whole, int shift)
{
    return { { { "covered whole", whole, true, true, 0 },
               { "partly covered", whole.translated (shift, 0), true, true, 1 },
               { "under a hidden cover", whole, true, false, 1 },
               { "under a see-through cover", whole, false, true, 1 } } };
}

// Lays the cover over everything else in the page, as the case says.
inline void layCover (juce::Component& page, Cover& cover, const CoverCase& c)
{
    page.addChildComponent (cover);
    cover.setBounds (c.cover);
    cover.setOpaque (c.opaque);
    cover.setVisible (c.visible);
}
} // namespace qdtest
