/*
 * Holds the colours of both skins and the one process-wide number that picks between them. Writing
 * through the reference from currentSkin changes what the next paint fetches, but repaints nothing
 * by itself.
 */
#include "ui/look/Palette.h"

namespace quor::master
{
int& currentSkin()
{
    static int skin = (int) Skin::space;
    return skin;
}

const Palette& getPalette (int skin)
{
    using C = juce::Colour;
    // Filled by position in the order of Palette's fields, ending with glow, so a field inserted
    // there shifts every value after it.
    static const Palette quorPalette{ C (0xff1a1917), C (0xff201f1c), C (0xff2c2b27), C (0xff131211),
                                      C (0xff242320), C (0xff504f49), C (0xff3a3934), C (0xff77756b),
                                      C (0xffefeee9), C (0xffe55c2b), C (0xffc8db45), false };
    static const Palette spacePalette{ C (0xff05070b), C (0xff0a0e15), C (0xff1b2b38), C (0xff03050a),
                                       C (0xff0f1620), C (0xff2a3c4e), C (0xff1a2633), C (0xff5f7a8f),
                                       C (0xffdcf4ff), C (0xff3ee6ff), C (0xffb06cff), true };
    return skin == (int) Skin::space ? spacePalette : quorPalette;
}

const Palette& getPalette (Skin skin)
{
    return getPalette ((int) skin);
}
} // namespace quor::master
