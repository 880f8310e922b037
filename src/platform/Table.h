#pragma once

#include "platform/TableDef.h"
#include "platform/TableRepair.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct TableFile;

// A cursor on one table file of the repository. Each window keeps cursors of
// its own; every cursor re-reads the file, so it sees what other cursors
// posted. Every failure throws a CorvaneError naming the table file.
//
// Within one process all cursors on a file share one database connection and
// one lock descriptor (flock on "<file>.lock"): another program holding the
// table shared makes exclusive use fail at once, while this program's own
// cursors never block each other.
class Table {
public:
    explicit Table(const TableDef& def);
    Table(const TableDef& def, const QString& fileName);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const TableDef& definition() const { return def_; }
    QString fileName() const { return fileName_; }

    // The folder in which the file is opened; empty means the current directory.
    void setFolder(const QString& folder);
    QString folder() const { return folder_; }
    // The file's full path as it resolves now (case-insensitively), or the
    // path it would take when created.
    QString filePath() const;

    void open();   // opening an open table does nothing; the first row becomes current
    void close();  // closing a closed table does nothing
    bool isOpen() const { return file_ != nullptr; }

    void first();
    void next();
    bool eof() const;
    long long recordCount();

    // Finds the first row whose first field of the active index equals key.
    bool findKey(const QVariant& key);
    bool findKey(const std::string& key) { return findKey(QVariant(QByteArray::fromStdString(key))); }

    void insert();
    void edit();
    void setField(const QString& name, const QVariant& value);
    void setField(const QString& name, const std::string& value)
    {
        setField(name, QVariant(QByteArray::fromStdString(value)));
    }
    void setField(const QString& name, const char* value) { setField(name, std::string(value)); }
    void post();
    void cancel();

    QVariant fieldValue(const QString& name);
    std::string fieldString(const QString& name);
    long long fieldInt(const QString& name);
    // The values of these fields for every row, in the order of the active
    // index, read in one query: a walk row by row costs two queries a row,
    // seconds for a long history. The current row stays where it was.
    std::vector<QVariantList> readAll(const QStringList& fieldNames);

    void deleteRecord(); // the next row becomes current

    void setActiveIndex(const QString& indexName); // empty: the primary index
    QString activeIndex() const { return index_; }
    void setExclusive(bool exclusive);
    bool exclusive() const { return exclusive_; }

    void empty();   // removes every row, with exclusive access
    // Checks and compacts the closed table, with exclusive access. A damaged
    // file is rebuilt (see RebuildIfDamaged) and what that did is returned;
    // nothing is returned for a sound file.
    std::optional<RebuildReport> repair();

    // The steps between startTransaction and commit reach the disk as one
    // write, or not at all after rollback. A transaction covers every cursor
    // of this program on the file, and transactions nest.
    void startTransaction();
    void commit();
    void rollback() noexcept; // never throws, so that it can run while an error is on its way

    // Creates an empty table file in folder under the definition's file name.
    static void create(const QString& folder, const TableDef& def);
    // Finishes what a program killed while it wrote the table file at path
    // (any of Corvane's table files) left beside it: a journal that holds a
    // cut write rolls the file back to its last whole state, and a journal
    // from a write that never reached the file, which SQLite passes over and
    // keeps until the next write, is removed; a write-ahead log is merged
    // into the file and removed with its index. Does nothing while another
    // program holds the table alone or writes it, nor when the file cannot be
    // read; never fails.
    static void finishCutWrite(const QString& path);
    // Gives the table file at path a write-ahead log instead of a rollback
    // journal, once, when no program has it open: a commit then waits for the
    // disk once, for the log, instead of four times and a journal deletion.
    // Neither a killed program nor a power cut loses a committed row. The log
    // is merged and removed when the last
    // connection closes, and the next opening takes in one that a killed
    // program left. Only the main program switches its tables, at its start;
    // false when the file was not switched (it keeps its rollback journal and
    // works as before).
    static bool useWriteAheadLog(const QString& path);
    // The path of the file named fileName in folder, matched without regard to
    // case: an exact match first, else the first of the other spellings in
    // byte order, so that every program finds the same file. Empty when there
    // is none.
    static QString resolve(const QString& folder, const QString& fileName);

private:
    enum class State { Browse, Insert, Edit };

    QString folderOrCurrent() const;
    QString lookupName() const;
    const IndexDef& index() const;
    QString orderBy() const;
    void requireOpen() const;
    void requireClosed(const char* what) const;
    bool moveTo(const QString& where, const QVariantList& args);
    void loadPosition(void* stmt);
    QVariant typedValue(const FieldDef& field, const QVariant& stored) const;
    [[noreturn]] void fail(const QString& what, int rc) const;

    TableDef def_;
    QString fileName_;
    QString folder_;
    QString index_;
    bool exclusive_ = false;
    std::shared_ptr<TableFile> file_;

    bool eof_ = true;
    long long rowid_ = 0;
    QVariantList key_;

    State state_ = State::Browse;
    std::map<QString, QVariant> buffer_;
};

} // namespace corvane
