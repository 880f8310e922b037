/*
 * Runs the repair window TForm1 end to end against a temporary repository of sqlite tables. The
 * fixture fills four tables and deletes rows in each, so a repaired table shows as zero free pages
 * and an untouched one as more. FakeDialogs collects the window's messages and the errors sent
 * through the error reporter, and tests read them with takeMessages and takeErrors. holdLock
 * starts an flock process to hold a table's lock file as another program would. Tests check which
 * tables were repaired and in what order, what was said, and whether the window closed.
 */
#include "platform/Catalog.h"
#include "platform/Guard.h"
#include "repair/CorvaneRepairsU.h"
#include "support/FakeDialogs.h"
#include "support/TableDamage.h"
#include "support/TempRepository.h"
#include "frame/LabelButton.h"
#include "platform/Error.h"

#include <QLabel>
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
using corvane::test::firstPageDamages;
using corvane::test::FirstPageDamage;
using corvane::test::readFile;
using corvane::test::TempRepository;
using corvane::test::writeFile;

namespace {

// The four tables in the order the tool repairs them.
const QStringList Files{QStringLiteral("Clips.DAT"), QStringLiteral("FollowClips.DAT"),
                        QStringLiteral("SnapShots.DAT"), QStringLiteral("URL.DAT")};

// Opens the file read-only and returns the first column of the first row, or -1 when the statement
// cannot be prepared or yields no row.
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

// A failed ASSERT_EQ here returns from this helper only, not from the calling test.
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
        // The reporter sends errors to the fake dialogs, so tests read them with takeErrors
        // alongside the window's own messages.
        setErrorReporter([this](const QString& text) { dialogs.showError(text); });
        newRepository(true);
    }

    void TearDown() override
    {
        // Lock holders are ended first so that no flock process keeps a lock on the files.
        for (auto& p : holders) {
            p->kill();
            p->waitForFinished();
        }
        form.reset();
        // Clears the reporter, because its lambda captures this fixture.
        setErrorReporter({});
    }

    // A repository whose tables hold rows with deleted rows between them, so
    // that a repaired (compacted) table is told from an untouched one.
    void newRepository(bool withTables, std::vector<tables::ExtraTable> extraTables = {})
    {
        // The old window is destroyed before its repository is replaced.
        form.reset();
        repo.reset(); // it restores the current directory it found
        repo = std::make_unique<TempRepository>();
        if (withTables) {
            repo->createTables();
            // The recursive CTE yields i = 1 to 600, one row per value.
            const std::string rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) ";
            exec(path(0), rows + "INSERT INTO Clips(url, id, clipfile) SELECT 'https://a.example/' || i, i, 'f' || i FROM n");
            exec(path(1), rows + "INSERT INTO FollowClips(url, contents) SELECT 'https://a.example/' || i, printf('%.500c', 'x') FROM n");
            exec(path(2), rows + "INSERT INTO SnapShots(SnapShot) SELECT 'page[' || i || '].htm *09:00:00,01/02/2026' FROM n");
            exec(path(3), rows + "INSERT INTO URL(url) SELECT 'https://a.example/' || i FROM n");
            // Deleting 100 to 400 removes 301 of the 600 rows and leaves 299, which is the count
            // the tests expect after a repair. The freed pages make freelist_count positive.
            exec(path(0), "DELETE FROM Clips WHERE id BETWEEN 100 AND 400");
            exec(path(1), "DELETE FROM FollowClips WHERE rowid BETWEEN 100 AND 400");
            exec(path(2), "DELETE FROM SnapShots WHERE Instance BETWEEN 100 AND 400");
            exec(path(3), "DELETE FROM URL WHERE rowid BETWEEN 100 AND 400");
            // This is a precondition for every test that uses freelist_count 0 as the sign of a
            // repaired table.
            for (int i = 0; i < Files.size(); ++i)
                EXPECT_GT(freePages(i), 0) << Files[i].toStdString();
        }
        // The window is made after the tables exist and is given the extra tables that it repairs
        // after the four.
        form = std::make_unique<TForm1>(dialogs, std::move(extraTables));
        form->show();
    }

    // What the tool says of a table it rebuilt.
    QString damageNote(int table, long long rows) const
    {
        // The text must match the tool's note word for word, because tests compare whole message
        // lists.
        return QStringLiteral("Table %1 was damaged. %2 rows came back from it. The damaged file is kept as %3.")
            .arg(Files[table])
            .arg(rows)
            .arg(path(table) + QStringLiteral(".damaged"));
    }

    static std::string joined(const QStringList& texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

    QString path(int table) const { return repo->file(Files[table]); }
    long long freePages(int table) const { return scalar(path(table), "PRAGMA freelist_count"); }

    // Every file of the repository folder with its bytes.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        // QDir::Hidden also lists files whose names begin with a dot, so a hidden file the tool
        // leaves behind would show up in a snapshot.
        for (const QString& name : QDir(repo->repository()).entryList(QDir::Files | QDir::Hidden))
            files[name] = readFile(repo->file(name));
        return files;
    }

    // Returns false when flock(1) is missing, so the caller can skip the test. It takes a shared
    // lock on the table's ".lock" file in a child process that sleeps for 30 s. waitForReadyRead
    // waits up to 10 s for "held", which is printed once the lock is taken.
    bool holdLock(const QString& file)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
            return false;
        auto* p = new QProcess;
        p->start(QStringLiteral("flock"), {QStringLiteral("--close"), QStringLiteral("-s"),
                                           repo->file(file) + QStringLiteral(".lock"), QStringLiteral("-c"),
                                           QStringLiteral("echo held; exec sleep 30")});
        p->waitForReadyRead(10000);
        // The process is kept so that TearDown can kill it and wait for it.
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
    // RzLabel3 is the label acting as the repair button, and a mouse click on it starts the
    // repairs.
    QTest::mouseClick(form->RzLabel3, Qt::LeftButton);

    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("Corvane tables repaired and optimized")});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('|')).toStdString();
    for (int i = 0; i < Files.size(); ++i) {
        SCOPED_TRACE(Files[i].toStdString());
        EXPECT_EQ(freePages(i), 0);
        // Exactly one user table is left per file, so the repair leaves no second table behind.
        EXPECT_EQ(scalar(path(i), "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'"), 1);
        EXPECT_FALSE(QFile::exists(path(i) + QStringLiteral(".damaged")));
    }
    // 600 rows minus the 301 deleted ones gives 299.
    EXPECT_EQ(scalar(path(3), "SELECT count(*) FROM URL"), 299);
    // max(Instance) is still 600 after compaction, so the Instance values were kept and not
    // renumbered.
    EXPECT_EQ(scalar(path(2), "SELECT max(Instance) FROM SnapShots"), 600) << "the history keeps its order";
    EXPECT_FALSE(form->isVisible()) << "the tool ends after its message";
}

