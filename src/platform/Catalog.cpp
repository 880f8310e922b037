#include "platform/Catalog.h"

#include "platform/Error.h"
#include "platform/PageText.h"
#include "platform/Sqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvane {

using sqlite::isDamage;
using sqlite::Statement;

namespace {

// The index folds case and strips accents, so "Crème" is found by "creme".
const char* const Schema = R"sql(
CREATE TABLE IF NOT EXISTS pages(
  id INTEGER PRIMARY KEY,
  file TEXT NOT NULL COLLATE NOCASE UNIQUE,
  address TEXT NOT NULL DEFAULT '',
  title TEXT NOT NULL DEFAULT '',
  saved INTEGER NOT NULL,
  size INTEGER NOT NULL,
  sha256 BLOB,
  text TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS pages_by_address ON pages(address, saved, id);
CREATE VIRTUAL TABLE IF NOT EXISTS pages_text USING fts5(
  title, address, text, content='pages', content_rowid='id',
  tokenize='unicode61 remove_diacritics 2');
)sql";

// Column order matters: recordFrom reads these by position 0 to 6, and readRecord appends "text"
// as column 7.
const QString RecordColumns = QStringLiteral("id, file, address, title, saved, size, sha256");

// Example: ("open", "/x/PageCatalog.DAT", "disk I/O error") gives "Cannot open the page catalog
// /x/PageCatalog.DAT: disk I/O error".
QString catalogText(const QString& what, const QString& path, const QString& detail)
{
    return QStringLiteral("Cannot %1 the page catalog %2: %3").arg(what, path, detail);
}

// LOCK_NB makes this fail at once when the other kind of lock is held, instead of waiting. Only an
// interrupted call is retried.
bool lockFile(int fd, int mode)
{
    while (::flock(fd, mode | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Picks the first free name: "PageCatalog.DAT.damaged", then "PageCatalog.DAT.damaged.2",
// ".damaged.3", and so on, so an earlier damaged copy is never overwritten.
QString asidePath(const QString& path)
{
    QString candidate = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".damaged.%1").arg(n);
    return candidate;
}

// Moves the file and its journal out of the way; false when it could not.
bool setAside(const QString& path, QString* aside)
{
    *aside = asidePath(path);
    // A missing file counts as moved. The journal and WAL files are removed so the new database
    // does not pick up leftovers from the old one.
    if (QFileInfo::exists(path) && !QFile::rename(path, *aside))
        return false;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    return true;
}

// Marks count as word characters so that accented letters written with combining marks stay inside
// one word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// One term of a query: a phrase as FTS5 quotes it, with a prefix mark.
QString quotedTerm(const QString& text, bool prefix)
{
    // A piece made only of punctuation or blanks, such as "..." or "-", yields no term, because
    // the index would find nothing in it.
    bool hasWord = false;
    for (const QChar c : text)
        hasWord = hasWord || isWordChar(c);
    if (!hasWord)
        return {};
    // Inner quotes are doubled, so a"b becomes "a""b". Quoting turns FTS5 operators such as OR,
    // NEAR or ":" into plain text, which keeps the query valid.
    QString term = QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    if (prefix)
        term += QStringLiteral(" *");
    return term;
}

// The statement must select RecordColumns, plus text when withText is true. Column 0, the id, is
// selected but not read here.
PageRecord recordFrom(sqlite3_stmt* stmt, bool withText)
{
    PageRecord r;
    // The byte count is passed so that empty or NULL text yields an empty string rather than
    // reading through a null pointer.
    const auto text = [stmt](int col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                                 sqlite3_column_bytes(stmt, col));
    };
    r.fileName = text(1);
    r.address = text(2);
    r.title = text(3);
    r.saved = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(stmt, 4));
    r.sourceSize = sqlite3_column_int64(stmt, 5);
    r.sha256 = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 6)), sqlite3_column_bytes(stmt, 6));
    if (withText)
        r.text = text(7);
    return r;
}

} // namespace

