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
#include "support/WindowSetFixture.h"

#include <QCoreApplication>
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
    // The one grab fetched twice (the text, then the page to save) and saved once.
    EXPECT_EQ(http.fetched, (QStringList{Address, Address}));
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
