#include "platform/Catalog.h"
#include "platform/Guard.h"
#include "repair/CorvaneRepairsU.h"
#include "support/FakeDialogs.h"
#include "support/TempRepository.h"
#include "frame/LabelButton.h"

#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace corvane;
using corvane::test::FakeDialogs;
using corvane::test::readFile;
using corvane::test::TempRepository;
using corvane::test::writeFile;

namespace {

// The four tables in the order the tool repairs them.
const QStringList Files{QStringLiteral("Clips.DAT"), QStringLiteral("FollowClips.DAT"),
                        QStringLiteral("SnapShots.DAT"), QStringLiteral("URL.DAT")};

long long scalar(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

void exec(const QString& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class RepairToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setErrorReporter([this](const QString& text) { dialogs.showError(text); });
        newRepository(true);
    }

    void TearDown() override
    {
        for (auto& p : holders) {
            p->kill();
            p->waitForFinished();
        }
        form.reset();
        setErrorReporter({});
    }

    // A repository whose tables hold rows with deleted rows between them, so
    // that a repaired (compacted) table is told from an untouched one.
    void newRepository(bool withTables)
    {
        form.reset();
        repo.reset(); // it restores the current directory it found
        repo = std::make_unique<TempRepository>();
        if (withTables) {
            repo->createTables();
            const std::string rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) ";
            exec(path(0), rows + "INSERT INTO Clips(url, id, clipfile) SELECT 'https://a.example/' || i, i, 'f' || i FROM n");
            exec(path(1), rows + "INSERT INTO FollowClips(url, contents) SELECT 'https://a.example/' || i, printf('%.500c', 'x') FROM n");
            exec(path(2), rows + "INSERT INTO SnapShots(SnapShot) SELECT 'page[' || i || '].htm *09:00:00,01/02/2026' FROM n");
            exec(path(3), rows + "INSERT INTO URL(url) SELECT 'https://a.example/' || i FROM n");
            exec(path(0), "DELETE FROM Clips WHERE id BETWEEN 100 AND 400");
            exec(path(1), "DELETE FROM FollowClips WHERE rowid BETWEEN 100 AND 400");
            exec(path(2), "DELETE FROM SnapShots WHERE Instance BETWEEN 100 AND 400");
            exec(path(3), "DELETE FROM URL WHERE rowid BETWEEN 100 AND 400");
            for (int i = 0; i < Files.size(); ++i)
                EXPECT_GT(freePages(i), 0) << Files[i].toStdString();
        }
        form = std::make_unique<TForm1>(dialogs);
        form->show();
    }

    QString path(int table) const { return repo->file(Files[table]); }
    long long freePages(int table) const { return scalar(path(table), "PRAGMA freelist_count"); }

    // Every file of the repository folder with its bytes.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(repo->repository()).entryList(QDir::Files | QDir::Hidden))
            files[name] = readFile(repo->file(name));
        return files;
    }

    bool holdLock(const QString& file)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
            return false;
        auto* p = new QProcess;
        p->start(QStringLiteral("flock"), {QStringLiteral("--close"), QStringLiteral("-s"),
                                           repo->file(file) + QStringLiteral(".lock"), QStringLiteral("-c"),
                                           QStringLiteral("echo held; exec sleep 30")});
        p->waitForReadyRead(10000);
        holders.emplace_back(p);
        return true;
    }

    FakeDialogs dialogs;
    std::unique_ptr<TempRepository> repo;
    std::unique_ptr<TForm1> form;
    std::vector<std::unique_ptr<QProcess>> holders;
};

TEST_F(RepairToolTest, RepairsCompactsEveryTableKeepsItsRowsAndEnds)
{
    QTest::mouseClick(form->RzLabel3, Qt::LeftButton);

    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("Corvane tables repaired and optimized")});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('|')).toStdString();
    for (int i = 0; i < Files.size(); ++i) {
        SCOPED_TRACE(Files[i].toStdString());
        EXPECT_EQ(freePages(i), 0);
        EXPECT_EQ(scalar(path(i), "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'"), 1);
        EXPECT_FALSE(QFile::exists(path(i) + QStringLiteral(".damaged")));
    }
    EXPECT_EQ(scalar(path(3), "SELECT count(*) FROM URL"), 299);
    EXPECT_EQ(scalar(path(2), "SELECT max(Instance) FROM SnapShots"), 600) << "the history keeps its order";
    EXPECT_FALSE(form->isVisible()) << "the tool ends after its message";
}