PageRecord MakePageRecord(const QString& fileName, const QString& address, const QDateTime& saved,
                          const std::string& source)
{
    // The title and text come from the parser, while size and hash are taken from the raw bytes,
    // so the hash matches the file as stored.
    const PageText page = ReadPageText(source);
    PageRecord r;
    r.fileName = fileName;
    r.address = address;
    r.title = QString::fromStdString(page.title);
    r.saved = saved;
    r.sourceSize = qint64(source.size());
    r.sha256 = QCryptographicHash::hash(QByteArrayView(source.data(), qsizetype(source.size())),
                                        QCryptographicHash::Sha256);
    r.text = QString::fromStdString(page.text);
    return r;
}

QString CatalogQuery(const QString& typed)
{
    // Terms are kept in order with duplicates dropped and joined by spaces, which FTS5 reads as
    // AND. Example: typed foo* "bar baz"* foo* gives "foo" * "bar baz" *.
    QStringList terms;
    const auto add = [&terms](const QString& text, bool prefix) {
        const QString term = quotedTerm(text, prefix);
        if (!term.isEmpty() && !terms.contains(term))
            terms << term;
    };
    qsizetype i = 0;
    const qsizetype n = typed.size();
    while (i < n) {
        const QChar c = typed[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // An unclosed quote runs to the end of the text. Example: ab "cd ef gives the phrase
            // "cd ef", and i becomes n + 1, which ends the loop.
            const qsizetype close = typed.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            QString phrase = typed.mid(i + 1, end - i - 1);
            i = end + 1;
            // "words"* asks for a prefix on the phrase's last word.
            const bool prefix = i < n && typed[i] == QLatin1Char('*');
            if (prefix)
                ++i;
            add(phrase, prefix);
            continue;
        }
        qsizetype end = i;
        // A word also stops at a quote, so ab"cd" gives the word ab and then the phrase cd.
        while (end < n && !typed[end].isSpace() && typed[end] != QLatin1Char('"'))
            ++end;
        QString word = typed.mid(i, end - i);
        i = end;
        bool prefix = false;
        // Every trailing star is stripped: "foo**" becomes the prefix "foo". A bare "*" leaves an
        // empty word, and add drops it.
        while (word.endsWith(QLatin1Char('*'))) {
            word.chop(1);
            prefix = true;
        }
        // A "*" inside a word is no wildcard here; it separates as any mark does.
        add(word, prefix);
    }
    return terms.join(QLatin1Char(' '));
}

SqliteCatalog::SqliteCatalog(const QString& folder)
    : folder_(folder), path_(QDir(folder).filePath(FileName))
{
}

SqliteCatalog::~SqliteCatalog()
{
    // Takes the mutex so that no other call is using the handle while it closes.
    std::lock_guard lock(mutex_);
    closeLocked();
}

void SqliteCatalog::closeLocked()
{
    // Closing the lock descriptor releases the flock, so the repair tool can use the file only
    // after this.
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
}

void SqliteCatalog::fail(const QString& what, int rc)
{
    // The message is read before throwing because it comes from db_'s current error state. Damage
    // gets the extra note that the file is replaced at the next start.
    const QString detail = sqlite::message(db_, rc);
    if (isDamage(rc))
        throw CorvaneError(catalogText(what, path_, detail + QStringLiteral("; it is rebuilt at the next start")));
    throw CorvaneError(catalogText(what, path_, detail));
}

QString SqliteCatalog::open()
{
    std::lock_guard lock(mutex_);
    QString note;
    openLocked(&note);
    return note;
}

