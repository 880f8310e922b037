#pragma once

#include "platform/Table.h"
#include "platform/TableDef.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>

namespace corvane {

// How the checks of one watched address have gone lately.
struct CheckStatus {
    QDateTime lastCheck;  // the last check, good or failed; invalid: never checked
    QDateTime lastChange; // the last check that found the page changed; invalid: none
    int failures = 0;     // failed checks in a row, up to the last one
    QString lastReason;   // why the last failed check failed; empty after a good one

    bool failing() const { return failures > 0; }
    bool operator==(const CheckStatus&) const = default;
};

// The check status of every watched address, kept across runs. The status
// only adds to what the monitor shows: a store that fails leaves the checks
// and everything described as they are.
class CheckStatusStore {
public:
    virtual ~CheckStatusStore() = default;
    // Every address's status, keyed by the address exactly as the watch list
    // shows it. Throws a CorvaneError naming the table when it cannot be read.
    virtual QHash<QString, CheckStatus> load() = 0;
    // Stores these statuses, each replacing its address's, all of them in one
    // write or none. Throws a CorvaneError naming the table.
    virtual void store(const QHash<QString, CheckStatus>& statuses) = 0;
};

// The status in a table of its own in the repository folder,
// "CheckStatus.DAT", created when missing. The table is held open (shared,
// as the four tables are) from its first use to the end of the program, so
// that the repair tool does not work on it under the running program.
class TableCheckStatus : public CheckStatusStore {
public:
    static const TableDef& definition();

    explicit TableCheckStatus(const QString& folder);

    QHash<QString, CheckStatus> load() override;
    void store(const QHash<QString, CheckStatus>& statuses) override;

private:
    void open();

    QString folder_;
    std::unique_ptr<Table> table_;
};

} // namespace corvane
