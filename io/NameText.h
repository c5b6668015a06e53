#pragma once

#include <juce_core/juce_core.h>

namespace quor
{
// Names as text the system can write and read back. A name may enter holding bytes that are no
// text (a file name listed from a folder is whatever bytes it holds); the framework writes those
// as they are and the guarded reader then refuses the file. So every name is made valid text
// where it enters: typed, listed from a folder or read from a file.
class NameText
{
public:
    // The name as valid text: each stretch of bytes that is no shortest-form UTF-8 of a
    // character (a lone surrogate, a stray byte, an overlong form, a code above U+10FFFF) and
    // the non-characters U+FFFE and U+FFFF become U+FFFD. Control characters stay: the framework
    // writes them as references, which the guarded reader takes back.
    static juce::String valid (const juce::String& name);

    // Upper case for every script, not only ASCII letters ("café" gives "CAFÉ").
    static juce::String upper (const juce::String& name);
};
} // namespace quor
