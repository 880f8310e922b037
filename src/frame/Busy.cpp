#include "frame/Busy.h"

#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace corvane {

Busy::Busy(Dialogs& dialogs) : dialogs_(dialogs) {}

Busy::Run::~Run()
{
    if (busy_)
        busy_->end();
}

Busy::Run Busy::start()
{
    return begin(true);
}

Busy::Run Busy::startQuietly()
{
    return begin(false);
}

Busy::Run Busy::begin(bool beepWhenRefused)
{
    if (running_ > 0 || closing_) {
        if (beepWhenRefused)
            dialogs_.beep();
        return Run();
    }
    ++running_;
    return Run(this);
}

void Busy::end()
{
    --running_;
    if (running_ > 0 || !endProgram_)
        return;
    // Queued: the handler that held the run is still unwinding here.
    std::function<void()> endProgram = std::move(endProgram_);
    endProgram_ = nullptr;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this, endProgram = std::move(endProgram)] { finishClosing(endProgram); },
        Qt::QueuedConnection);
}

void Busy::finishClosing(const std::function<void()>& endProgram)
{
    try {
        endProgram();
    } catch (...) {
        // The program stays open: grabs, checks and ticks run again, and the
        // user learns why it did not end.
        closing_ = false;
        reportException(std::current_exception());
    }
}

bool Busy::refuseEmptying()
{
    if (running_ == 0)
        return false;
    dialogs_.beep();
    return true;
}

bool Busy::deferClose(HttpClient* http, std::function<void()> endProgram)
{
    if (running_ == 0)
        return false;
    if (closing_)
        return true;
    closing_ = true;
    endProgram_ = std::move(endProgram);
    if (http)
        http->cancel();
    return true;
}

} // namespace corvane
