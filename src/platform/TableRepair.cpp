#include "platform/TableRepair.h"

#include "platform/Error.h"
#include "platform/Sqlite.h"
#include "platform/Table.h"
#include "platform/TableLock.h"
#include "platform/TablePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <cstring>
#include <unordered_set>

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

// Stores rows in the fresh file: the row number, then every field of the
// definition but the auto-increment one (which is the row number itself).
class RowWriter {
public:
    RowWriter(const QString& damagedPath, const QString& freshPath, const TableDef& def)
        : damagedPath_(damagedPath), fresh_(QFile::encodeName(freshPath), SQLITE_OPEN_READWRITE)
    {
        if (fresh_.opened() != SQLITE_OK)
            failRepair(damagedPath, fresh_.message());
        QStringList into{QStringLiteral("rowid")};
        QStringList marks{QStringLiteral("?")};
        for (const FieldDef& f : def.fields) {
            if (f.type != FieldType::AutoInc) {
                into << quoted(f.name);
                marks << QStringLiteral("?");
            }
        }
        // A row whose key the new file already holds (the damaged file may
        // hold a key twice once its index is broken) keeps the first one.
        insert_ = std::make_unique<Statement>(
            fresh_.get(), QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                              .arg(quoted(def.sqlName), into.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        if (insert_->prepared() != SQLITE_OK || fresh_.exec("BEGIN") != SQLITE_OK)
            failRepair(damagedPath, fresh_.message());
    }

    Statement& statement() const { return *insert_; }

    // Runs the statement with the values bound; true when the row was stored.
    bool store()
    {
        if (sqlite3_step(insert_->get()) != SQLITE_DONE)
            failRepair(damagedPath_, fresh_.message());
        const bool stored = sqlite3_changes(fresh_.get()) > 0;
        sqlite3_reset(insert_->get());
        return stored;
    }

    void commit()
    {
        insert_.reset();
        if (fresh_.exec("COMMIT") != SQLITE_OK)
            failRepair(damagedPath_, fresh_.message());
    }

private:
    QString damagedPath_;
    Connection fresh_;
    std::unique_ptr<Statement> insert_;
};

// Copies the rows the engine can still reach, in row-number order, stepping
// over damaged stretches. True when it reached every row: nothing was stepped
// over and nothing failed to read.
bool copyThroughEngine(const QString& damagedPath, const TableDef& def, RowWriter& writer, RebuildReport& report,
                       std::unordered_set<long long>& seen)
{
    // Read-only and immutable: nothing is written to the damaged file, and
    // the engine takes it as it lies on disk, cut short or not.
    QByteArray uri = QUrl::fromLocalFile(damagedPath).toEncoded() + "?immutable=1";
    Connection source(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (source.opened() != SQLITE_OK)
        return false;
    sqlite3_extended_result_codes(source.get(), 1);
    // Lets the engine read a file shorter than its header says.
    source.exec("PRAGMA writable_schema=ON");

    int rc = SQLITE_OK;
    const QStringList present = tableColumns(source.get(), def, &rc);
    if (present.isEmpty())
        return false; // no schema to lead to the rows
    QStringList from{QStringLiteral("rowid")};
    for (const FieldDef& f : def.fields) {
        if (f.type == FieldType::AutoInc)
            continue;
        QString column = QStringLiteral("NULL");
        for (const QString& name : present) {
            if (name.compare(f.name, Qt::CaseInsensitive) == 0)
                column = quoted(name);
        }
        from << column;
    }

    RowReader rows(source.get(), quoted(def.sqlName), from);
    if (!rows.usable())
        return false;
    bool complete = true;
    long long next = LLONG_MIN;
    for (;;) {
        long long rowid = 0;
        const RowReader::Probe found = rows.probe(next, &rowid);
        if (found == RowReader::Probe::End)
            break;
        if (found == RowReader::Probe::Damaged) {
            complete = false;
            if (!rows.skipDamage(next, &next))
                break;
            continue;
        }
        if (rows.read(rowid)) {
            for (int i = 0; i < from.size(); ++i)
                sqlite3_bind_value(writer.statement().get(), i + 1, rows.value(i));
            if (writer.store())
                ++report.rowsCopied;
            else
                ++report.rowsSkipped;
        } else {
            complete = false;
            ++report.rowsSkipped;
        }
        seen.insert(rowid);
        if (rowid == LLONG_MAX)
            break;
        next = rowid + 1;
    }
    return complete;
}

// Adds the rows that the file's table pages hold and the engine did not reach.
void copyFromPages(const QString& damagedPath, const TableDef& def, RowWriter& writer, RebuildReport& report,
                   std::unordered_set<long long>& seen)
{
    ReadRowsFromTablePages(damagedPath, def, [&](const PageRow& row) {
        if (!seen.insert(row.rowid).second)
            return; // counted already, or a stale copy of a row read before
        if (!row.readable) {
            ++report.rowsSkipped;
            return;
        }
        QVariantList args{QVariant(qint64(row.rowid))};
        for (std::size_t i = 0; i < def.fields.size(); ++i) {
            if (def.fields[i].type != FieldType::AutoInc)
                args << row.values[qsizetype(i)];
        }
        writer.statement().bindAll(args);
        if (writer.store()) {
            ++report.rowsCopied;
            ++report.rowsFromPages;
        } else {
            ++report.rowsSkipped;
        }
    });
}

// Copies every readable row of the damaged file into the fresh one: through
// the engine while it can reach them, and from the file's table pages when
// it cannot reach them all (a damaged schema, first page or inner page).
RebuildReport copyRows(const QString& damagedPath, const QString& freshPath, const TableDef& def)
{
    RebuildReport report;
    RowWriter writer(damagedPath, freshPath, def);
    std::unordered_set<long long> seen; // row numbers copied or counted as skipped
    if (!copyThroughEngine(damagedPath, def, writer, report, seen))
        copyFromPages(damagedPath, def, writer, report, seen);
    writer.commit();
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
