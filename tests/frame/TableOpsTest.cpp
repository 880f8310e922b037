/*
 * Checks the table helpers against a temporary repository whose tables are created fresh for each
 * test. AddIfAbsent adds a row only for a new key. StoreSnapshotEntry stores change-list entries
 * keyed by their first 240 bytes. StorePageText replaces a page's text only when the given rule
 * reports a change. DeleteAllRows and EmptyTable clear a table so that other open cursors see no
 * rows. The last test reads the tables' write-ahead log byte by byte to count the commits made by
 * one DeleteAllRows.
 */
#include "frame/Repository.h"
#include "frame/TableOps.h"
#include "frame/Tables.h"
#include "platform/Table.h"
#include "support/TempRepository.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::TempRepository;

namespace {

class TableOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo = std::make_unique<TempRepository>();
        // The tables must exist before any test builds a Table on them.
        repo->createTables();
    }
    std::unique_ptr<TempRepository> repo;
};

TEST_F(TableOpsTest, AddIfAbsentAddsOncePerKey)
{
    Table urls(tables::url());
    // The Table starts closed; AddIfAbsent opens it and returns true only when it added a row.
    EXPECT_TRUE(AddIfAbsent(urls, "http://example.org", {{QStringLiteral("url"), QByteArray("http://example.org")}}));
    EXPECT_TRUE(urls.isOpen()) << "a closed table is opened";
    EXPECT_FALSE(AddIfAbsent(urls, "http://example.org", {{QStringLiteral("url"), QByteArray("http://example.org")}}));
    EXPECT_EQ(urls.recordCount(), 1);

    // Clips.DAT keeps the first page of an address: a later page adds nothing.
    Table clips(tables::clips());
    // Both calls use the same key, so the row with id 2 is never written and the first row keeps
    // id 1.
    AddIfAbsent(clips, "http://example.org", {{QStringLiteral("url"), QByteArray("http://example.org")}, {QStringLiteral("id"), 1}});
    AddIfAbsent(clips, "http://example.org", {{QStringLiteral("url"), QByteArray("http://example.org")}, {QStringLiteral("id"), 2}});
    clips.first();
    EXPECT_EQ(clips.recordCount(), 1);
    EXPECT_EQ(clips.fieldInt(QStringLiteral("id")), 1);
}

TEST_F(TableOpsTest, ASnapshotEntryIsStoredOnceByItsFirst240Bytes)
{
    Table snaps(tables::snapShots());
    const std::string entry = "example[1].htm *10:00:00,01/02/2026";
    EXPECT_TRUE(StoreSnapshotEntry(snaps, entry));
    EXPECT_FALSE(StoreSnapshotEntry(snaps, entry)) << "the same entry twice is stored once";
    // After storing, the table is closed again and back on its primary index, whatever state the
    // call left it in.
    EXPECT_FALSE(snaps.isOpen());
    EXPECT_EQ(snaps.activeIndex(), QString()) << "back on the primary index";

    const std::string longEntry = "example[2].htm *10:00:00,01/02/2026 (" + std::string(300, 'x') + ")";
    EXPECT_TRUE(StoreSnapshotEntry(snaps, longEntry));
    // Only the first 240 bytes form the key, so a different tail after them is a duplicate and
    // returns false.
    EXPECT_FALSE(StoreSnapshotEntry(snaps, longEntry.substr(0, 240) + "different tail"));

    Table history(tables::snapShots());
    history.open();
    std::vector<std::string> rows;
    for (history.first(); !history.eof(); history.next())
        rows.push_back(history.fieldString(QStringLiteral("SnapShot")));
    // The long entry was stored cut to its first 240 bytes.
    EXPECT_EQ(rows, (std::vector<std::string>{entry, longEntry.substr(0, 240)}));
}

