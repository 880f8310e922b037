// Corvane killed (SIGKILL) at random moments of its check cycles and of the
// archiving its "Exit" does, over and over in one repository. After every kill
// the repository must be whole: every table passes SQLite's integrity check,
// every page file and archived page is a page as it was fetched (never cut),
// the archive passes `unzip -t`, every history entry has its page, no page
// seen before is gone or changed, and once the program has started again no
// temporary file is left.
//
// The moments come from a seeded generator (CORVANE_CRASH_SEED, printed), so a
// failing sequence can be run again; where in its work the program is when a
// kill lands still depends on the machine's speed.

#include "support/LoopbackHttpServer.h"
#include "support/TempRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace corvane::test {
namespace {

constexpr int WantedKills = 24;
constexpr int MaxRuns = 90;
constexpr int WatchedPages = 10;
constexpr unsigned DefaultSeed = 20250613;

// Lets the event loop (the server, the program's output) run until done()
// holds or the time is up.
bool waitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// The watched site: every page gets a new version at each check cycle, one
// character longer, so that every cycle saves every page. Every version ever
// served is remembered as a page file holds it, with its CR LF.
class WatchedSite {
public:
    WatchedSite()
    {
        for (int page = 0; page < WatchedPages; ++page)
            addresses << server.url(QStringLiteral("/watched%1.html").arg(page));
        publish();
    }

    void publish()
    {
        ++version_;
        for (int page = 0; page < WatchedPages; ++page) {
            const QByteArray body = pageBody(page, version_);
            server.setPage(QStringLiteral("/watched%1.html").arg(page), body);
            served.insert(body + "\r\n");
        }
    }

    LoopbackHttpServer server;
    QStringList addresses;
    QSet<QByteArray> served;

private:
    // About 40 KB of text that compresses as pages do.
    static QByteArray pageBody(int page, int version)
    {
        static const char* const words[] = {"river", "market", "council", "weather", "report", "station",
                                            "harbour", "season", "festival", "library", "bridge", "garden"};
        std::mt19937 words_(static_cast<unsigned>(page * 7919 + version));
        QByteArray body = "<html><head><title>Watched page " + QByteArray::number(page) + "</title></head><body>\n";
        body += "<h1>Page " + QByteArray::number(page) + ", version " + QByteArray::number(version) + "</h1>\n";
        for (int paragraph = 0; paragraph < 60; ++paragraph) {
            body += "<p>";
            for (int word = 0; word < 100; ++word)
                body += QByteArray(words[words_() % 12]) + ' ';
            body += "</p>\n";
        }
        body += "<p>" + QByteArray(version + page, 'x') + "</p></body></html>\n";
        return body;
    }

    int version_ = 0;
};

// One run of the program, and the steps it has begun.
class ProgramRun {
public:
    ProgramRun(const TempRepository& repo, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QDir root = QFileInfo(repo.repository()).dir();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("HOME"), repo.home());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(repo.repository());
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this] {
            while (process.canReadLine()) {
                const QString step = QString::fromUtf8(process.readLine()).trimmed();
                steps << step;
                if (onStep)
                    onStep(step);
            }
        });
        process.start(QStringLiteral(CORVANE_CRASH_HELPER), arguments);
    }

    bool ended() const { return process.state() == QProcess::NotRunning; }
    int count(const QString& step) const { return static_cast<int>(steps.count(step)); }

    QProcess process;
    QStringList steps;
    std::function<void(const QString&)> onStep;
};

QHash<QString, QByteArray> pageFiles(const QString& folder)
{
    QHash<QString, QByteArray> pages;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files);
    for (const QString& name : names)
        pages.insert(name, readFile(folder + QLatin1Char('/') + name));
    return pages;
}

// Every entry of the archive with its data; false when it cannot be read.
bool archivedPages(const QString& archive, QHash<QString, QByteArray>* pages)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        return false;
    bool whole = true;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count && whole; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !file) {
            whole = false;
            break;
        }
        QByteArray data(static_cast<qsizetype>(stat.size), '\0');
        whole = zip_fread(file, data.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
        zip_fclose(file);
        pages->insert(QString::fromUtf8(stat.name), data);
    }
    zip_discard(zip);
    return whole;
}

QString integrityOf(const QString& tableFile)
{
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(tableFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                result += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        } else {
            result = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(statement);
    } else {
        result = QStringLiteral("cannot be opened");
    }
    sqlite3_close(db);
    return result;
}

