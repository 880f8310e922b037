/*
 * Writes the monitor's texts on a finished cycle: the one-line summary and the failure list, both
 * counting with a singular or plural "address".
 */
#include "monitor/CycleOutcome.h"

namespace corvane {

namespace {

QString addresses(int n)
{
    return n == 1 ? QStringLiteral("1 address") : QStringLiteral("%1 addresses").arg(n);
}

} // namespace

QString CycleSummary(const CycleOutcome& outcome, const QString& time)
{
    return QStringLiteral("Checked %1 at %2: %3 changed, %4 failed")
        .arg(addresses(outcome.checked), time)
        .arg(outcome.changed())
        .arg(outcome.failed());
}

QString FailureReport(const CycleOutcome& outcome, int maxListed)
{
    if (outcome.failures.isEmpty())
        return {};
    QString text = QStringLiteral("%1 could not be checked:\n").arg(addresses(outcome.failed()));
    int listed = 0;
    for (const CycleOutcome::Failure& failure : outcome.failures) {
        // The test runs before a failure is added, so at most maxListed are listed: 17 failures at
        // 15 give 15 lines and "and 2 more", while exactly 15 give all 15 and no tail.
        if (listed++ == maxListed) {
            text += QStringLiteral("\n\nand %1 more, marked in the watch list.").arg(outcome.failed() - maxListed);
            break;
        }
        // A fetch's error names its address already.
        text += QLatin1Char('\n')
                + (failure.reason.contains(failure.address) ? failure.reason
                                                             : failure.address + QStringLiteral(": ") + failure.reason);
    }
    return text;
}

} // namespace corvane
