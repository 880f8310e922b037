/*
 * Tests the Table cursor over the program's table files, and the TableLock that guards them. The
 * fixture builds a fresh TempRepository with its tables before each test. After each test it kills
 * any flock(1) processes that were started to stand in for another program holding a lock, then
 * drops the repository. Tests drive a Table through open, insert or edit, setField and post, walk
 * it with first/next/eof, and then check row order, values, error messages and the bytes left on
 * disk. Lock tests that need flock(1) skip when it is not installed; the TableLock test instead
 * swaps flock(2) for a scripted function so every answer is chosen.
 */
#include "frame/Tables.h"
#include "platform/Error.h"
#include "platform/Table.h"
#include "platform/TableLock.h"
#include "support/TempRepository.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>
#include <sys/file.h>
#include <vector>

using namespace corvane;
using corvane::test::TempRepository;

namespace {

// Fixture for the Table tests; holders owns the flock(1) processes a test starts, so TearDown can
// end them even when the test fails early.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new TempRepository for every test, with its tables made at once, so Table objects
        // built from the tables:: definitions find their files.
        repo = std::make_unique<TempRepository>();
        repo->createTables();
    }

    // One row with only url set; post throws CorvaneError on a duplicate key, as the unique-key
    // test relies on.
    static void addUrl(Table& t, const std::string& url)
    {
        t.insert();
        t.setField(QStringLiteral("url"), url);
        t.post();
    }

    // Leaves the cursor at eof, so callers that need a current row afterwards must call first or
    // findKey; rows come in the active index's order.
    static std::vector<std::string> walk(Table& t, const QString& field = QStringLiteral("url"))
    {
        std::vector<std::string> rows;
        for (t.first(); !t.eof(); t.next())
            rows.push_back(t.fieldString(field));
        return rows;
    }

    // Another program holding the table's lock, as a running Corvane or repair
    // tool does: flock(1) on the lock file beside the table.
    QProcess* holdLock(const QString& tableFile, bool exclusive)
    {
        // Without flock(1) this returns nullptr, and callers turn that into GTEST_SKIP.
        if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
            return nullptr;
        // Owned by holders from here on; TearDown kills it and waits for it.
        auto* p = new QProcess;
        const QString lock = repo->file(tableFile) + QStringLiteral(".lock");
        // --close: only flock itself holds the lock, so killing it lets go.
        p->start(QStringLiteral("flock"),
                 {QStringLiteral("--close"), exclusive ? QStringLiteral("-x") : QStringLiteral("-s"), lock,
                  QStringLiteral("-c"), QStringLiteral("echo held; exec sleep 30")});
        // Waits for the "held" line so the lock is taken before the test goes on; after 10 seconds
        // without output the test runs on regardless.
        p->waitForReadyRead(10000);
        holders.emplace_back(p);
        return p;
    }

    // Whether another program could take the table alone now: flock(1) -n -x.
    bool anotherProgramCanTakeAlone(const QString& tableFile)
    {
        QProcess p;
        // -n makes flock fail at once instead of waiting; with -x it succeeds only if no one holds
        // the lock in any mode, and `true` lets it go straight away.
        p.start(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-x"),
                                          repo->file(tableFile) + QStringLiteral(".lock"), QStringLiteral("true")});
        p.waitForFinished(10000);
        // A crash, or a run that is still going after the timeout, counts as not able to take the
        // table.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Holders are killed and reaped before the repository goes, so their locks are let go before
    // its files are removed.
    void TearDown() override
    {
        for (auto& p : holders) {
            p->kill();
            p->waitForFinished();
        }
        holders.clear();
        repo.reset();
    }

    std::unique_ptr<TempRepository> repo;
    std::vector<std::unique_ptr<QProcess>> holders;
};

// Rows are added out of order; walk must give them in key order.
TEST_F(TableTest, WalksRowsInPrimaryOrderWhateverTheInsertOrder)
{
    Table t(tables::url());
    t.open();
    EXPECT_TRUE(t.eof()) << "an empty table is at its end at once";
    for (const char* url : {"http://b.example.org", "HTTP://Z.example.org", "http://a.example.org"})
        addUrl(t, url);
    EXPECT_EQ(t.recordCount(), 3);
    // Bytes compare exactly: capitals sort before small letters.
    EXPECT_EQ(walk(t), (std::vector<std::string>{"HTTP://Z.example.org", "http://a.example.org",
                                                 "http://b.example.org"}));
}

