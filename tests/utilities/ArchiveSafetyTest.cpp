// Hostile and damaged archives, odd files in the page folder, and the moments
// between archiving and emptying: what may go into the archive, what may be
// written out of it, and what may leave the page folder.

#include "ArchivingFixture.h"

#include "platform/Error.h"
#include "support/FileFaults.h"
#include "support/ZipBuilder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using test::FileSizeLimit;
using test::Undeletable;
using test::ZipEntry;
using test::writeZip;

namespace {

class ArchiveSafetyTest : public ArchivingTest {
protected:
    void extractNamed(const QString& name)
    {
        archiving->fldExtractTargetFile = name;
        archiving->ExtractNamedFile(nullptr);
    }
    void clearPageFolder()
    {
        for (const QString& name : pageFolder())
            QFile::remove(page(name));
    }
    // The message of the error f throws; fails the test when it throws none.
    template <typename F>
    QString errorOf(F f)
    {
        try {
            f();
        } catch (const CorvaneError& error) {
            return error.message();
        }
        ADD_FAILURE() << "no error was thrown";
        return {};
    }
    // The entry names and contents unzip finds, which also checks every
    // entry's data against its checksum.
    void expectUnzipReads(const QString& archive)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
        ASSERT_TRUE(unzip.waitForFinished(30000));
        EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    }
};

