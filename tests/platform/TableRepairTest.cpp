/*
 * Tests the repair of Corvane's SQLite table files: Table::repair and RebuildIfDamaged rebuild a
 * damaged file from every row still readable, keep the damaged file beside it as a backup, and
 * leave a sound file with all its rows. The helpers work below Corvane: RawDb runs SQL straight
 * through sqlite3, pagesOf maps a b-tree's pages from the dbstat table so a test can learn which
 * rows each leaf holds, and overwritePage fills one page with pseudo-random bytes. Each test fills
 * a table, damages chosen pages, works out which rows must survive, repairs, then reads back
 * through Table's own cursor and compares row sets, report counts and backup bytes.
 */
#include "frame/Tables.h"
#include "platform/Error.h"
#include "platform/Table.h"
#include "platform/TableRepair.h"
#include "support/TableDamage.h"
#include "support/TempRepository.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace corvane;
using corvane::test::damageFirstPage;
using corvane::test::firstPageDamages;
using corvane::test::FirstPageDamage;
using corvane::test::readFile;
using corvane::test::TempRepository;
using corvane::test::writeFile;

namespace {

constexpr int RowCount = 3000;
// The tests assume 4096-byte pages: page offsets, overwritten pages and the tail cut are all
// computed from it.
constexpr int PageSize = 4096;

std::string urlOf(int i)
{
    char text[64];
    std::snprintf(text, sizeof text, "https://site-%05d.example/page", i);
    return text;
}

// Runs SQL on a table file directly, as the engine sees it.
class RawDb {
public:
    explicit RawDb(const QString& path)
    {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db_), SQLITE_OK);
    }
    ~RawDb() { sqlite3_close(db_); }
    // A failed statement ends only this call, not the test that called it; the SQL is added to the
    // message.
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    // Each row of the result, its columns as text.
    std::vector<std::vector<std::string>> rows(const std::string& sql)
    {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << ": " << sql;
            return out;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                // A NULL column comes back as an empty string.
                row.emplace_back(text ? text : "");
            }
            out.push_back(row);
        }
        sqlite3_finalize(stmt);
        return out;
    }
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// firstRow and lastRow are set only for leaves, and are true only when the rows were inserted with
// rowids 1, 2, ... in order.
struct Page {
    int number;
    std::string type;  // "internal", "leaf" or "overflow"
    std::string path;  // where it hangs in the tree; an overflow page's ends in "+n", n its place in its chain
    int firstRow = 0;  // leaves of a table whose rows are numbered 1, 2, ... in order
    int lastRow = 0;
};

// The pages of one b-tree (a table or an index) in key order.
std::vector<Page> pagesOf(const QString& path, const std::string& tree)
{
    RawDb db(path);
    std::vector<Page> pages;
    int row = 0;
    // Ordering by path walks the tree in key order, so the running count gives each leaf its rows:
    // leaves of 40 and 38 cells hold rows 1 to 40 and 41 to 78.
    for (const auto& r : db.rows("SELECT pageno, pagetype, ncell, path FROM dbstat WHERE name = '" + tree + "' ORDER BY path")) {
        Page p{std::stoi(r[0]), r[1], r[3]};
        if (p.type == "leaf") {
            p.firstRow = row + 1;
            row += std::stoi(r[2]);
            p.lastRow = row;
        }
        pages.push_back(p);
    }
    return pages;
}

std::vector<Page> leaves(const std::vector<Page>& pages)
{
    std::vector<Page> out;
    for (const Page& p : pages) {
        if (p.type == "leaf")
            out.push_back(p);
    }
    return out;
}

void overwritePage(const QString& path, int pageNumber)
{
    QByteArray bytes = readFile(path);
    // Pages are numbered from 1, so page n takes bytes (n - 1) * PageSize up to n * PageSize, and
    // the file must reach that far.
    ASSERT_GE(bytes.size(), qsizetype(pageNumber) * PageSize);
    // The fixed seed gives the same garbage on every run, so a failing case repeats exactly.
    unsigned state = 12345;
    for (int i = 0; i < PageSize; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[qsizetype(pageNumber - 1) * PageSize + i] = char(state >> 16);
    }
    writeFile(path, bytes);
}

class TableRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo = std::make_unique<TempRepository>();
        // Every test starts with freshly created, empty table files.
        repo->createTables();
    }

    void TearDown() override
    {
        // Killing each lock holder makes sure no lock on a table file outlives the test.
        for (auto& p : holders) {
            p->kill();
            p->waitForFinished();
        }
    }

    QString urlFile() const { return repo->file(QStringLiteral("URL.DAT")); }

    // URL.DAT with rows 1 to count, row i holding urlOf(i).
    void fillUrls(int count = RowCount)
    {
        RawDb db(urlFile());
        db.exec("BEGIN");
        // Explicit rowids make row i hold urlOf(i), and the single transaction commits all the
        // inserts at once.
        for (int i = 1; i <= count; ++i)
            db.exec("INSERT INTO URL(rowid, url) VALUES(" + std::to_string(i) + ", '" + urlOf(i) + "')");
        db.exec("COMMIT");
    }

    static std::set<std::string> expectedUrls(const std::function<bool(int)>& kept)
    {
        std::set<std::string> out;
        for (int i = 1; i <= RowCount; ++i) {
            if (kept(i))
                out.insert(urlOf(i));
        }
        return out;
    }

    // Every url of the table, read through Corvane's own cursor; also proves
    // that the repaired file opens and walks its index.
    static std::set<std::string> urlsInTable()
    {
        Table t(tables::url());
        t.open();
        std::set<std::string> out;
        for (t.first(); !t.eof(); t.next())
            out.insert(t.fieldString(QStringLiteral("url")));
        t.close();
        return out;
    }

    // Returns nullptr when the flock program is not installed, so the caller can skip.
    QProcess* holdLock(const QString& tableFile)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
            return nullptr;
        auto* p = new QProcess;
        // flock takes a shared lock on "<table>.lock" and runs the shell command; "echo held" is
        // printed once the lock is taken, and "exec sleep 30" then keeps it until TearDown kills
        // the process.
        p->start(QStringLiteral("flock"), {QStringLiteral("--close"), QStringLiteral("-s"),
                                           repo->file(tableFile) + QStringLiteral(".lock"), QStringLiteral("-c"),
                                           QStringLiteral("echo held; exec sleep 30")});
        // Waits up to ten seconds for that "held" line, so the lock is in place before the test
        // goes on.
        p->waitForReadyRead(10000);
        // holders owns the process from here and kills it in TearDown.
        holders.emplace_back(p);
        return p;
    }

    std::unique_ptr<TempRepository> repo;
    std::vector<std::unique_ptr<QProcess>> holders;
};

TEST_F(TableRepairTest, SoundTableKeepsEveryRowAndLeavesNoBackup)
{
    fillUrls(200);
    // Half the rows are gone, leaving 100, and their freed space lets a rebuild make the file
    // smaller.
    RawDb(urlFile()).exec("DELETE FROM URL WHERE rowid % 2 = 0"); // room for compaction
    const qint64 before = QFileInfo(urlFile()).size();

    Table(tables::url()).repair();

    EXPECT_EQ(urlsInTable().size(), 100u);
    // A sound table leaves no backup behind.
    EXPECT_FALSE(QFile::exists(urlFile() + QStringLiteral(".damaged")));
    EXPECT_LT(QFileInfo(urlFile()).size(), before) << "a sound table is compacted";
}

// Each kind of damage, made in a table of a few thousand rows: the rows the
// damaged file can still yield come back, the others do not come back as
// garbage, and the damaged file is kept as it was found.
struct DamageCase {
    const char* name;
    // Damages URL.DAT and returns which rows must come back.
    std::function<std::function<bool(int)>(const QString& path)> damage;
};

