// Check cycles with the real HTTP client against the loopback test server:
// what counts as a change, what is saved and reported, the search words, the
// way to a changed site, and "Check for changes" on the main window.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "capture/SMUtils.h"
#include "capture/ScrapmillU.h"
#include "frame/Busy.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "platform/Guard.h"
#include "platform/HttpClient.h"
#include "support/LoopbackHttpServer.h"
#include "monitor/MonitorTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The fake clock's moment as the entries show it.
const QString Time = QStringLiteral("09:26:53");
const QString Date = QStringLiteral("14/03/2026");

QByteArray page(const QByteArray& text)
{
    return "<html><body><p>" + text + "</p></body></html>";
}

class MonitorNet : public MonitorFixture {
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        client.setTimeout(1000);
        context->http = &client;
    }

    // Serves text at path and puts the address on the watch list.
    QString watch(const QString& path, const QByteArray& text)
    {
        server.setPage(path, page(text));
        const QString address = server.url(path);
        addAddress(address);
        return address;
    }

    void check() { monitor().btnCheckWebClick(nullptr); }
    // "Check for changes", through the error guard as a click runs it.
    void checkForChanges() { guarded([this] { monitor().RzLabel5Click(monitor().RzLabel5); })(); }

    QStringList changeList() { return monitor().memWebChanges->lines(); }
    static QStringList entries() { return rows(tables::snapShots(), QStringLiteral("SnapShot")); }

    static std::string storedText(const QString& address)
    {
        Table follow(tables::followClips());
        follow.open();
        return follow.findKey(address.toStdString()) ? follow.fieldString(QStringLiteral("contents")) : "<none>";
    }

    LoopbackHttpServer server;
    QtHttpClient client;
};

TEST_F(MonitorNet, TheFirstCycleReportsANewAddressAndTheSecondOnlyLogsItsTime)
{
    const QString address = watch(QStringLiteral("/news.html"), "Party news and sport today");
    check();

    // "http://127.0.0.1:PORT/news.html" gives the page name "0"; the counter
    // rose for the check and for the saved page.
    const QString entry = QStringLiteral("0[2].htm *") + Time + QLatin1Char(',') + Date;
    EXPECT_EQ(pageFiles(), QStringList{QStringLiteral("0[2].htm")});
    EXPECT_EQ(entries(), QStringList{entry});
    EXPECT_EQ(changeList(), (QStringList{QString(), entry}));
    EXPECT_EQ(fmBrowser->lbPickList->lines(), (QStringList{QString(), entry}));
    EXPECT_EQ(cycles(), 1);
    EXPECT_EQ(monitor().memCheckTimes->lines(), QStringList{Time});
    EXPECT_EQ(monitor().fldSoFar->text(), QStringLiteral("2"));
    EXPECT_EQ(storedText(address), SquashText(HtmlToText(page("Party news and sport today").toStdString())));

    check();
    EXPECT_EQ(cycles(), 2);
    EXPECT_EQ(pageFiles(), QStringList{QStringLiteral("0[2].htm")});
    EXPECT_EQ(entries(), QStringList{entry});
    EXPECT_EQ(changeList(), (QStringList{QString(), entry}));
    EXPECT_EQ(server.hits(QStringLiteral("/news.html")), 2) << "one request per check";
}

TEST_F(MonitorNet, OnlyATextOfAnotherLengthCountsAsAChange)
{
    const QString address = watch(QStringLiteral("/p.html"), "Party news");
    check();
    const std::string first = storedText(address);

    // Same length, other letters: unchanged, and the old text stays.
    server.setPage(QStringLiteral("/p.html"), page("Sport news"));
    check();
    EXPECT_EQ(pageFiles().size(), 1);
    EXPECT_EQ(storedText(address), first);

    server.setPage(QStringLiteral("/p.html"), page("Sport news!!"));
    check();
    EXPECT_EQ(pageFiles().size(), 2);
    EXPECT_EQ(changeList().size(), 3);
}