// Repeated close and open calls must not throw.
TEST_F(TableTest, OpenPutsTheFirstRowCurrentAndOpenCloseTwiceAreHarmless)
{
    Table t(tables::url());
    t.open();
    addUrl(t, "http://b.example.org");
    addUrl(t, "http://a.example.org");
    t.close();
    t.close();
    // The reopened cursor sits on "a", the first key, although "b" was added first.
    t.open();
    t.open();
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(t.fieldString(QStringLiteral("URL")), "http://a.example.org") << "field names ignore case";
}

// Two rows whose keys differ only in case can both exist.
TEST_F(TableTest, FindKeyComparesBytesExactly)
{
    Table t(tables::url());
    t.open();
    addUrl(t, "http://example.org/Page");
    addUrl(t, "http://example.org/page");
    // A successful findKey makes the found row current, which the fieldString after it reads.
    EXPECT_TRUE(t.findKey(std::string("http://example.org/page")));
    EXPECT_EQ(t.fieldString(QStringLiteral("url")), "http://example.org/page");
    EXPECT_TRUE(t.findKey(std::string("http://example.org/Page")));
    EXPECT_EQ(t.fieldString(QStringLiteral("url")), "http://example.org/Page");
    // A third spelling matches neither row, so the lookup fails.
    EXPECT_FALSE(t.findKey(std::string("http://example.org/PAGE")));
}

// Two Table objects on one file, within one program.
TEST_F(TableTest, TwoCursorsSeeEachOthersPosts)
{
    Table a(tables::url());
    Table b(tables::url());
    a.open();
    b.open();
    addUrl(a, "http://one.example.org");
    // b sees a's posted row without being reopened.
    EXPECT_EQ(b.recordCount(), 1);
    EXPECT_TRUE(b.findKey(std::string("http://one.example.org")));
    addUrl(b, "http://two.example.org");
    EXPECT_EQ(walk(a).size(), 2u);
    // An edit through one cursor shows through the other.
    ASSERT_TRUE(a.findKey(std::string("http://two.example.org")));
    // Editing the key moves the row: "two" becomes "three", and in b it stays second in key order.
    a.edit();
    a.setField(QStringLiteral("url"), std::string("http://three.example.org"));
    a.post();
    EXPECT_EQ(walk(b), (std::vector<std::string>{"http://one.example.org", "http://three.example.org"}));
}

// Deletion moves the cursor forward rather than back.
TEST_F(TableTest, DeleteMakesTheNextRowCurrentAndEndsAtTheLast)
{
    Table t(tables::url());
    t.open();
    for (const char* url : {"a", "b", "c"})
        addUrl(t, url);
    // With "b" current, deleting it makes "c" current; deleting "c", the last row, leaves eof.
    ASSERT_TRUE(t.findKey(std::string("b")));
    t.deleteRecord();
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(t.fieldString(QStringLiteral("url")), "c");
    t.deleteRecord();
    EXPECT_TRUE(t.eof()) << "deleting the last row leaves the table at its end";
    EXPECT_EQ(walk(t), (std::vector<std::string>{"a"}));
    // Deleting every row from the first, as the utilities window does.
    addUrl(t, "d");
    t.first();
    // Each delete makes the next row current, so this loop empties the table starting from the
    // first row.
    while (!t.eof())
        t.deleteRecord();
    EXPECT_EQ(t.recordCount(), 0);
}

// A duplicate key is refused at post.
TEST_F(TableTest, UniqueKeyRefusesADuplicateNamingTheFile)
{
    Table t(tables::url());
    t.open();
    addUrl(t, "http://example.org");
    try {
        addUrl(t, "http://example.org");
        FAIL() << "a second row with the same address was posted";
    } catch (const CorvaneError& e) {
        // The message carries the table's file name.
        EXPECT_TRUE(e.message().contains(QStringLiteral("URL.DAT"))) << e.what();
    }
    // The refused post adds nothing: the count stays at 1.
    EXPECT_EQ(t.recordCount(), 1);
}