// Page names come from addresses, and an address such as
// 'http://host/a.b?c.d' gives one holding "?": opening that page must bring
// back that one file, never every page the name would match as a mask.
TEST_F(ArchiveSafetyTest, ANamedPageIsExtractedAloneWhateverItsNameHolds)
{
    writeZip(zipPath, {{"b?c[3].htm", "question"},
                       {"bxc[3].htm", "other x"},
                       {"b_c[3].htm", "other _"},
                       {"b*[4].htm", "star"},
                       {"bzzz[4].htm", "other z"},
                       {"b[4].htm", "other empty"},
                       {"Caps?[5].htm", "caps"},
                       {"capsX[5].htm", "other caps"}});
    struct Case {
        const char* name;
        const char* written;
        QByteArray body;
    };
    const Case cases[] = {
        {"b?c[3].htm", "b?c[3].htm", "question"},
        {"b*[4].htm", "b*[4].htm", "star"},
        {"caps?[5].htm", "Caps?[5].htm", "caps"}, // "Find" lower-cases the entries
        {"bxc[3].htm", "bxc[3].htm", "other x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearPageFolder();
        extractNamed(QString::fromUtf8(c.name));
        EXPECT_EQ(pageFolder(), QStringList{QString::fromUtf8(c.written)});
        EXPECT_EQ(readFile(page(QString::fromUtf8(c.written))), c.body);
    }
    clearPageFolder();
    extractNamed(QStringLiteral("b?[4].htm"));
    EXPECT_TRUE(pageFolder().isEmpty()) << "a name that is no entry extracts nothing";
}

// Twins: two entries of one name, as another zip tool may leave them. The
// archive is read all the same; the newest twin counts, and the next archiving
// leaves one entry of the name.
TEST_F(ArchiveSafetyTest, AnArchiveWithTwinsIsReadAndTheNewestTwinTaken)
{
    const QDateTime older(QDate(2024, 1, 1), QTime(8, 0, 0));
    const QDateTime newer(QDate(2025, 2, 2), QTime(9, 0, 0));
    struct Case {
        const char* name;
        QList<ZipEntry> entries;
        QByteArray newest;
    };
    const Case cases[] = {
        {"newer last", {{"a[1].htm", "old", older}, {"b[2].htm", "b", older}, {"a[1].htm", "new", newer}}, "new"},
        {"newer first", {{"a[1].htm", "new", newer}, {"a[1].htm", "old", older}}, "new"},
        {"same time: the later", {{"a[1].htm", "first", newer}, {"a[1].htm", "second", newer}}, "second"},
        {"three of a name", {{"a[1].htm", "old", older}, {"a[1].htm", "new", newer}, {"a[1].htm", "older", older.addDays(-9)}}, "new"},
        {"a folder in the name", {{"old/a[1].htm", "old", older}, {"a[1].htm", "new", newer}}, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearPageFolder();
        writeZip(zipPath, c.entries);

        extract(QStringLiteral("*.*"));
        EXPECT_EQ(readFile(page(QStringLiteral("a[1].htm"))), c.newest);
        clearPageFolder();
        extractNamed(QStringLiteral("a[1].htm"));
        EXPECT_EQ(readFile(page(QStringLiteral("a[1].htm"))), c.newest);

        // The extracted page keeps the newest twin's time, so it counts as
        // unchanged; the exit's archiving must go through all the same.
        archiving->btnLoadArchiveClick(nullptr);
        const QStringList names = ZipArchive(zipPath).entryNames();
        EXPECT_EQ(names.count(QStringLiteral("a[1].htm")), 1) << names.join(QLatin1Char(' ')).toStdString();
        clearPageFolder();
        extractNamed(QStringLiteral("a[1].htm"));
        EXPECT_EQ(readFile(page(QStringLiteral("a[1].htm"))), c.newest);
        expectUnzipReads(zipPath);
    }
}

TEST_F(ArchiveSafetyTest, AnEntryIsNeverWrittenBeyondItsDeclaredSizeNorAPagesLimit)
{
    const qint64 limit = ZipArchive::MaxEntrySize;
    struct Case {
        const char* name;
        ZipEntry entry;
        const char* reason; // empty: extracted whole
    };
    const Case cases[] = {
        {"declares 40 bytes, holds 200 kB", {"x[1].htm", QByteArray(200000, 'z'), QDateTime(), true, 40u}, "more than the 40 bytes"},
        {"declares a gigabyte", {"x[1].htm", QByteArray(1000, 'z'), QDateTime(), true, 1u << 30}, "larger than a page may be"},
        {"holds fewer bytes than declared", {"x[1].htm", QByteArray(100, 'z'), QDateTime(), true, 5000u}, "fewer than the 5000 bytes"},
        {"one byte over a page's limit", {"x[1].htm", QByteArray(limit + 1, 'z'), QDateTime(), true}, "larger than a page may be"},
        {"a page's limit exactly", {"x[1].htm", QByteArray(limit, 'z'), QDateTime(), true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearPageFolder();
        writeZip(zipPath, {{"good[2].htm", "good"}, c.entry});
        writePage(QStringLiteral("x[1].htm"), "current");

        if (*c.reason) {
            const QString error = errorOf([&] { extract(QStringLiteral("*.*")); });
            EXPECT_TRUE(error.contains(zipPath)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("x[1].htm"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
            EXPECT_EQ(readFile(page(QStringLiteral("x[1].htm"))), "current") << "the page on disk stays as it was";
            EXPECT_EQ(readFile(page(QStringLiteral("good[2].htm"))), "good") << "the sound entries are extracted";
            EXPECT_THROW(extractNamed(QStringLiteral("x[1].htm")), CorvaneError);
            EXPECT_EQ(readFile(page(QStringLiteral("x[1].htm"))), "current");
        } else {
            extract(QStringLiteral("*.*"));
            EXPECT_EQ(QFileInfo(page(QStringLiteral("x[1].htm"))).size(), c.entry.data.size());
        }
        EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("good[2].htm"), QStringLiteral("x[1].htm")}))
            << "no temporary file may be left behind";
    }
}

TEST_F(ArchiveSafetyTest, AShortDiskIsAnErrorAndNoPartialPage)
{
    QByteArray body;
    for (int i = 0; i < 30000; ++i)
        body += QByteArray::number(i) + ' ';
    writeZip(zipPath, {{"x[1].htm", body, QDateTime(), true}});
    writePage(QStringLiteral("x[1].htm"), "current");

    QString error;
    {
        const FileSizeLimit limit(body.size() / 2);
        error = errorOf([&] { extractNamed(QStringLiteral("x[1].htm")); });
    }
    EXPECT_TRUE(error.contains(zipPath)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("x[1].htm"))) << error.toStdString();
    EXPECT_EQ(readFile(page(QStringLiteral("x[1].htm"))), "current");
    EXPECT_EQ(pageFolder(), QStringList{QStringLiteral("x[1].htm")}) << "no partial file may be left behind";

    extractNamed(QStringLiteral("x[1].htm"));
    EXPECT_EQ(readFile(page(QStringLiteral("x[1].htm"))), body) << "with room on the disk it comes back whole";
}

// A link in the page folder is replaced by the page, never written through:
// its target outside the folder stays as it was, or is never created.
TEST_F(ArchiveSafetyTest, ExtractionReplacesALinkAndNeverWritesThroughIt)
{
    const QString outside = tmp.repository() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    writeZip(zipPath, {{"victim.htm", "from the archive"}});
    struct Case {
        const char* name;
        QString target;
        bool targetExists;
        bool named;
    };
    const Case cases[] = {
        {"dangling link, all pages", outside + QStringLiteral("/new.htm"), false, false},
        {"dangling link, one page", outside + QStringLiteral("/new.htm"), false, true},
        {"link to a file, all pages", outside + QStringLiteral("/kept.htm"), true, false},
        {"link to a file, one page", outside + QStringLiteral("/kept.htm"), true, true},
        {"link to a folder", outside, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearPageFolder();
        QFile::remove(outside + QStringLiteral("/new.htm"));
        writeFile(outside + QStringLiteral("/kept.htm"), "outside");
        ASSERT_TRUE(QFile::link(c.target, page(QStringLiteral("victim.htm"))));

        if (c.named)
            extractNamed(QStringLiteral("victim.htm"));
        else
            extract(QStringLiteral("*.*"));

        const QFileInfo victim(page(QStringLiteral("victim.htm")));
        EXPECT_FALSE(victim.isSymLink());
        EXPECT_EQ(readFile(victim.filePath()), "from the archive");
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/new.htm")));
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/victim.htm")));
        EXPECT_EQ(readFile(outside + QStringLiteral("/kept.htm")), "outside");
    }
}

// Only regular files are pages: a pipe would hang the exit that reads it, and
// a link would bring a file from elsewhere into the archive (or, dangling,
// fail every exit). None of them is archived or deleted.
TEST_F(ArchiveSafetyTest, OnlyRegularFilesAreArchivedAndDeleted)
{
    const QString outside = tmp.repository() + QStringLiteral("/outside.htm");
    writeFile(outside, "outside");
    writePage(QStringLiteral("a[1].htm"), "page");
    ASSERT_EQ(::mkfifo(QFile::encodeName(page(QStringLiteral("pipe.htm"))).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(tmp.repository() + QStringLiteral("/nowhere.htm"), page(QStringLiteral("dangling.htm"))));
    ASSERT_TRUE(QFile::link(outside, page(QStringLiteral("link.htm"))));
    ASSERT_TRUE(QDir(pages).mkdir(QStringLiteral("folder.htm")));

    archiving->btnLoadArchiveClick(nullptr);
    archiving->btnEmptyRepositoryClick(nullptr);

    EXPECT_EQ(entries(), QStringList{QStringLiteral("a[1].htm")});
    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("dangling.htm"), QStringLiteral("folder.htm"),
                                         QStringLiteral("link.htm"), QStringLiteral("pipe.htm")}));
    EXPECT_EQ(readFile(outside), "outside");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

// An archive entry holds years 1980 to 2107 only. A page dated outside that
// range is archived once, not again at every exit, also after it was
// extracted with the time the archive gave it.
TEST_F(ArchiveSafetyTest, PagesDatedOutsideTheArchivesYearsAreNotRewrittenAtEveryExit)
{
    const QDateTime dates[] = {
        QDateTime::fromSecsSinceEpoch(5),
        QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)),
        QDateTime(QDate(2108, 6, 1), QTime(12, 0, 0)),
    };
    for (const QDateTime& date : dates) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        archiving->btnEmptyArchivesClick(nullptr);
        clearPageFolder();
        writePage(QStringLiteral("old[1].htm"), "old page");
        touch(page(QStringLiteral("old[1].htm")), date);

        archiving->btnLoadArchiveClick(nullptr);
        const auto first = fileIdentity(zipPath);
        archiving->btnLoadArchiveClick(nullptr);
        EXPECT_EQ(fileIdentity(zipPath), first) << "an unchanged page must not be archived again";

        QFile::remove(page(QStringLiteral("old[1].htm")));
        extractNamed(QStringLiteral("old[1].htm"));
        archiving->btnLoadArchiveClick(nullptr);
        EXPECT_EQ(fileIdentity(zipPath), first) << "nor once it came back from the archive";
        EXPECT_EQ(readFile(page(QStringLiteral("old[1].htm"))), "old page");
    }
}

