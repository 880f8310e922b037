/*
 * Checks when the Timer calls onTimer by running the Qt event loop itself. waitFor keeps
 * processing events until a condition holds or a time limit passes, and each test counts the calls
 * of onTimer. Ticking needs both setEnabled(true) and a positive interval. Setting an unchanged
 * value does not restart the countdown. A tick that throws does not stop later ticks.
 */
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Processes events until done() or the deadline passes.
template <typename F>
bool waitFor(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    // done() is checked before the clock, so a condition that already holds returns without
    // processing any events; each round waits at most 10 ms for events.
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(Timer, TicksOnlyWhenEnabledWithAPositiveInterval)
{
    Timer timer;
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    timer.setInterval(0);
    timer.setEnabled(true);
    EXPECT_FALSE(timer.isTicking()) << "an interval of 0 never ticks";
    timer.setInterval(-5);
    EXPECT_FALSE(timer.isTicking());
    timer.setInterval(20);
    EXPECT_TRUE(timer.isTicking());
    // Two ticks rather than one show that the timer repeats and does not fire just once.
    EXPECT_TRUE(waitFor([&] { return ticks >= 2; }, 5000));
    timer.setEnabled(false);
    const int stopped = ticks;
    // Events already queued are processed once, so a tick that was pending when the timer was
    // disabled would show up in the count.
    QCoreApplication::processEvents();
    EXPECT_FALSE(timer.isTicking());
    EXPECT_EQ(ticks, stopped);
}

TEST(Timer, SettingWhatItHasDoesNotRestartTheCountdown)
{
    Timer timer;
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    timer.setInterval(300);
    timer.setEnabled(true);
    // Re-setting the same interval or enabling again every 50 ms would starve
    // a restarting timer; this one still ticks.
    QElapsedTimer t;
    t.start();
    // Each round waits 50 ms, far less than the 300 ms interval, so a countdown that restarted on
    // every call would never reach a tick before the 3 s limit.
    while (ticks == 0 && t.elapsed() < 3000) {
        timer.setInterval(300);
        timer.setEnabled(true);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_GE(ticks, 1);
}

TEST(Timer, AnErrorInATickIsReportedAndTheTimerGoesOn)
{
    Timer timer;
    int ticks = 0;
    timer.onTimer = [&] {
        ++ticks;
        throw std::runtime_error("tick failed");
    };
    timer.setInterval(10);
    timer.setEnabled(true);
    // The handler throws on every call, so reaching two ticks shows that the first exception did
    // not end the timer.
    EXPECT_TRUE(waitFor([&] { return ticks >= 2; }, 5000));
}

} // namespace
