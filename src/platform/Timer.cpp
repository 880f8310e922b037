/*
 * Wraps a QTimer so that setInterval and setEnabled act only on a real change, and both go through
 * update, which starts the countdown only when enabled with a positive interval.
 */
#include "platform/Timer.h"

#include "platform/Guard.h"

namespace corvane {

Timer::Timer(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, guarded([this] {
                         if (onTimer)
                             onTimer();
                     }));
}

void Timer::setInterval(int milliseconds)
{
    // Returning early keeps a running countdown from restarting when the same interval is set
    // again.
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    update();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    update();
}

void Timer::update()
{
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}

} // namespace corvane
