// Captures, grabs and check cycles never run inside one another: what arrives
// while the fake HTTP client "waits" is refused, skipped or deferred.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "capture/ScrapmillU.h"
#include "frame/Busy.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "monitor/SMControlU.h"
#include "platform/Guard.h"
#include "platform/ZipArchive.h"
#include "support/WindowSetFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

const QString Address = QStringLiteral("http://www.example.org/page.html");

class BusyWhileWaiting : public WindowSetFixture {
protected:
    void SetUp() override
    {
        WindowSetFixture::SetUp();
        http.setPage(Address, "<p>a page</p>");
        browser->location = Address;
    }

    // Runs event once, inside the first fetch of the grab.
    void duringTheFirstFetch(std::function<void()> event)
    {
        http.whileWaiting = [this, event = std::move(event)] {
            if (http.fetched.size() == 1)
                event();
        };
    }

    void grab() { guarded([] { fmBrowser->btnPageGrabClick(fmBrowser->lblRightGrab); })(); }
};

TEST_F(BusyWhileWaiting, ASecondGrabOrACaptureClickIsRefusedWithABeep)
{
    duringTheFirstFetch([] {
        fmBrowser->btnPageGrabClick(fmBrowser->lblRightGrab);
        fmScrapmill->btnProcessClip->click();
        fmScrapmill->btnSaveHTM->click();
    });
    grab();
    EXPECT_EQ(dialogs.beeps, 3);
    // The one grab fetched once, and saved the page it compared.
    EXPECT_EQ(http.fetched, QStringList{Address});
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("2"));
    EXPECT_FALSE(busy.isRunning());

    // Afterwards a grab runs again.
    grab();
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("4"));
    EXPECT_EQ(dialogs.beeps, 3);
}

TEST_F(BusyWhileWaiting, ATimerTickIsSkippedWithoutABeep)
{
    // The check cycle's tick takes the guard quietly; count what it would do.
    int cycles = 0;
    int skipped = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const Busy::Run run = busy.startQuietly();
        if (!run) {
            ++skipped;
            return;
        }
        ++cycles;
    });
    tick.start(5);
    duringTheFirstFetch([] { QTest::qWait(60); });
    grab();
    tick.stop();
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(cycles, 0);
    EXPECT_EQ(dialogs.beeps, 0);
}

TEST_F(BusyWhileWaiting, EmptyingIsRefusedWithABeep)
{
    bool refused = false;
    duringTheFirstFetch([&] { refused = busy.refuseEmptying(); });
    grab();
    EXPECT_TRUE(refused);
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_FALSE(busy.refuseEmptying());
    EXPECT_EQ(dialogs.beeps, 1);
}