// SnapShots rows come back in the order they were stored, not sorted by entry, and long entries
// are cut to their first 240 bytes.
TEST_F(TableTest, SnapShotsKeepStoringOrderAndCutEntriesAt240Bytes)
{
    Table t(tables::snapShots());
    t.open();
    // Far longer than 240 bytes, so only its first 240 are kept.
    const std::string longEntry = "example[1].htm *10:00:00,01/02/2026 (" + std::string(300, 'w') + ")";
    for (const std::string& entry : {std::string("zeta[2].htm *x"), longEntry, std::string("alpha[3].htm *y")}) {
        t.insert();
        t.setField(QStringLiteral("SnapShot"), entry);
        t.post();
    }
    const auto rows = walk(t, QStringLiteral("SnapShot"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "zeta[2].htm *x");
    // The stored value equals that cut prefix exactly.
    EXPECT_EQ(rows[1], longEntry.substr(0, 240));
    EXPECT_EQ(rows[2], "alpha[3].htm *y");
    t.first();
    // Instance grows from one stored row to the next, which matches the storing order the default
    // walk gives.
    const long long firstInstance = t.fieldInt(QStringLiteral("Instance"));
    t.next();
    EXPECT_GT(t.fieldInt(QStringLiteral("Instance")), firstInstance);

    t.close();
    // Switching to SnapShotIndex orders rows by entry, so "alpha..." comes first.
    t.setActiveIndex(tables::SnapShotIndex);
    t.open();
    EXPECT_EQ(walk(t, QStringLiteral("SnapShot")).front(), "alpha[3].htm *y") << "xSnapShot orders by entry";
    // The cut entry is findable under its 240-byte prefix.
    EXPECT_TRUE(t.findKey(longEntry.substr(0, 240)));
    // The cursor is open here, so changing the index throws.
    EXPECT_THROW(t.setActiveIndex(QString()), CorvaneError) << "the index changes only while closed";
}

// Integer, date, time and string fields survive a close and reopen.
TEST_F(TableTest, ClipsKeepsDateTimeAndNumbers)
{
    Table t(tables::clips());
    t.open();
    t.insert();
    t.setField(QStringLiteral("url"), std::string("http://www.example.com/"));
    // 2147483647 is the largest 32-bit signed integer; it must come back unchanged.
    t.setField(QStringLiteral("id"), 2147483647);
    t.setField(QStringLiteral("date"), QDate(2026, 12, 11));
    t.setField(QStringLiteral("time"), QTime(23, 59, 58));
    t.setField(QStringLiteral("clipfile"), std::string("/home/u/Corvane/ClipDocs/example[7].htm"));
    t.post();
    t.close();
    t.open();
    EXPECT_EQ(t.fieldInt(QStringLiteral("id")), 2147483647);
    EXPECT_EQ(t.fieldValue(QStringLiteral("date")).toDate(), QDate(2026, 12, 11));
    EXPECT_EQ(t.fieldValue(QStringLiteral("time")).toTime(), QTime(23, 59, 58));
    EXPECT_EQ(t.fieldString(QStringLiteral("clipfile")), "/home/u/Corvane/ClipDocs/example[7].htm");
}

// A memo field keeps arbitrary bytes, including zeros, at a large size.
TEST_F(TableTest, MemoKeepsEveryByte)
{
    Table t(tables::followClips());
    t.open();
    std::string bytes;
    // Every byte value 0 to 255 once, then 1 << 20 = 1,048,576 'x' bytes.
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    bytes += std::string(1 << 20, 'x');
    t.insert();
    t.setField(QStringLiteral("url"), std::string("http://example.org"));
    t.setField(QStringLiteral("contents"), bytes);
    t.post();
    // Read back through a second cursor, so the value comes from the file and not from the first
    // cursor's state.
    Table other(tables::followClips());
    other.open();
    ASSERT_TRUE(other.findKey(std::string("http://example.org")));
    EXPECT_EQ(other.fieldString(QStringLiteral("contents")), bytes);
}

TEST_F(TableTest, FileNamesResolveWithoutRegardToCase)
{
    // The definition's file name is overridden with a lower-case spelling; it resolves to the
    // existing "Clips.DAT".
    Table t(tables::clips(), QStringLiteral("clips.dat"));
    t.open();
    EXPECT_TRUE(t.filePath().endsWith(QStringLiteral("/Clips.DAT")));
    // Fails only if the lower-case file exists while the canonical one does not.
    EXPECT_FALSE(QFile::exists(repo->file(QStringLiteral("clips.dat"))) && !QFile::exists(repo->file(QStringLiteral("Clips.DAT"))));
}

// Opening a missing, damaged or foreign file throws, and the message names the file's path.
TEST_F(TableTest, MissingDamagedAndForeignFilesFailNamingTheFile)
{
    QFile::remove(repo->file(QStringLiteral("URL.DAT")));
    Table missing(tables::url());
    try {
        missing.open();
        FAIL();
    } catch (const CorvaneError& e) {
        // The message gives the full path, not just the file name.
        EXPECT_TRUE(e.message().contains(repo->file(QStringLiteral("URL.DAT")))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("does not exist"))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(repo->file(QStringLiteral("URL.DAT")))) << "opening never creates a table";

    // A table with rows, then damaged in several ways.
    {
        // 200 rows of 2000 bytes each make a file large enough for damage in its middle to land
        // inside table data.
        Table t(tables::followClips());
        t.open();
        for (int i = 0; i < 200; ++i) {
            t.insert();
            t.setField(QStringLiteral("url"), "http://example.org/" + std::to_string(i));
            t.setField(QStringLiteral("contents"), std::string(2000, char('a' + i % 26)));
            t.post();
        }
    }
    const QString path = repo->file(QStringLiteral("FollowClips.DAT"));
    const QByteArray sound = test::readFile(path);
    struct Damage {
        const char* name;
        QByteArray bytes;
    };
    // The first 100 bytes, the header, are overwritten.
    QByteArray garbageHeader = sound;
    garbageHeader.replace(0, 100, QByteArray(100, '\xA5'));
    QByteArray garbageMiddle = sound;
    // 4096 bytes starting at the middle of the file are overwritten.
    garbageMiddle.replace(sound.size() / 2, 4096, QByteArray(4096, '\x5A'));
    const std::vector<Damage> damages = {
        {"truncated", sound.left(sound.size() / 3)},
        {"garbage header", garbageHeader},
        {"garbage page in the middle", garbageMiddle},
        {"not a database", QByteArray("hello, this is a text file\r\n")},
    };
    // For each kind of damage the open must throw naming the path, leave the cursor closed and
    // leave the file's bytes as they were.
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        test::writeFile(path, d.bytes);
        Table t(tables::followClips());
        try {
            t.open();
            FAIL() << "a damaged table opened";
        } catch (const CorvaneError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.what();
        }
        EXPECT_FALSE(t.isOpen());
        EXPECT_EQ(test::readFile(path), d.bytes) << "the damaged file is left as it was";
    }

    // A sound database without the expected table is no Corvane table.
    test::writeFile(path, sound);
    Table wrongKind(tables::url(), QStringLiteral("FollowClips.DAT"));
    EXPECT_THROW(wrongKind.open(), CorvaneError);
}

