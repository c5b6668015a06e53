#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MasterProcessor;

namespace quor::master::ui
{
// The DETAIL page. Empty placeholder until the page is built.
class DetailPage : public juce::Component
{
public:
    explicit DetailPage (MasterProcessor&) {}
};
} // namespace quor::master::ui
