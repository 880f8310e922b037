#pragma once

#include <QString>

#include <functional>

namespace corvane {

// The lock file beside a table file ("<file>.lock"), through which Corvane's
// programs share a table or take it alone. The lock is an flock on the lock
// file, never on the table file: closing any extra descriptor of an SQLite
// database silently drops SQLite's own locks for the whole process.
//
// flock locks belong to open descriptors, so a process keeps one TableLock per
// table for all its cursors. Linux turns a shared hold into a sole one by
// dropping the shared hold first; when the sole hold is refused, the shared
// one has to be taken back, and another program may take the table in between.
class TableLock {
public:
    // flock(2) itself; tests pass one that refuses on cue.
    using Flock = std::function<int(int fd, int operation)>;
    enum class Hold { None, Shared, Alone };

    // Opens the lock file of the table file at tablePath, creating it when
    // missing; holds nothing yet. Throws a CorvaneError naming the table when
    // the lock file can be neither created nor opened.
    explicit TableLock(const QString& tablePath, Flock flock = {});
    ~TableLock(); // lets go of the hold
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    // Takes a shared hold, or goes back to one from a sole hold. False when
    // another program holds the table alone; this then holds nothing.
    bool share();
    // Takes the table alone, at once. False when another program holds it;
    // the shared hold this had is then taken back where it can be, and
    // hold() tells whether it was.
    bool takeAlone();
    Hold hold() const { return hold_; }

private:
    bool lock(int operation);

    QString tablePath_;
    Flock flock_;
    int fd_ = -1;
    Hold hold_ = Hold::None;
};

} // namespace corvane
