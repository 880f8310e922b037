// A user's day with Corvane, end to end: the real program in this process,
// the real embedded browser and HTTP client against a loopback server, a
// fresh repository and settings folder, and every step taken with key and
// mouse events on the windows' controls. After each step the tables (read
// with the sqlite3 library), the files and the windows are checked.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "capture/ScrapmillU.h"
#include "e2e/RealProgram.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "monitor/MonitorControls.h"
#include "monitor/SMControlU.h"
#include "platform/WebBrowser.h"
#include "platform/ZipArchive.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempRepository.h"
#include "frame/LabelButton.h"
#include "utilities/URLutilitiesU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

constexpr int PageLoad = 30000;   // ms: the engine's first page starts its processes
constexpr int Step = 10000;       // ms: anything else a step waits for
constexpr int TickInterval = 400; // ms: automatic checking in the test

QByteArray page(const QByteArray& title, const QByteArray& text)
{
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1><p>" + text
           + "</p></body></html>";
}

class UsersDay : public ::testing::Test {
protected:
    QString table(const char* name) const { return repo.file(QString::fromLatin1(name)); }
    QStringList snapshots() const
    {
        return column(table("SnapShots.DAT"), QStringLiteral("SELECT SnapShot FROM SnapShots ORDER BY Instance"));
    }
    QStringList addresses() const { return column(table("URL.DAT"), QStringLiteral("SELECT url FROM URL ORDER BY url")); }
    long long count(const char* file, const char* sqlTable) const
    {
        return number(table(file), QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(sqlTable)));
    }
    QStringList pageFiles() const
    {
        return QDir(repo.file(QStringLiteral("ClipDocs")))
            .entryList({QStringLiteral("*.htm"), QStringLiteral("*.mhtml")}, QDir::Files, QDir::Name);
    }
    QString archive() const { return repo.file(QStringLiteral("snaparchives.zip")); }
    QStringList errors() { return dialogs.takeErrors(); }

    // "Exit" in the main window, as a click in the program's event loop: the
    // loop ends when the program does (status 99: it never did).
    int exitProgram()
    {
        QTimer::singleShot(0, [] { click(QStringLiteral("btnCloseAll")); });
        QTimer::singleShot(Step, [] { QCoreApplication::exit(99); });
        const int status = QCoreApplication::exec();
        program.end();
        return status;
    }

    // The pick list's entries without its empty first line.
    static QStringList listed()
    {
        QStringList lines = rows(fmBrowser->lbPickList);
        lines.removeAll(QString());
        return lines;
    }
    // Entries in the pick list's order: sorted without regard to case.
    static QStringList sorted(QStringList entries)
    {
        entries.sort(Qt::CaseInsensitive);
        return entries;
    }

    static bool showing(const QString& address)
    {
        const QString location = fmBrowser->Browser->LocationURL();
        return location == address || QUrl(location).toLocalFile() == address;
    }

    TempRepository repo;
    FakeDialogs dialogs;
    FakeShell shell;
    LoopbackHttpServer server;
    RealProgram program{repo.paths(), dialogs, shell};
};

// Runs the repair tool in the repository folder and clicks "Repairs", then
// the message's OK, with the X server's test input (xdotool): it is a program
// of its own, with its own window.
void repairTables(const QString& folder, const QString& tool)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool drives the repair tool's window";
    const auto windows = [&] {
        QProcess search;
        search.start(xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                               QStringLiteral("^CorvaneRepairs$")});
        search.waitForFinished(Step);
        return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const auto run = [&](const QStringList& arguments) {
        QProcess x;
        x.start(xdotool, arguments);
        return x.waitForFinished(Step) && x.exitCode() == 0;
    };

    QProcess repairs;
    repairs.setWorkingDirectory(folder);
    repairs.start(tool, {});
    ASSERT_TRUE(repairs.waitForStarted(Step)) << tool.toStdString();
    QStringList seen;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (seen = windows()).size() == 1; }, Step)) << "the tool's window";
    const QString form = seen.first();
    // "Repairs" lies in the bottom band, 30 pixels in, 8 down.
    ASSERT_TRUE(run({QStringLiteral("mousemove"), QStringLiteral("--window"), form, QStringLiteral("80"),
                     QStringLiteral("178"), QStringLiteral("click"), QStringLiteral("1")}));
    QString box;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QString& w : windows())
            if (w != form)
                box = w;
        return !box.isEmpty();
    }, Step)) << "the tool's message";
    ASSERT_TRUE(run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box, QStringLiteral("key"),
                     QStringLiteral("Return")}));
    ASSERT_TRUE(repairs.waitForFinished(Step)) << "the tool ends after its message";
    EXPECT_EQ(repairs.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(repairs.exitCode(), 0);
}

