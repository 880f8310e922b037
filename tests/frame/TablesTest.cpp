#include "frame/Tables.h"
#include "support/TempRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

class Db {
public:
    explicit Db(const QString& path)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK);
    }
    ~Db() { sqlite3_close(db_); }

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
        sqlite3_free(error);
    }
    std::string text(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        std::string result = "(cannot be read)";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

// A program killed while it wrote a table leaves the table and its journal;
// the start must leave the table as it was before that write, and no journal,
// for the four tables and Corvane's own alike.
TEST(FinishCutWrites, TakesBackWhatAKilledProgramCutShortAndLeavesNoJournal)
{
    struct Table {
        const char* file;
        const char* rows;     // 200 rows of 2,000 bytes (the table made first where it is new)
        const char* contents; // the table that holds the field contents
    };
    const Table tables[] = {
        {"FollowClips.DAT",
         "INSERT INTO FollowClips(url, contents) SELECT 'http://example.org/' || i, printf('%.*c', 2000, char(97 + i % 26)) "
         "FROM n",
         "FollowClips"},
        {"PageCatalog.DAT",
         "CREATE TABLE pages(id INTEGER PRIMARY KEY, contents TEXT); "
         "INSERT INTO pages(contents) SELECT printf('%.*c', 2000, char(97 + i % 26)) FROM n",
         "pages"},
    };
    struct Journal {
        const char* name;
        std::function<void(const QString& table, const QString& copy, const char* sqlTable)> leave;
    };
    const Journal journals[] = {
        {"a write killed before it reached the table: the journal's header was never completed",
         [](const QString& table, const QString& copy, const char*) {
             QFile::copy(table, copy);
             writeFile(copy + QStringLiteral("-journal"), QByteArray(512, '\0') + QByteArray(4096, 'j'));
         }},
        {"a write killed half-way through the table: the journal holds the old pages",
         [](const QString& table, const QString& copy, const char* sqlTable) {
             Db db(table);
             // A cache too small for the write makes SQLite write changed
             // pages into the table before the end, as a large write does.
             db.exec("PRAGMA cache_size = 2");
             db.exec("BEGIN");
             db.exec(std::string("UPDATE ") + sqlTable + " SET contents = hex(randomblob(1500))");
             QFile::copy(table, copy);
             QFile::copy(table + QStringLiteral("-journal"), copy + QStringLiteral("-journal"));
             db.exec("ROLLBACK");
             // Without its journal the copy is a table half written.
             const QString alone = copy + QStringLiteral(".alone");
             ASSERT_TRUE(QFile::copy(copy, alone));
             EXPECT_NE(Db(alone).text("PRAGMA integrity_check"), "ok") << "the table must be caught half-written";
             QFile::remove(alone);
         }},
    };
    for (const Table& t : tables) {
        for (const Journal& j : journals) {
            SCOPED_TRACE(std::string(t.file) + ": " + j.name);
            TempRepository repo;
            repo.createTables();
            const QString table = repo.file(QString::fromLatin1(t.file));
            std::string before;
            {
                Db db(table);
                // The journal a write leaves beside a table that keeps one.
                db.exec("PRAGMA journal_mode=DELETE");
                const std::string rows = t.rows;
                const std::size_t create = rows.find("; ");
                if (create != std::string::npos)
                    db.exec(rows.substr(0, create));
                db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                        + rows.substr(create == std::string::npos ? 0 : create + 2));
                before = db.text(std::string("SELECT group_concat(contents) FROM ") + t.contents);
            }
            const QString folder = repo.file(QStringLiteral("killed"));
            QDir().mkpath(folder);
            const QString copy = folder + QLatin1Char('/') + QString::fromLatin1(t.file);
            j.leave(table, copy, t.contents);
            ASSERT_TRUE(QFileInfo::exists(copy + QStringLiteral("-journal")));

            tables::finishCutWrites(folder);

            EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-journal")));
            Db after(copy);
            EXPECT_EQ(after.text("PRAGMA integrity_check"), "ok");
            EXPECT_EQ(after.text(std::string("SELECT group_concat(contents) FROM ") + t.contents), before);
        }
    }
}

} // namespace
