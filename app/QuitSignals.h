#pragma once

#include "events/ClockedTimer.h"

#include <functional>
#include <memory>

namespace quor::app
{
// Turns SIGINT (Ctrl-C in the terminal that started the application), SIGTERM (kill, a logout, a
// shutdown) and SIGHUP (that terminal closed) into a quit asked on the message thread, where the
// work is saved as on any other quit. The handler only raises a flag, which a clocked timer reads:
// nothing else is safe in a signal handler. It replaces the framework's SIGINT handler, which
// stops the message loop without asking the application. After one signal its default action is
// back, so a second one ends an application that does not quit. A SIGHUP ignored when the
// handlers are put in (nohup) stays ignored. One instance at a time; it puts back the handlers it
// replaced.
class QuitSignals : private events::ClockedTimer
{
public:
    explicit QuitSignals (std::function<void()> quit);
    ~QuitSignals() override;

    static constexpr int lookMs = 100;

private:
    void timerCallback() override;

    std::function<void()> quit;
    struct Saved;
    std::unique_ptr<Saved> saved;
};
} // namespace quor::app