TEST_F(UsersDay, FromTheFirstPageToRepairedTables)
{
    const QString home = server.url(QStringLiteral("/harbour.html"));
    const QString ferries = server.url(QStringLiteral("/ferries.html"));
    const QString tides = server.url(QStringLiteral("/tides.html"));
    server.setPage(QStringLiteral("/harbour.html"), page("Harbour", "The harbour diary, kept daily."));
    server.setPage(QStringLiteral("/ferries.html"), page("Ferries", "The ferry timetable for the winter."));
    server.setPage(QStringLiteral("/tides.html"), page("Tides", "Tide tables for the coast."));

    // Start: the tables are made in the new folder.
    ASSERT_TRUE(program.start());
    for (const char* file : {"URL.DAT", "SnapShots.DAT", "Clips.DAT", "FollowClips.DAT"})
        EXPECT_TRUE(QFileInfo::exists(table(file))) << file;
    EXPECT_EQ(count("SnapShots.DAT", "SnapShots"), 0);
    EXPECT_FALSE(fmBrowser->btnHistory->isEnabled());

    // An address typed, Enter: the page in the browser, "Grab Page" offered.
    typeInto(QStringLiteral("fldURL"), home, true);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("You have not stored any webpages yet")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return showing(home); }, PageLoad));
    ASSERT_TRUE(QTest::qWaitFor([] { return fmBrowser->lblRightGrab->isVisible(); }, Step));

    // "Keep": the address is stored for completion and watching.
    click(QStringLiteral("lblKeep"));
    EXPECT_EQ(addresses(), QStringList{home});

    // Tag words in the right strip, "Grab Page": the page file, its entry, its rows.
    QTest::mouseMove(fmBrowser->pnlGrab, fmBrowser->pnlGrab->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([] { return fmBrowser->memTagWords->isVisible(); }, Step));
    typeInto(QStringLiteral("memTagWords"), QStringLiteral("diary"));
    click(QStringLiteral("lblRightGrab"));
    EXPECT_EQ(errors(), QStringList{});
    // The grab keeps the page as the browser shows it beside the page file.
    EXPECT_EQ(pageFiles(), (QStringList{QStringLiteral("0[2].htm"), QStringLiteral("0[2].mhtml")}));
    ASSERT_EQ(snapshots().size(), 1);
    const QString grabbed = snapshots().first();
    EXPECT_TRUE(grabbed.startsWith(QStringLiteral("0[2].htm *")) && grabbed.endsWith(QStringLiteral("( diary)")))
        << grabbed.toStdString();
    EXPECT_EQ(column(table("Clips.DAT"), QStringLiteral("SELECT url || ' ' || id FROM Clips")),
              QStringList{home + QStringLiteral(" 2")});
    EXPECT_EQ(count("FollowClips.DAT", "FollowClips"), 1);
    EXPECT_TRUE(fmBrowser->lbPickList->isVisible());
    EXPECT_EQ(listed(), QStringList{grabbed});
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("2"));

    // "Show History" closes the open list; again, it lists every stored page.
    click(QStringLiteral("btnHistory"));
    EXPECT_FALSE(fmBrowser->lbPickList->isVisible());
    click(QStringLiteral("btnHistory"));
    EXPECT_TRUE(fmBrowser->lbPickList->isVisible());
    EXPECT_EQ(rows(fmBrowser->lbPickList), snapshots());

    // "Find": Any keeps the entry holding one of the words, All drops it.
    click(QStringLiteral("rgAllAnyAny"));
    typeInto(QStringLiteral("fldSearch"), QStringLiteral("DIARY gale"));
    click(QStringLiteral("lblLimit"));
    EXPECT_EQ(rows(fmBrowser->lbPickList), QStringList{grabbed.toLower()});
    click(QStringLiteral("rgAllAnyAll"));
    typeInto(QStringLiteral("fldSearch"), QStringLiteral("diary gale"), true);
    EXPECT_EQ(rows(fmBrowser->lbPickList), QStringList{});
    typeInto(QStringLiteral("fldSearch"), QString());
    click(QStringLiteral("btnHistory"));
    click(QStringLiteral("btnHistory"));
    ASSERT_EQ(rows(fmBrowser->lbPickList), QStringList{grabbed});

    // A double click on the entry opens the stored page in the browser.
    ASSERT_TRUE(doubleClickRow(fmBrowser->lbPickList, grabbed));
    const QString grabbedFile = repo.file(QStringLiteral("ClipDocs/0[2].htm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showing(grabbedFile); }, PageLoad))
        << fmBrowser->Browser->LocationURL().toStdString();
    EXPECT_EQ(errors(), QStringList{});

    // "Automation": the monitor lists the kept address; two more are added,
    // one with Enter, one with "Add New URL".
    click(QStringLiteral("btnAutomation"));
    ASSERT_TRUE(QTest::qWaitFor([] { return fmControl->isVisible() && fmControl->clURLs->count() == 1; }, Step));
    EXPECT_FALSE(fmBrowser->isVisible());
    typeInto(QStringLiteral("fldNewURL"), ferries, true);
    typeInto(QStringLiteral("fldNewURL"), tides);
    click(QStringLiteral("RzLabel2"));
    EXPECT_EQ(addresses(), (QStringList{ferries, home, tides}));
    ASSERT_EQ(fmControl->clURLs->count(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(fmControl->clURLs->isChecked(row)) << row;
    if (!fmControl->cbGrabChanges->isChecked())
        click(QStringLiteral("cbGrabChanges"));
    ASSERT_TRUE(fmControl->cbGrabChanges->isChecked());
    typeInto(QStringLiteral("memImportant"), QStringLiteral("tide\nferry"));

    // "Check for changes": the two new pages are saved and reported with
    // their found words, the pick list opens, a beep; the grabbed page is
    // unchanged.
    const int beeps = dialogs.beeps;
    click(fmControl->RzLabel5);
    EXPECT_EQ(errors(), QStringList{});
    EXPECT_EQ(dialogs.beeps, beeps + 1);
    EXPECT_TRUE(fmBrowser->isVisible());
    EXPECT_TRUE(fmBrowser->lbPickList->isVisible());
    EXPECT_EQ(pageFiles().size(), 4) << "the check cycle keeps no complete copies";
    QStringList stored = snapshots();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_TRUE(stored[1].endsWith(QStringLiteral(" (ferry)"))) << stored[1].toStdString();
    EXPECT_TRUE(stored[2].endsWith(QStringLiteral(" (tide)"))) << stored[2].toStdString();
    EXPECT_EQ(listed(), sorted(stored));
    EXPECT_EQ(count("Clips.DAT", "Clips"), 3);
    EXPECT_EQ(count("FollowClips.DAT", "FollowClips"), 3);
    EXPECT_EQ(fmControl->memCheckTimes->lines().size(), 1);

    // One page changes its length: the next check reports that one change.
    server.setPage(QStringLiteral("/tides.html"), page("Tides", "Tide tables for the coast, with spring tides."));
    click(fmControl->RzLabel5);
    EXPECT_EQ(errors(), QStringList{});
    stored = snapshots();
    ASSERT_EQ(stored.size(), 4);
    EXPECT_TRUE(stored[3].endsWith(QStringLiteral(" (tide)"))) << stored[3].toStdString();
    EXPECT_EQ(pageFiles().size(), 5);
    EXPECT_EQ(listed(), sorted(stored));
    EXPECT_EQ(count("Clips.DAT", "Clips"), 3) << "the first stored page of each address only";

    // "Check automatically" with a short interval: a cycle at once, then
    // ticks; a click on the circle stops it.
    fmControl->fldMilliseconds->setTextByCode(QString::number(TickInterval));
    click(fmControl->RzLabel6);
    EXPECT_TRUE(fmControl->AutoIdiot->isVisible());
    EXPECT_EQ(fmControl->memCheckTimes->lines().size(), 3);
    ASSERT_TRUE(QTest::qWaitFor([] { return fmControl->memCheckTimes->lines().size() >= 4; }, Step)) << "a tick";
    QTest::mousePress(fmControl->AutoIdiot, Qt::LeftButton, {}, fmControl->AutoIdiot->rect().center());
    QTest::mouseRelease(fmControl->AutoIdiot, Qt::LeftButton, {}, fmControl->AutoIdiot->rect().center());
    EXPECT_FALSE(fmControl->AutoIdiot->isVisible());
    EXPECT_FALSE(fmControl->tm.enabled());
    EXPECT_FALSE(fmControl->tm.isTicking());
    EXPECT_EQ(errors(), QStringList{});
    EXPECT_EQ(snapshots().size(), 4) << "nothing changed since";
    const QString counter = fmScrapmill->fldClipID->text();

    // "Exit" with "Grab Changes" checked: the page files go into the archive
    // and leave the page folder; the program ends.
    const QStringList saved = pageFiles();
    EXPECT_EQ(exitProgram(), 0);
    ASSERT_TRUE(QFileInfo::exists(archive()));
    QStringList archived = ZipArchive(archive()).entryNames();
    archived.sort();
    EXPECT_EQ(archived, saved);
    EXPECT_EQ(pageFiles(), QStringList{});
    EXPECT_EQ(errors(), QStringList{});

    // Start again: the settings are back, the counter goes on, "Show History"
    // lists every entry, and a double click brings a page back from the archive.
    ASSERT_TRUE(program.start());
    EXPECT_EQ(fmControl->memImportant->lines(), (QStringList{QStringLiteral("tide"), QStringLiteral("ferry")}));
    EXPECT_EQ(fmControl->fldMilliseconds->text(), QString::number(TickInterval));
    EXPECT_TRUE(fmControl->cbGrabChanges->isChecked());
    EXPECT_EQ(fmScrapmill->fldClipID->text(), counter);
    EXPECT_TRUE(fmBrowser->btnHistory->isEnabled());
    click(QStringLiteral("btnHistory"));
    ASSERT_EQ(rows(fmBrowser->lbPickList), sorted(snapshots()));
    ASSERT_TRUE(doubleClickRow(fmBrowser->lbPickList, grabbed));
    EXPECT_EQ(pageFiles(), (QStringList{QStringLiteral("0[2].htm"), QStringLiteral("0[2].mhtml")}))
        << "the page comes back with its complete copy";
    ASSERT_TRUE(QTest::qWaitFor([&] { return showing(grabbedFile); }, PageLoad))
        << fmBrowser->Browser->LocationURL().toStdString();
    EXPECT_EQ(errors(), QStringList{});

    // "Utilities", "Empty Web Archive" (Yes): the archive, the history and the
    // texts last seen are gone; the watched addresses stay.
    click(QStringLiteral("btnUtilities"));
    ASSERT_TRUE(QTest::qWaitFor([] { return fmURLUtilities->isVisible(); }, Step));
    dialogs.answers.push_back(true);
    click(fmURLUtilities->lblEmptyWeb);
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("File deletion complete.")});
    EXPECT_FALSE(QFileInfo::exists(archive()));
    EXPECT_EQ(count("SnapShots.DAT", "SnapShots"), 0);
    EXPECT_EQ(count("FollowClips.DAT", "FollowClips"), 0);
    EXPECT_EQ(addresses().size(), 3);
    click(fmURLUtilities->RzLabel1);
    ASSERT_TRUE(QTest::qWaitFor([] { return fmBrowser->isVisible(); }, Step));
    EXPECT_EQ(exitProgram(), 0);
    EXPECT_EQ(errors(), QStringList{});

    // The repair tool, a program of its own, on the tables the day left.
    const long long clips = count("Clips.DAT", "Clips");
    repairTables(repo.repository(), QStringLiteral(CORVANE_REPAIRS));
    for (const char* file : {"URL.DAT", "SnapShots.DAT", "Clips.DAT", "FollowClips.DAT"}) {
        EXPECT_EQ(column(table(file), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")}) << file;
        EXPECT_EQ(number(table(file), QStringLiteral("PRAGMA freelist_count")), 0) << file;
    }
    EXPECT_EQ(addresses(), (QStringList{ferries, home, tides}));
    EXPECT_EQ(count("Clips.DAT", "Clips"), clips);

    EXPECT_EQ(dialogs.messages, QStringList{});
}

} // namespace
} // namespace corvane::test
