#pragma once

// Counts the repaint requests a component makes, without a window: the framework hands every
// request of a visible component that holds a cached image to that image first. The component
// owns the image it is given, so the counts live here and the image only reports to them.
#include <juce_gui_basics/juce_gui_basics.h>

namespace qdtest
{
class RepaintCounter
{
public:
    explicit RepaintCounter (juce::Component& c) : component (c)
    {
        component.setVisible (true);
        component.setCachedComponentImage (new Spy (*this));
        take();
    }
    ~RepaintCounter() { component.setCachedComponentImage (nullptr); }

    // The requests, and the area they cover, since the last call; then counting starts again.
    int take()
    {
        const int n = requests;
        requests = 0;
        area = {};
        areas.clear();
        return n;
    }

    int requests = 0;
    juce::Rectangle<int> area;      // all of them within one box
    juce::RectangleList<int> areas; // exactly what they cover, as a window would keep it

private:
    struct Spy : juce::CachedComponentImage
    {
        explicit Spy (RepaintCounter& o) : owner (o) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return count (owner.component.getLocalBounds()); }
        bool invalidate (const juce::Rectangle<int>& r) override { return count (r); }
        void releaseResources() override {}
        bool count (juce::Rectangle<int> r)
        {
            ++owner.requests;
            owner.area = owner.area.getUnion (r);
            owner.areas.add (r);
            return true;
        }
        RepaintCounter& owner;
    };

    juce::Component& component;
};
} // namespace qdtest