TEST_F(TableRepairTest, DamagedTableIsRebuiltWithEveryReadableRow)
{
    const std::vector<DamageCase> cases{
        {"a page of garbage in the middle of the table",
         [](const QString& path) -> std::function<bool(int)> {
             const std::vector<Page> rows = leaves(pagesOf(path, "URL"));
             // A leaf from the middle of the key order, so rows on both sides must survive.
             const Page hit = rows[rows.size() / 2];
             overwritePage(path, hit.number);
             return [hit](int i) { return i < hit.firstRow || i > hit.lastRow; };
         }},
        {"two pages of garbage apart",
         [](const QString& path) -> std::function<bool(int)> {
             const std::vector<Page> rows = leaves(pagesOf(path, "URL"));
             // The fourth leaf and the fourth from last, with rows between them that must survive.
             const Page a = rows[3];
             const Page b = rows[rows.size() - 4];
             overwritePage(path, a.number);
             overwritePage(path, b.number);
             return [a, b](int i) { return (i < a.firstRow || i > a.lastRow) && (i < b.firstRow || i > b.lastRow); };
         }},
        {"the first page of rows",
         [](const QString& path) -> std::function<bool(int)> {
             const Page first = leaves(pagesOf(path, "URL")).front();
             overwritePage(path, first.number);
             return [first](int i) { return i > first.lastRow; };
         }},
        {"cut short at the tail",
         [](const QString& path) -> std::function<bool(int)> {
             const std::vector<Page> pages = pagesOf(path, "URL");
             // Keeps the first three fifths of the pages; a 100-page file, for example, keeps 60
             // pages, 245760 bytes.
             const int kept = int(QFileInfo(path).size() / PageSize) * 3 / 5;
             for (const Page& p : pages) {
                 if (p.type == "internal") {
                     // Rows are expected only from leaves before the cut, which holds only if no
                     // inner page of the tree was cut off.
                     EXPECT_LE(p.number, kept) << "the case wants the tree's inner pages before the cut";
                 }
             }
             std::set<int> keptRows;
             for (const Page& p : leaves(pages)) {
                 // The condition p.number <= kept stops at once for leaves past the cut, so they
                 // add no rows.
                 for (int i = p.firstRow; p.number <= kept && i <= p.lastRow; ++i)
                     keptRows.insert(i);
             }
             // The cut has to cost rows, or the case would prove nothing.
             EXPECT_LT(keptRows.size(), size_t(RowCount));
             QFile file(path);
             file.resize(qint64(kept) * PageSize);
             return [keptRows](int i) { return keptRows.count(i) > 0; };
         }},
        {"the root page of the table, which leads to every other",
         [](const QString& path) -> std::function<bool(int)> {
             const std::vector<Page> pages = pagesOf(path, "URL");
             EXPECT_EQ(pages.front().path, "/");
             EXPECT_EQ(pages.front().type, "internal");
             overwritePage(path, pages.front().number);
             // Every leaf is intact, so every row comes back although the root that leads to them
             // is garbage.
             return [](int) { return true; };
         }},
        {"a page of garbage in the index",
         [](const QString& path) -> std::function<bool(int)> {
             const std::vector<Page> index = leaves(pagesOf(path, "URL_primary"));
             overwritePage(path, index[index.size() / 2].number);
             // The index is rebuilt from the table's rows, so losing an index page costs no row.
             return [](int) { return true; };
         }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroying the old repository before building the new one lets the new one find the
        // original directory, not the old temporary one.
        repo.reset(); // it restores the current directory it found
        repo = std::make_unique<TempRepository>();
        repo->createTables();
        fillUrls();
        const auto kept = c.damage(urlFile());
        // The bytes as damaged, to compare with the backup the repair keeps.
        const QByteArray damaged = readFile(urlFile());
        try {
            // Opening must fail, and the message must name the file and point to CorvaneRepairs.
            Table(tables::url()).open();
            ADD_FAILURE() << "the damaged table opened";
        } catch (const CorvaneError& e) {
            EXPECT_TRUE(e.message().contains(urlFile())) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("run CorvaneRepairs"))) << e.what();
        }

        Table(tables::url()).repair();

        EXPECT_EQ(urlsInTable(), expectedUrls(kept));
        EXPECT_EQ(readFile(urlFile() + QStringLiteral(".damaged")), damaged) << "the damaged file is kept as found";
        Table again(tables::url());
        again.open();
        // findKey must succeed exactly when the row is expected, so the rebuilt index agrees with
        // the rebuilt rows.
        EXPECT_TRUE(again.findKey(urlOf(RowCount - 1)) == kept(RowCount - 1)) << "the index finds the rows";
    }
}