// readAll returns the chosen fields of every row in the active index's order and leaves the
// current row where it was.
TEST_F(TableTest, ReadAllGivesEveryRowInTheActiveIndexsOrderAndLeavesTheCursor)
{
    Table t(tables::snapShots());
    t.open();
    for (const char* entry : {"b *2", "a *1", "c *3"}) {
        t.insert();
        t.setField(QStringLiteral("SnapShot"), entry);
        t.post();
    }
    const auto column = [](Table& table) {
        QStringList values;
        for (const QVariantList& row : table.readAll({QStringLiteral("SnapShot"), QStringLiteral("Instance")}))
            values << QString::fromUtf8(row[0].toByteArray()) + QLatin1Char('/') + row[1].toString();
        return values;
    };
    // The cursor is placed on the second row so the test can check that readAll does not move it.
    t.first();
    t.next();
    // Instances follow the storing order: "b" got 1, "a" got 2, "c" got 3.
    EXPECT_EQ(column(t), (QStringList{QStringLiteral("b *2/1"), QStringLiteral("a *1/2"), QStringLiteral("c *3/3")}));
    EXPECT_EQ(t.fieldString(QStringLiteral("SnapShot")), "a *1") << "the current row stays";
    t.close();
    t.setActiveIndex(tables::SnapShotIndex);
    t.open();
    // Under SnapShotIndex the order becomes a, b, c, and each row keeps its own Instance.
    EXPECT_EQ(column(t), (QStringList{QStringLiteral("a *1/2"), QStringLiteral("b *2/1"), QStringLiteral("c *3/3")}));
    // An unknown field name throws.
    EXPECT_THROW(t.readAll({QStringLiteral("nosuchfield")}), CorvaneError);

    Table clips(tables::clips());
    clips.open();
    clips.insert();
    clips.setField(QStringLiteral("url"), "u");
    clips.setField(QStringLiteral("date"), QDate(2026, 3, 14));
    clips.setField(QStringLiteral("time"), QTime(9, 26, 53));
    clips.post();
    // Date and time fields come back as QDate and QTime, not as strings.
    const std::vector<QVariantList> rows = clips.readAll({QStringLiteral("date"), QStringLiteral("time")});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toDate(), QDate(2026, 3, 14)) << "dates and times come back as such";
    EXPECT_EQ(rows[0][1].toTime(), QTime(9, 26, 53));
}

