#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MasterProcessor;

namespace quor::master::ui
{
// The ASSIST page. Empty placeholder until the page is built.
class AssistPage : public juce::Component
{
public:
    explicit AssistPage (MasterProcessor&) {}
};
} // namespace quor::master::ui
