#include "platform/Table.h"

#include "platform/Error.h"
#include "platform/Sqlite.h"
#include "platform/TableLock.h"
#include "platform/TableRepair.h"
#include "platform/Utf8.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace corvane {

const FieldDef* TableDef::field(const QString& name) const
{
    for (const FieldDef& f : fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

const IndexDef* TableDef::index(const QString& name) const
{
    if (indexes.empty())
        return nullptr;
    if (name.isEmpty())
        return &indexes.front();
    for (const IndexDef& i : indexes) {
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    }
    return nullptr;
}

// One table file as this process holds it: one connection and one lock
// descriptor shared by all cursors. flock locks belong to open descriptors, so
// a second descriptor would make the process conflict with itself.
struct TableFile {
    QString path;
    sqlite3* db = nullptr;
    std::unique_ptr<TableLock> lock; // let go of after the connection closed
    int exclusiveUsers = 0;
    bool checked = false; // passed the opening check in this process

    ~TableFile();
};

using sqlite::columnValue;
using sqlite::isDamage;
using sqlite::quoted;
using sqlite::Statement;

namespace {

std::map<QString, std::weak_ptr<TableFile>>& openFiles()
{
    static std::map<QString, std::weak_ptr<TableFile>> files;
    return files;
}

// A file as the file system shows it: another program's write, a rebuild that
// put a new file in its place, or damage done from outside changes it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The files this process found sound, as they were when it last let go of
// them. Checking a table at every open reads the whole file: a history of
// 100,000 entries cost 20 ms for every page saved. A file that is still as
// this process left it needs no second check; one that changed is checked
// again.
std::map<QString, FileIdentity>& soundFiles()
{
    static std::map<QString, FileIdentity> files;
    return files;
}

QString damagedText(const QString& path, const QString& detail)
{
    return QStringLiteral("Table %1 is damaged (%2). Close Corvane and run CorvaneRepairs to repair it")
        .arg(path, detail);
}

QString lostHoldText(const QString& path)
{
    return QStringLiteral("Cannot use table %1: another program took it while Corvane had it open. "
                          "Close Corvane and start it again")
        .arg(path);
}

QString columnSql(const FieldDef& f, bool indexed)
{
    QString sql = quoted(f.name);
    switch (f.type) {
    case FieldType::AutoInc:
        return sql + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Integer:
        sql += QStringLiteral(" INTEGER");
        break;
    default:
        sql += QStringLiteral(" TEXT");
        break;
    }
    // Indexed fields never hold NULL, so that walking an index by row values
    // (key, rowid) > (...) visits every row.
    if (indexed || f.required)
        sql += f.type == FieldType::Integer ? QStringLiteral(" NOT NULL DEFAULT 0")
                                            : QStringLiteral(" NOT NULL DEFAULT ''");
    return sql;
}

} // namespace

TableFile::~TableFile()
{
    if (db)
        sqlite3_close_v2(db);
    // Whatever this process wrote left the file sound; a hold lost to another
    // program says nothing about what that program did.
    if (checked && lock && lock->hold() != TableLock::Hold::None) {
        if (const std::optional<FileIdentity> identity = identityOf(path))
            soundFiles()[path] = *identity;
    }
}

Table::Table(const TableDef& def) : Table(def, def.fileName) {}

Table::Table(const TableDef& def, const QString& fileName) : def_(def), fileName_(fileName) {}

Table::~Table()
{
    try {
        close();
    } catch (...) {
        // closing only releases what this process holds; nothing to report
    }
}

void Table::setFolder(const QString& folder)
{
    requireClosed("change the folder of");
    folder_ = folder;
}

QString Table::folderOrCurrent() const
{
    return folder_.isEmpty() ? QDir::currentPath() : folder_;
}

QString Table::resolve(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(fileName)))
        return dir.filePath(fileName);
    QStringList matches;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            matches << entry;
    }
    if (matches.isEmpty())
        return {};
    // Several spellings of one name: every program takes the same one.
    std::sort(matches.begin(), matches.end());
    return dir.filePath(matches.front());
}

QString Table::lookupName() const
{
    // The definition's own spelling goes first whichever spelling the cursor
    // was given, so that the repair tool's "clips.dat" is the main program's
    // "Clips.DAT" when a folder holds both.
    return fileName_.compare(def_.fileName, Qt::CaseInsensitive) == 0 ? def_.fileName : fileName_;
}

