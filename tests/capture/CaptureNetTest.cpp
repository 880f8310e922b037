// The capture window and the grab from the main window, with the real HTTP
// client against the loopback test server.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "capture/SMUtils.h"
#include "capture/ScrapmillU.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "monitor/SMControlU.h"
#include "platform/Guard.h"
#include "platform/HttpClient.h"
#include "platform/Table.h"
#include "support/LoopbackHttpServer.h"
#include "support/WindowSetFixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The page most tests serve; its text holds "news" and "sport", and "art" inside "Party", which
// the found-words test relies on.
const QByteArray Page = "<html><body><p>Party news and sport today</p></body></html>";
// Each change entry is the page file name followed by this text, for example "0[2].htm" plus it
// for a first save; it is 21 characters long, which the entry-length check below counts on.
const QString Entry = QStringLiteral(" *09:26:53,14/03/2026"); // the fake clock's moment

// Adds a loopback HTTP server and the real Qt client to the window-set fixture, so every capture
// and grab in these tests goes over a real socket; both are fresh for each test.
class CaptureNet : public WindowSetFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, since it provides the context whose http pointer is set
        // next.
        WindowSetFixture::SetUp();
        // Two seconds, so a fetch that hangs fails its test instead of stalling it; cases that
        // need a shorter wait set their own.
        client.setTimeout(2000);
        // The context keeps a plain pointer; the client is a fixture member, so it outlives every
        // capture the test runs.
        context->http = &client;
    }

    TfmScrapmill& capture() { return *fmScrapmill; }

    // One capture of address, as the monitor runs it.
    void captureAddress(const QString& address)
    {
        // The three calls keep the monitor's order: the work-file check, then the address set by
        // code rather than typed, then the processing click that fetches, compares and stores the
        // page.
        capture().btnCheckWorkFileClick(nullptr);
        capture().fldURL->setTextByCode(address);
        capture().btnProcessClipClick(nullptr);
    }

    // A grab of the page the browser shows, as the "Grab Page" label runs it.
    void grab(const QString& address, const QString& tagWords = QString())
    {
        // The grab reads the address from the browser's location; afterwards it also appears in
        // the browser's URL field.
        browser->location = address;
        // One tag word per line; the grab joins them into TagWords with a leading blank each, so
        // "holiday\nbeach" becomes " holiday beach".
        fmBrowser->memTagWords->setTextByCode(tagWords);
        // The label is passed as the sender, as its click would pass it.
        fmBrowser->btnPageGrabClick(fmBrowser->lblRightGrab);
    }

    QStringList pageFiles() const
    {
        // Folders are listed too, so a page name holding "/" that made a sub-folder would show up;
        // QDir's default name order puts "0[2].htm" before "0[6].htm", which the two-file
        // expectations depend on.
        return QDir(QDir::currentPath() + QStringLiteral("/ClipDocs")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QByteArray pageFile(const QString& name) const
    {
        QFile file(QDir::currentPath() + QStringLiteral("/ClipDocs/") + name);
        // A file that cannot be opened reads as "<missing>", so a comparison fails with a readable
        // value rather than matching an empty expectation.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Reads one field of every row, in the table's own order, as text; an empty table gives an
    // empty list.
    static QStringList rows(const TableDef& def, const QString& field)
    {
        Table table(def);
        table.open();
        QStringList values;
        for (table.first(); !table.eof(); table.next())
            values << table.fieldValue(field).toString();
        return values;
    }

    static std::string storedText(const QString& address)
    {
        Table follow(tables::followClips());
        follow.open();
        return follow.findKey(address.toStdString()) ? follow.fieldString(QStringLiteral("contents")) : "<none>";
    }

    // The text a capture keeps of a page source.
    static std::string squashed(const QByteArray& source) { return SquashText(HtmlToText(source.toStdString())); }

    // Each capture adds one to this counter and a saved page file adds one more, and the file is
    // named after the value reached: from 0, a first capture that saves ends at "2" and writes
    // "[2].htm".
    QString counter() const { return fmScrapmill->fldClipID->text(); }

    // Members are destroyed in reverse order, so the client goes before the server it may still be
    // connected to.
    LoopbackHttpServer server;
    QtHttpClient client;
};

TEST_F(CaptureNet, AFirstCaptureSavesThePageFileTheEntryAndTheRows)
{
    server.setPage(QStringLiteral("/x.html"), Page);
    const QString address = server.url(QStringLiteral("/x.html"));
    captureAddress(address);

    // The control window's so-far field shows the same count.
    EXPECT_EQ(counter(), QStringLiteral("2"));
    EXPECT_EQ(fmControl->fldSoFar->text(), QStringLiteral("2"));
    EXPECT_TRUE(capture().cbChanged->isChecked());
    // "http://127.0.0.1:PORT/x.html": the text between the first two dots is "0".
    EXPECT_EQ(pageFiles(), QStringList{QStringLiteral("0[2].htm")});
    // The saved file is the fetched source with CR LF appended.
    EXPECT_EQ(pageFile(QStringLiteral("0[2].htm")), Page + "\r\n");
    const QString entry = QStringLiteral("0[2].htm") + Entry;
    EXPECT_EQ(rows(tables::snapShots(), QStringLiteral("SnapShot")), QStringList{entry});
    // Both lists begin with an empty line, and the new entry follows it.
    EXPECT_EQ(fmControl->memWebChanges->lines(), (QStringList{QString(), entry}));
    EXPECT_EQ(fmBrowser->lbPickList->lines(), (QStringList{QString(), entry}));

    Table clips(tables::clips());
    clips.open();
    ASSERT_TRUE(clips.findKey(address.toStdString()));
    EXPECT_EQ(clips.fieldInt(QStringLiteral("id")), 2);
    // Date and time come from the fixture's clock, not the system clock.
    EXPECT_EQ(clips.fieldValue(QStringLiteral("date")).toDate(), clock.moment.date());
    EXPECT_EQ(clips.fieldValue(QStringLiteral("time")).toTime(), clock.moment.time());
    EXPECT_EQ(clips.fieldValue(QStringLiteral("clipfile")).toString(),
              QDir::currentPath() + QStringLiteral("/ClipDocs/0[2].htm"));
    // FollowClips keeps the squashed text of the page, the same value squashed() gives.
    EXPECT_EQ(storedText(address), squashed(Page));
}

TEST_F(CaptureNet, LocalhostGivesAnEmptyPageName)
{
    server.setPage(QStringLiteral("/x.html"), Page);
    captureAddress(server.localhostUrl(QStringLiteral("/x.html")));
    EXPECT_EQ(pageFiles(), QStringList{QStringLiteral("[2].htm")});
}

// Traced through the steps: only the first and last captures save, each taking two counts (0 to 2,
// then 4 to 6), while the two unchanged captures take one each; a same-length edit such as "abc"
// to "abd" is not seen.
TEST_F(CaptureNet, OnlyANewLengthCountsAsAChange)
{
    const QString address = server.url(QStringLiteral("/x.html"));
    struct Step {
        const char* name;
        QByteArray page;
        bool changed;
        QString counter;
    };
    const Step steps[] = {
        {"first capture", "<p>abc</p>", true, QStringLiteral("2")},
        {"same page", "<p>abc</p>", false, QStringLiteral("3")},
        {"same length, other text", "<p>abd</p>", false, QStringLiteral("4")},
        {"other length", "<p>abcd</p>", true, QStringLiteral("6")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        server.setPage(QStringLiteral("/x.html"), step.page);
        captureAddress(address);
        EXPECT_EQ(capture().cbChanged->isChecked(), step.changed);
        EXPECT_EQ(counter(), step.counter);
    }
    EXPECT_EQ(pageFiles(), (QStringList{QStringLiteral("0[2].htm"), QStringLiteral("0[6].htm")}));
    EXPECT_EQ(storedText(address), squashed("<p>abcd</p>"));
    // The address keeps its first Clips row.
    EXPECT_EQ(rows(tables::clips(), QStringLiteral("id")), QStringList{QStringLiteral("2")});
    // One SnapShots entry per saved file, so two for the two saves.
    EXPECT_EQ(rows(tables::snapShots(), QStringLiteral("SnapShot")).size(), 2);
}

// With the browser's page-grab flag on, an unchanged second capture still saves: the counter goes
// from 2 to 3 for the capture and to 4 for the save, giving "0[4].htm".
TEST_F(CaptureNet, TheGrabFlagForcesASaveOfAnUnchangedPage)
{
    server.setPage(QStringLiteral("/x.html"), Page);
    const QString address = server.url(QStringLiteral("/x.html"));
    captureAddress(address);
    fmBrowser->cbPageGrab->setCheckedByCode(true);
    captureAddress(address);
    EXPECT_TRUE(capture().cbChanged->isChecked());
    EXPECT_EQ(pageFiles(), (QStringList{QStringLiteral("0[2].htm"), QStringLiteral("0[4].htm")}));
}

// With grab-changes off the page counts as changed and its text goes to FollowClips, but no file,
// SnapShots row, Clips row or change entry is made, and the counter takes only the capture's one
// count.
TEST_F(CaptureNet, WithoutGrabChangesOnlyTheTextIsKept)
{
    server.setPage(QStringLiteral("/x.html"), Page);
    const QString address = server.url(QStringLiteral("/x.html"));
    fmControl->cbGrabChanges->setCheckedByCode(false);
    captureAddress(address);
    EXPECT_TRUE(capture().cbChanged->isChecked());
    EXPECT_EQ(counter(), QStringLiteral("1"));
    EXPECT_EQ(storedText(address), squashed(Page));
    EXPECT_TRUE(pageFiles().isEmpty());
    EXPECT_TRUE(rows(tables::snapShots(), QStringLiteral("SnapShot")).isEmpty());
    EXPECT_TRUE(rows(tables::clips(), QStringLiteral("url")).isEmpty());
    // The change list keeps only its leading empty line.
    EXPECT_EQ(fmControl->memWebChanges->lines(), QStringList{QString()});
}

// A reply holding "Your browser sent a message", in any letter case and even inside tags, is
// reported as an invalid address; the capture still takes its count but stores nothing and is not
// marked changed.
TEST_F(CaptureNet, TheBrowserSentAMessagePageIsNotValidInAnyLetterCase)
{
    for (const QByteArray& notice : {QByteArray("Your browser sent a message this server could not understand"),
                                     QByteArray("YOUR BROWSER SENT A MESSAGE"),
                                     QByteArray("<b>your Browser sent A message</b>")}) {
        SCOPED_TRACE(notice.toStdString());
        // Served with status 400; the client returns such a body as the page, so it is the capture
        // that rejects it.
        server.setPage(QStringLiteral("/bad.html"), notice, 400);
        const QString before = counter();
        captureAddress(server.url(QStringLiteral("/bad.html")));
        EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("URL is currently not valid")});
        // Compared as numbers, since the counter keeps rising across the loop.
        EXPECT_EQ(counter().toInt(), before.toInt() + 1);
        EXPECT_FALSE(capture().cbChanged->isChecked());
    }
    EXPECT_TRUE(rows(tables::followClips(), QStringLiteral("url")).isEmpty());
    EXPECT_TRUE(pageFiles().isEmpty());
}

// Words of the important list match in any letter case and inside other words, so "art" is found
// in "Party"; found words are kept in list order, lowercased, each after a blank, while the empty
// line and "C++" find nothing.
TEST_F(CaptureNet, FoundWordsComeInListOrderAndMarkTheEntry)
{
    server.setPage(QStringLiteral("/x.html"), Page);
    capture().memImportant->setLinesByCode(
        {QStringLiteral("Sport"), QStringLiteral("C++"), QString(), QStringLiteral("art"), QStringLiteral("NEWS")});
    // TagWords is set to show that found words take its place in the entry.
    TagWords = " ignored when words are found";
    captureAddress(server.url(QStringLiteral("/x.html")));
    EXPECT_TRUE(capture().cbImportant->isChecked());
    EXPECT_EQ(capture().FoundWords, " sport art news");
    // A found-word entry differs from the plain one by the "]" after the time and by the found
    // words in parentheses without a leading blank: "(sport art news)".
    EXPECT_EQ(rows(tables::snapShots(), QStringLiteral("SnapShot")),
              QStringList{QStringLiteral("0[2].htm *09:26:53],14/03/2026 (sport art news)")});
}

// The grab saves "0[2].htm" and leaves its tag words in TagWords, so the later localhost capture,
// saved as "[4].htm", carries them as well.
TEST_F(CaptureNet, ALaterCaptureCarriesTheTagWordsOfTheLastGrab)
{
    server.setPage(QStringLiteral("/a.html"), "<p>first</p>");
    server.setPage(QStringLiteral("/b.html"), "<p>second</p>");
    grab(server.url(QStringLiteral("/a.html")), QStringLiteral("holiday\nbeach"));
    EXPECT_EQ(TagWords, " holiday beach");
    captureAddress(server.localhostUrl(QStringLiteral("/b.html")));
    const QStringList entries = rows(tables::snapShots(), QStringLiteral("SnapShot"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], QStringLiteral("0[2].htm") + Entry + QStringLiteral(" ( holiday beach)"));
    EXPECT_EQ(entries[1], QStringLiteral("[4].htm") + Entry + QStringLiteral(" ( holiday beach)"));
}

// The grab turns both flags on for its own capture and puts them back as they were: grab-changes
// was off before it, so it is off again.
TEST_F(CaptureNet, AGrabSavesEvenWithGrabChangesOffAndRestoresTheFlags)
{
    server.setPage(QStringLiteral("/x.html"), Page);
    const QString address = server.url(QStringLiteral("/x.html"));
    captureAddress(address); // known and unchanged: only the grab's own flag saves it again
    fmControl->cbGrabChanges->setCheckedByCode(false);
    // 300 tag letters, more than TagWords keeps.
    grab(address, QString(300, QLatin1Char('t')));

    EXPECT_EQ(pageFiles(), (QStringList{QStringLiteral("0[2].htm"), QStringLiteral("0[4].htm")}));
    EXPECT_FALSE(fmControl->cbGrabChanges->isChecked());
    EXPECT_FALSE(fmBrowser->cbPageGrab->isChecked());
    EXPECT_EQ(fmBrowser->fldURL->text(), address);
    // TagWords keeps 239 bytes: the leading blank and the first 238 letters.
    EXPECT_EQ(TagWords.size(), 239u);
    EXPECT_EQ(TagWords, ' ' + std::string(238, 't'));
    EXPECT_TRUE(fmBrowser->memTagWords->lines().isEmpty());
    // The stored entry holds at most 240 bytes; the file name at its start
    // stays whole. The change list and the pick list show the whole entry.
    const QStringList entries = rows(tables::snapShots(), QStringLiteral("SnapShot"));
    ASSERT_EQ(entries.size(), 2);
    // The whole entry is 8 + 21 + 3 + 238 + 1 = 271 characters ("0[4].htm", the time and date, " (
    // ", the letters, ")"), and the SnapShots row keeps the first 240.
    EXPECT_EQ(entries[1].size(), 240);
    EXPECT_TRUE(entries[1].startsWith(QStringLiteral("0[4].htm") + Entry + QStringLiteral(" ( ttt")));
    const QString whole = QStringLiteral("0[4].htm") + Entry + QStringLiteral(" ( ") + QString(238, QLatin1Char('t'))
                          + QLatin1Char(')');
    EXPECT_EQ(fmControl->memWebChanges->lines().last(), whole);
    EXPECT_TRUE(fmBrowser->lbPickList->lines().contains(whole));
    // After a grab the history button is enabled.
    EXPECT_TRUE(fmBrowser->btnHistory->isEnabled());
}

// A grab whose fetch fails still leaves both flags off, as they were before it.
TEST_F(CaptureNet, AGrabThatFailsRestoresTheFlags)
{
    quint16 closedPort = 0;
    {
        // Listening on port 0 takes a free port; the probe closes at the end of the block, leaving
        // a port on which nothing listens, so the fetch is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    fmControl->cbGrabChanges->setCheckedByCode(false);
    const QString address = QStringLiteral("http://127.0.0.1:%1/x.html").arg(closedPort);
    browser->location = address;
    // As the label's click runs it: through the general error report.
    guarded([] { fmBrowser->btnPageGrabClick(fmBrowser->lblRightGrab); })();
    const QStringList errors = dialogs.takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Could not fetch ") + address)) << errors[0].toStdString();
    EXPECT_FALSE(fmControl->cbGrabChanges->isChecked());
    EXPECT_FALSE(fmBrowser->cbPageGrab->isChecked());
}

// Each failed fetch reports one error naming the address and the reason, takes one count, and
// stores nothing.
TEST_F(CaptureNet, FailedFetchesStoreNothing)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    server.setNeverAnswer(QStringLiteral("/silent.html"));
    LoopbackHttpServer::Response huge;
    // 70 MiB, above the default body limit of 64 MiB named in the expected reason.
    huge.body = QByteArray(70 * 1024 * 1024, 'x');
    server.setRoute(QStringLiteral("/huge.html"), huge);
    LoopbackHttpServer::Response broken;
    // "zzz" is not a hexadecimal chunk size.
    broken.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzzz\r\n<p>x</p>\r\n0\r\n\r\n";
    server.setRoute(QStringLiteral("/broken.html"), broken);
    LoopbackHttpServer::Response cut;
    // Declares 500 bytes and sends fewer before the connection ends.
    cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<p>only the start";
    server.setRoute(QStringLiteral("/cut.html"), cut);
    // 300 ms, so the silent route fails quickly.
    client.setTimeout(300);

    struct Case {
        const char* name;
        QString address;
        QString reason;
    };
    const Case cases[] = {
        {"refused", QStringLiteral("http://127.0.0.1:%1/x.html").arg(closedPort), QStringLiteral("refused")},
        {"time-out", server.url(QStringLiteral("/silent.html")), QStringLiteral("timed out")},
        {"70 MiB", server.url(QStringLiteral("/huge.html")), QStringLiteral("larger than 64 MiB")},
        {"broken chunked framing", server.url(QStringLiteral("/broken.html")), QStringLiteral("chunked framing")},
        {"cut short", server.url(QStringLiteral("/cut.html")), QStringLiteral("before the page was complete")},
    };
    // Puts back the default limit, the one the 70 MiB case must exceed.
    client.setBodyLimit(QtHttpClient::DefaultBodyLimit);
    int expectedCounter = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guarded([&] { captureAddress(c.address); })();
        const QStringList errors = dialogs.takeErrors();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(c.address) && errors[0].contains(c.reason)) << errors[0].toStdString();
        // The counter rises by one per failed capture: 1, 2, 3, 4, 5.
        EXPECT_EQ(counter().toInt(), ++expectedCounter);
    }
    EXPECT_TRUE(rows(tables::followClips(), QStringLiteral("url")).isEmpty());
    EXPECT_TRUE(pageFiles().isEmpty());
    EXPECT_EQ(fmControl->memWebChanges->lines(), QStringList{QString()});
}