// Emptying deletes the files the archiving before it put into the archive,
// and only while each is still the file that was archived: pages written or
// changed in between (a second Corvane on the same folder) stay for the next
// exit.
TEST_F(ArchiveSafetyTest, EmptyingDeletesExactlyTheFilesThatWereArchived)
{
    writePage(QStringLiteral("a[1].htm"), "archived");
    writePage(QStringLiteral("b[2].htm"), "archived, then changed");
    writePage(QStringLiteral("c[3].htm"), "archived, then deleted by someone else");
    archiving->btnLoadArchiveClick(nullptr);

    writePage(QStringLiteral("new[4].htm"), "written after the archiving");
    writePage(QStringLiteral("b[2].htm"), "changed after the archiving, and longer");
    QFile::remove(page(QStringLiteral("c[3].htm")));
    archiving->btnEmptyRepositoryClick(nullptr);

    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("b[2].htm"), QStringLiteral("new[4].htm")}));
    EXPECT_TRUE(dialogs.errors.isEmpty());

    archiving->btnEmptyRepositoryClick(nullptr);
    EXPECT_EQ(pageFolder().size(), 2) << "emptying without an archiving before it deletes nothing";

    archiving->btnLoadArchiveClick(nullptr);
    archiving->btnEmptyRepositoryClick(nullptr);
    EXPECT_TRUE(pageFolder().isEmpty());
    clearPageFolder();
    extract(QStringLiteral("*.*"));
    EXPECT_EQ(readFile(page(QStringLiteral("b[2].htm"))), "changed after the archiving, and longer");
    EXPECT_EQ(readFile(page(QStringLiteral("new[4].htm"))), "written after the archiving");
}