QString Table::filePath() const
{
    if (file_)
        return file_->path;
    const QString folder = folderOrCurrent();
    const QString found = resolve(folder, lookupName());
    return found.isEmpty() ? QDir(folder).filePath(fileName_) : found;
}

void Table::fail(const QString& what, int rc) const
{
    const QString path = filePath();
    const QString detail = sqlite::message(file_ ? file_->db : nullptr, rc);
    if (isDamage(rc))
        throw CorvaneError(damagedText(path, detail));
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw CorvaneError(QStringLiteral("Cannot %1 table %2: it is in use by another program").arg(what, path));
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        throw CorvaneError(
            QStringLiteral("Cannot %1 table %2: a row with the same key exists already").arg(what, path));
    throw CorvaneError(QStringLiteral("Cannot %1 table %2: %3").arg(what, path, detail));
}

const IndexDef& Table::index() const
{
    const IndexDef* i = def_.index(index_);
    return *i; // setActiveIndex only accepts known names
}

QString Table::orderBy() const
{
    QStringList cols;
    for (const QString& f : index().fields)
        cols << quoted(def_.field(f)->name);
    cols << QStringLiteral("rowid");
    return cols.join(QLatin1Char(','));
}

void Table::requireOpen() const
{
    if (!file_)
        throw CorvaneError(QStringLiteral("Cannot perform this operation on table %1: it is closed").arg(filePath()));
    // Without its hold the file may have been emptied or replaced by another
    // program: reading or writing it now could lose rows.
    if (file_->lock->hold() == TableLock::Hold::None)
        throw CorvaneError(lostHoldText(file_->path));
}

void Table::requireClosed(const char* what) const
{
    if (file_)
        throw CorvaneError(QStringLiteral("Cannot %1 table %2 while it is open")
                               .arg(QString::fromLatin1(what), filePath()));
}

namespace {

std::shared_ptr<TableFile> acquireFile(const QString& path, const TableDef& def)
{
    auto& files = openFiles();
    if (auto it = files.find(path); it != files.end()) {
        // A file whose hold was lost serves only the cursors still on it.
        if (auto shared = it->second.lock(); shared && shared->lock->hold() != TableLock::Hold::None)
            return shared;
    }

    auto file = std::make_shared<TableFile>();
    file->path = path;
    file->lock = std::make_unique<TableLock>(path);
    if (!file->lock->share())
        throw CorvaneError(QStringLiteral("Cannot open table %1: it is in use by another program").arg(path));

    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &file->db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        throw CorvaneError(QStringLiteral("Cannot open table %1: %2").arg(path, sqlite::message(file->db, rc)));
    sqlite3_extended_result_codes(file->db, 1);
    sqlite3_busy_timeout(file->db, 3000);
    // Deleted rows are overwritten, so that a rebuild from the file's pages
    // never brings them back.
    sqlite3_exec(file->db, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr);

    // A damaged file must be reported at open, not half-way through a walk
    // that has already changed other tables.
    const auto known = soundFiles().find(path);
    const std::optional<FileIdentity> identity = identityOf(path);
    if (known != soundFiles().end() && identity && known->second == *identity) {
        file->checked = true;
    } else {
        soundFiles().erase(path);
    }
    if (!file->checked) {
        Statement check(file->db, QStringLiteral("PRAGMA quick_check(1)"));
        rc = check.prepared();
        if (rc == SQLITE_OK)
            rc = check.step();
        if (rc != SQLITE_ROW) {
            if (isDamage(rc))
                throw CorvaneError(damagedText(path, sqlite::message(file->db, rc)));
            throw CorvaneError(QStringLiteral("Cannot open table %1: %2").arg(path, sqlite::message(file->db, rc)));
        }
        const QString verdict = columnValue(check.get(), 0).toString();
        if (verdict != QLatin1String("ok"))
            throw CorvaneError(damagedText(path, verdict));
        file->checked = true;
    }
    {
        Statement info(file->db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(def.sqlName)));
        QStringList columns;
        while (info.prepared() == SQLITE_OK && info.step() == SQLITE_ROW)
            columns << columnValue(info.get(), 1).toString();
        for (const FieldDef& f : def.fields) {
            if (!columns.contains(f.name, Qt::CaseInsensitive))
                throw CorvaneError(damagedText(path, QStringLiteral("it holds no field %1 in a table %2")
                                                         .arg(f.name, def.sqlName)));
        }
    }

