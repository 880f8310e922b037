#include "frame/Tables.h"
#include "platform/Table.h"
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

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

QString integrityOf(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    QString result = QStringLiteral("cannot be read");
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

std::vector<std::string> contentsOf(const QString& folder)
{
    Table table(tables::followClips());
    table.setFolder(folder);
    table.open();
    std::vector<std::string> contents;
    for (table.first(); !table.eof(); table.next())
        contents.push_back(table.fieldString(QStringLiteral("contents")));
    table.close();
    return contents;
}

// A program killed while it wrote FollowClips.DAT leaves the table and its
// journal in a folder of their own: the start there must leave the table as
// it was before that write, and no journal.
TEST(CreateMissing, TakesBackAWriteAKilledProgramCutShortAndLeavesNoJournal)
{
    TempRepository repo;
    repo.createTables();
    {
        Table table(tables::followClips());
        table.open();
        for (int row = 0; row < 200; ++row) {
            table.insert();
            table.setField(QStringLiteral("url"), "http://example.org/" + std::to_string(row));
            table.setField(QStringLiteral("contents"), std::string(2000, static_cast<char>('a' + row % 26)));
            table.post();
        }
        table.close();
    }
    const std::vector<std::string> before = contentsOf(repo.repository());
    const QString table = repo.file(QStringLiteral("FollowClips.DAT"));

    struct Case {
        const char* name;
        // Leaves the table file and its journal in folder.
        std::function<void(const QString& folder)> leave;
    };
    const Case cases[] = {
        {"a write killed before it reached the table: the journal's header was never completed",
         [&](const QString& folder) {
             QFile::copy(table, folder + QStringLiteral("/FollowClips.DAT"));
             writeFile(folder + QStringLiteral("/FollowClips.DAT-journal"),
                       QByteArray(512, '\0') + QByteArray(4096, 'j'));
         }},
        {"a write killed half-way through the table: the journal holds the old pages",
         [&](const QString& folder) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(table).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                       SQLITE_OK);
             // A cache too small for the write makes SQLite write changed
             // pages into the table before the end, as a large write does.
             exec(db, "PRAGMA cache_size = 2");
             exec(db, "BEGIN");
             exec(db, "UPDATE FollowClips SET contents = hex(randomblob(1500))");
             QFile::copy(table, folder + QStringLiteral("/FollowClips.DAT"));
             QFile::copy(table + QStringLiteral("-journal"), folder + QStringLiteral("/FollowClips.DAT-journal"));
             exec(db, "ROLLBACK");
             sqlite3_close(db);
             ASSERT_NE(integrityOf(folder + QStringLiteral("/FollowClips.DAT")), QStringLiteral("ok"))
                 << "the table must be caught half-written";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = repo.file(QStringLiteral("cut"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        c.leave(folder);
        ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/FollowClips.DAT-journal")));

        tables::createMissing(folder);

        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/FollowClips.DAT-journal")));
        EXPECT_EQ(integrityOf(folder + QStringLiteral("/FollowClips.DAT")), QStringLiteral("ok"));
        EXPECT_EQ(contentsOf(folder), before);
    }
}

} // namespace