// Builds a file large enough for damage in its middle to land inside table data.
TEST_F(TableTest, AFileDamagedAfterThisProgramLetGoIsCheckedAgainAtItsNextOpen)
{
    // The check at open runs once for a file this program left sound; a file
    // changed from outside since is checked again, however little changed.
    const QString path = repo->file(QStringLiteral("FollowClips.DAT"));
    {
        Table t(tables::followClips());
        t.open();
        for (int i = 0; i < 200; ++i) {
            t.insert();
            t.setField(QStringLiteral("url"), "http://example.org/" + std::to_string(i));
            t.setField(QStringLiteral("contents"), std::string(2000, char('a' + i % 26)));
            t.post();
        }
    }
    {
        // The second open of a file this program left intact must succeed.
        Table again(tables::followClips());
        EXPECT_NO_THROW(again.open());
    }
    QByteArray bytes = test::readFile(path);
    // 4096 bytes in the middle are overwritten from outside, as another program would.
    bytes.replace(bytes.size() / 2, 4096, QByteArray(4096, '\x5A'));
    test::writeFile(path, bytes);
    Table damaged(tables::followClips());
    // The changed file is checked again and refused.
    EXPECT_THROW(damaged.open(), CorvaneError);
    EXPECT_FALSE(damaged.isOpen());
}

TEST_F(TableTest, TheProgramsTablesKeepAWriteAheadLogThatGoesWithTheirLastCursor)
{
    const QString path = repo->file(QStringLiteral("URL.DAT"));
    const auto journalMode = [&path] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
        const std::string mode = sqlite3_step(stmt) == SQLITE_ROW
                                     ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                     : "?";
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return mode;
    };
    // Before any Table opens, the repository's setup has already put the table in WAL mode.
    EXPECT_EQ(journalMode(), "wal") << "the start switched the four tables";
    {
        Table t(tables::url());
        t.open();
        addUrl(t, "http://example.org/a");
        // While a cursor holds the table, the -wal file exists beside it.
        EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    }
    // When the last cursor is gone, the log has been merged into the file and removed, together
    // with its -shm file.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << "merged and removed with the last cursor";
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
    Table again(tables::url());
    again.open();
    // The row posted before the log was merged is still there.
    EXPECT_EQ(walk(again), std::vector<std::string>{"http://example.org/a"});
    again.close();

    // A table another program has open is not switched, and not touched.
    const QString other = repo->file(QStringLiteral("Other.DAT"));
    // A one-field table keyed on url, made only so another program can hold it.
    Table::create(repo->repository(), TableDef{QStringLiteral("Other.DAT"), QStringLiteral("URL"),
                                               {{QStringLiteral("url"), FieldType::String}},
                                               {{QString(), {QStringLiteral("url")}, true}}});
    // A shared hold from flock(1) stands in for another program that has the table open.
    if (!holdLock(QStringLiteral("Other.DAT"), false))
        GTEST_SKIP() << "flock(1) is not installed";
    const QByteArray before = test::readFile(other);
    // useWriteAheadLog refuses and leaves the file's bytes unchanged.
    EXPECT_FALSE(Table::useWriteAheadLog(other));
    EXPECT_EQ(test::readFile(other), before);
}