// An index that disagrees with its table passes the opening's quick check;
// the repair's full check finds it and the table is rebuilt.
TEST_F(TableRepairTest, IndexThatDisagreesWithItsRowsIsRebuilt)
{
    fillUrls();
    // Change one row's text in place, in the table's page only.
    const std::vector<Page> rows = leaves(pagesOf(urlFile(), "URL"));
    const Page page = rows[rows.size() / 2];
    const int row = (page.firstRow + page.lastRow) / 2;
    QByteArray bytes = readFile(urlFile());
    const QByteArray old = QByteArray::fromStdString(urlOf(row));
    // The search starts at the page's first byte, and the bound below makes sure the url found
    // lies in the table's page rather than in the index.
    const qsizetype at = bytes.indexOf(old, qsizetype(page.number - 1) * PageSize);
    ASSERT_GE(at, 0);
    ASSERT_LT(at, qsizetype(page.number) * PageSize);
    bytes[at + 8] = 'X'; // "https://Xite-..."
    writeFile(urlFile(), bytes);
    // Opening still succeeds after the change.
    Table(tables::url()).open(); // the quick check does not see it

    Table(tables::url()).repair();

    std::set<std::string> expected = expectedUrls([row](int i) { return i != row; });
    std::string changed = urlOf(row);
    changed[8] = 'X';
    // The row keeps its changed text: the table's rows are what a rebuild copies, and the index is
    // made again from them.
    expected.insert(changed);
    EXPECT_EQ(urlsInTable(), expected);
    EXPECT_TRUE(QFile::exists(urlFile() + QStringLiteral(".damaged")));
    RawDb db(urlFile());
    // The rebuilt file passes SQLite's full integrity check, whose first row is "ok".
    EXPECT_EQ(db.rows("PRAGMA integrity_check")[0][0], "ok");
}

// A damaged page in the middle of a long text's chain of pages loses that one
// row. (Garbage in the last page of a chain reads as text: nothing can tell.)
TEST_F(TableRepairTest, RowWithAnUnreadableTextIsSkippedAlone)
{
    const QString path = repo->file(QStringLiteral("FollowClips.DAT"));
    {
        RawDb db(path);
        db.exec("BEGIN");
        for (int i = 1; i <= 300; ++i)
            db.exec("INSERT INTO FollowClips(url, contents) VALUES('" + urlOf(i) + "', printf('%.10000c', '" +
                    std::string(1, char('a' + i % 26)) + "'))");
        db.exec("COMMIT");
    }
    std::vector<Page> overflow;
    for (const Page& p : pagesOf(path, "FollowClips")) {
        // "+000000" marks the first page of each chain; a 10000-character chain runs past it, so
        // damage there is never in the chain's last page.
        if (p.type == "overflow" && p.path.ends_with("+000000"))
            overflow.push_back(p);
    }
    ASSERT_FALSE(overflow.empty());
    overwritePage(path, overflow[overflow.size() / 2].number);

    // value() throws std::bad_optional_access if no report comes back, so the call also asserts
    // that the damage was found.
    RebuildReport report = RebuildIfDamaged(QFileInfo(path).absoluteFilePath(), tables::followClips()).value();

    EXPECT_EQ(report.rowsCopied, 299);
    EXPECT_EQ(report.rowsSkipped, 1);
    EXPECT_EQ(report.backupPath, QFileInfo(path).absoluteFilePath() + QStringLiteral(".damaged"));
    Table t(tables::followClips());
    t.open();
    int rows = 0;
    for (t.first(); !t.eof(); t.next(), ++rows)
        EXPECT_EQ(t.fieldString(QStringLiteral("contents")).size(), 10000u);
    EXPECT_EQ(rows, 299);
}

// The history keeps its order: a rebuilt SnapShots.DAT keeps each entry's
// Instance, and the next entry stored comes after all of them.
TEST_F(TableRepairTest, HistoryKeepsItsOrderAcrossARebuild)
{
    const QString path = repo->file(QStringLiteral("SnapShots.DAT"));
    {
        RawDb db(path);
        db.exec("BEGIN");
        for (int i = 1; i <= RowCount; ++i)
            db.exec("INSERT INTO SnapShots(SnapShot) VALUES('page[" + std::to_string(i) + "].htm *09:00:00,01/02/2026')");
        db.exec("COMMIT");
    }
    const std::vector<Page> rows = leaves(pagesOf(path, "SnapShots"));
    const Page hit = rows[rows.size() / 2];
    overwritePage(path, hit.number);

    Table snapShots(tables::snapShots());
    snapShots.repair();

    snapShots.open();
    long long previous = 0;
    int count = 0;
    for (snapShots.first(); !snapShots.eof(); snapShots.next(), ++count) {
        // Instance must rise from row to row and match the number inside the text, so each
        // surviving row kept the Instance it had.
        const long long instance = snapShots.fieldInt(QStringLiteral("Instance"));
        EXPECT_GT(instance, previous);
        EXPECT_EQ(snapShots.fieldString(QStringLiteral("SnapShot")),
                  "page[" + std::to_string(instance) + "].htm *09:00:00,01/02/2026");
        previous = instance;
    }
    EXPECT_EQ(count, RowCount - (hit.lastRow - hit.firstRow + 1));
    snapShots.insert();
    snapShots.setField(QStringLiteral("SnapShot"), "next");
    snapShots.post();
    // Row 3000 lies past the damaged middle page and survives, so the next Instance is 3001.
    EXPECT_EQ(snapShots.fieldInt(QStringLiteral("Instance")), RowCount + 1);
}