QStringList historyFileNames(const QString& tableFile)
{
    QStringList names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(tableFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT SnapShot FROM SnapShots", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const QString entry = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                names << entry.left(entry.indexOf(QStringLiteral(" *")));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return names;
}

// The files a repository, its settings folder and the home folder (its
// marker file) hold between runs; anything else there is a temporary file
// left behind.
QStringList leftovers(const QString& folder)
{
    static const QRegularExpression kept(QStringLiteral(
        R"(^(repo/([^/]+\.DAT|[^/]+\.lock|snaparchives\.zip|ClipDocs/[^/]*\[\d+\]\.htm)|config/corvane/[^/]+\.ini(\.lock)?|home/xxURLS\.txt)$)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = QDir(folder).relativeFilePath(files.next());
        if (!kept.match(relative).hasMatch())
            found << relative + QStringLiteral(" (%1 bytes)").arg(QFileInfo(files.filePath()).size());
    }
    return found;
}

class CrashSafety : public ::testing::Test {
protected:
    QString repository() const { return repo.repository(); }
    QString pageFolder() const { return repo.file(QStringLiteral("ClipDocs")); }
    QString archive() const { return repo.file(QStringLiteral("snaparchives.zip")); }

    // The program's next start, ended at once as the monitor's "X" ends it.
    void startAgain()
    {
        ProgramRun next(repo, {QStringLiteral("start")});
        ASSERT_TRUE(waitFor([&] { return next.ended(); }, 60000)) << "the next start did not end";
        EXPECT_EQ(next.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(next.process.exitCode(), 0) << next.process.readAllStandardError().toStdString();
    }

    // What a kill may never leave, checked right after it: a page cut short
    // in the folder or in the archive, or an archive that does not test sound.
    void checkPagesWhole(const QString& when)
    {
        SCOPED_TRACE(when.toStdString());
        const QHash<QString, QByteArray> files = pageFiles(pageFolder());
        for (auto page = files.begin(); page != files.end(); ++page)
            EXPECT_TRUE(site.served.contains(page.value())) << "page file " << page.key().toStdString() << " is cut";
        if (!QFileInfo::exists(archive()))
            return;
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), archive()});
        ASSERT_TRUE(unzip.waitForFinished(60000));
        EXPECT_EQ(unzip.exitCode(), 0) << "unzip -t: " << unzip.readAllStandardOutput().toStdString();
        QHash<QString, QByteArray> archived;
        EXPECT_TRUE(archivedPages(archive(), &archived)) << "the archive cannot be read whole";
        for (auto page = archived.begin(); page != archived.end(); ++page)
            EXPECT_TRUE(site.served.contains(page.value())) << "archived page " << page.key().toStdString() << " is cut";
    }

    // What must hold once the program has started again after a kill.
    void checkRepository(const QString& when)
    {
        SCOPED_TRACE(when.toStdString());
        const QStringList left = leftovers(QFileInfo(repository()).path());
        EXPECT_TRUE(left.isEmpty()) << "left behind: " << left.join(QStringLiteral(", ")).toStdString();
        for (const QString& table : QDir(repository()).entryList({QStringLiteral("*.DAT")}, QDir::Files))
            EXPECT_EQ(integrityOf(repo.file(table)), QStringLiteral("ok")) << table.toStdString();

        QHash<QString, QByteArray> pages;
        if (QFileInfo::exists(archive()))
            archivedPages(archive(), &pages);
        const QHash<QString, QByteArray> files = pageFiles(pageFolder());
        for (auto file = files.begin(); file != files.end(); ++file) {
            // A page both in the folder and in the archive is one page.
            EXPECT_EQ(pages.value(file.key(), file.value()), file.value()) << file.key().toStdString();
            pages.insert(file.key(), file.value());
        }
        for (const QString& name : historyFileNames(repo.file(QStringLiteral("SnapShots.DAT"))))
            EXPECT_TRUE(pages.contains(name)) << "the history lists " << name.toStdString() << " but its page is gone";
        for (auto seen = known.begin(); seen != known.end(); ++seen) {
            EXPECT_TRUE(pages.contains(seen.key())) << "page " << seen.key().toStdString() << " was lost";
            EXPECT_EQ(pages.value(seen.key(), seen.value()), seen.value())
                << "page " << seen.key().toStdString() << " changed";
        }
        known.insert(pages);
    }

    TempRepository repo;
    WatchedSite site;
    QHash<QString, QByteArray> known; // every page seen so far
};

