#include "monitor/CycleNews.h"

#include <QStringList>

namespace corvane {

namespace {

QString counted(qsizetype n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

QString CycleSummary(const CycleOutcome& outcome, const QString& endedAt)
{
    QStringList parts;
    if (!outcome.changed.isEmpty())
        parts << QStringLiteral("%1 changed").arg(outcome.changed.size());
    if (outcome.failed > 0)
        parts << QStringLiteral("%1 failed").arg(outcome.failed);
    if (parts.isEmpty())
        parts << QStringLiteral("no change");
    return QStringLiteral("Checked %1 at %2: %3")
        .arg(counted(outcome.checked, "address", "addresses"), endedAt, parts.join(QStringLiteral(", ")));
}

NotificationText ChangesNotification(const QList<ChangedPage>& pages, int shown)
{
    NotificationText text;
    text.title = counted(pages.size(), "watched page changed", "watched pages changed");
    QStringList lines;
    for (qsizetype i = 0; i < pages.size() && i < shown; ++i) {
        const ChangedPage& page = pages[i];
        lines << (page.foundWords.isEmpty() ? page.address
                                            : QStringLiteral("%1 (found: %2)").arg(page.address, page.foundWords));
    }
    if (pages.size() > shown)
        lines << QStringLiteral("and %1 more").arg(pages.size() - shown);
    text.body = lines.join(QLatin1Char('\n'));
    return text;
}

} // namespace corvane
