#pragma once

#include <QList>
#include <QString>

namespace corvane {

// A page that a check cycle counted as changed.
struct ChangedPage {
    QString address;
    QString foundWords; // the search words found on it, lower-cased, blank-separated
};

// What one check cycle did, for what the monitor tells afterwards: the
// summary line, the notification and the tray's tooltip.
struct CycleOutcome {
    int checked = 0;            // checked addresses the cycle reached
    int failed = 0;
    QList<ChangedPage> changed; // in the order of the list
    int saved = 0;              // page files saved for the changed pages
    QString error;              // the error that ended the cycle early; empty when none did
    bool byTimer = false;       // started by a tick of automatic checking
};

// The one line after a cycle: "Checked 200 addresses at 14:05:07: 3
// changed, 1 failed" (or "no change").
QString CycleSummary(const CycleOutcome& outcome, const QString& endedAt);

struct NotificationText {
    QString title;
    QString body;
};

// The notification of changed pages: how many, then the first `shown`
// addresses, each with the search words found on it.
NotificationText ChangesNotification(const QList<ChangedPage>& pages, int shown = 3);

} // namespace corvane