// Every row of a table through Corvane's own cursor, as row key -> value.
std::map<std::string, std::string> rowsOf(const TableDef& def, const QString& key, const QString& value)
{
    Table t(def);
    t.open();
    std::map<std::string, std::string> out;
    for (t.first(); !t.eof(); t.next())
        out[t.fieldString(key)] = t.fieldString(value);
    return out;
}

TEST_F(TableRepairTest, DamagedFirstPageGivesBackTheRowsOfEveryIntactPage)
{
    struct TableCase {
        const TableDef* def;
        int rows;
        QString key;
        QString value;
        std::function<std::string(int)> keyOf;
        std::function<std::string(int)> valueOf;
        // Each fill runs after the recursive CTE n, which counts from 1 up to the case's row
        // count.
        const char* fill; // SQL filling the table with rows 1 to rows
    };
    // Contents lengths are 200 + (i * 37) % 6000; for example i = 100 gives 200 + 3700 = 3900
    // characters and i = 170 gives 200 + 290 = 490, so some rows overflow and others do not.
    const std::vector<TableCase> tableCases{
        {&tables::snapShots(), 5000, QStringLiteral("Instance"), QStringLiteral("SnapShot"),
         [](int i) { return std::to_string(i); },
         [](int i) { return "example[" + std::to_string(i) + "].htm *09:00:00,01/02/2026 ( words " + std::to_string(i) + ")"; },
         "INSERT INTO SnapShots(SnapShot) SELECT 'example[' || i || '].htm *09:00:00,01/02/2026 ( words ' || i || ')' FROM n"},
        // Texts of up to 6 KB: many run on into overflow pages.
        {&tables::followClips(), 2000, QStringLiteral("url"), QStringLiteral("contents"),
         [](int i) { return urlOf(i); },
         [](int i) { return std::string(size_t(200 + (i * 37) % 6000), char('a' + i % 26)); },
         "INSERT INTO FollowClips(url, contents) SELECT printf('https://site-%05d.example/page', i), "
         "printf('%.*c', 200 + (i * 37) % 6000, char(97 + i % 26)) FROM n"},
    };
    for (const TableCase& table : tableCases) {
        for (const FirstPageDamage& kind : firstPageDamages()) {
            SCOPED_TRACE(table.def->fileName.toStdString() + ", " + kind.name);
            repo.reset(); // it restores the current directory it found
            repo = std::make_unique<TempRepository>();
            repo->createTables();
            const QString path = repo->file(table.def->fileName);
            {
                RawDb db(path);
                db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(table.rows) + ") " + table.fill);
            }
            // Rows spread over more than 50 leaves, so a rebuild from a damaged first page must
            // find them page by page.
            ASSERT_GT(leaves(pagesOf(path, table.def->sqlName.toStdString())).size(), 50u) << "rows over many pages";
            damageFirstPage(path, kind);
            const QByteArray damaged = readFile(path);
            EXPECT_THROW(Table(*table.def).open(), CorvaneError);

            const std::optional<RebuildReport> report = Table(*table.def).repair();

            ASSERT_TRUE(report.has_value()) << "the damage is reported";
            EXPECT_EQ(report->rowsCopied, table.rows);
            // With the first page damaged the engine reaches no row, so every copied row must have
            // come from reading the pages.
            EXPECT_EQ(report->rowsFromPages, table.rows) << "the engine could reach none of them";
            EXPECT_EQ(report->rowsSkipped, 0);
            EXPECT_EQ(readFile(report->backupPath), damaged);
            std::map<std::string, std::string> expected;
            for (int i = 1; i <= table.rows; ++i)
                expected[table.keyOf(i)] = table.valueOf(i);
            EXPECT_TRUE(rowsOf(*table.def, table.key, table.value) == expected) << "every row, whole";
        }
    }
}