void SqliteCatalog::openLocked(QString* note)
{
    if (db_)
        return;
    // The lock descriptor survives a failed open, so a retry reuses the shared lock it already
    // holds.
    if (lockFd_ < 0) {
        const QByteArray lockPath = QFile::encodeName(path_ + QStringLiteral(".lock"));
        lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd_ < 0)
            throw CorvaneError(catalogText(QStringLiteral("open"), path_, QString::fromLocal8Bit(strerror(errno))));
        // Taken shared and without waiting: another instance of the program may share it, but it
        // fails while RepairCatalog holds it exclusively.
        if (!lockFile(lockFd_, LOCK_SH)) {
            ::close(lockFd_);
            lockFd_ = -1;
            throw CorvaneError(catalogText(QStringLiteral("open"), path_, QStringLiteral("it is in use by another program")));
        }
    }
    const QByteArray file = QFile::encodeName(path_);
    int rc = sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // Waits up to 5000 ms for another connection's lock before reporting busy.
        sqlite3_busy_timeout(db_, 5000);
        rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        // CREATE IF NOT EXISTS makes this a no-op on an existing catalog and builds the tables on
        // a new or empty file.
        rc = sqlite3_exec(db_, Schema, nullptr, nullptr, nullptr);
        // A file with other tables of the same names is no catalog.
        if (rc == SQLITE_ERROR)
            rc = SQLITE_CORRUPT;
    }
    if (rc == SQLITE_OK) {
        // A file that holds other tables of the same names is no catalog either.
        Statement probe(db_, QStringLiteral("SELECT id, file, address, title, saved, size, sha256, text FROM pages "
                                            "LIMIT 0"));
        // Preparing with LIMIT 0 checks that every column exists without reading any row.
        rc = probe.prepared();
        if (rc == SQLITE_OK) {
            Statement fts(db_, QStringLiteral("SELECT rowid FROM pages_text WHERE pages_text MATCH 'a' LIMIT 0"));
            // Stepping a MATCH query runs the FTS5 module itself, so a broken index shows up here.
            // SQLITE_DONE, meaning no row, is the sound result.
            rc = fts.prepared() == SQLITE_OK ? fts.step() : fts.prepared();
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
            else if (rc != SQLITE_OK && !isDamage(rc))
                rc = SQLITE_CORRUPT;
        } else if (!isDamage(rc)) {
            rc = SQLITE_CORRUPT;
        }
    }
    if (rc == SQLITE_OK)
        return;
    // An error that is not damage, such as a permissions or I/O failure, leaves the file in place
    // and throws, so a readable catalog is never discarded for a passing error.
    if (!isDamage(rc)) {
        const QString detail = sqlite::message(db_, rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw CorvaneError(catalogText(QStringLiteral("open"), path_, detail));
    }
    const QString reason = sqlite::message(db_, rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // The message is read before the handle is closed, because closing discards it.
    const QString replaced = replaceDamagedLocked(reason);
    if (note)
        *note = replaced;
}

QString SqliteCatalog::replaceDamagedLocked(const QString& reason)
{
    // The handle is closed before the file is renamed, so the reopen below starts from a fresh
    // file.
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    QString aside;
    if (!setAside(path_, &aside))
        throw CorvaneError(catalogText(QStringLiteral("replace"), path_,
                                       QStringLiteral("it is damaged (%1) and cannot be moved aside").arg(reason)));
    // This reopen creates the empty catalog in the freed path. The note comes from this call, not
    // from the nested open.
    openLocked(nullptr);
    return QStringLiteral("The page catalog %1 was damaged (%2); it was kept as %3 and is built anew")
        .arg(path_, reason, aside);
}

QString SqliteCatalog::check()
{
    std::lock_guard lock(mutex_);
    QString note;
    openLocked(&note);
    // If the open just replaced a damaged file, the new empty catalog needs no check, so the note
    // is returned as it is.
    if (!note.isEmpty())
        return note;
    // quick_check returns one row, "ok", for a sound file; otherwise the rows describe problems,
    // and only the first is kept as the reason.
    Statement check(db_, QStringLiteral("PRAGMA quick_check"));
    int rc = check.prepared();
    QString problem;
    if (rc == SQLITE_OK) {
        rc = check.step();
        if (rc == SQLITE_ROW) {
            const QString result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
            if (result != QStringLiteral("ok"))
                problem = result;
        } else if (isDamage(rc)) {
            problem = sqlite::message(db_, rc);
        } else if (rc != SQLITE_DONE) {
            // Failures that are not damage, such as busy or I/O errors, throw and leave the file
            // untouched. Only damage leads to replacement.
            fail(QStringLiteral("check"), rc);
        }
    } else if (isDamage(rc)) {
        problem = sqlite::message(db_, rc);
    } else {
        fail(QStringLiteral("check"), rc);
    }
    if (problem.isEmpty())
        return {};
    return replaceDamagedLocked(problem);
}

void SqliteCatalog::deleteLocked(long long id)
{
    // An index over another table's content forgets a row only when told its
    // old values.
    Statement remove(db_, QStringLiteral("INSERT INTO pages_text(pages_text, rowid, title, address, text) "
                                         "SELECT 'delete', id, title, address, text FROM pages WHERE id = ?"));
    // The order of the two statements matters: the 'delete' command reads the old values from
    // pages, so deleting the row first would leave stale index entries for that id.
    if (remove.prepared() != SQLITE_OK)
        fail(QStringLiteral("update"), remove.prepared());
    int rc = remove.stepWith(id);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("update"), rc);
    Statement row(db_, QStringLiteral("DELETE FROM pages WHERE id = ?"));
    if (row.prepared() != SQLITE_OK)
        fail(QStringLiteral("update"), row.prepared());
    rc = row.stepWith(id);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("update"), rc);
}