TEST_F(CrashSafety, KilledDuringCheckCyclesAndExitArchivingTheRepositoryStaysWhole)
{
    const char* seedText = std::getenv("CORVANE_CRASH_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : DefaultSeed;
    std::cout << "CORVANE_CRASH_SEED=" << seed << std::endl;
    std::mt19937 moments(seed);
    QStringList work{QStringLiteral("work")};
    work << site.addresses;

    // A whole run first, which also measures how long each step takes here.
    qint64 cycleMs = 0;
    qint64 archiveMs = 0;
    {
        ProgramRun run(repo, work);
        QElapsedTimer step;
        QString current;
        run.onStep = [&](const QString& next) {
            if (current == QLatin1String("cycle"))
                cycleMs = std::max(cycleMs, step.elapsed());
            if (current == QLatin1String("archive"))
                archiveMs = step.elapsed();
            if (next == QLatin1String("cycle"))
                site.publish();
            current = next;
            step.start();
        };
        ASSERT_TRUE(waitFor([&] { return run.ended(); }, 120000));
        ASSERT_EQ(run.process.exitCode(), 0) << run.process.readAllStandardError().toStdString();
        ASSERT_EQ(run.steps, (QStringList{"started", "cycle", "cycle", "archive", "ended"}));
    }
    checkPagesWhole(QStringLiteral("after a whole run"));
    checkRepository(QStringLiteral("after a whole run"));
    ASSERT_FALSE(known.isEmpty());
    std::cout << "a check cycle takes " << cycleMs << " ms, the exit's archiving " << archiveMs << " ms" << std::endl;

    int killsInCycles = 0;
    int killsInArchiving = 0;
    int otherKills = 0; // at start-up or once the work was done
    int wholeRuns = 1;
    for (int attempt = 0; attempt < MaxRuns && killsInCycles + killsInArchiving + otherKills < WantedKills; ++attempt) {
        // Half the kills aim at a cycle (the first or the second), half at the
        // archiving, each at a random point of the step's usual length.
        const bool aimAtArchiving = attempt % 2 == 1;
        const int aimedCycle = 1 + static_cast<int>(moments() % 2);
        const qint64 span = aimAtArchiving ? archiveMs : cycleMs;
        const int delay = static_cast<int>(std::uniform_real_distribution<double>(0, 1.2)(moments) * span);

        ProgramRun run(repo, work);
        QElapsedTimer sinceAim;
        QString stepAtKill;
        run.onStep = [&](const QString& step) {
            if (step == QLatin1String("cycle"))
                site.publish();
            if (aimAtArchiving ? step == QLatin1String("archive")
                               : step == QLatin1String("cycle") && run.count(QStringLiteral("cycle")) == aimedCycle)
                sinceAim.start();
        };
        ASSERT_TRUE(waitFor([&] { return run.ended() || (sinceAim.isValid() && sinceAim.elapsed() >= delay); },
                            120000));
        const QString when = QStringLiteral("run %1, aimed at %2 + %3 ms").arg(attempt).arg(
            aimAtArchiving ? QStringLiteral("the archiving") : QStringLiteral("cycle %1").arg(aimedCycle)).arg(delay);
        if (run.ended()) {
            ++wholeRuns;
            EXPECT_EQ(run.process.exitCode(), 0) << when.toStdString() << ": "
                                                 << run.process.readAllStandardError().toStdString();
        } else {
            run.process.kill();
            ASSERT_TRUE(run.process.waitForFinished(10000));
            stepAtKill = run.steps.isEmpty() ? QStringLiteral("start-up") : run.steps.last();
            if (stepAtKill == QLatin1String("archive"))
                ++killsInArchiving;
            else if (stepAtKill == QLatin1String("cycle"))
                ++killsInCycles;
            else
                ++otherKills;
            const QByteArray errors = run.process.readAllStandardError();
            EXPECT_FALSE(errors.contains("error:")) << when.toStdString() << ": " << errors.toStdString();
        }
        checkPagesWhole(when + QStringLiteral(", killed in: ") + stepAtKill);
        startAgain();
        checkRepository(when + QStringLiteral(", killed in: ") + stepAtKill);
        if (HasFailure())
            break;
    }
    std::cout << "kills survived: " << killsInCycles << " during check cycles, " << killsInArchiving
              << " during the exit's archiving, " << otherKills << " at other moments; " << wholeRuns
              << " runs ended whole; " << known.size() << " pages kept" << std::endl;
    EXPECT_GE(killsInCycles + killsInArchiving + otherKills, WantedKills);
    EXPECT_GT(killsInCycles, 0);
    EXPECT_GT(killsInArchiving, 0);
}

} // namespace
} // namespace corvane::test
