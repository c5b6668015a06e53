#pragma once

namespace quor::events
{
// A periodic callback on the message thread, driven by the shared `Clock`: the framework's
// Timer interface, so a class swaps one for the other. It fires on the clock's tick nearest
// its due time (at most half a display frame early or late), and keeps its average rate.
class ClockedTimer
{
public:
    ClockedTimer() = default;
    ClockedTimer (const ClockedTimer&) = delete;
    ClockedTimer& operator= (const ClockedTimer&) = delete;
    virtual ~ClockedTimer();

    virtual void timerCallback() = 0;

    // Starts, or restarts the count of a running timer.
    void startTimer (int intervalMs);
    void startTimerHz (int timesPerSecond);
    void stopTimer();
    bool isTimerRunning() const { return intervalMs > 0; }
    int getTimerInterval() const { return intervalMs; }

private:
    friend class Clock;
    int intervalMs = 0;
    double due = 0.0;
};
} // namespace quor::events