// One update of the catalog is one transaction: all of it lands or none.
void SqliteCatalog::updateLocked(const std::function<void()>& work)
{
    // IMMEDIATE takes the write lock at the start, so contention shows up here, under the busy
    // timeout, and not halfway through the work.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("update"), rc);
    try {
        work();
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // A failed COMMIT is rolled back so that the connection does not stay inside an open
        // transaction.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(QStringLiteral("update"), rc);
    }
}

void SqliteCatalog::store(const std::vector<PageRecord>& records, bool keepExisting)
{
    std::lock_guard lock(mutex_);
    openLocked(nullptr);
    updateLocked([&] {
        int rc = SQLITE_OK;
        // file is UNIQUE COLLATE NOCASE, so this lookup finds "Page.html" when "page.html" is
        // given. Without the delete below, the insert would violate the unique constraint.
        Statement existing(db_, QStringLiteral("SELECT id FROM pages WHERE file = ?"));
        Statement insert(db_, QStringLiteral("INSERT INTO pages(file, address, title, saved, size, sha256, text) "
                                             "VALUES(?, ?, ?, ?, ?, ?, ?)"));
        Statement index(db_, QStringLiteral("INSERT INTO pages_text(rowid, title, address, text) VALUES(?, ?, ?, ?)"));
        // The statements are prepared once and reset and rebound for each record. A failed prepare
        // aborts the transaction before any row changes.
        for (Statement* s : {&existing, &insert, &index}) {
            if (s->prepared() != SQLITE_OK)
                fail(QStringLiteral("update"), s->prepared());
        }
        for (const PageRecord& r : records) {
            sqlite3_reset(existing.get());
            existing.bind(1, r.fileName);
            rc = existing.step();
            if (rc == SQLITE_ROW) {
                const long long id = sqlite3_column_int64(existing.get(), 0);
                // The reset ends the read before deleteLocked changes the same table.
                sqlite3_reset(existing.get());
                if (keepExisting)
                    continue;
                // Replacing means deleting and inserting, so the page gets a new id and its index
                // entry is made again from the new values.
                deleteLocked(id);
            } else if (rc != SQLITE_DONE) {
                fail(QStringLiteral("update"), rc);
            }

            // The UTF-8 text is converted once and bound to both the row and its index entry, so
            // the two hold the same bytes.
            const QByteArray title = r.title.toUtf8();
            const QByteArray address = r.address.toUtf8();
            const QByteArray text = r.text.toUtf8();
            sqlite3_reset(insert.get());
            insert.bindAll({r.fileName, address, title, r.saved.toMSecsSinceEpoch(), r.sourceSize});
            // The hash is bound as a blob in slot 6, apart from bindAll, which fills slots 1 to 5.
            sqlite3_bind_blob(insert.get(), 6, r.sha256.constData(), int(r.sha256.size()), SQLITE_TRANSIENT);
            insert.bind(7, text);
            rc = insert.step();
            if (rc != SQLITE_DONE)
                fail(QStringLiteral("update"), rc);
            sqlite3_reset(index.get());
            // The index row takes the id just inserted, which keeps the index rowid equal to
            // pages.id, as content_rowid requires.
            index.bindAll({sqlite3_last_insert_rowid(db_), title, address, text});
            rc = index.step();
            if (rc != SQLITE_DONE)
                fail(QStringLiteral("update"), rc);
        }
    });
}