// The final redirect target's body and a 404 body are both saved as pages, as a browser would show
// them.
TEST_F(CaptureNet, RedirectsAndErrorPagesAreCapturedAsTheBrowserShowsThem)
{
    server.setPage(QStringLiteral("/new.html"), "<p>moved here</p>");
    server.setRedirect(QStringLiteral("/old.html"), QStringLiteral("/new.html"), 301);
    server.setPage(QStringLiteral("/gone.html"), "<h1>Page not found</h1>", 404);
    captureAddress(server.localhostUrl(QStringLiteral("/old.html")));
    captureAddress(server.localhostUrl(QStringLiteral("/gone.html")));
    // The two captures save as "[2].htm" and "[4].htm", the counter taking two each.
    EXPECT_EQ(pageFile(QStringLiteral("[2].htm")), QByteArray("<p>moved here</p>\r\n"));
    EXPECT_EQ(pageFile(QStringLiteral("[4].htm")), QByteArray("<h1>Page not found</h1>\r\n"));
    // Stored under the address as typed, not the one redirected to.
    EXPECT_EQ(rows(tables::clips(), QStringLiteral("url")),
              (QStringList{server.localhostUrl(QStringLiteral("/gone.html")),
                           server.localhostUrl(QStringLiteral("/old.html"))}));
}