TEST_F(RepairToolTest, DamagedTableAmongSoundOnesIsRebuiltAndTheToolEnds)
{
    // A page of garbage in the middle of the addresses.
    QByteArray bytes = readFile(path(3));
    // This assumes 4096-byte pages and picks the page halfway into the file, aligned to a page
    // boundary. For a file of 40 pages, middle is 20 × 4096 = 81920.
    const qsizetype middle = (bytes.size() / 4096 / 2) * 4096;
    // The whole page at that offset is overwritten, and the file keeps its length.
    for (int i = 0; i < 4096; ++i)
        bytes[middle + i] = char(i * 7 + 3);
    writeFile(path(3), bytes);

    // The slot is called directly, with the label as its sender, instead of through a click.
    form->btnRepairClick(form->RzLabel3);

    const long long kept = scalar(path(3), "SELECT count(*) FROM URL");
    EXPECT_GT(kept, 0);
    // Some rows survive on the sound pages, but the rows on the overwritten page are lost.
    EXPECT_LT(kept, 299) << "the rows of the garbage page are gone";
    EXPECT_EQ(joined(dialogs.takeMessages()),
              joined({damageNote(3, kept), QStringLiteral("Corvane tables repaired and optimized")}))
        << "the damage is told before the closing message";
    // The ".damaged" copy holds exactly the bytes written before the repair.
    EXPECT_EQ(readFile(path(3) + QStringLiteral(".damaged")), bytes);
    EXPECT_FALSE(form->isVisible());
}