TEST_F(RepairToolTest, DamagedTableAmongSoundOnesIsRebuiltAndTheToolEnds)
{
    // A page of garbage in the middle of the addresses.
    QByteArray bytes = readFile(path(3));
    const qsizetype middle = (bytes.size() / 4096 / 2) * 4096;
    for (int i = 0; i < 4096; ++i)
        bytes[middle + i] = char(i * 7 + 3);
    writeFile(path(3), bytes);

    form->btnRepairClick(form->RzLabel3);

    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("Corvane tables repaired and optimized")});
    EXPECT_EQ(readFile(path(3) + QStringLiteral(".damaged")), bytes);
    const long long kept = scalar(path(3), "SELECT count(*) FROM URL");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 299) << "the rows of the garbage page are gone";
    EXPECT_FALSE(form->isVisible());
}

TEST_F(RepairToolTest, FolderWithoutTablesShowsTheErrorForClipsAndCreatesNothing)
{
    newRepository(false);

    QTest::mouseClick(form->RzLabel3, Qt::LeftButton);

    EXPECT_EQ(dialogs.takeErrors(),
              QStringList{QStringLiteral("Cannot open table %1: the file does not exist").arg(repo->file(QStringLiteral("clips.dat")))});
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(QDir(repo->repository()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(form->isVisible()) << "the user can try again or cancel";
}

// Another program holds one table: the tables before it are repaired, its
// error is shown, the ones after it are not touched, and no closing message.
TEST_F(RepairToolTest, TableHeldByAnotherProgramStopsTheRepairsThere)
{
    for (int held = 0; held < Files.size(); ++held) {
        SCOPED_TRACE(Files[held].toStdString());
        newRepository(true);
        if (!holdLock(Files[held]))
            GTEST_SKIP() << "flock(1) is not installed";
        const QMap<QString, QByteArray> before = snapshot();

        form->btnRepair->click();

        EXPECT_EQ(dialogs.takeErrors(),
                  QStringList{QStringLiteral("Cannot use table %1 exclusively: it is open in another program").arg(path(held))});
        EXPECT_TRUE(dialogs.takeMessages().isEmpty());
        for (int i = 0; i < Files.size(); ++i) {
            if (i < held)
                EXPECT_EQ(freePages(i), 0) << Files[i].toStdString() << " was repaired";
            else
                EXPECT_EQ(readFile(path(i)), before[Files[i]]) << Files[i].toStdString() << " was not touched";
        }
        EXPECT_TRUE(form->isVisible());
    }
}

// The page catalog is the program's own table: after the four, a damaged one
// is set aside (the program builds it anew), a sound one is checked and kept,
// and one the program holds is told about without keeping the tool open.
TEST_F(RepairToolTest, ThePageCatalogIsRepairedAfterTheFourAndNeverStopsTheTool)
{
    const auto catalogPath = [this] { return repo->file(SqliteCatalog::FileName); };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> check;
        bool told; // a message before the closing one
    };
    const Case cases[] = {
        {"Damaged", [&] { writeFile(catalogPath(), QByteArray(8192, '\x5a')); },
         [&] {
             EXPECT_FALSE(QFile::exists(catalogPath()));
             EXPECT_EQ(readFile(catalogPath() + QStringLiteral(".damaged")), QByteArray(8192, '\x5a'));
         },
         true},
        {"Sound",
         [&] {
             SqliteCatalog catalog(repo->repository());
             catalog.store({MakePageRecord(QStringLiteral("a[1].htm"), QString(), QDateTime::currentDateTime(),
                                           "<p>kept words</p>")});
         },
         [&] { EXPECT_EQ(SqliteCatalog(repo->repository()).search(QStringLiteral("kept")).size(), 1); }, false},
        {"HeldByTheProgram",
         [&] {
             SqliteCatalog(repo->repository()).open();
             ASSERT_TRUE(holdLock(SqliteCatalog::FileName));
         },
         [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newRepository(true);
        c.prepare();

        form->btnRepairClick(form->RzLabel3);

        const QStringList messages = dialogs.takeMessages();
        ASSERT_EQ(messages.size(), c.told ? 2 : 1) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.last(), QStringLiteral("Corvane tables repaired and optimized"));
        EXPECT_TRUE(dialogs.takeErrors().isEmpty());
        for (int i = 0; i < Files.size(); ++i)
            EXPECT_EQ(freePages(i), 0) << Files[i].toStdString() << " was repaired";
        c.check();
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(RepairToolTest, CancelLeavesEveryFileAsItWas)
{
    const QMap<QString, QByteArray> before = snapshot();

    QTest::mouseClick(form->RzLabel4, Qt::LeftButton);

    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

} // namespace