// With the first page gone, the rows of a page damaged as well are lost, and
// rows deleted before the damage stay deleted: the pages that held them are
// on the free list or were overwritten when they were freed.
TEST_F(TableRepairTest, FromTablePagesOnlyLiveRowsOfIntactPagesComeBack)
{
    // Only the first two kinds of first-page damage are run here.
    for (const FirstPageDamage& kind : {firstPageDamages()[0], firstPageDamages()[1]}) {
        SCOPED_TRACE(kind.name);
        repo.reset();
        repo = std::make_unique<TempRepository>();
        repo->createTables();
        fillUrls();
        {
            Table urls(tables::url());
            urls.open();
            // The cursor starts on row 1001. Each deleteRecord removes the row under it, and the
            // expected set shows the cursor then stands on the next url, so the loop takes rows
            // 1001 to 2000.
            ASSERT_TRUE(urls.findKey(urlOf(1001)));
            urls.startTransaction();
            for (int i = 1001; i <= 2000; ++i)
                urls.deleteRecord();
            urls.commit();
        }
        const std::vector<Page> rows = leaves(pagesOf(urlFile(), "URL"));
        const Page hit = rows[rows.size() / 4];
        // Before the deleted rows, a leaf's rows are still numbered as pagesOf counts them.
        ASSERT_LT(hit.lastRow, 1000) << "before the deleted rows, a row's place in order is its number";
        overwritePage(urlFile(), hit.number);
        damageFirstPage(urlFile(), kind);

        const RebuildReport report = Table(tables::url()).repair().value();

        const int lost = hit.lastRow - hit.firstRow + 1;
        // 3000 rows, less the 1000 deleted and less those on the overwritten page.
        EXPECT_EQ(report.rowsCopied, RowCount - 1000 - lost);
        EXPECT_EQ(urlsInTable(), expectedUrls([hit](int i) {
                      return (i < 1001 || i > 2000) && (i < hit.firstRow || i > hit.lastRow);
                  }));
    }
}

TEST_F(TableRepairTest, FileThatIsNoDatabaseComesBackEmptyAndAnEarlierBackupStays)
{
    // An existing backup must never be overwritten, so the new one must take the name
    // ".damaged.2".
    writeFile(urlFile() + QStringLiteral(".damaged"), "an earlier backup");
    // Three pages of 'x' bytes are no SQLite file at all, so the rebuilt table has no rows.
    writeFile(urlFile(), QByteArray(3 * PageSize, 'x'));

    Table(tables::url()).repair();

    EXPECT_TRUE(urlsInTable().empty());
    EXPECT_EQ(readFile(urlFile() + QStringLiteral(".damaged")), "an earlier backup");
    EXPECT_EQ(readFile(urlFile() + QStringLiteral(".damaged.2")), QByteArray(3 * PageSize, 'x'));
}

TEST_F(TableRepairTest, DamagedTableHeldByAnotherProgramIsLeftAlone)
{
    fillUrls();
    overwritePage(urlFile(), leaves(pagesOf(urlFile(), "URL"))[5].number);
    const QByteArray damaged = readFile(urlFile());
    // The shared lock stands for the table open in another program.
    if (holdLock(QStringLiteral("URL.DAT")) == nullptr)
        GTEST_SKIP() << "flock(1) is not installed";

    try {
        Table(tables::url()).repair();
        ADD_FAILURE() << "the repair ran on a table in use";
    } catch (const CorvaneError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Cannot use table %1 exclusively: it is open in another program").arg(urlFile()));
    }
    // A refused repair leaves the damaged file byte for byte as it was and makes no backup.
    EXPECT_EQ(readFile(urlFile()), damaged);
    EXPECT_FALSE(QFile::exists(urlFile() + QStringLiteral(".damaged")));
}

TEST_F(TableRepairTest, JournalBesideTheDamagedFileNeverMeetsTheFreshOne)
{
    fillUrls();
    const Page hit = leaves(pagesOf(urlFile(), "URL"))[5];
    overwritePage(urlFile(), hit.number);
    // A journal of garbage beside the damaged file.
    writeFile(urlFile() + QStringLiteral("-journal"), QByteArray(PageSize, 'j'));

    Table(tables::url()).repair();

    EXPECT_FALSE(QFile::exists(urlFile() + QStringLiteral("-journal")));
    // The journal is gone after the repair, and exactly the rows of the damaged page are missing,
    // so none of the journal's bytes reached the rebuilt file.
    EXPECT_EQ(urlsInTable(), expectedUrls([hit](int i) { return i < hit.firstRow || i > hit.lastRow; }));
}

} // namespace