    // A table with a write-ahead log (useWriteAheadLog) still syncs its log
    // at every commit: a saved page's entry and rows must outlive a power
    // cut as its page file does.
    sqlite3_exec(file->db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);

    files[path] = file;
    return file;
}

// Turns the process's hold on the file into a sole one.
void lockExclusive(TableFile& file)
{
    if (file.lock->hold() == TableLock::Hold::None)
        throw CorvaneError(lostHoldText(file.path));
    if (file.exclusiveUsers == 0 && !file.lock->takeAlone())
        throw CorvaneError(
            QStringLiteral("Cannot use table %1 exclusively: it is open in another program").arg(file.path));
    ++file.exclusiveUsers;
}

// Goes back to a shared hold once the last exclusive user is done. Should
// another program get in first, every cursor on the file says so at its next
// step (requireOpen).
void unlockExclusive(TableFile& file)
{
    if (--file.exclusiveUsers == 0)
        file.lock->share();
}

} // namespace

void Table::open()
{
    if (file_)
        return;
    const QString folder = folderOrCurrent();
    const QString path = resolve(folder, lookupName());
    if (path.isEmpty())
        throw CorvaneError(QStringLiteral("Cannot open table %1: the file does not exist")
                               .arg(QDir(folder).filePath(fileName_)));
    auto file = acquireFile(QFileInfo(path).absoluteFilePath(), def_);
    if (exclusive_)
        lockExclusive(*file);
    file_ = std::move(file);
    state_ = State::Browse;
    buffer_.clear();
    try {
        first();
    } catch (...) {
        close(); // a failed open holds nothing: no cursor, no lock
        throw;
    }
}

void Table::close()
{
    if (!file_)
        return;
    if (exclusive_)
        unlockExclusive(*file_);
    file_.reset();
    eof_ = true;
    state_ = State::Browse;
    buffer_.clear();
}

void Table::loadPosition(void* raw)
{
    auto* stmt = static_cast<sqlite3_stmt*>(raw);
    rowid_ = sqlite3_column_int64(stmt, 0);
    key_.clear();
    for (int i = 1; i < sqlite3_column_count(stmt); ++i)
        key_ << columnValue(stmt, i);
    eof_ = false;
}

bool Table::moveTo(const QString& where, const QVariantList& args)
{
    requireOpen();
    QStringList keyCols;
    for (const QString& f : index().fields)
        keyCols << quoted(def_.field(f)->name);
    const QString sql = QStringLiteral("SELECT rowid,%1 FROM %2 %3 ORDER BY %4 LIMIT 1")
                            .arg(keyCols.join(QLatin1Char(',')), quoted(def_.sqlName), where, orderBy());
    Statement stmt(file_->db, sql);
    if (stmt.prepared() != SQLITE_OK)
        fail(QStringLiteral("read"), stmt.prepared());
    stmt.bindAll(args);
    const int rc = stmt.step();
    if (rc == SQLITE_ROW) {
        loadPosition(stmt.get());
        return true;
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("read"), rc);
    return false;
}

void Table::first()
{
    eof_ = !moveTo(QString(), {});
}

void Table::next()
{
    requireOpen();
    if (eof_)
        return;
    QStringList cols;
    QStringList marks;
    for (const QString& f : index().fields) {
        cols << quoted(def_.field(f)->name);
        marks << QStringLiteral("?");
    }
    cols << QStringLiteral("rowid");
    marks << QStringLiteral("?");
    QVariantList args = key_;
    args << QVariant(qint64(rowid_));
    const QString where = QStringLiteral("WHERE (%1) > (%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    eof_ = !moveTo(where, args);
}

bool Table::eof() const
{
    return !file_ || eof_;
}

long long Table::recordCount()
{
    requireOpen();
    Statement stmt(file_->db, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(def_.sqlName)));
    const int rc = stmt.prepared() == SQLITE_OK ? stmt.step() : stmt.prepared();
    if (rc != SQLITE_ROW)
        fail(QStringLiteral("read"), rc);
    return sqlite3_column_int64(stmt.get(), 0);
}

