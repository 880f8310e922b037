/*
 * Checks that the page archive works with the system's zip and unzip programs in both directions.
 * Before each test, the fixture finds both tools, builds an application context over a temporary
 * repository and runs the archiving set-up. The tests then write pages, press the archiving
 * buttons and run the tools through a helper that returns their output. One test has unzip list
 * and verify an archive the program wrote. The other extracts from an archive zip made, archives
 * into it and has unzip verify the result.
 */
#include "frame/AppContext.h"
#include "platform/ZipArchive.h"
#include "support/FakeDialogs.h"
#include "support/TempRepository.h"
#include "utilities/ArchivingU.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace corvane;
using test::readFile;
using test::writeFile;

namespace {

// Runs a program in folder and returns its standard output; fails the test
// when it does not end well.
QByteArray run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // A timeout after 30000 ms, a crash or a non-zero exit all count as failure. The empty result
    // then makes the caller's listing checks fail too.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

// The archive is a standard zip file: Debian's own tools read what Corvane
// writes, and Corvane reads what they write.
class ArchiveInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
        unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        // GTEST_SKIP returns from SetUp and the body is not run, so a skipped test never reaches
        // the context or the archiving object.
        if (zip.isEmpty() || unzip.isEmpty())
            GTEST_SKIP() << "zip and unzip are not installed (apt-get install zip unzip); "
                            "the archive's compatibility with them is not checked";
        // The context refers to dialogs, clock and the temporary paths. These are declared before
        // it, so they outlive it.
        context.emplace(AppContext{dialogs, clock, tmp.paths()});
        archiving = std::make_unique<TfmArchiving>(*context);
        // Runs the set-up the application runs at start. The page folder and archive path below
        // follow the names set-up uses inside the repository.
        archiving->btnInitArchiveClick(nullptr);
        pages = tmp.repository() + QStringLiteral("/ClipDocs");
        zipPath = tmp.repository() + QStringLiteral("/snaparchives.zip");
    }

    test::TempRepository tmp;
    test::FakeDialogs dialogs;
    test::FakeClock clock;
    std::optional<AppContext> context;
    std::unique_ptr<TfmArchiving> archiving;
    QString zip;
    QString unzip;
    QString pages;
    QString zipPath;
};

TEST_F(ArchiveInterop, UnzipListsAndTestsAnArchiveCorvaneWrote)
{
    writeFile(pages + QStringLiteral("/example[12].htm"), "<html>twelve</html>\r\n");
    // A 20000-byte page beside a 21-byte one, so the listing and the checksum test cover entries
    // of very different sizes.
    writeFile(pages + QStringLiteral("/news[3].htm"), QByteArray(20000, 'n'));
    archiving->btnLoadArchiveClick(nullptr);

    const QString listing = QString::fromUtf8(run(unzip, {QStringLiteral("-l"), zipPath}, tmp.repository()));
    EXPECT_TRUE(listing.contains(QStringLiteral("example[12].htm"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("news[3].htm"))) << listing.toStdString();
    // The totals line of unzip -l gives the entry count. "2 files" shows that no extra entries,
    // such as folders, were written.
    EXPECT_TRUE(listing.contains(QStringLiteral("2 files"))) << listing.toStdString();
    // -t checks every entry's data and checksum.
    run(unzip, {QStringLiteral("-tq"), zipPath}, tmp.repository());
}

TEST_F(ArchiveInterop, CorvaneExtractsFromAnArchiveZipWrote)
{
    const QString made = tmp.repository() + QStringLiteral("/made");
    QDir().mkpath(made);
    writeFile(made + QStringLiteral("/a[1].htm"), "one\r\n");
    writeFile(made + QStringLiteral("/a[12].htm"), QByteArray(30000, 't'));
    // -D: no folder entries; names stored bare, as Corvane stores them.
    run(zip, {QStringLiteral("-qD"), zipPath, QStringLiteral("a[1].htm"), QStringLiteral("a[12].htm")}, made);

    // The name is matched literally. The next check, that the folder holds this one file, shows
    // a[1].htm stayed in the archive.
    archiving->fldExtractTargetFile = QStringLiteral("a[12].htm");
    archiving->btnExtractClick(nullptr);
    EXPECT_EQ(QDir(pages).entryList(QDir::Files), QStringList{QStringLiteral("a[12].htm")});
    EXPECT_EQ(readFile(pages + QStringLiteral("/a[12].htm")), QByteArray(30000, 't'));

    // Archiving into it keeps zip's entries and adds the new page.
    writeFile(pages + QStringLiteral("/b[2].htm"), "two");
    archiving->btnLoadArchiveClick(nullptr);
    QStringList names = ZipArchive(zipPath).entryNames();
    names.sort();
    // a[12].htm sorts before a[1].htm because '2' (0x32) comes before ']' (0x5D).
    EXPECT_EQ(names, (QStringList{QStringLiteral("a[12].htm"), QStringLiteral("a[1].htm"), QStringLiteral("b[2].htm")}));
    // Verifying after the rewrite shows that the entries zip wrote survive the program's save.
    run(unzip, {QStringLiteral("-tq"), zipPath}, tmp.repository());
}

} // namespace
