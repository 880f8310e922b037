/*
 * Tests TableCheckStatus, which keeps a hash of per-address check statuses in a CheckStatus.DAT
 * table file of the repository. One test round-trips statuses through store and load across new
 * instances. The other damages the stored file and checks that load fails without changing it, and
 * that the repair listed in extraTables brings back every entry.
 */
#include "frame/ExtraTables.h"
#include "platform/CheckStatus.h"
#include "platform/Error.h"
#include "support/TableDamage.h"
#include "support/TempRepository.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::TempRepository;

namespace {

const QDateTime Moment(QDate(2026, 3, 14), QTime(9, 26, 53));

TEST(CheckStatusTable, IsMadeWhenMissingAndKeepsEveryAddressAsItWasStored)
{
    TempRepository repo;
    const QString path = repo.file(QStringLiteral("CheckStatus.DAT"));
    QHash<QString, CheckStatus> statuses;
    // Two keys differ only in case and one holds a non-ASCII character. load must return all three
    // as separate entries with the same text.
    statuses.insert(QStringLiteral("http://Example.org/"), {Moment, Moment, 0, {}});
    statuses.insert(QStringLiteral("http://example.org/"), {Moment.addSecs(60), {}, 3, QStringLiteral("Could not fetch it.")});
    statuses.insert(QStringLiteral("http://example.org/é"), {Moment, Moment.addDays(-2), 1, QStringLiteral("naïve reason")});
    {
        TableCheckStatus store(repo.repository());
        // load on a repository without the file returns nothing and creates the file.
        EXPECT_TRUE(store.load().isEmpty());
        EXPECT_TRUE(QFile::exists(path)) << "made at its first use";
        store.store(statuses);
    }
    TableCheckStatus again(repo.repository());
    EXPECT_EQ(again.load(), statuses);

    // A later store replaces what it names and leaves the rest.
    QHash<QString, CheckStatus> later;
    later.insert(QStringLiteral("http://example.org/"), {Moment.addSecs(120), Moment.addSecs(120), 0, {}});
    again.store(later);
    // QHash::insert of another hash overwrites entries that share a key. This gives the expected
    // result of a store that replaces only the addresses it names.
    statuses.insert(later);
    EXPECT_EQ(TableCheckStatus(repo.repository()).load(), statuses);
}

TEST(CheckStatusTable, ADamagedTableFailsNamingItselfAndTheRepairToolBringsItBack)
{
    TempRepository repo;
    const QString path = repo.file(QStringLiteral("CheckStatus.DAT"));
    QHash<QString, CheckStatus> statuses;
    for (int i = 0; i < 300; ++i)
        statuses.insert(QStringLiteral("http://host%1.example.org/").arg(i), {Moment, {}, i % 4, QStringLiteral("down")});
    TableCheckStatus(repo.repository()).store(statuses);

    test::damageFirstPage(path, test::firstPageDamages()[1]);
    const QByteArray damaged = test::readFile(path);
    try {
        TableCheckStatus(repo.repository()).load();
        FAIL() << "a damaged status table was read";
    } catch (const CorvaneError& error) {
        // The error's message must name the damaged file's path.
        EXPECT_TRUE(error.message().contains(path)) << error.what();
    }
    EXPECT_EQ(test::readFile(path), damaged) << "left for the repair tool as it was";

    // The repair tool knows the table as one of Corvane's own.
    const std::vector<tables::ExtraTable> own = tables::extraTables();
    const auto status = std::find_if(own.begin(), own.end(), [](const tables::ExtraTable& table) {
        return table.fileName == QStringLiteral("CheckStatus.DAT");
    });
    ASSERT_NE(status, own.end());
    // The repair is found by file name among the tables the tool knows. It must return a report,
    // after which all 300 entries load again.
    const std::optional<RebuildReport> report = status->repair(path);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(TableCheckStatus(repo.repository()).load(), statuses);
}

} // namespace
