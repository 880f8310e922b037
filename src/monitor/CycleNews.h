#pragma once

#include "monitor/CycleOutcome.h"

#include <QString>

namespace corvane {

struct NotificationText {
    QString title;
    QString body;
};

// The pages of a cycle that were saved as changed (a change found with "Grab
// Changes" unchecked saved nothing): what a notification tells of.
QList<CycleOutcome::Change> SavedChanges(const CycleOutcome& outcome);

// The notification of changed pages: how many, then the first `shown`
// addresses, each with the search words found on it.
NotificationText ChangesNotification(const QList<CycleOutcome::Change>& pages, int shown = 3);

} // namespace corvane
