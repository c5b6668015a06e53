// A quit signal is turned into a quit asked on the message thread, never acted on in the handler;
// the handlers replaced are put back, and a SIGHUP ignored before (nohup) stays ignored.
#include "app/QuitSignals.h"

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <signal.h>

using quor::app::QuitSignals;

namespace
{
// Returns the handler now installed for the signal and changes nothing: a null new action makes
// sigaction only report the current one.
void (*handlerOf (int number)) (int)
{
    struct sigaction now
    {
    };
    sigaction (number, nullptr, &now);
    return now.sa_handler;
}
} // namespace

TEST (QuitSignalsTest, EachSignalAsksForAQuitOnTheMessageThread)
{
    for (const int number : { SIGINT, SIGTERM, SIGHUP })
    {
        const auto before = handlerOf (number);
        int asked = 0;
        bool onMessageThread = false;
        {
            QuitSignals signals (
                [&]
                {
                    ++asked;
                    onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                });
            // raise returns only after the handler has run on this thread, so a count still at
            // zero below shows that the handler itself did not call the callback.
            ASSERT_EQ (raise (number), 0);
            EXPECT_EQ (asked, 0) << "acted on in the handler, signal " << number;
            EXPECT_TRUE (qdtest::waitFor ([&] { return asked > 0; })) << "no quit asked, signal " << number;
            EXPECT_TRUE (onMessageThread);
            // The condition is never true, so the wait lasts its full three look periods, time
            // enough for a second ask to be counted.
            qdtest::waitFor ([] { return false; }, 3 * QuitSignals::lookMs);
            EXPECT_EQ (asked, 1) << "asked more than once, signal " << number;
        }
        // Compared only after the block above has ended, since the handlers are put back when the
        // object is destroyed.
        EXPECT_EQ (handlerOf (number), before) << "handler not put back, signal " << number;
    }
}

TEST (QuitSignalsTest, AnIgnoredHangUpStaysIgnored)
{
    struct sigaction ignore
    {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    ASSERT_EQ (sigaction (SIGHUP, &ignore, &previous), 0);
    {
        QuitSignals signals ([] {});
        EXPECT_EQ (handlerOf (SIGHUP), SIG_IGN);
        // SIGTERM does get a handler, so the object was at work and passed over SIGHUP alone.
        EXPECT_NE (handlerOf (SIGTERM), SIG_DFL);
    }
    sigaction (SIGHUP, &previous, nullptr);
}
