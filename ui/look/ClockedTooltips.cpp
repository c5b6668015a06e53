#include "ui/look/ClockedTooltips.h"

namespace quor::master::ui
{
namespace
{
// The framework's own polling period for tooltips.
constexpr int pollMs = 123;
} // namespace

ClockedTooltips::ClockedTooltips (juce::Component& ownerToUse, int delayBeforeTipMs)
    : owner (ownerToUse), tip (nullptr, delayBeforeTipMs)
{
    owner.addAndMakeVisible (tip);
    tipTimer().stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener (&tip);
    owner.addMouseListener (&tip, true);
    startTimer (pollMs);
}

ClockedTooltips::~ClockedTooltips()
{
    owner.removeMouseListener (&tip);
}

juce::Timer& ClockedTooltips::tipTimer()
{
    // The window keeps its timer a private base and offers no other way to drive it; a C-style
    // cast may name a private base.
    return (juce::Timer&) tip;
}

void ClockedTooltips::timerCallback()
{
    tipTimer().timerCallback();
}
} // namespace quor::master::ui