TEST_F(BusyWhileWaiting, ClosingWaitsForTheGrabAndCancelsItsFetch)
{
    fmControl->cbGrabChanges->setCheckedByCode(false);
    fmBrowser->show();
    bool openDuringTheWait = false;
    duringTheFirstFetch([&] {
        fmBrowser->close();
        openDuringTheWait = fmBrowser->isVisible();
    });
    grab();

    EXPECT_TRUE(openDuringTheWait);
    // The cancelled fetch ended the grab without a message, its flags restored,
    // and nothing was saved.
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_FALSE(fmControl->cbGrabChanges->isChecked());
    EXPECT_FALSE(fmBrowser->cbPageGrab->isChecked());
    EXPECT_EQ(http.fetched.size(), 1);
    ASSERT_NE(fmBrowser, nullptr);
    EXPECT_TRUE(fmBrowser->isVisible());

    // The close comes back from the event loop, now that the grab has returned.
    QCoreApplication::processEvents();
    EXPECT_FALSE(fmBrowser->isVisible());
    EXPECT_TRUE(busy.isClosing());
    // A grab or a capture asked for now is refused.
    grab();
    EXPECT_EQ(http.fetched.size(), 1);

    // The main window's close asked the application to quit; no event loop
    // runs here, so run one briefly to let that request end in it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(BusyWhileWaiting, ExitDuringAGrabRunsItsStepsOnceTheGrabHasReturned)
{
    // The start's activation sets up the archive; a first grab leaves a page
    // file for Exit to archive.
    fmBrowser->FormActivate(fmBrowser);
    dialogs.takeMessages();
    fmControl->cbGrabChanges->setCheckedByCode(true);
    grab();
    const QDir pages(repo->file(QStringLiteral("ClipDocs")));
    const QStringList saved = pages.entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    const QString archive = repo->file(QStringLiteral("snaparchives.zip"));
    ASSERT_FALSE(QFileInfo::exists(archive));

    fmBrowser->show();
    bool openDuringTheWait = false;
    bool archivedDuringTheWait = true;
    duringTheFirstFetch([&] {
        QTest::mouseClick(fmBrowser->btnCloseAll, Qt::LeftButton);
        openDuringTheWait = fmBrowser->isVisible();
        archivedDuringTheWait = QFileInfo::exists(archive);
    });
    http.fetched.clear();
    // The second grab runs in the event loop, as a click would; the program's
    // end then leaves that loop with status 0 (a stray 99 means it never ended).
    QTimer::singleShot(0, [this] { grab(); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    const int status = QCoreApplication::exec();

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(openDuringTheWait);
    EXPECT_FALSE(archivedDuringTheWait) << "the exit steps ran under the grab";
    // The grab's fetch was cancelled: it ended without a message.
    EXPECT_EQ(http.fetched.size(), 1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // Then the exit steps ran: the first grab's page file (and no other) went
    // into the archive and left the page folder.
    EXPECT_FALSE(fmBrowser->isVisible());
    ASSERT_TRUE(QFileInfo::exists(archive));
    EXPECT_EQ(ZipArchive(archive).entryNames(), saved);
    EXPECT_TRUE(pages.entryList({QStringLiteral("*.htm")}, QDir::Files).isEmpty());
}

TEST_F(BusyWhileWaiting, ADeferredExitThatCannotArchiveIsShownAndTheProgramGoesOn)
{
    fmBrowser->FormActivate(fmBrowser);
    dialogs.takeMessages();
    fmControl->cbGrabChanges->setCheckedByCode(true);
    grab();
    // A damaged archive: the exit's archive step fails.
    const QString archive = repo->file(QStringLiteral("snaparchives.zip"));
    writeFile(archive, "this is no zip archive");

    fmBrowser->show();
    duringTheFirstFetch([] { QTest::mouseClick(fmBrowser->btnCloseAll, Qt::LeftButton); });
    http.fetched.clear();
    QTimer::singleShot(0, [this] { grab(); });
    // The deferred exit fails; the program must not end (a 0 here).
    QTimer::singleShot(300, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7);

    // The cancelled fetch says nothing; the failed archive step is shown.
    const QStringList errors = dialogs.takeErrors();
    ASSERT_EQ(errors.size(), 1) << errors.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("snaparchives.zip"))) << errors[0].toStdString();
    EXPECT_TRUE(fmBrowser->isVisible());
    EXPECT_FALSE(busy.isClosing());

    // From then on grabs run, and their errors are shown.
    http.whileWaiting = nullptr;
    http.fetched.clear();
    grab();
    EXPECT_EQ(http.fetched.size(), 1) << "the grab ran: one fetch, whose page was saved";
    http.setFailure(Address, QStringLiteral("Could not fetch it: the host name was not found."));
    grab();
    EXPECT_EQ(dialogs.takeErrors(), QStringList{QStringLiteral("Could not fetch it: the host name was not found.")});
    EXPECT_EQ(dialogs.beeps, 0);
}

TEST_F(BusyWhileWaiting, ASettingsSaveThatFailsAfterADeferredCloseIsShown)
{
    fmControl->cbGrabChanges->setCheckedByCode(false);
    fmBrowser->show();
    duringTheFirstFetch([] { fmBrowser->close(); });
    grab();
    QCoreApplication::processEvents();
    ASSERT_FALSE(fmBrowser->isVisible());
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // The settings folder became a file: no window can save its settings.
    QDir(repo->settings()).removeRecursively();
    writeFile(repo->settings(), "in the way");
    destroyWindows();
    const QStringList errors = dialogs.takeErrors();
    EXPECT_FALSE(errors.isEmpty());
    for (const QString& error : errors)
        EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to write to "))) << error.toStdString();

    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(BusyWhileWaiting, AClosingNothingRunsUnderEndsAtOnce)
{
    fmBrowser->show();
    fmBrowser->close();
    EXPECT_FALSE(fmBrowser->isVisible());
    EXPECT_FALSE(busy.isClosing());
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace
} // namespace corvane::test