TEST_F(TableOpsTest, PageTextIsReplacedOnlyWhenTheRuleSaysChanged)
{
    Table follow(tables::followClips());
    // The rule receives the stored text and returns whether the page changed. Here any change in
    // length counts: "other text" has 10 bytes, like "first text", so it is no change, while the
    // 15-byte "longer text now" is.
    auto sameLengthIsUnchanged = [](const std::string& text) {
        return [text](const std::string& old) { return old.size() != text.size(); };
    };
    EXPECT_TRUE(StorePageText(follow, "u", "first text", sameLengthIsUnchanged("first text"))) << "a new address";
    EXPECT_FALSE(StorePageText(follow, "u", "other text", sameLengthIsUnchanged("other text")));
    ASSERT_TRUE(follow.findKey(std::string("u")));
    EXPECT_EQ(follow.fieldString(QStringLiteral("contents")), "first text") << "same length: kept";
    EXPECT_TRUE(StorePageText(follow, "u", "longer text now", sameLengthIsUnchanged("longer text now")));
    ASSERT_TRUE(follow.findKey(std::string("u")));
    EXPECT_EQ(follow.fieldString(QStringLiteral("contents")), "longer text now");
    EXPECT_EQ(follow.recordCount(), 1);
}

TEST_F(TableOpsTest, DeleteAllAndEmptyLeaveNoRow)
{
    Table snaps(tables::snapShots());
    for (int i = 0; i < 5; ++i)
        StoreSnapshotEntry(snaps, "e" + std::to_string(i));
    Table history(tables::snapShots());
    DeleteAllRows(history);
    EXPECT_EQ(history.recordCount(), 0);

    Table urls(tables::url());
    Table otherCursor(tables::url());
    otherCursor.open();
    AddIfAbsent(urls, "a", {{QStringLiteral("url"), QByteArray("a")}});
    // With true the table stays open and not exclusive, and the separately opened otherCursor sees
    // no rows; with false the table ends closed.
    EmptyTable(urls, true);
    EXPECT_TRUE(urls.isOpen());
    EXPECT_FALSE(urls.exclusive());
    EXPECT_EQ(otherCursor.recordCount(), 0);
    EmptyTable(urls, false);
    EXPECT_FALSE(urls.isOpen());
}

// The engine counts each write to the file in its header: deleting every row
// of a large table is one write, not one synced write per row.
TEST_F(TableOpsTest, DeleteAllRowsIsOneWriteToTheFile)
{
    const QString path = repo->file(QStringLiteral("FollowClips.DAT"));
    Table follow(tables::followClips());
    follow.open();
    // One transaction around the 500 rows, so filling the table costs a single commit.
    follow.startTransaction();
    for (int i = 0; i < 500; ++i)
        StorePageText(follow, "http://example.org/" + std::to_string(i), std::string(300, 'x'),
                      [](const std::string&) { return true; });
    follow.commit();
    follow.close();
    // The program's tables keep a write-ahead log: each commit ends with one
    // commit frame there (a frame whose second field, the size of the
    // database after the commit, is not 0), while the log lives.
    auto commits = [&path] {
        const QByteArray log = test::readFile(path + QStringLiteral("-wal"));
        const auto word = [&log](qsizetype at) {
            return (quint32(quint8(log[at])) << 24) | (quint32(quint8(log[at + 1])) << 16)
                   | (quint32(quint8(log[at + 2])) << 8) | quint8(log[at + 3]);
        };
        // A log shorter than its header holds no commit.
        if (log.size() < 32)
            return 0;
        const qsizetype frame = 24 + qsizetype(word(8));
        int count = 0;
        for (qsizetype at = 32; at + frame <= log.size(); at += frame) {
            // Frames of an earlier generation of the log carry other salts.
            if (word(at + 8) == word(16) && word(at + 12) == word(20) && word(at + 4) != 0)
                ++count;
        }
        return count;
    };

    // A second cursor, opened before the delete, must also see the table empty afterwards.
    Table other(tables::followClips());
    other.open();
    // Counting before and after leaves out the fill's earlier commit, so only the delete's own
    // writes are measured.
    const int before = commits();
    DeleteAllRows(follow);

    EXPECT_EQ(commits() - before, 1);
    EXPECT_TRUE(follow.eof());
    EXPECT_EQ(other.recordCount(), 0) << "every cursor sees the rows gone";
}

} // namespace