TEST_F(MonitorNet, SearchLinesAreFoundAsStringsAndNamedInTheEntry)
{
    const struct {
        const char* name;
        QStringList searchWords;
        const char* suffix; // after the page file's name
    } cases[] = {
        {"no search words", {}, ""},
        {"inside a longer word in capitals", {QStringLiteral("party")}, " (party)"},
        {"two lines, in the order typed", {QStringLiteral("SPORT"), QStringLiteral("party")}, " (sport party)"},
        {"a hyphen is a blank in the page", {QStringLiteral("e-mail")}, ""},
        {"so is a comma", {QStringLiteral("news,")}, ""},
        {"and an apostrophe", {QStringLiteral("don't")}, ""},
        {"an empty line is never found", {QString()}, ""},
    };
    // Every case is a new address, so every one counts as changed.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        monitor().btnUncheckAllClick(nullptr);
        monitor().memImportant->setLinesByCode(c.searchWords);
        const QString path = QStringLiteral("/case%1.html").arg(++n);
        server.setPage(path, "<html><body><h1>THE PARTYGOERS' E-MAIL</h1><p>Don't miss: news,</p>"
                             "<p>sport today</p></body></html>");
        addAddress(server.url(path));
        // Only the new address is checked.
        for (int row = 0; row < monitor().clURLs->count(); ++row)
            monitor().clURLs->setChecked(row, monitor().clURLs->item(row)->text() == server.url(path));
        check();
        const QString last = changeList().last();
        const QString name = last.left(last.indexOf(QStringLiteral(" *")));
        const QString expected = QString::fromLatin1(c.suffix).isEmpty()
                                     ? name + QStringLiteral(" *") + Time + QLatin1Char(',') + Date
                                     : name + QStringLiteral(" *") + Time + QStringLiteral("],") + Date
                                           + QString::fromLatin1(c.suffix);
        EXPECT_EQ(last, expected);
        EXPECT_EQ(fmScrapmill->cbImportant->isChecked(), !QString::fromLatin1(c.suffix).isEmpty());
    }
}

TEST_F(MonitorNet, TheGoToSitePreferencesDecideWhereAChangeLeads)
{
    const struct {
        const char* name;
        bool showWeb;
        bool showImportantOnly;
        const char* searchWord;
        bool taken;
    } cases[] = {
        {"neither box", false, false, "party", false},
        {"any change", true, false, "absent", true},
        {"a point of interest, none found", false, true, "absent", false},
        {"a point of interest, found", false, true, "party", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        monitor().cbShowWeb->setCheckedByCode(c.showWeb);
        monitor().cbShowImportantOnly->setCheckedByCode(c.showImportantOnly);
        monitor().memImportant->setLinesByCode({QString::fromLatin1(c.searchWord)});
        const QString path = QStringLiteral("/site%1.html").arg(++n);
        server.setPage(path, page("Party news"));
        monitor().btnUncheckAllClick(nullptr);
        addAddress(server.url(path));
        for (int row = 0; row < monitor().clURLs->count(); ++row)
            monitor().clURLs->setChecked(row, monitor().clURLs->item(row)->text() == server.url(path));
        browser->navigated.clear();
        check();
        EXPECT_EQ(browser->navigated.contains(server.url(path)), c.taken);
        if (c.taken) {
            EXPECT_EQ(fmBrowser->fldURL->text(), server.url(path));
            // The main window's opening of an address tells a user who kept
            // none yet that there is nothing to complete it from.
            EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("You have not stored any webpages yet")});
        }

        // The same page once more: unchanged pages lead nowhere.
        browser->navigated.clear();
        check();
        EXPECT_TRUE(browser->navigated.isEmpty());
    }
}

TEST_F(MonitorNet, WithoutGrabChangesAChangeIsAbsorbedButNotSaved)
{
    monitor().cbGrabChanges->setCheckedByCode(false);
    const QString address = watch(QStringLiteral("/p.html"), "Party news");
    check();
    EXPECT_TRUE(pageFiles().isEmpty());
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(changeList(), QStringList{QString()});
    EXPECT_TRUE(fmBrowser->lbPickList->lines().isEmpty());
    EXPECT_EQ(storedText(address), SquashText(HtmlToText(page("Party news").toStdString())));

    // Grabbing again later does not report what was already absorbed.
    monitor().cbGrabChanges->setCheckedByCode(true);
    check();
    EXPECT_TRUE(pageFiles().isEmpty());
}

TEST_F(MonitorNet, CheckForChangesOpensThePickListWithABeepOnlyWhenItHoldsEntries)
{
    monitor().cbGrabChanges->setCheckedByCode(false);
    server.setRoute(QStringLiteral("/slow.html"), {200, page("Party news"), {}, 300});
    addAddress(server.url(QStringLiteral("/slow.html")));
    fmBrowser->resize(1024, 768);

    // While the page loads, the windows go on: the main window is in front
    // with "Working..." shown.
    bool workingShown = false;
    QTimer::singleShot(100, [&] { workingShown = fmBrowser->lblOneMoment->isVisible() && fmBrowser->isVisible(); });
    checkForChanges();
    EXPECT_TRUE(workingShown);
    EXPECT_FALSE(fmBrowser->lblOneMoment->isVisible());
    EXPECT_FALSE(fmBrowser->pnlRegBrowse->isVisible());
    EXPECT_TRUE(monitor().isVisible());
    EXPECT_TRUE(fmBrowser->btnHistory->isEnabled());
    // No change saved, and the pick list empty: it stays closed, no beep.
    EXPECT_EQ(dialogs.beeps, 0);
    EXPECT_FALSE(fmBrowser->lbPickList->isVisible());

    // A saved change fills the pick list; from then on every check opens it,
    // even when nothing new changed.
    monitor().cbGrabChanges->setCheckedByCode(true);
    server.setRoute(QStringLiteral("/slow.html"), {200, page("Party news, more of it"), {}, 0});
    checkForChanges();
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_TRUE(fmBrowser->lbPickList->isVisible());
    EXPECT_EQ(fmBrowser->lbPickList->count(), 2);
    fmBrowser->lbPickList->hide();
    checkForChanges();
    EXPECT_EQ(dialogs.beeps, 2);
    EXPECT_TRUE(fmBrowser->lbPickList->isVisible());
}