// A page name with "/" or "\" or over 200 bytes passes the capture but fails when the file is
// created, with an error naming the full path and the reason; the counter still reaches 2, 4 and 6
// in the names.
TEST_F(CaptureNet, APageNameThatCannotBeAFileNameFailsAtTheSave)
{
    const QString longName = QString(201, QLatin1Char('n'));
    server.setPage(QStringLiteral("/a.b/c.html"), Page);
    // The backslash case is served under its percent-encoded path, the form in which that request
    // reaches the server.
    server.setPage(QStringLiteral("/a.b%5Cc.html"), Page);
    server.setPage(QStringLiteral("/a.") + longName + QStringLiteral(".html"), Page);
    struct Case {
        const char* name;
        QString address;
        QString file;
        QString reason;
    };
    const Case cases[] = {
        {"slash", server.localhostUrl(QStringLiteral("/a.b/c.html")), QStringLiteral("b/c[2].htm"),
         QStringLiteral("cannot hold \"/\"")},
        {"backslash", server.localhostUrl(QStringLiteral("/a.b\\c.html")), QStringLiteral("b\\c[4].htm"),
         QStringLiteral("cannot hold \"\\\"")},
        {"too long", server.localhostUrl(QStringLiteral("/a.") + longName + QStringLiteral(".html")),
         longName + QStringLiteral("[6].htm"), QStringLiteral("longer than 200 bytes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guarded([&] { captureAddress(c.address); })();
        // Each message starts with "Cannot create file", the full path and ": ", and the reason
        // follows.
        const QString expected = QStringLiteral("Cannot create file %1/ClipDocs/%2: ").arg(QDir::currentPath(), c.file);
        const QStringList errors = dialogs.takeErrors();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(expected) && errors[0].contains(c.reason)) << errors[0].toStdString();
    }
    // Nothing reached a sub-folder, and no half-written file is left.
    EXPECT_TRUE(pageFiles().isEmpty());
    // The "/" name did not create a "b" folder.
    EXPECT_FALSE(QDir(QDir::currentPath() + QStringLiteral("/ClipDocs/b")).exists());
}

} // namespace
} // namespace corvane::test
