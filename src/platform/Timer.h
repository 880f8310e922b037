#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace corvane {

// A timer with the rules the monitor relies on: setting the interval it has
// already, or enabling a running timer, changes nothing (QTimer would restart
// its countdown); a different interval while running restarts the countdown;
// an interval of 0 or below never ticks.
class Timer : public QObject {
public:
    explicit Timer(QObject* parent = nullptr);

    void setInterval(int milliseconds);
    int interval() const { return interval_; }
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    bool isTicking() const { return timer_.isActive(); }
    // Milliseconds until the next tick; -1 when it is not ticking.
    int remainingTime() const { return timer_.remainingTime(); }

    // Run at each tick, through the error guard.
    std::function<void()> onTimer;

private:
    void update();

    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = false;
};

} // namespace corvane