std::optional<PageRecord> SqliteCatalog::readRecord(const QString& where, const QVariantList& args, bool withText)
{
    const QString columns = withText ? RecordColumns + QStringLiteral(", text") : RecordColumns;
    // where is pasted into the SQL text. The values come in through args, bound in order to the
    // "?" marks. Only the first row is returned.
    Statement stmt(db_, QStringLiteral("SELECT %1 FROM pages %2").arg(columns, where));
    if (stmt.prepared() != SQLITE_OK)
        fail(QStringLiteral("read"), stmt.prepared());
    stmt.bindAll(args);
    const int rc = stmt.step();
    if (rc == SQLITE_ROW)
        return recordFrom(stmt.get(), withText);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("read"), rc);
    return std::nullopt;
}

std::optional<PageRecord> SqliteCatalog::record(const QString& fileName)
{
    std::lock_guard lock(mutex_);
    openLocked(nullptr);
    return readRecord(QStringLiteral("WHERE file = ?"), {fileName}, false);
}

std::optional<PageRecord> SqliteCatalog::pageText(const QString& fileName)
{
    std::lock_guard lock(mutex_);
    openLocked(nullptr);
    return readRecord(QStringLiteral("WHERE file = ?"), {fileName}, true);
}

std::optional<PageRecord> SqliteCatalog::previousPage(const QString& fileName)
{
    std::lock_guard lock(mutex_);
    openLocked(nullptr);
    // The page's own id, address and saved time set the bounds for finding the earlier page.
    Statement self(db_, QStringLiteral("SELECT id, address, saved FROM pages WHERE file = ?"));
    if (self.prepared() != SQLITE_OK)
        fail(QStringLiteral("read"), self.prepared());
    self.bind(1, fileName);
    const int rc = self.step();
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        fail(QStringLiteral("read"), rc);
    const qint64 id = sqlite3_column_int64(self.get(), 0);
    const QByteArray address(reinterpret_cast<const char*>(sqlite3_column_text(self.get(), 1)),
                             sqlite3_column_bytes(self.get(), 1));
    const qint64 saved = sqlite3_column_int64(self.get(), 2);
    // Without an address there is nothing to match on, so pages whose address is not known never
    // have a previous page.
    if (address.isEmpty())
        return std::nullopt;
    // Example: pages of one address saved (100, id 3), (100, id 5) and (90, id 7); for id 5 the
    // condition keeps ids 3 and 7, and the order puts id 3 first.
    return readRecord(QStringLiteral("WHERE address = ? AND (saved < ? OR (saved = ? AND id < ?)) "
                                     "ORDER BY saved DESC, id DESC LIMIT 1"),
                      {address, saved, saved, id}, true);
}

QStringList SqliteCatalog::search(const QString& typed)
{
    // The query is built before taking the lock; a text with nothing to look for returns without
    // opening the catalog.
    const QString query = CatalogQuery(typed);
    if (query.isEmpty())
        return {};
    std::lock_guard lock(mutex_);
    openLocked(nullptr);
    // Results are sorted by time saved, oldest first.
    Statement stmt(db_, QStringLiteral("SELECT file FROM pages WHERE id IN "
                                       "(SELECT rowid FROM pages_text WHERE pages_text MATCH ?) ORDER BY saved"));
    if (stmt.prepared() != SQLITE_OK)
        fail(QStringLiteral("search"), stmt.prepared());
    stmt.bind(1, query);
    QStringList names;
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("search"), rc);
    return names;
}

QStringList SqliteCatalog::fileNames()
{
    std::lock_guard lock(mutex_);
    openLocked(nullptr);
    Statement stmt(db_, QStringLiteral("SELECT file FROM pages"));
    if (stmt.prepared() != SQLITE_OK)
        fail(QStringLiteral("read"), stmt.prepared());
    QStringList names;
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("read"), rc);
    return names;
}

void SqliteCatalog::forget(const QStringList& fileNames)
{
    // An empty list returns without opening the file or starting a transaction.
    if (fileNames.isEmpty())
        return;
    std::lock_guard lock(mutex_);
    openLocked(nullptr);
    updateLocked([&] {
        int rc = SQLITE_OK;
        Statement existing(db_, QStringLiteral("SELECT id FROM pages WHERE file = ?"));
        if (existing.prepared() != SQLITE_OK)
            fail(QStringLiteral("update"), existing.prepared());
        // Names that have no record are skipped. All removals share one transaction.
        for (const QString& name : fileNames) {
            sqlite3_reset(existing.get());
            existing.bind(1, name);
            rc = existing.step();
            if (rc == SQLITE_ROW) {
                const long long id = sqlite3_column_int64(existing.get(), 0);
                sqlite3_reset(existing.get());
                deleteLocked(id);
            } else if (rc != SQLITE_DONE) {
                fail(QStringLiteral("update"), rc);
            }
        }
    });
}