// Emptying needs exclusive use only against other programs; this program's own open cursor does
// not block it.
TEST_F(TableTest, EmptyNeedsNoMoreThanThisProgramsOwnCursors)
{
    Table reader(tables::url());
    reader.open();
    addUrl(reader, "http://a.example.org");
    addUrl(reader, "http://b.example.org");

    Table emptier(tables::url());
    emptier.setExclusive(true);
    // The emptier is never opened; empty works on it directly while reader stays open.
    emptier.empty();
    emptier.setExclusive(false);
    // The reader sees the empty table and can go on adding rows.
    EXPECT_EQ(reader.recordCount(), 0) << "the other cursor of this program sees the empty table";
    addUrl(reader, "http://c.example.org");
    EXPECT_EQ(walk(reader), (std::vector<std::string>{"http://c.example.org"}));
    // The reader is open, so switching it to exclusive throws.
    EXPECT_THROW(reader.setExclusive(true), CorvaneError) << "exclusive switches only while closed";
}

TEST_F(TableTest, AnotherProgramHoldingTheTableRefusesExclusiveUseAtOnce)
{
    // Another program holds a shared lock on URL.DAT.
    QProcess* holder = holdLock(QStringLiteral("URL.DAT"), false);
    if (!holder)
        GTEST_SKIP() << "flock(1) is not installed";

    Table shared(tables::url());
    // Shared use goes along with the other program's shared hold.
    EXPECT_NO_THROW(shared.open()) << "shared use goes along with another program's";
    addUrl(shared, "http://kept.example.org");

    Table exclusive(tables::url());
    exclusive.setExclusive(true);
    try {
        // Exclusive use is refused at once, without waiting, and the message names the file and
        // "another program".
        exclusive.open();
        FAIL() << "exclusive use while another program holds the table";
    } catch (const CorvaneError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("URL.DAT"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("another program"))) << e.what();
    }
    // empty and repair need exclusive use too, so both are refused.
    EXPECT_THROW(exclusive.empty(), CorvaneError);
    Table repairing(tables::url());
    EXPECT_THROW(repairing.repair(), CorvaneError);

    // The refused conversion must not have cost this program its shared lock:
    // its cursor still works, and the rows are all there.
    EXPECT_EQ(shared.recordCount(), 1);
    addUrl(shared, "http://later.example.org");
    EXPECT_EQ(shared.recordCount(), 2);
}

// An exclusive hold elsewhere refuses even shared opens.
TEST_F(TableTest, ATableHeldExclusivelyElsewhereCannotBeOpened)
{
    QProcess* holder = holdLock(QStringLiteral("Clips.DAT"), true);
    if (!holder)
        GTEST_SKIP() << "flock(1) is not installed";
    Table t(tables::clips());
    try {
        t.open();
        FAIL();
    } catch (const CorvaneError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Clips.DAT"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("in use by another program"))) << e.what();
    }
    // Once the holder has exited, the same Table object opens normally.
    holder->kill();
    holder->waitForFinished();
    EXPECT_NO_THROW(t.open()) << "the table opens once the other program let go";
}

// 100 rows of 4000 bytes, then 90 deleted from the first, leave 10 rows and free space inside the
// file.
TEST_F(TableTest, RepairCompactsASoundTableKeepingEveryRow)
{
    {
        Table t(tables::followClips());
        t.open();
        for (int i = 0; i < 100; ++i) {
            t.insert();
            t.setField(QStringLiteral("url"), "u" + std::to_string(i));
            t.setField(QStringLiteral("contents"), std::string(4000, 'x'));
            t.post();
        }
        t.first();
        for (int i = 0; i < 90; ++i)
            t.deleteRecord();
    }
    const qint64 before = QFile(repo->file(QStringLiteral("FollowClips.DAT"))).size();
    // Repair through the lower-case spelling still works on FollowClips.DAT.
    Table t(tables::followClips(), QStringLiteral("followclips.dat"));
    t.repair();
    // After compaction the file is smaller than before.
    EXPECT_LT(QFile(repo->file(QStringLiteral("FollowClips.DAT"))).size(), before);
    t.open();
    EXPECT_EQ(t.recordCount(), 10);
    // t is open now, so repair throws.
    EXPECT_THROW(t.repair(), CorvaneError) << "repair works on a closed table only";
}

} // namespace