bool Table::findKey(const QVariant& key)
{
    requireOpen();
    const QString where = QStringLiteral("WHERE %1 = ?").arg(quoted(def_.field(index().fields.front())->name));
    if (moveTo(where, {key}))
        return true;
    return false; // the current row stays where it was
}

void Table::insert()
{
    requireOpen();
    state_ = State::Insert;
    buffer_.clear();
}

void Table::edit()
{
    requireOpen();
    if (eof_)
        throw CorvaneError(QStringLiteral("Cannot edit table %1: there is no current row").arg(filePath()));
    state_ = State::Edit;
    buffer_.clear();
}

void Table::setField(const QString& name, const QVariant& value)
{
    requireOpen();
    const FieldDef* f = def_.field(name);
    if (!f)
        throw CorvaneError(QStringLiteral("Table %1 has no field %2").arg(filePath(), name));
    if (state_ == State::Browse)
        throw CorvaneError(QStringLiteral("Cannot set field %1 of table %2: the table is not in insert or edit mode")
                               .arg(name, filePath()));
    QVariant v = value;
    if (f->type == FieldType::String && f->size > 0 && v.typeId() == QMetaType::QByteArray) {
        // A string field holds at most its size in bytes; the cut never splits
        // a UTF-8 sequence.
        v = QByteArray::fromStdString(utf8Prefix(v.toByteArray().toStdString(), std::size_t(f->size)));
    }
    buffer_[f->name] = v;
}

void Table::post()
{
    requireOpen();
    if (state_ == State::Browse)
        return;
    QStringList cols;
    QStringList marks;
    QVariantList args;
    for (const auto& [name, value] : buffer_) {
        cols << quoted(name);
        marks << QStringLiteral("?");
        args << value;
    }
    QString sql;
    if (state_ == State::Insert) {
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(def_.sqlName))
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoted(def_.sqlName), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        if (cols.isEmpty()) {
            state_ = State::Browse;
            return;
        }
        QStringList sets;
        for (const QString& c : cols)
            sets << c + QStringLiteral("=?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(quoted(def_.sqlName), sets.join(QLatin1Char(',')));
        args << QVariant(qint64(rowid_));
    }
    Statement stmt(file_->db, sql);
    if (stmt.prepared() != SQLITE_OK)
        fail(QStringLiteral("write to"), stmt.prepared());
    stmt.bindAll(args);
    const int rc = stmt.step();
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("write to"), rc);
    const long long row = state_ == State::Insert ? sqlite3_last_insert_rowid(file_->db) : rowid_;
    state_ = State::Browse;
    buffer_.clear();
    // The posted row becomes the current row.
    moveTo(QStringLiteral("WHERE rowid=?"), {QVariant(qint64(row))});
}

void Table::cancel()
{
    state_ = State::Browse;
    buffer_.clear();
}

QVariant Table::fieldValue(const QString& name)
{
    requireOpen();
    const FieldDef* f = def_.field(name);
    if (!f)
        throw CorvaneError(QStringLiteral("Table %1 has no field %2").arg(filePath(), name));
    if (eof_)
        return {};
    Statement stmt(file_->db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(quoted(f->name), quoted(def_.sqlName)));
    if (stmt.prepared() != SQLITE_OK)
        fail(QStringLiteral("read"), stmt.prepared());
    stmt.bind(1, QVariant(qint64(rowid_)));
    const int rc = stmt.step();
    if (rc == SQLITE_DONE)
        return {}; // another cursor deleted the row
    if (rc != SQLITE_ROW)
        fail(QStringLiteral("read"), rc);
    return typedValue(*f, columnValue(stmt.get(), 0));
}

QVariant Table::typedValue(const FieldDef& field, const QVariant& stored) const
{
    if (stored.isNull())
        return stored;
    switch (field.type) {
    case FieldType::Date:
        return QDate::fromString(stored.toString(), Qt::ISODate);
    case FieldType::Time:
        return QTime::fromString(stored.toString(), QStringLiteral("HH:mm:ss"));
    default:
        return stored;
    }
}