std::optional<RebuildReport> RepairCatalog(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    // The same lock file the program uses, so both processes agree on who holds the catalog.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw CorvaneError(catalogText(QStringLiteral("repair"), path, QString::fromLocal8Bit(strerror(errno))));
    // The exclusive lock, taken without waiting, fails while any program holds the shared one, and
    // in turn stops the program from opening the catalog until this returns.
    if (!lockFile(fd, LOCK_EX)) {
        ::close(fd);
        throw CorvaneError(catalogText(QStringLiteral("repair"), path, QStringLiteral("it is in use by another program")));
    }
    // Closing the descriptor on every exit, including each throw below, releases the exclusive
    // lock.
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{fd};

    // The same checks as the program's: a file that is no catalog, or fails
    // SQLite's check, is set aside. The lock above is held on its own
    // descriptor, so the check opens the file directly rather than through a
    // SqliteCatalog, whose shared lock would conflict with it.
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // Without SQLITE_OPEN_CREATE; the file was checked to exist above.
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QString problem;
    if (rc == SQLITE_OK) {
        Statement check(db, QStringLiteral("PRAGMA quick_check"));
        // A failed prepare is treated like a failed step: the file is set aside with that message.
        rc = check.prepared() == SQLITE_OK ? check.step() : check.prepared();
        if (rc == SQLITE_ROW) {
            const QString result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
            if (result != QStringLiteral("ok"))
                problem = result;
        } else if (rc != SQLITE_DONE) {
            problem = sqlite::message(db, rc);
        }
    } else {
        problem = sqlite::message(db, rc);
    }
    if (problem.isEmpty()) {
        // Preparing over every column catches a database that is sound but is not a catalog.
        Statement probe(db, QStringLiteral("SELECT id, file, address, title, saved, size, sha256, text FROM pages LIMIT 0"));
        if (probe.prepared() != SQLITE_OK)
            problem = sqlite::message(db, probe.prepared());
    }
    if (problem.isEmpty()) {
        // The index is checked against the records and, when they disagree,
        // made again from them.
        rc = sqlite3_exec(db, "INSERT INTO pages_text(pages_text, rank) VALUES('integrity-check', 1)", nullptr,
                          nullptr, nullptr);
        if (rc != SQLITE_OK) {
            rc = sqlite3_exec(db, "INSERT INTO pages_text(pages_text) VALUES('rebuild')", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                problem = sqlite::message(db, rc);
        }
    }
    if (problem.isEmpty()) {
        // optimize merges the index's segments and VACUUM rewrites the file compactly. Both run
        // only on a file that passed the checks above.
        rc = sqlite3_exec(db, "INSERT INTO pages_text(pages_text) VALUES('optimize'); VACUUM", nullptr, nullptr,
                          nullptr);
        // An error that is not damage throws and leaves the file in place; damage found here still
        // leads to setting it aside.
        if (rc != SQLITE_OK && !isDamage(rc)) {
            const QString detail = sqlite::message(db, rc);
            sqlite3_close_v2(db);
            throw CorvaneError(catalogText(QStringLiteral("repair"), path, detail));
        }
        if (rc != SQLITE_OK)
            problem = sqlite::message(db, rc);
    }
    // The handle is closed before any rename, and also when the open failed, since sqlite3_open_v2
    // may still return a handle.
    sqlite3_close_v2(db);
    if (problem.isEmpty())
        return std::nullopt;
    RebuildReport report;
    // Only the catalog file and its journals move; the lock file stays, and the exclusive lock is
    // held until the function returns.
    if (!setAside(path, &report.backupPath))
        throw CorvaneError(catalogText(QStringLiteral("repair"), path,
                                       QStringLiteral("it is damaged (%1) and cannot be moved aside").arg(problem)));
    return report;
}

} // namespace corvane
