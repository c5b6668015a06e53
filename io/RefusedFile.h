#pragma once

#include <juce_core/juce_core.h>

namespace quor
{
// A file a reader refused, kept aside whole before anything is written in its place: next to it
// as "<name>.refused", or a free name beside that one, never over an earlier copy.
struct RefusedFile
{
    struct Outcome
    {
        // The copy; a file that does not exist when none could be made.
        juce::File aside;
        // For the status line, where the file went before why (a narrow line cuts the end):
        // "<what>  |  KEPT AS <copy>  |  <why>", or "<what>  |  LEFT AS IT WAS, NOT SAVED  |  <why>"
        // when no copy could be made, and then the file must not be written over.
        juce::String problem;
        bool kept() const { return aside.existsAsFile(); }
    };

    // Moves the file when nothing of it was used, copies it when the rest of it was.
    static Outcome keepAside (const juce::File& file, bool move, const juce::String& what,
                              const juce::String& why);
};
} // namespace quor