namespace {

// A URL.DAT of rows whose index entry for the first address has a record
// header longer than the entry: the quick check at opening passes (it does not
// read index records), and the first read through the index fails.
void breakFirstIndexEntry(const QString& path, int rows)
{
    // Fills URL.DAT directly through SQLite, then damages one index entry in the file's raw bytes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const std::string fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                             std::to_string(rows) +
                             ") INSERT INTO URL(url) SELECT printf('https://site-%05d.example/page', i) FROM n";
    ASSERT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // dbstat gives the leaf page of URL_primary that comes first in path order, where the first
    // address's entry lives.
    sqlite3_prepare_v2(db,
                       "SELECT pageno FROM dbstat WHERE name = 'URL_primary' AND pagetype = 'leaf' "
                       "ORDER BY path LIMIT 1",
                       -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const qsizetype page = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    QByteArray bytes = test::readFile(path);
    // Searches from that page's start, taking pages as 4096 bytes each.
    const qsizetype at = bytes.indexOf("https://site-00001.example/page", (page - 1) * 4096);
    ASSERT_GT(at, 3);
    // The header-size byte sits three bytes before the address text: the size byte, then one type
    // byte each for the address and the row.
    ASSERT_EQ(bytes[at - 3], 3) << "the entry's record header: its size, then the address's and the row's types";
    // The header now claims more bytes than the entry holds.
    bytes[at - 3] = 0x7f;
    test::writeFile(path, bytes);
}

} // namespace

// An open whose first read fails leaves the cursor closed and the table's
// lock let go: the table's damage is reported again at the next step, and
// the repair tool, or another program, can take the table.
TEST_F(TableTest, AnOpenWhoseFirstReadFailsHoldsNothing)
{
    // 300 rows, so the index spans several pages.
    breakFirstIndexEntry(repo->file(QStringLiteral("URL.DAT")), 300);
    // Both shared and exclusive opens must fail the same way and hold nothing afterwards.
    for (const bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        Table t(tables::url());
        t.setExclusive(exclusive);
        try {
            t.open();
            FAIL() << "the first read succeeded";
        } catch (const CorvaneError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("is damaged"))) << e.what();
        }
        EXPECT_FALSE(t.isOpen());
        // A failed open leaves the cursor at eof as well as closed.
        EXPECT_TRUE(t.eof());
        if (!QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty()) {
            // flock(1) can take the lock alone, so the failed open let its lock go.
            EXPECT_TRUE(anotherProgramCanTakeAlone(QStringLiteral("URL.DAT"))) << "no lock is left held";
        }
        try {
            // empty reports the damage itself rather than a lock or state error.
            t.empty();
            FAIL() << "a damaged table was emptied";
        } catch (const CorvaneError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("is damaged"))) << "the damage, again: " << e.what();
        }
        // Allowed because the cursor is closed.
        t.setExclusive(false);
    }

    Table repairing(tables::url());
    // Every cursor above is closed, so repair can take the table, and all 300 rows survive it.
    ASSERT_NO_THROW(repairing.repair()) << "no cursor of this program holds the table";
    Table t(tables::url());
    t.open();
    EXPECT_EQ(t.recordCount(), 300);
}

