#pragma once

#include "ui/pages/Section.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MasterProcessor;

namespace quor::master::ui
{
// The DETAIL page: every parameter of the chain as a knob, in seven module sections.
class DetailPage : public juce::Component
{
public:
    explicit DetailPage (MasterProcessor& processor);
    ~DetailPage() override;

    void resized() override;

    Section input{ "INPUT", 1 };
    Section eq{ "EQ", 1 };
    Section multiband{ "MULTIBAND", 2 };
    Section glue{ "GLUE", 1 };
    Section stereo{ "STEREO", 1 };
    Section saturate{ "SATURATE", 1 };
    Section limiter{ "LIMITER", 1 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailPage)
};
} // namespace quor::master::ui