// However the first page of the history is damaged, its rows come back from
// the table's pages, and the tool says which table, how many rows and where
// the damaged file is before its closing message.
TEST_F(RepairToolTest, HistoryWithADamagedFirstPageComesBackAndIsNamed)
{
    // Each kind of damage gets a fresh repository and window, so one case cannot affect the next.
    for (const FirstPageDamage& kind : firstPageDamages()) {
        SCOPED_TRACE(kind.name);
        newRepository(true);
        damageFirstPage(path(2), kind);

        QTest::mouseClick(form->RzLabel3, Qt::LeftButton);

        // A damaged first page is handled as a note and never as an error.
        EXPECT_EQ(joined(dialogs.takeErrors()), "");
        EXPECT_EQ(joined(dialogs.takeMessages()),
                  joined({damageNote(2, 299), QStringLiteral("Corvane tables repaired and optimized")}));
        // All 299 rows are recovered although the first page was damaged.
        EXPECT_EQ(scalar(path(2), "SELECT count(*) FROM SnapShots"), 299);
        EXPECT_EQ(scalar(path(2), "SELECT max(Instance) FROM SnapShots"), 600) << "the history keeps its order";
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(RepairToolTest, FolderWithoutTablesShowsTheErrorForClipsAndCreatesNothing)
{
    // The folder is left empty, with no tables.
    newRepository(false);

    QTest::mouseClick(form->RzLabel3, Qt::LeftButton);

    // The error names the first table in lower case and tells the user to start the tool in the
    // collection's folder.
    EXPECT_EQ(joined(dialogs.takeErrors()),
              joined({QStringLiteral("Cannot open table clips.dat: there is no such file in the folder %1.\n"
                                     "CorvaneRepairs repairs the tables of the folder in which it is started: start it "
                                     "in the folder of your Corvane collection (the menu entry \"Corvane Repairs\" "
                                     "does that).")
                          .arg(repo->repository())}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Not a single file is created, hidden ones included, so the tool makes no table or lock file
    // of its own.
    EXPECT_TRUE(QDir(repo->repository()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The window stays open after the error.
    EXPECT_TRUE(form->isVisible()) << "the user can try again or cancel";
}

// Another program holds one table: the tables before it are repaired, its
// error is shown, the ones after it are not touched, and no closing message.
TEST_F(RepairToolTest, TableHeldByAnotherProgramStopsTheRepairsThere)
{
    // Each of the four tables is held in turn, each time in a fresh repository.
    for (int held = 0; held < Files.size(); ++held) {
        SCOPED_TRACE(Files[held].toStdString());
        newRepository(true);
        // GTEST_SKIP ends the whole test, not just this round of the loop.
        if (!holdLock(Files[held]))
            GTEST_SKIP() << "flock(1) is not installed";
        // The byte snapshot is taken while the lock is already held, so the lock file is part of
        // it.
        const QMap<QString, QByteArray> before = snapshot();

        // Clicking btnRepair starts the same repair as the label does.
        form->btnRepair->click();

        EXPECT_EQ(dialogs.takeErrors(),
                  QStringList{QStringLiteral("Cannot use table %1 exclusively: it is open in another program").arg(path(held))});
        EXPECT_TRUE(dialogs.takeMessages().isEmpty());
        // Tables before the held one must be compacted, and the held one and those after it must
        // be byte-identical to the snapshot.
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
    // A lambda is used because newRepository replaces repo in every case, so the path must be read
    // when it is needed.
    const auto catalogPath = [this] { return repo->file(SqliteCatalog::FileName); };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> check;
        int messages; // the closing message included
        int errors;
    };
    // Damaged fills the catalog with 8192 bytes that are not a database and expects a note plus
    // the closing message. Sound stores one page and expects only the closing message.
    // HeldByTheProgram expects one error, yet the closing message still comes and the window
    // closes.
    const Case cases[] = {
        {"Damaged", [&] { writeFile(catalogPath(), QByteArray(8192, '\x5a')); },
         [&] {
             EXPECT_FALSE(QFile::exists(catalogPath())) << "the program builds it anew at its next start";
             EXPECT_EQ(readFile(catalogPath() + QStringLiteral(".damaged")), QByteArray(8192, '\x5a'));
         },
         2, 0},
        {"Sound",
         [&] {
             SqliteCatalog catalog(repo->repository());
             catalog.store({MakePageRecord(QStringLiteral("a[1].htm"), QString(), QDateTime::currentDateTime(),
                                           "<p>kept words</p>")});
         },
         [&] { EXPECT_EQ(SqliteCatalog(repo->repository()).search(QStringLiteral("kept")).size(), 1); }, 1, 0},
        {"HeldByTheProgram",
         [&] {
             // The catalog is opened once before holdLock takes its lock file.
             SqliteCatalog(repo->repository()).open();
             ASSERT_TRUE(holdLock(SqliteCatalog::FileName));
         },
         [] {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables of Corvane's own as the tool registers them.
        newRepository(true, tables::extraTables());
        // prepare runs after newRepository because it works in the new folder.
        c.prepare();

        form->btnRepairClick(form->RzLabel3);

        const QStringList messages = dialogs.takeMessages();
        ASSERT_EQ(messages.size(), c.messages) << messages.join(QLatin1Char('|')).toStdString();
        // Whatever happened to the catalog, the closing message comes last.
        EXPECT_EQ(messages.last(), QStringLiteral("Corvane tables repaired and optimized"));
        EXPECT_EQ(dialogs.takeErrors().size(), c.errors);
        // The four tables are compacted in every case, so the catalog's state never stops them.
        for (int i = 0; i < Files.size(); ++i)
            EXPECT_EQ(freePages(i), 0) << Files[i].toStdString() << " was repaired";
        c.check();
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(RepairToolTest, CancelLeavesEveryFileAsItWas)
{
    const QMap<QString, QByteArray> before = snapshot();

    // RzLabel4 is the cancel label.
    QTest::mouseClick(form->RzLabel4, Qt::LeftButton);

    // Every file, hidden ones included, is byte for byte unchanged.
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

} // namespace

namespace {

// The window shows the folder whose tables it repairs, whole when it fits,
// else with its middle left out, and whole in its hint.
TEST_F(RepairToolTest, WindowShowsTheFolderItRepairs)
{
    // A deep folder under the repository whose path is long enough not to fit in the label.
    const QString longFolder = repo->repository() + QStringLiteral("/a folder with a rather long name for a collection") +
                               QStringLiteral("/and another one below it/Corvane collection");
    ASSERT_TRUE(QDir().mkpath(longFolder));
    for (const QString& folder : {repo->repository(), longFolder}) {
        SCOPED_TRACE(folder.toStdString());
        // The window takes its folder from the current directory when it is built, so the
        // directory is set before each new TForm1.
        QDir::setCurrent(folder);
        form = std::make_unique<TForm1>(dialogs, std::vector<tables::ExtraTable>{});
        form->show();

        const QLabel* label = form->lblFolder;
        const QString text = label->text();
        EXPECT_TRUE(label->isVisible());
        // The shown text, elided or not, fits within the label's width.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->width()) << text.toStdString();
        EXPECT_EQ(label->toolTip(), folder);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Folder: /"))) << text.toStdString();
        if (folder == longFolder) {
            // U+2026 is the ellipsis that replaces the middle of a long path.
            EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("collection"))) << "the folder's own name shows";
        } else {
            EXPECT_EQ(text, QStringLiteral("Folder: ") + folder);
        }
        EXPECT_TRUE(label->geometry().bottom() < form->pnlMiddle->height()) << "inside the middle band";
        EXPECT_FALSE(label->geometry().intersects(form->lblText->geometry()));
    }
    // The current directory is set back to the repository after the loop changed it.
    QDir::setCurrent(repo->repository());
}

// A folder holding both 'clips.dat' and 'Clips.DAT': the tool repairs, and
// waits for, the file the main program uses.
TEST_F(RepairToolTest, TwoSpellingsOfClipsRepairTheMainProgramsFile)
{
    // A second file holding the same bytes under the lower-case name.
    const QByteArray other = readFile(path(0));
    writeFile(repo->file(QStringLiteral("clips.dat")), other);
    // Only the Clips.DAT spelling is locked.
    if (!holdLock(QStringLiteral("Clips.DAT")))
        GTEST_SKIP() << "flock(1) is not installed";

    form->btnRepair->click();

    // The error names Clips.DAT, so the tool waited on that spelling and not on clips.dat.
    EXPECT_EQ(joined(dialogs.takeErrors()),
              joined({QStringLiteral("Cannot use table %1 exclusively: it is open in another program").arg(path(0))}));
    // Destroying the QProcess objects ends the flock processes and releases the lock.
    holders.clear();
    // Messages from the first attempt are discarded.
    dialogs.takeMessages();

    form->btnRepair->click();

    // On the second click the lock is gone and the main program's file is compacted.
    EXPECT_EQ(freePages(0), 0) << "the main program's file is repaired";
    EXPECT_EQ(readFile(repo->file(QStringLiteral("clips.dat"))), other) << "the other spelling is left alone";
}

// A table of Corvane's own (not one of the four) in the test's own shape.
TableDef ownTable(const QString& fileName)
{
    // A table named Own with a url and a checks column, and one key on url.
    return TableDef{fileName,
                    QStringLiteral("Own"),
                    {{QStringLiteral("url"), FieldType::String}, {QStringLiteral("checks"), FieldType::Integer}},
                    {{QString(), {QStringLiteral("url")}, true}}};
}

void fillOwnTable(const QString& path)
{
    // Inserts 2000 rows and then deletes 301 of them, leaving 1699 rows and some free pages.
    exec(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO Own(url, checks) SELECT 'https://a.example/' || i, i FROM n");
    exec(path, "DELETE FROM Own WHERE checks BETWEEN 100 AND 400");
}

// Corvane's own tables are repaired after the four: a sound one is compacted,
// a damaged one is named like the four, a missing one stays missing, and one
// that cannot be repaired is reported without stopping the rest.
TEST_F(RepairToolTest, CorvanesOwnTablesAreRepairedAfterTheFour)
{
    QStringList order;
    bool fourRepairedFirst = true;
    // Wraps an extra table's repair so that each call records the table's name and checks that all
    // four tables already have no free pages. The original repair is captured by value and then
    // called.
    auto recorded = [&](tables::ExtraTable table) {
        auto repair = table.repair;
        table.repair = [&, repair, name = table.fileName](const QString& file) {
            order << name;
            for (int i = 0; i < Files.size(); ++i)
                fourRepairedFirst = fourRepairedFirst && freePages(i) == 0;
            return repair(file);
        };
        return table;
    };
    // A table whose repair always throws, so the test can check that the error is shown and the
    // repairs that follow still run.
    tables::ExtraTable broken{QStringLiteral("Broken.DAT"), [](const QString& file) -> std::optional<RebuildReport> {
                                  throw CorvaneError(QStringLiteral("Cannot repair table %1: it is broken").arg(file));
                              }};
    std::vector<tables::ExtraTable> extras{
        recorded(tables::extraTableOf(ownTable(QStringLiteral("Status.DAT")))),
        recorded(broken),
        recorded(tables::extraTableOf(ownTable(QStringLiteral("Missing.DAT")))),
        recorded(tables::extraTableOf(ownTable(QStringLiteral("Catalog.DAT")))),
    };
    // Missing.DAT is registered with the window, but its file is never created.
    newRepository(true, extras);
    // Three of the four extra tables are created and filled.
    for (const char* name : {"Status.DAT", "Broken.DAT", "Catalog.DAT"}) {
        Table::create(repo->repository(), ownTable(QString::fromLatin1(name)));
        fillOwnTable(repo->file(QString::fromLatin1(name)));
    }
    const QString catalog = repo->file(QStringLiteral("Catalog.DAT"));
    // Catalog.DAT gets the second kind of first-page damage from the list.
    damageFirstPage(catalog, firstPageDamages()[1]);
    // These bytes show later that the failed repair left Broken.DAT unchanged.
    const QByteArray brokenBytes = readFile(repo->file(QStringLiteral("Broken.DAT")));

    QTest::mouseClick(form->RzLabel3, Qt::LeftButton);

    // Missing.DAT is absent from the list because its repair is never called when the file does
    // not exist.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Status.DAT"), QStringLiteral("Broken.DAT"), QStringLiteral("Catalog.DAT")}))
        << "in their order, a missing one skipped";
    EXPECT_TRUE(fourRepairedFirst);
    EXPECT_FALSE(QFile::exists(repo->file(QStringLiteral("Missing.DAT")))) << "never created";
    EXPECT_EQ(scalar(repo->file(QStringLiteral("Status.DAT")), "PRAGMA freelist_count"), 0);
    EXPECT_EQ(joined(dialogs.takeErrors()),
              joined({QStringLiteral("Cannot repair table %1: it is broken").arg(repo->file(QStringLiteral("Broken.DAT")))}));
    // Broken.DAT keeps its bytes after its repair threw.
    EXPECT_EQ(readFile(repo->file(QStringLiteral("Broken.DAT"))), brokenBytes);
    // The damaged Catalog.DAT is named in the same words as the four tables, with 2000 − 301 =
    // 1699 rows recovered.
    EXPECT_EQ(joined(dialogs.takeMessages()),
              joined({QStringLiteral("Table Catalog.DAT was damaged. 1699 rows came back from it. "
                                     "The damaged file is kept as %1.damaged.")
                          .arg(catalog),
                      QStringLiteral("Corvane tables repaired and optimized")}));
    EXPECT_EQ(scalar(catalog, "SELECT count(*) FROM Own"), 1699);
    EXPECT_FALSE(form->isVisible()) << "the four are repaired: the tool ends";
}

} // namespace
