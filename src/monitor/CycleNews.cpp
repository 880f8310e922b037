/*
 * Builds the desktop notification for a check cycle from its saved changes: a count in the title,
 * then one line per shown address.
 */
#include "monitor/CycleNews.h"

#include <QStringList>

namespace corvane {

QList<CycleOutcome::Change> SavedChanges(const CycleOutcome& outcome)
{
    QList<CycleOutcome::Change> saved;
    for (const CycleOutcome::Change& change : outcome.changes) {
        if (!change.pageFile.isEmpty())
            saved << change;
    }
    return saved;
}

NotificationText ChangesNotification(const QList<CycleOutcome::Change>& pages, int shown)
{
    NotificationText text;
    text.title = pages.size() == 1 ? QStringLiteral("1 watched page changed")
                                   : QStringLiteral("%1 watched pages changed").arg(pages.size());
    QStringList lines;
    // With 5 pages and shown at 3, the title reads "5 watched pages changed", three address lines
    // follow, and then "and 2 more"; shown at 0 leaves only that last line.
    for (qsizetype i = 0; i < pages.size() && i < shown; ++i) {
        const CycleOutcome::Change& page = pages[i];
        // Runs of blanks in the found words collapse to one, and words that are only blanks count
        // as none.
        const QString words = page.foundWords.simplified();
        lines << (words.isEmpty() ? page.address : QStringLiteral("%1 (found: %2)").arg(page.address, words));
    }
    if (pages.size() > shown)
        lines << QStringLiteral("and %1 more").arg(pages.size() - shown);
    text.body = lines.join(QLatin1Char('\n'));
    return text;
}

} // namespace corvane
