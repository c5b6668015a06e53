#pragma once

// The editor's look for a headless test: the look and feel made the desktop default (so text
// uses the embedded faces, as in the application) in a chosen skin; both put back afterwards.
#include "ui/look/LookAndFeel.h"

namespace qdtest
{
class ScopedLook
{
public:
    explicit ScopedLook (int skin) : savedSkin (quor::master::currentSkin())
    {
        quor::master::currentSkin() = skin;
        look.applyColours();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        clearFontCaches();
    }

    ~ScopedLook()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        clearFontCaches();
        quor::master::currentSkin() = savedSkin;
    }

    static juce::String name (int skin) { return skin == 1 ? "space" : "quor"; }

    quor::master::LookAndFeel look;

private:
    // Fonts and rendered glyphs cached under another look (same font name, other face) must
    // not be reused, or text is laid out with one face's metrics and drawn with the other's.
    static void clearFontCaches()
    {
        juce::Typeface::clearTypefaceCache();
        juce::RenderingHelpers::SoftwareRendererSavedState::clearGlyphCache();
    }

    int savedSkin;
};
} // namespace qdtest
