/*
 * Puts a refused file aside under a free sibling name, by move or by copy, and words the outcome
 * for the status line.
 */
#include "io/RefusedFile.h"

namespace quor
{
RefusedFile::Outcome RefusedFile::keepAside (const juce::File& file, bool move, const juce::String& what,
                                             const juce::String& why)
{
    Outcome outcome;
    auto target = file.getSiblingFile (file.getFileName() + ".refused");
    if (target.exists())
        target = target.getNonexistentSibling();
    if (move ? file.moveFileTo (target) : file.copyFileTo (target))
    {
        // Set only after success: otherwise aside stays a default File and kept() is false.
        outcome.aside = target;
        outcome.problem = what + "  |  KEPT AS " + target.getFileName() + "  |  " + why;
    }
    else
    {
        outcome.problem = what + "  |  LEFT AS IT WAS, NOT SAVED  |  " + why;
    }
    return outcome;
}
} // namespace quor