TEST_F(MonitorNet, AFailingAddressStopsNothingIsListedAtTheEndAndStaysMarkedAfterARestart)
{
    const QString a = watch(QStringLiteral("/a.html"), "first");
    LoopbackHttpServer::Response hangUp;
    hangUp.hangUp = true;
    server.setRoute(QStringLiteral("/b.html"), hangUp);
    const QString b = server.url(QStringLiteral("/b.html"));
    addAddress(b);
    const QString c = watch(QStringLiteral("/c.html"), "third");
    ASSERT_EQ(listed(), (QStringList{a, b, c}));

    checkForChanges();

    // The cycle went on past the failure, and one message lists it at the end.
    const QString reason = QStringLiteral("Could not fetch %1: the server closed the connection without answering.").arg(b);
    EXPECT_EQ(dialogs.takeErrors(), QStringList{QStringLiteral("1 address could not be checked:\n\n") + reason});
    EXPECT_EQ(rows(tables::followClips(), QStringLiteral("url")), (QStringList{a, c}));
    EXPECT_EQ(pageFiles().size(), 2);
    EXPECT_EQ(server.hits(QStringLiteral("/c.html")), 1);
    EXPECT_FALSE(busy.isRunning());
    EXPECT_FALSE(fmBrowser->lblOneMoment->isVisible()) << "no \"Working...\" after the cycle ended";
    EXPECT_EQ(monitor().lblCheckSummary->text(), QStringLiteral("Checked 3 addresses at 09:26:53: 2 changed, 1 failed"));

    const QString checkedAt = QStringLiteral("Last checked: 14/03/2026 09:26:53\n");
    const auto expectMarks = [&](const char* when, const QString& failingTip) {
        SCOPED_TRACE(when);
        ASSERT_EQ(listed(), (QStringList{a, b, c})) << "the entries' texts stay as they are";
        EXPECT_EQ(entryTip(a), checkedAt + QStringLiteral("Last changed: 14/03/2026 09:26:53\nThe last check went well"));
        EXPECT_FALSE(entryMarked(a));
        EXPECT_EQ(entryTip(b), failingTip);
        EXPECT_TRUE(entryMarked(b));
        EXPECT_FALSE(entryMarked(c));
    };
    const QString failingTip = checkedAt + QStringLiteral("No change seen yet\nThe last check failed: ") + reason;
    expectMarks("after the cycle", failingTip);

    // The status survives a restart of the program.
    destroyWindows();
    checkStatus = std::make_unique<TableCheckStatus>(QDir::currentPath());
    context->checkStatus = checkStatus.get();
    createWindows();
    monitor().FormActivate(nullptr);
    expectMarks("after a restart", failingTip);

    // Failing again counts on; a good check takes the mark off.
    check();
    EXPECT_EQ(entryTip(b), checkedAt + QStringLiteral("No change seen yet\nThe last 2 checks failed: ") + reason);
    server.setPage(QStringLiteral("/b.html"), page("second"));
    clock.moment = clock.moment.addSecs(60);
    check();
    EXPECT_FALSE(entryMarked(b));
    EXPECT_EQ(entryTip(b), QStringLiteral("Last checked: 14/03/2026 09:27:53\nLast changed: 14/03/2026 09:27:53\n"
                                          "The last check went well"));
    EXPECT_EQ(monitor().lblCheckSummary->text(), QStringLiteral("Checked 3 addresses at 09:27:53: 1 changed, 0 failed"));
}

TEST_F(MonitorNet, APageThatIsNotValidIsToldAndTheCycleGoesOn)
{
    const QString bad = watch(QStringLiteral("/a.html"), "Your browser sent a message this server could not understand");
    const QString good = watch(QStringLiteral("/b.html"), "fine");
    check();
    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("URL is currently not valid")});
    EXPECT_EQ(storedText(bad), "<none>");
    EXPECT_NE(storedText(good), "<none>");
}

} // namespace
} // namespace corvane::test