// A save that fails half-way (here: the disk fills while the new archive is
// written) leaves the old archive as it was, no temporary file, and every
// page in the folder.
TEST_F(ArchiveSafetyTest, AFailedSaveLeavesTheOldArchiveAndEveryPage)
{
    writePage(QStringLiteral("a[1].htm"), "one");
    archiving->btnLoadArchiveClick(nullptr);
    const QByteArray archive = readFile(zipPath);
    QByteArray noise;
    quint32 seed = 7;
    for (int i = 0; i < 300000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>(seed >> 24);
    }
    writePage(QStringLiteral("big[2].htm"), noise);
    const QStringList repositoryBefore = QDir(repoDir).entryList(QDir::Files | QDir::Hidden);

    QString error;
    {
        const FileSizeLimit limit(100000);
        error = errorOf([&] { archiving->btnLoadArchiveClick(nullptr); });
    }
    archiving->btnEmptyRepositoryClick(nullptr);

    EXPECT_TRUE(error.contains(zipPath)) << error.toStdString();
    EXPECT_EQ(readFile(zipPath), archive);
    EXPECT_EQ(QDir(repoDir).entryList(QDir::Files | QDir::Hidden), repositoryBefore) << "no temporary archive is left";
    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("a[1].htm"), QStringLiteral("big[2].htm")}));
}

TEST_F(ArchiveSafetyTest, APageThatCannotBeDeletedIsReportedAndTheRestDeleted)
{
    writePage(QStringLiteral("a[1].htm"), "one");
    writePage(QStringLiteral("stuck[2].htm"), "two");
    archiving->btnLoadArchiveClick(nullptr);
    {
        const Undeletable stuck(page(QStringLiteral("stuck[2].htm")));
        ASSERT_TRUE(stuck.made()) << "the file system must allow an immutable file (ext4, xfs, btrfs)";
        EXPECT_NO_THROW(archiving->btnEmptyRepositoryClick(nullptr));
    }
    const QStringList errors = dialogs.takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("stuck[2].htm"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(zipPath)) << errors.first().toStdString();
    EXPECT_EQ(pageFolder(), QStringList{QStringLiteral("stuck[2].htm")});
}

