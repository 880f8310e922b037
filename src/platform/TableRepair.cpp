#include "platform/TableRepair.h"

#include "platform/Error.h"
#include "platform/Sqlite.h"
#include "platform/Table.h"
#include "platform/TableLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace corvane {

using sqlite::isDamage;
using sqlite::quoted;
using sqlite::Statement;

namespace {

[[noreturn]] void failRepair(const QString& path, const QString& reason)
{
    throw CorvaneError(QStringLiteral("Cannot repair table %1: %2").arg(path, reason));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The table's lock file taken exclusively, as every Corvane program takes it
// before it uses a table alone; released when this goes.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const QString& path) : lock_(path)
    {
        if (!lock_.takeAlone())
            throw CorvaneError(
                QStringLiteral("Cannot use table %1 exclusively: it is open in another program").arg(path));
    }

private:
    TableLock lock_;
};

class Connection {
public:
    Connection(const QByteArray& name, int flags) { rc_ = sqlite3_open_v2(name.constData(), &db_, flags, nullptr); }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int opened() const { return rc_; }
    sqlite3* get() const { return db_; }
    QString message() const { return QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc_)); }
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_OK;
};

// The columns the file's table has, by the names it has them under.
QStringList tableColumns(sqlite3* db, const TableDef& def, int* rc)
{
    Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(def.sqlName)));
    QStringList columns;
    *rc = info.prepared();
    if (*rc != SQLITE_OK)
        return columns;
    while ((*rc = sqlite3_step(info.get())) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
    if (*rc == SQLITE_DONE)
        *rc = SQLITE_OK;
    return columns;
}