// A program that asks for a table alone while another program shares it
// loses its own shared hold in the attempt (Linux drops it first). It takes
// it back, and when another program got in between it knows it holds nothing.
TEST(TableLockTest, ARefusedSoleHoldTakesTheSharedHoldBack)
{
    // Each case scripts the answers flock(2) gives, and states what takeAlone returns and which
    // hold remains.
    struct Case {
        const char* name;
        std::vector<bool> granted; // the answers of flock(2), in order: shared, alone, shared again
        bool alone;
        TableLock::Hold after;
    };
    const std::vector<Case> cases{
        {"nobody else holds it", {true, true}, true, TableLock::Hold::Alone},
        {"another program shares it", {true, false, true}, false, TableLock::Hold::Shared},
        {"another program took it in between", {true, false, false}, false, TableLock::Hold::None},
    };
    // Covers a granted alone hold, a refusal with the shared hold regained, and a refusal where
    // even the shared hold is lost.
    TempRepository repo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<bool> answers(c.granted.begin(), c.granted.end());
        std::vector<int> asked;
        // The injected function stands in for flock(2); it records each operation without LOCK_NB
        // and returns the next scripted answer.
        TableLock lock(repo.file(QStringLiteral("URL.DAT")), [&](int, int operation) {
            asked.push_back(operation & ~LOCK_NB);
            if (answers.empty()) {
                ADD_FAILURE() << "an unexpected lock request";
                // A request beyond the script is reported and refused as busy.
                errno = EWOULDBLOCK;
                return -1;
            }
            const bool granted = answers.front();
            answers.pop_front();
            // A refusal looks like a busy lock: -1 with errno EWOULDBLOCK.
            errno = granted ? 0 : EWOULDBLOCK;
            return granted ? 0 : -1;
        });
        ASSERT_TRUE(lock.share());
        // With two answers the shared and alone requests are both granted; with three, the alone
        // request is refused and the third answer decides between Shared and None.
        EXPECT_EQ(lock.takeAlone(), c.alone);
        EXPECT_EQ(lock.hold(), c.after);
        // Every scripted answer was asked for, so no step was skipped.
        EXPECT_TRUE(answers.empty()) << "every step asked for";
        if (c.granted.size() == 3) {
            // In the three-answer cases the last request is a plain shared lock.
            EXPECT_EQ(asked.back(), LOCK_SH) << "the shared hold is asked back";
        }
    }
}

// Two spellings of one table's file in a folder: the main program and the
// repair tool (which names the file "clips.dat") use, and lock, the same one.
TEST_F(TableTest, TwoSpellingsOfATableFileResolveToOneFileForEveryProgram)
{
    // Each case lists the spellings created in a fresh repository, and the file both cursors must
    // resolve to.
    struct Case {
        const char* name;
        QStringList files; // besides none of the four tables
        QString chosen;
    };
    const std::vector<Case> cases{
        {"the canonical name and a lower-case copy", {QStringLiteral("Clips.DAT"), QStringLiteral("clips.dat")},
         QStringLiteral("Clips.DAT")},
        {"two spellings, neither canonical", {QStringLiteral("clips.dat"), QStringLiteral("CLIPS.DAT")},
         QStringLiteral("CLIPS.DAT")},
        {"only the tool's spelling", {QStringLiteral("clips.dat")}, QStringLiteral("clips.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own new repository.
        repo.reset(); // it restores the current directory it found
        repo = std::make_unique<TempRepository>();
        for (const QString& name : c.files) {
            // The same clips definition, saved under the given spelling.
            TableDef spelled = tables::clips();
            spelled.fileName = name;
            Table::create(repo->repository(), spelled);
        }
        Table mainProgram(tables::clips());
        Table repairTool(tables::clips(), QStringLiteral("clips.dat"));
        // The default name and the tool's "clips.dat" must both resolve to the chosen file, even
        // in the case with two spellings, neither of them canonical.
        EXPECT_EQ(mainProgram.filePath().toStdString(), repo->file(c.chosen).toStdString());
        EXPECT_EQ(repairTool.filePath().toStdString(), repo->file(c.chosen).toStdString());

        mainProgram.open();
        mainProgram.insert();
        mainProgram.setField(QStringLiteral("url"), "http://example.org");
        mainProgram.post();
        // After the main program's post, the tool's cursor still points at the same file.
        EXPECT_EQ(repairTool.filePath().toStdString(), mainProgram.filePath().toStdString());
        Table again(tables::clips(), QStringLiteral("clips.dat"));
        again.open();
        // A third cursor opened under the tool's spelling sees the main program's row.
        EXPECT_EQ(again.recordCount(), 1) << "the tool's cursor sees the main program's row";
    }
}