// The temporary archive a killed save leaves beside the archive goes at the
// next start or archiving: only files named as a save names them, and not
// while another program is saving, unless nobody has written to it for long.
TEST_F(ArchiveSafetyTest, LeftoverTemporaryArchivesGoAtTheNextStartOrArchiving)
{
    writePage(QStringLiteral("a[1].htm"), "one");
    archiving->btnLoadArchiveClick(nullptr);
    const QByteArray archive = readFile(zipPath);
    const QStringList leftovers{QStringLiteral("snaparchives.zip.AbC123"), QStringLiteral("snaparchives.zip.zzzzzz")};
    const QStringList others{QStringLiteral("snaparchives.zip.AbC12"), QStringLiteral("snaparchives.zip.AbC1234"),
                             QStringLiteral("snaparchives.zip.Ab-123"), QStringLiteral("other.zip.AbC123"),
                             QStringLiteral("snaparchives.zip.lock")};
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-2 * 3600);
    const auto prepare = [&] {
        for (const QString& name : leftovers + others)
            writeFile(repoDir + QLatin1Char('/') + name, "temporary");
        touch(repoDir + QLatin1Char('/') + leftovers.first(), longAgo);
    };
    const auto present = [&](const QStringList& names) {
        QStringList found;
        for (const QString& name : names) {
            if (QFileInfo::exists(repoDir + QLatin1Char('/') + name))
                found << name;
        }
        return found;
    };

    struct Case {
        const char* name;
        bool anotherSaveRuns;
        bool start; // else archiving
        QStringList leftoversKept;
    };
    const Case cases[] = {
        {"at the next start", false, true, {}},
        {"at the next archiving", false, false, {}},
        {"at the next start while another program saves", true, true, {leftovers.last()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        int otherProgram = -1;
        if (c.anotherSaveRuns) {
            otherProgram = ::open(QFile::encodeName(zipPath + QStringLiteral(".lock")).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_EQ(::flock(otherProgram, LOCK_EX | LOCK_NB), 0);
        }
        if (c.start) {
            TfmArchiving started(*context);
            started.btnInitArchiveClick(nullptr);
        } else {
            archiving->btnLoadArchiveClick(nullptr);
        }
        if (otherProgram >= 0)
            ::close(otherProgram);

        EXPECT_EQ(present(leftovers), c.leftoversKept);
        EXPECT_EQ(present(others), others);
        EXPECT_EQ(readFile(zipPath), archive) << "the archive itself stays";
    }
}

// A save really killed half-way: the old archive stays whole, and the
// temporary archive it leaves goes at the next start.
TEST_F(ArchiveSafetyTest, ASaveKilledHalfWayLeavesTheOldArchiveAndItsLeftoverGoesAtTheNextStart)
{
    writePage(QStringLiteral("a[1].htm"), "one");
    archiving->btnLoadArchiveClick(nullptr);
    const QByteArray archive = readFile(zipPath);
    quint32 seed = 99;
    QStringList names;
    for (int file = 0; file < 40; ++file) {
        QByteArray noise;
        for (int i = 0; i < 1000000; ++i) {
            seed = seed * 1103515245u + 12345u;
            noise += static_cast<char>(seed >> 24);
        }
        names << QStringLiteral("big[%1].htm").arg(file + 2);
        writePage(names.last(), noise);
    }
    const auto leftovers = [&] {
        QStringList found;
        for (const QString& name : QDir(repoDir).entryList(QDir::Files | QDir::Hidden)) {
            if (name.startsWith(QStringLiteral("snaparchives.zip.")) && name != QStringLiteral("snaparchives.zip.lock"))
                found << name;
        }
        return found;
    };

    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        try {
            ZipArchive(zipPath).freshen(pages, names);
        } catch (...) {
        }
        ::_exit(0);
    }
    QElapsedTimer waited;
    waited.start();
    while (leftovers().isEmpty() && waited.elapsed() < 20000)
        ::usleep(1000);
    ::kill(saver, SIGKILL);
    int status = 0;
    ::waitpid(saver, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it could be killed";
    ASSERT_EQ(leftovers().size(), 1);
    EXPECT_EQ(readFile(zipPath), archive) << "the old archive stays whole";

    TfmArchiving started(*context);
    started.btnInitArchiveClick(nullptr);
    EXPECT_TRUE(leftovers().isEmpty());
    expectUnzipReads(zipPath);
}

TEST_F(ArchiveSafetyTest, ArchivingWhileAnotherProgramSavesIsAnErrorThatChangesNothing)
{
    writePage(QStringLiteral("a[1].htm"), "one");
    archiving->btnLoadArchiveClick(nullptr);
    const QByteArray archive = readFile(zipPath);
    writePage(QStringLiteral("b[2].htm"), "two");

    const int otherProgram = ::open(QFile::encodeName(zipPath + QStringLiteral(".lock")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(otherProgram, LOCK_EX | LOCK_NB), 0);
    const QString error = errorOf([&] { archiving->btnLoadArchiveClick(nullptr); });
    archiving->btnEmptyRepositoryClick(nullptr);
    ::close(otherProgram);

    EXPECT_TRUE(error.contains(zipPath)) << error.toStdString();
    EXPECT_EQ(readFile(zipPath), archive);
    EXPECT_EQ(pageFolder(), (QStringList{QStringLiteral("a[1].htm"), QStringLiteral("b[2].htm")}));
}

} // namespace