// Whether the file fails the engine's full check or lacks its table. Opening
// it for writing lets the engine roll back a write that a crash left half
// done, which is recovery, not damage.
bool isDamaged(const QString& path, const TableDef& def)
{
    Connection db(QFile::encodeName(path), SQLITE_OPEN_READWRITE);
    if (db.opened() != SQLITE_OK) {
        if (isDamage(db.opened()))
            return true;
        failRepair(path, db.message());
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), 3000);

    Statement check(db.get(), QStringLiteral("PRAGMA integrity_check(1)"));
    int rc = check.prepared() == SQLITE_OK ? sqlite3_step(check.get()) : check.prepared();
    if (isDamage(rc))
        return true;
    if (rc != SQLITE_ROW)
        failRepair(path, db.message());
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (verdict == nullptr || std::strcmp(verdict, "ok") != 0)
        return true;

    // A sound database without the table (an empty file, a file cut to its
    // first page) has lost the table: rebuilding gives it back empty.
    const QStringList columns = tableColumns(db.get(), def, &rc);
    if (isDamage(rc))
        return true;
    if (rc != SQLITE_OK)
        failRepair(path, db.message());
    for (const FieldDef& f : def.fields) {
        if (!columns.contains(f.name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString backupPathFor(const QString& path)
{
    QString candidate = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".damaged.%1").arg(n);
    return candidate;
}

// Reads rows from the damaged file in row-number order. A row number is
// found through the table's own tree alone (no index is used: a broken index
// must not hide rows), and a stretch of rows behind a damaged page is stepped
// over by looking for the first row number past it that can be reached.
class RowReader {
public:
    RowReader(sqlite3* db, const QString& table, const QStringList& columns)
        : probe_(db, QStringLiteral("SELECT rowid FROM %1 NOT INDEXED WHERE rowid >= ? ORDER BY rowid LIMIT 1")
                         .arg(table)),
          row_(db, QStringLiteral("SELECT %1 FROM %2 NOT INDEXED WHERE rowid = ?")
                       .arg(columns.join(QLatin1Char(',')), table))
    {
    }

    bool usable() const { return probe_.prepared() == SQLITE_OK && row_.prepared() == SQLITE_OK; }

    enum class Probe { Found, End, Damaged };

    // The first row number at or after from, if it can be reached.
    Probe probe(long long from, long long* rowid)
    {
        const int rc = probe_.stepWith(from);
        if (rc == SQLITE_ROW) {
            *rowid = sqlite3_column_int64(probe_.get(), 0);
            return Probe::Found;
        }
        if (rc == SQLITE_DONE)
            return Probe::End;
        return Probe::Damaged;
    }

    // The smallest row number above damagedFrom from which the table can be
    // reached again; false when nothing past the damage can be. Doubling steps
    // find a reachable number, halving narrows the gap down to the first one.
    bool skipDamage(long long damagedFrom, long long* resumeAt)
    {
        long long rowid = 0;
        unsigned long long lo = 0; // offsets from damagedFrom: lo is known damaged
        unsigned long long hi = 1;
        const unsigned long long room = static_cast<unsigned long long>(LLONG_MAX)
                                        - static_cast<unsigned long long>(damagedFrom);
        for (;;) {
            if (hi > room)
                hi = room;
            if (hi <= lo)
                return false;
            if (probe(at(damagedFrom, hi), &rowid) != Probe::Damaged)
                break;
            lo = hi;
            hi = hi > room / 2 ? room : hi * 2;
        }
        while (hi - lo > 1) {
            const unsigned long long mid = lo + (hi - lo) / 2;
            if (probe(at(damagedFrom, mid), &rowid) == Probe::Damaged)
                lo = mid;
            else
                hi = mid;
        }
        *resumeAt = at(damagedFrom, hi);
        return true;
    }

    // Reads the values of one row; false when they cannot be read.
    bool read(long long rowid) { return row_.stepWith(rowid) == SQLITE_ROW; }
    sqlite3_value* value(int column) const { return sqlite3_column_value(row_.get(), column); }

private:
    static long long at(long long base, unsigned long long offset)
    {
        return static_cast<long long>(static_cast<unsigned long long>(base) + offset);
    }

    Statement probe_;
    Statement row_;
};

// Copies every readable row of the damaged file into the fresh one.
RebuildReport copyRows(const QString& damagedPath, const QString& freshPath, const TableDef& def)
{
    RebuildReport report;

    // Read-only and immutable: nothing is written to the damaged file, and
    // the engine takes it as it lies on disk, cut short or not.
    QByteArray uri = QUrl::fromLocalFile(damagedPath).toEncoded() + "?immutable=1";
    Connection source(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (source.opened() != SQLITE_OK)
        return report; // nothing can be read: the table comes back empty
    sqlite3_extended_result_codes(source.get(), 1);
    // Lets the engine read a file shorter than its header says.
    source.exec("PRAGMA writable_schema=ON");

    int rc = SQLITE_OK;
    const QStringList present = tableColumns(source.get(), def, &rc);
    QStringList from;
    QStringList into{QStringLiteral("rowid")};
    for (const FieldDef& f : def.fields) {
        if (f.type == FieldType::AutoInc)
            continue; // it is the row number itself
        for (const QString& column : present) {
            if (column.compare(f.name, Qt::CaseInsensitive) == 0) {
                from << quoted(column);
                into << quoted(f.name);
            }
        }
    }
    from.prepend(QStringLiteral("rowid"));

    Connection fresh(QFile::encodeName(freshPath), SQLITE_OPEN_READWRITE);
    if (fresh.opened() != SQLITE_OK)
        failRepair(damagedPath, fresh.message());
    QStringList marks;
    for (int i = 0; i < into.size(); ++i)
        marks << QStringLiteral("?");
    // A row whose key the new file already holds (the damaged file may hold a
    // key twice once its index is broken) keeps the first one.
    Statement insert(fresh.get(), QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                      .arg(quoted(def.sqlName), into.join(QLatin1Char(',')),
                                           marks.join(QLatin1Char(','))));
    if (insert.prepared() != SQLITE_OK)
        failRepair(damagedPath, fresh.message());
    if (fresh.exec("BEGIN") != SQLITE_OK)
        failRepair(damagedPath, fresh.message());

    RowReader rows(source.get(), quoted(def.sqlName), from);
    long long next = LLONG_MIN;
    while (present.size() > 0 && rows.usable()) {
        long long rowid = 0;
        const RowReader::Probe found = rows.probe(next, &rowid);
        if (found == RowReader::Probe::End)
            break;
        if (found == RowReader::Probe::Damaged) {
            if (!rows.skipDamage(next, &next))
                break;
            continue;
        }
        if (rows.read(rowid)) {
            sqlite3_reset(insert.get());
            for (int i = 0; i < from.size(); ++i)
                sqlite3_bind_value(insert.get(), i + 1, rows.value(i));
            rc = sqlite3_step(insert.get());
            if (rc != SQLITE_DONE)
                failRepair(damagedPath, fresh.message());
            if (sqlite3_changes(fresh.get()) > 0)
                ++report.rowsCopied;
            else
                ++report.rowsSkipped;
        } else {
            ++report.rowsSkipped;
        }
        if (rowid == LLONG_MAX)
            break;
        next = rowid + 1;
    }
    if (fresh.exec("COMMIT") != SQLITE_OK)
        failRepair(damagedPath, fresh.message());
    return report;
}

// Moves the files the engine keeps beside a database (an unfinished write's
// journal) along with it, so that they never meet the fresh file.
void moveCompanions(const QString& path, const QString& backup)
{
    for (const char* suffix : {"-journal", "-wal"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            QFile::rename(companion, backup + QLatin1String(suffix));
    }
    QFile::remove(path + QStringLiteral("-shm"));
}

} // namespace

std::optional<RebuildReport> RebuildIfDamaged(const QString& path, const TableDef& def)
{
    const ExclusiveLock lock(path);
    if (!isDamaged(path, def))
        return std::nullopt;

    // The fresh file is built beside the damaged one and takes its place only
    // when it is complete; until then the table file is untouched.
    const QFileInfo info(path);
    TableDef freshDef = def;
    freshDef.fileName = info.fileName() + QStringLiteral(".rebuilt");
    const QString freshPath = info.dir().filePath(freshDef.fileName);
    QFile::remove(freshPath);
    QFile::remove(freshPath + QStringLiteral("-journal"));
    Table::create(info.absolutePath(), freshDef);

    RebuildReport report;
    try {
        report = copyRows(path, freshPath, def);
        report.backupPath = backupPathFor(path);
        if (!QFile::copy(path, report.backupPath))
            failRepair(path, QStringLiteral("cannot keep a copy of the damaged file as %1").arg(report.backupPath));
    } catch (...) {
        QFile::remove(freshPath);
        throw;
    }
    moveCompanions(path, report.backupPath);
    if (::rename(QFile::encodeName(freshPath).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = systemError();
        QFile::remove(freshPath);
        failRepair(path, reason);
    }
    return report;
}

} // namespace corvane