std::vector<QVariantList> Table::readAll(const QStringList& fieldNames)
{
    requireOpen();
    std::vector<const FieldDef*> fields;
    QStringList cols;
    for (const QString& name : fieldNames) {
        const FieldDef* f = def_.field(name);
        if (!f)
            throw CorvaneError(QStringLiteral("Table %1 has no field %2").arg(filePath(), name));
        fields.push_back(f);
        cols << quoted(f->name);
    }
    Statement stmt(file_->db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(cols.join(QLatin1Char(',')), quoted(def_.sqlName), orderBy()));
    if (stmt.prepared() != SQLITE_OK)
        fail(QStringLiteral("read"), stmt.prepared());
    std::vector<QVariantList> rows;
    int rc = SQLITE_ROW;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(qsizetype(fields.size()));
        for (std::size_t i = 0; i < fields.size(); ++i)
            row << typedValue(*fields[i], columnValue(stmt.get(), int(i)));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("read"), rc);
    return rows;
}

std::string Table::fieldString(const QString& name)
{
    const QVariant v = fieldValue(name);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().toStdString();
    return v.toString().toStdString();
}

long long Table::fieldInt(const QString& name)
{
    return fieldValue(name).toLongLong();
}

void Table::deleteRecord()
{
    requireOpen();
    if (eof_)
        throw CorvaneError(QStringLiteral("Cannot delete from table %1: there is no current row").arg(filePath()));
    const long long doomed = rowid_;
    const QVariantList doomedKey = key_;
    Statement stmt(file_->db, QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quoted(def_.sqlName)));
    if (stmt.prepared() != SQLITE_OK)
        fail(QStringLiteral("delete from"), stmt.prepared());
    stmt.bind(1, QVariant(qint64(doomed)));
    const int rc = stmt.step();
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("delete from"), rc);
    // The row after the deleted one becomes current.
    key_ = doomedKey;
    rowid_ = doomed;
    next();
}

void Table::setActiveIndex(const QString& indexName)
{
    requireClosed("change the index of");
    if (!def_.index(indexName))
        throw CorvaneError(QStringLiteral("Table %1 has no index %2").arg(filePath(), indexName));
    index_ = indexName;
}

void Table::setExclusive(bool exclusive)
{
    requireClosed("change the access mode of");
    exclusive_ = exclusive;
}

void Table::empty()
{
    const bool wasOpen = isOpen();
    if (!wasOpen)
        open();
    bool tookExclusive = false;
    try {
        if (!exclusive_) {
            lockExclusive(*file_);
            tookExclusive = true;
        }
        Statement del(file_->db, QStringLiteral("DELETE FROM %1").arg(quoted(def_.sqlName)));
        int rc = del.prepared() == SQLITE_OK ? del.step() : del.prepared();
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("empty"), rc);
    } catch (...) {
        if (tookExclusive)
            unlockExclusive(*file_);
        if (!wasOpen)
            close();
        throw;
    }
    if (tookExclusive)
        unlockExclusive(*file_);
    eof_ = true;
    if (!wasOpen)
        close();
}

