// The check status of the watched addresses: when each was last checked and
// last changed, and whether its checks fail, kept across runs and shown in
// the watch list beside the addresses, whose texts stay as they are.

#include "monitor/SMControlU.h"

#include "frame/AppContext.h"
#include "monitor/MonitorControls.h"
#include "platform/Clock.h"
#include "platform/Error.h"


namespace corvane {

namespace {

QString momentText(const Clock& clock, const QDateTime& moment)
{
    return clock.shortDateText(moment.date()) + QLatin1Char(' ') + clock.longTimeText(moment.time());
}

// The three facts of an address's status.
QString statusText(const Clock& clock, const CheckStatus& status)
{
    QString text = QStringLiteral("Last checked: %1").arg(momentText(clock, status.lastCheck));
    text += QLatin1Char('\n')
            + (status.lastChange.isValid() ? QStringLiteral("Last changed: %1").arg(momentText(clock, status.lastChange))
                                           : QStringLiteral("No change seen yet"));
    text += QLatin1Char('\n');
    if (status.failing())
        text += (status.failures == 1 ? QStringLiteral("The last check failed: %1")
                                      : QStringLiteral("The last %1 checks failed: %2").arg(status.failures))
                    .arg(status.lastReason);
    else
        text += QStringLiteral("The last check went well");
    return text;
}

} // namespace

void TfmControl::loadCheckStatus()
{
    if (statusLoaded_ || !context_.checkStatus)
        return;
    statusLoaded_ = true;
    try {
        statuses_ = context_.checkStatus->load();
    } catch (const CorvaneError& error) {
        // The status only adds to the monitor: this run shows its own.
        statusProblem_ = error.message();
    }
}

void TfmControl::noteCheck(const QString& address, const QString& failure, bool changed)
{
    CheckStatus& status = statuses_[address];
    status.lastCheck = context_.clock.now();
    if (failure.isEmpty()) {
        status.failures = 0;
        status.lastReason.clear();
        if (changed)
            status.lastChange = status.lastCheck;
    } else {
        ++status.failures;
        status.lastReason = failure;
    }
    unkeptStatuses_.insert(address, status);
    showCheckStatus(address);
}

// One write at the end of a cycle: a write per address would cost a cycle of
// unchanged pages more than all its other work.
void TfmControl::keepCheckStatus()
{
    if (unkeptStatuses_.isEmpty() || !context_.checkStatus)
        return;
    try {
        context_.checkStatus->store(unkeptStatuses_);
        unkeptStatuses_.clear();
        statusProblem_.clear();
    } catch (const CorvaneError& error) {
        // Kept in memory and tried again at the next cycle's end.
        statusProblem_ = error.message();
    }
}

void TfmControl::showCheckStatus()
{
    if (statuses_.isEmpty())
        return;
    for (int row = 0; row < clURLs->count(); ++row)
        showCheckStatus(row);
}

void TfmControl::showCheckStatus(const QString& address)
{
    for (const int row : clURLs->rowsOf(address))
        showCheckStatus(row);
}

void TfmControl::showCheckStatus(int row)
{
    // A new entry of an address never checked has no mark to take off.
    const auto status = statuses_.constFind(clURLs->item(row)->text());
    if (status != statuses_.cend())
        clURLs->markEntry(row, status->failing(), statusText(context_.clock, *status));
}

} // namespace corvane
