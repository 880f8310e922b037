#pragma once

#include "platform/TableRepair.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace corvane {

// What the catalog knows of one stored page.
struct PageRecord {
    QString fileName;   // the page file's name, without folder
    QString address;    // the address it was fetched from; empty when not known
    QString title;      // the page's <title>
    QDateTime saved;    // when the page file was written
    qint64 sourceSize = 0;
    QByteArray sha256;  // of the source, 32 bytes
    QString text;       // the readable text; filled only where a method says so
};

// A page's record made from its source: title and readable text from the
// HTML parser, size and SHA-256 of the bytes as stored.
PageRecord MakePageRecord(const QString& fileName, const QString& address, const QDateTime& saved,
                          const std::string& source);

// The full-text query for what the user typed into "Find": words, "quoted
// phrases" and word* prefixes, every one of them required. Punctuation inside
// a word splits it as the index splits text ("example.com" is the phrase
// "example com"); an unclosed quote runs to the end. Empty when the text holds
// nothing to look for. The result is always a valid query, whatever was typed.
QString CatalogQuery(const QString& typed);

// The catalog of stored pages: one record per page file (its address, title,
// time saved, size, hash and readable text) with a full-text index over
// title, address and text. Safe to call from any thread: calls run one
// at a time. Every failure throws a CorvaneError that names the catalog file.
class Catalog {
public:
    virtual ~Catalog() = default;

    // Stores the records, each replacing any record of the same page file
    // name (compared without regard to case A to Z); all of them or none.
    // With keepExisting, a page that has a record already keeps it: the
    // background cataloguing never overwrites what a save recorded meanwhile.
    virtual void store(const std::vector<PageRecord>& records, bool keepExisting = false) = 0;

    // The record of a page file, found without regard to case, without its
    // text; nothing when the page is not catalogued.
    virtual std::optional<PageRecord> record(const QString& fileName) = 0;

    // The record of a page file with its readable text; nothing when the page
    // is not catalogued.
    virtual std::optional<PageRecord> pageText(const QString& fileName) = 0;

    // The page of the same address saved last before this one (by time
    // saved; pages saved in the same moment in the order they were
    // catalogued), with its readable text. Nothing when the page is not
    // catalogued, its address is not known, or it is the first of its address.
    virtual std::optional<PageRecord> previousPage(const QString& fileName) = 0;

    // The names of the pages whose title, address or text hold what the user
    // typed (see CatalogQuery), without regard to case and accents; none for a
    // text with nothing to look for.
    virtual QStringList search(const QString& typed) = 0;

    // The names of every catalogued page.
    virtual QStringList fileNames() = 0;

    // Forgets the records of these pages (names compared without regard to case).
    virtual void forget(const QStringList& fileNames) = 0;

    // Reads the whole catalog through the store's own check; a damaged one is
    // set aside and replaced by an empty one. Returns what was done, empty
    // when the catalog is sound. Slow on a large catalog: meant for the
    // background.
    virtual QString check() = 0;
};

// The catalog over SQLite with an FTS5 index, in a table file of its own in
// the repository folder. The program holds the file shared (flock on
// "<file>.lock", as for the other tables) from open() until it is destroyed,
// so that the repair tool cannot work on it under the running program.
class SqliteCatalog : public Catalog {
public:
    static inline const QString FileName = QStringLiteral("PageCatalog.DAT");

    explicit SqliteCatalog(const QString& folder);
    ~SqliteCatalog() override;
    SqliteCatalog(const SqliteCatalog&) = delete;
    SqliteCatalog& operator=(const SqliteCatalog&) = delete;

    QString path() const { return path_; }

    // Opens the file, creating it when missing. A file that is no catalog
    // (not a database, or without the catalog's tables) is set aside as
    // "<name>.damaged" and an empty catalog takes its place; the returned
    // text says so, and is empty otherwise. Opening an open catalog does
    // nothing. Every other method opens the catalog first when needed.
    QString open();

    // SQLite's quick check; a damaged file is set aside and replaced as by open().
    QString check() override;

    void store(const std::vector<PageRecord>& records, bool keepExisting = false) override;
    std::optional<PageRecord> record(const QString& fileName) override;
    std::optional<PageRecord> pageText(const QString& fileName) override;
    std::optional<PageRecord> previousPage(const QString& fileName) override;
    QStringList search(const QString& typed) override;
    QStringList fileNames() override;
    void forget(const QStringList& fileNames) override;

private:
    void openLocked(QString* note);
    void closeLocked();
    QString replaceDamagedLocked(const QString& reason);
    std::optional<PageRecord> readRecord(const QString& where, const QVariantList& args, bool withText);
    void deleteLocked(long long id);
    void updateLocked(const std::function<void()>& work);
    [[noreturn]] void fail(const QString& what, int rc);

    QString folder_;
    QString path_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    std::recursive_mutex mutex_;
};

// The repair tool's work on the catalog file at path, after the four
// described tables: a damaged file is set aside as "<name>.damaged" and the
// report says where (no record is copied: the program makes a new catalog and
// catalogues every stored page again at its next start); a sound one has its
// index checked and rebuilt from its records when needed, then is compacted,
// and nothing is reported. Needs the catalog to itself: throws a CorvaneError
// while the program holds it.
std::optional<RebuildReport> RepairCatalog(const QString& path);

} // namespace corvane