std::optional<RebuildReport> Table::repair()
{
    requireClosed("repair");
    const bool wasExclusive = exclusive_;
    exclusive_ = true;
    try {
        open();
    } catch (...) {
        exclusive_ = wasExclusive;
        // A damaged file fails the opening check: rebuild it from the rows it
        // still yields. When it is not damaged, the opening's error stands.
        const QString path = resolve(folderOrCurrent(), lookupName());
        if (path.isEmpty())
            throw;
        std::optional<RebuildReport> report = RebuildIfDamaged(QFileInfo(path).absoluteFilePath(), def_);
        if (!report)
            throw;
        return report;
    }
    bool damaged = false;
    try {
        {
            Statement check(file_->db, QStringLiteral("PRAGMA integrity_check(1)"));
            const int rc = check.prepared() == SQLITE_OK ? check.step() : check.prepared();
            if (isDamage(rc))
                damaged = true;
            else if (rc != SQLITE_ROW)
                fail(QStringLiteral("check"), rc);
            else
                damaged = columnValue(check.get(), 0).toString() != QLatin1String("ok");
        }
        if (!damaged) {
            const int rc = sqlite3_exec(file_->db, "VACUUM", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                fail(QStringLiteral("compact"), rc);
        }
    } catch (...) {
        close();
        exclusive_ = wasExclusive;
        throw;
    }
    const QString path = filePath();
    close();
    exclusive_ = wasExclusive;
    if (!damaged)
        return std::nullopt;
    // Damage the quick opening check does not see (a broken index): the
    // rebuild needs the file to itself, so it runs once this cursor let go.
    std::optional<RebuildReport> report = RebuildIfDamaged(path, def_);
    if (!report)
        throw CorvaneError(damagedText(path, QStringLiteral("the check failed")));
    return report;
}

void Table::startTransaction()
{
    requireOpen();
    const int rc = sqlite3_exec(file_->db, "SAVEPOINT corvane", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("write to"), rc);
}

void Table::commit()
{
    requireOpen();
    const int rc = sqlite3_exec(file_->db, "RELEASE corvane", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("write to"), rc);
}

void Table::rollback() noexcept
{
    if (!file_)
        return;
    sqlite3_exec(file_->db, "ROLLBACK TO corvane", nullptr, nullptr, nullptr);
    sqlite3_exec(file_->db, "RELEASE corvane", nullptr, nullptr, nullptr);
    state_ = State::Browse;
    buffer_.clear();
}

bool Table::useWriteAheadLog(const QString& path)
{
    // Switching takes the file alone for a moment: never under another
    // program that has it open, nor under this program's own connections.
    if (openFiles().count(QFileInfo(path).absoluteFilePath()) != 0
        && !openFiles()[QFileInfo(path).absoluteFilePath()].expired())
        return false;
    try {
        TableLock lock(path);
        if (!lock.takeAlone())
            return false;
        sqlite3* db = nullptr;
        const QByteArray name = QFile::encodeName(path);
        bool switched = false;
        if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            Statement mode(db, QStringLiteral("PRAGMA journal_mode=WAL"));
            switched = mode.prepared() == SQLITE_OK && mode.step() == SQLITE_ROW
                       && columnValue(mode.get(), 0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        }
        sqlite3_close_v2(db);
        return switched;
    } catch (const CorvaneError&) {
        return false;
    }
}

void Table::create(const QString& folder, const TableDef& def)
{
    const QString path = QDir(folder).filePath(def.fileName);
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(temp);
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QStringList ddl;
    QStringList columns;
    for (const FieldDef& f : def.fields) {
        bool indexed = false;
        for (const IndexDef& i : def.indexes)
            indexed = indexed || i.fields.contains(f.name, Qt::CaseInsensitive);
        columns << columnSql(f, indexed);
    }
    ddl << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(def.sqlName), columns.join(QLatin1Char(',')));
    for (const IndexDef& i : def.indexes) {
        if (i.fields.size() == 1 && def.field(i.fields.front())->type == FieldType::AutoInc)
            continue; // the rowid is that index
        QStringList cols;
        for (const QString& f : i.fields)
            cols << quoted(f);
        const QString indexName = def.sqlName + QLatin1Char('_') + (i.name.isEmpty() ? QStringLiteral("primary") : i.name);
        ddl << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(indexName), quoted(def.sqlName),
                        cols.join(QLatin1Char(',')));
    }
    for (const QString& statement : ddl) {
        if (rc != SQLITE_OK)
            break;
        rc = sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    const QString detail = sqlite::message(db, rc);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        QFile::remove(temp);
        throw CorvaneError(QStringLiteral("Cannot create table %1: %2").arg(path, detail));
    }
    if (::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        throw CorvaneError(QStringLiteral("Cannot create table %1: %2").arg(path, reason));
    }
}

void Table::finishCutWrite(const QString& path)
{
    const QByteArray journal = QFile::encodeName(path + QStringLiteral("-journal"));
    const QByteArray log = QFile::encodeName(path + QStringLiteral("-wal"));
    if (::access(journal.constData(), F_OK) != 0 && ::access(log.constData(), F_OK) != 0)
        return;
    try {
        TableLock lock(path);
        if (!lock.share())
            return;
        sqlite3* db = nullptr;
        // Taking the exclusive lock reads the file, which rolls a cut write
        // back or takes in the committed rows of a write-ahead log; under
        // that lock no other connection is in a write, so a journal still
        // there is nobody's. Closing the last connection merges the log into
        // the file and removes it with its index.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            (void)::unlink(journal.constData());
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db);
    } catch (const CorvaneError&) {
        // No lock file can be made: the table's next user reports it.
    }
}

} // namespace corvane
