/*
 * Carries a signal from its handler to the quit callback through one process-wide atomic: the
 * handler stores the signal's number, and the timer swaps it for 0 and calls back. The constructor
 * saves each earlier action before replacing it, and the destructor restores only those it
 * replaced.
 */
#include "app/QuitSignals.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
#include <iterator>
#include <memory>

#if !JUCE_WINDOWS
#include <signal.h>
#endif

namespace quor::app
{
namespace
{
std::atomic<int> quitSignalSeen{ 0 };
static_assert (std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free flag");

#if !JUCE_WINDOWS
constexpr int quitSignalNumbers[] = { SIGINT, SIGTERM, SIGHUP };

extern "C" void onQuitSignal (int signal)
{
    quitSignalSeen.store (signal);
}
#endif
} // namespace

struct QuitSignals::Saved
{
#if !JUCE_WINDOWS
    struct sigaction previous[std::size (quitSignalNumbers)]{};
    bool installed[std::size (quitSignalNumbers)]{};
#endif
};

QuitSignals::QuitSignals (std::function<void()> q) : quit (std::move (q)), saved (std::make_unique<Saved>())
{
    // Cleared before the handlers go in, so a number left from an earlier instance cannot make
    // this one quit.
    quitSignalSeen.store (0);
#if !JUCE_WINDOWS
    for (size_t i = 0; i < std::size (quitSignalNumbers); ++i)
    {
        const int number = quitSignalNumbers[i];
        struct sigaction action
        {
        };
        sigemptyset (&action.sa_mask);
        action.sa_handler = onQuitSignal;
        action.sa_flags = (int) (SA_RESETHAND | SA_RESTART);
        // Without a new action, sigaction only reads the current one; if that fails, the signal is
        // left alone, as there would be nothing to put back.
        if (sigaction (number, nullptr, &saved->previous[i]) != 0)
            continue;
        if (number == SIGHUP && saved->previous[i].sa_handler == SIG_IGN)
            continue;
        saved->installed[i] = sigaction (number, &action, nullptr) == 0;
    }
#endif
    startTimer (lookMs);
}

QuitSignals::~QuitSignals()
{
    stopTimer();
#if !JUCE_WINDOWS
    for (size_t i = 0; i < std::size (quitSignalNumbers); ++i)
        if (saved->installed[i])
            sigaction (quitSignalNumbers[i], &saved->previous[i], nullptr);
#endif
}

void QuitSignals::timerCallback()
{
    // Reading and clearing are one step, so a signal landing between them is not lost; several
    // within one look ask once.
    if (quitSignalSeen.exchange (0) != 0 && quit)
        quit();
}
} // namespace quor::app
