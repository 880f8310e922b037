// What the monitor tells beyond its window: desktop notifications of saved
// changes (through the real notifier, to a notification service on a bus of
// the test's own), the tray while checking automatically, and the
// preferences that go with them.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "capture/ScrapmillU.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "platform/Notifier.h"
#include "monitor/MonitorTestSupport.h"
#include "support/PrivateBus.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {
namespace {

class MonitorNews : public MonitorFixture {
protected:
    // Serves a page and puts its address on the watch list.
    QString watch(const QString& address, const std::string& text)
    {
        http.setPage(address, "<html><body><p>" + text + "</p></body></html>");
        addAddress(address);
        return address;
    }

    // Only this address of the watch list is checked.
    void checkOnly(const QString& address)
    {
        monitor().btnUncheckAllClick(nullptr);
        monitor().clURLs->setChecked(int(monitor().clURLs->entries().indexOf(address)), true);
    }

    void pickInterval(const QString& item)
    {
        QComboBox* box = monitor().cbTimeIntervals;
        box->setCurrentIndex(box->findText(item));
        emit box->activated(box->currentIndex());
    }

    // The notifier over a bus of the test's own, with or without a
    // notification service on it.
    void useBus(bool withService)
    {
        ASSERT_TRUE(bus.address().size() > 0) << bus.error().toStdString();
        if (withService) {
            ASSERT_TRUE(service.start(bus.connect(QStringLiteral("service"))));
        }
        notifier = std::make_unique<DBusNotifier>(bus.connect(QStringLiteral("corvane")));
        context->notifier = notifier.get();
    }

    void TearDown() override
    {
        destroyWindows();
        context->notifier = nullptr;
        notifier.reset();
        MonitorFixture::TearDown();
    }

    PrivateBus bus;
    FakeNotificationService service;
    std::unique_ptr<DBusNotifier> notifier;
};

// A notification for a cycle that saved changes while nobody looks: one the
// timer ran, or one run while the main window is hidden or minimised. None
// when the main window shows the result, when nothing was saved, or when the
// box is unchecked.
TEST_F(MonitorNews, ChangesSavedOutOfSightAreNotified)
{
    useBus(true);
    monitor().memImportant->setLinesByCode({QStringLiteral("price"), QStringLiteral("sale")});
    enum class Run { Tick, CheckWeb, CheckForChanges, CheckAutomatically };
    enum class Main { Shown, Hidden, Minimised };
    struct Case {
        const char* name;
        Run run;
        Main main;
        bool notify;      // "Notify me of changes"
        bool grabChanges; // "Grab Changes": only saved pages are notified
        bool notified;
    };
    const Case cases[] = {
        {"a timer cycle with the main window in front", Run::Tick, Main::Shown, true, true, true},
        {"a cycle with the main window hidden", Run::CheckWeb, Main::Hidden, true, true, true},
        {"a cycle with the main window minimised", Run::CheckWeb, Main::Minimised, true, true, true},
        {"the first cycle of automatic checking from the monitor", Run::CheckAutomatically, Main::Hidden, true,
         true, true},
        {"a cycle with the main window in front", Run::CheckWeb, Main::Shown, true, true, false},
        {"\"Check for changes\", which shows the main window", Run::CheckForChanges, Main::Hidden, true, true,
         false},
        {"the box unchecked", Run::Tick, Main::Hidden, false, true, false},
        {"changes found but not saved", Run::Tick, Main::Hidden, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every address is new to the cycle that checks it, and so changed.
        const QString address = watch(QStringLiteral("http://shop%1.example/offers").arg(++n), "Big sale today");
        checkOnly(address);
        monitor().cbNotifyChanges->setCheckedByCode(c.notify);
        monitor().cbGrabChanges->setCheckedByCode(c.grabChanges);
        fmBrowser->showNormal();
        if (c.main == Main::Hidden)
            fmBrowser->hide();
        else if (c.main == Main::Minimised)
            fmBrowser->showMinimized();
        const qsizetype before = service.received.size();

        switch (c.run) {
        case Run::Tick:
            monitor().tmTimer(&monitor().tm);
            break;
        case Run::CheckWeb:
            monitor().btnCheckWebClick(nullptr);
            break;
        case Run::CheckForChanges:
            monitor().RzLabel5Click(monitor().RzLabel5);
            break;
        case Run::CheckAutomatically:
            monitor().btnContinuousProcessClick(monitor().RzLabel6);
            monitor().AutoIdiotMouseDown(monitor().AutoIdiot);
            break;
        }
        if (c.notified) {
            ASSERT_TRUE(waitFor([&] { return service.received.size() > before; }, 5000));
            const FakeNotificationService::Received& shown = service.received.last();
            EXPECT_EQ(shown.appName, QStringLiteral("Corvane"));
            EXPECT_EQ(shown.title, QStringLiteral("1 watched page changed"));
            EXPECT_EQ(shown.body, address + QStringLiteral(" (found: sale)"));
            EXPECT_EQ(shown.actions.value(0), QStringLiteral("default"));
            EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("corvane"));
        } else {
            QTest::qWait(100);
            EXPECT_EQ(service.received.size(), before);
        }
    }
    dialogs.takeMessages();
}

TEST_F(MonitorNews, ChoosingTheNotificationBringsUpTheMainWindowWithThePickListOpen)
{
    useBus(true);
    const QString address = watch(QStringLiteral("http://news.example/"), "Morning edition");
    monitor().btnCheckWebClick(nullptr);
    ASSERT_TRUE(waitFor([&] { return service.received.size() == 1; }, 5000));
    ASSERT_TRUE(waitFor([&] { return notifier->lastId() != 0; }, 5000));
    ASSERT_FALSE(fmBrowser->isVisible());

    // Another program's notification chosen: not ours.
    service.choose(notifier->lastId() + 100);
    QTest::qWait(100);
    EXPECT_FALSE(fmBrowser->isVisible());

    service.choose(notifier->lastId());
    ASSERT_TRUE(waitFor([] { return fmBrowser->isVisible(); }, 5000));
    EXPECT_FALSE(fmBrowser->lbPickList->isHidden());
    EXPECT_EQ(fmBrowser->lbPickList->lines(), monitor().memWebChanges->lines());

    // The next changes come as a new notification, the chosen one being closed.
    ASSERT_TRUE(waitFor([&] { return notifier->lastId() == 0; }, 5000));
    fmBrowser->hide();
    http.setPage(address, "<p>Evening edition, late news</p>");
    monitor().btnCheckWebClick(nullptr);
    ASSERT_TRUE(waitFor([&] { return service.received.size() == 2; }, 5000));
    EXPECT_EQ(service.received.last().replacesId, 0u);
}

TEST_F(MonitorNews, ANotificationNamesTheFirstFewChangesAndReplacesTheLastOne)
{
    useBus(true);
    QStringList addresses;
    for (const char* host : {"a", "b", "c", "d", "e"})
        addresses << watch(QStringLiteral("http://%1.example/").arg(QLatin1String(host)), "A &amp; B new");
    monitor().memImportant->setLinesByCode({QStringLiteral("new"), QStringLiteral("b")});
    monitor().btnCheckWebClick(nullptr);
    ASSERT_TRUE(waitFor([&] { return service.received.size() == 1; }, 5000));
    EXPECT_EQ(service.received[0].title, QStringLiteral("5 watched pages changed"));
    EXPECT_EQ(service.received[0].body, addresses[0] + QStringLiteral(" (found: new b)\n") + addresses[1]
                                            + QStringLiteral(" (found: new b)\n") + addresses[2]
                                            + QStringLiteral(" (found: new b)\nand 2 more"));

    // A service that reads markup gets the body escaped; the next
    // notification takes the place of the last.
    ASSERT_TRUE(waitFor([&] { return notifier->lastId() != 0; }, 5000));
    auto marked = std::make_unique<DBusNotifier>(bus.connect(QStringLiteral("corvane-markup")));
    service.capabilities << QStringLiteral("body-markup");
    marked->notify(QStringLiteral("t"), QStringLiteral("A & B <new>"));
    ASSERT_TRUE(waitFor([&] { return service.received.size() == 2; }, 5000));
    EXPECT_EQ(service.received[1].body, QStringLiteral("A &amp; B &lt;new&gt;"));

    http.setPage(addresses[0], "<p>changed again</p>");
    monitor().btnCheckWebClick(nullptr);
    ASSERT_TRUE(waitFor([&] { return service.received.size() == 3; }, 5000));
    EXPECT_EQ(service.received[2].replacesId, service.received[0].id);
}

TEST_F(MonitorNews, WithoutANotificationServiceNothingIsShownAndNothingFails)
{
    struct Case {
        const char* name;
        bool bus; // a bus without the service, or no bus at all
    };
    int n = 0;
    for (const Case& c : {Case{"a bus without the service", true}, Case{"no bus", false}}) {
        SCOPED_TRACE(c.name);
        if (c.bus) {
            useBus(false);
        } else {
            notifier = std::make_unique<DBusNotifier>(QDBusConnection(QStringLiteral("never-connected")));
            context->notifier = notifier.get();
        }
        const QString address = watch(QStringLiteral("http://site%1.example/").arg(++n), "First sight");
        checkOnly(address);
        fmBrowser->hide();
        monitor().tmTimer(&monitor().tm);
        QTest::qWait(200);
        EXPECT_EQ(notifier->lastId(), 0u);
        EXPECT_EQ(cycles(), n);
        EXPECT_EQ(pageFiles().size(), n) << "the cycle did its work";
    }
}

// The tray is shown exactly while checking automatically, and it and the
// green circle say when the next check comes and how the last one ended.
TEST_F(MonitorNews, TheTrayAndTheCircleTellWhenTheNextCheckComes)
{
    watch(QStringLiteral("http://alpha.example/"), "One");
    watch(QStringLiteral("http://beta.example/"), "Two");
    EXPECT_FALSE(monitor().trayIcon->isVisible());
    pickInterval(QStringLiteral("10 min"));
    monitor().btnContinuousProcessClick(monitor().RzLabel6);

    EXPECT_TRUE(monitor().trayIcon->isVisible());
    const QString status = QStringLiteral("Corvane is checking automatically\nNext check at 09:36:53\n"
                                          "Checked 2 addresses at 09:26:53: 2 changed, 0 failed");
    EXPECT_EQ(monitor().trayIcon->toolTip(), status);
    EXPECT_EQ(monitor().AutoIdiot->toolTip(), status);
    EXPECT_EQ(monitor().AutoIdiot->accessibleName(), QStringLiteral("AutoIdiot"));

    // While a tick's cycle runs, the status says so and keeps the last
    // cycle's summary; that cycle finds nothing new. A day-long interval
    // names the day.
    QString whileChecking;
    http.whileWaiting = [&] { whileChecking = monitor().trayIcon->toolTip(); };
    monitor().tmTimer(&monitor().tm);
    http.whileWaiting = nullptr;
    EXPECT_EQ(whileChecking, QStringLiteral("Corvane is checking automatically\nChecking now\n"
                                            "Checked 2 addresses at 09:26:53: 2 changed, 0 failed"));
    pickInterval(QStringLiteral("24 hrs"));
    EXPECT_EQ(monitor().trayIcon->toolTip(),
              QStringLiteral("Corvane is checking automatically\nNext check at 09:26:53 on 15/03/2026\n"
                             "Checked 2 addresses at 09:26:53: 0 changed, 0 failed"));

    // A failure is told too; unattended, it waits in no message box.
    http.setFailure(QStringLiteral("http://alpha.example/"), QStringLiteral("the host was not found"));
    monitor().tmTimer(&monitor().tm);
    EXPECT_EQ(dialogs.takeErrors(), QStringList{});
    EXPECT_EQ(monitor().AutoIdiot->toolTip(),
              QStringLiteral("Corvane is checking automatically\nNext check at 09:26:53 on 15/03/2026\n"
                             "Checked 2 addresses at 09:26:53: 0 changed, 1 failed"));
    EXPECT_EQ(monitor().lblCheckSummary->text(), QStringLiteral("Checked 2 addresses at 09:26:53: 0 changed, 1 failed"))
        << "the summary line says the same";

    monitor().AutoIdiotMouseDown(monitor().AutoIdiot);
    EXPECT_FALSE(monitor().trayIcon->isVisible());
}

// The tray's menu runs the handlers of the windows' own controls.
TEST_F(MonitorNews, TheTrayMenuRunsTheWindowsHandlers)
{
    const auto action = [this](const char* text) -> QAction* {
        for (QAction* a : monitor().trayMenu->actions()) {
            if (a->text() == QLatin1String(text))
                return a;
        }
        ADD_FAILURE() << "no menu entry " << text;
        return nullptr;
    };
    // The main window's first activation prepares the archive that "Exit" fills.
    fmBrowser->FormActivate(fmBrowser);
    dialogs.takeMessages();
    watch(QStringLiteral("http://alpha.example/"), "One");
    monitor().fldMilliseconds->setTextByCode(QStringLiteral("600000"));
    monitor().btnContinuousProcessClick(monitor().RzLabel6);
    ASSERT_EQ(monitor().trayIcon->contextMenu(), monitor().trayMenu);
    ASSERT_EQ(cycles(), 1);

    // "Check now" is "Check for changes": a cycle, the main window in front
    // with the pick list open.
    fmBrowser->hide();
    action("Check now")->trigger();
    EXPECT_EQ(cycles(), 2);
    EXPECT_TRUE(fmBrowser->isVisible());
    EXPECT_FALSE(fmBrowser->lbPickList->isHidden());
    EXPECT_TRUE(fmBrowser->lblOneMoment->isHidden());
    EXPECT_EQ(dialogs.beeps, 1);

    // "Show Corvane" brings the main window back.
    fmBrowser->btnAutomationClick(fmBrowser->btnAutomation);
    ASSERT_FALSE(fmBrowser->isVisible());
    action("Show Corvane")->trigger();
    EXPECT_TRUE(fmBrowser->isVisible());

    // "Stop checking automatically" is the green circle.
    action("Stop checking automatically")->trigger();
    EXPECT_TRUE(monitor().AutoIdiot->isHidden());
    EXPECT_FALSE(monitor().tm.enabled());
    EXPECT_FALSE(monitor().trayIcon->isVisible());

    // "Exit" is the main window's: the page files go into the archive.
    action("Exit")->trigger();
    EXPECT_TRUE(QFileInfo::exists(repo->repository() + QStringLiteral("/snaparchives.zip")));
    EXPECT_FALSE(fmBrowser->isVisible());
}

// "Count any change of the text": off by default, so that only a text of
// another length counts; on, a text of the same length counts too.
TEST_F(MonitorNews, CountAnyChangeOfTheTextCatchesASameLengthChange)
{
    EXPECT_FALSE(monitor().cbCompareWholeText->isChecked());
    EXPECT_TRUE(monitor().cbNotifyChanges->isChecked());
    const QString address = watch(QStringLiteral("http://tea.example/"), "Green tea 24.99");
    monitor().btnCheckWebClick(nullptr);
    ASSERT_EQ(pageFiles().size(), 1);

    struct Case {
        const char* name;
        bool wholeText;
        const char* text;
        int pageFiles; // after the check
    };
    const Case cases[] = {
        {"off: the same length is no change", false, "Green tea 29.99", 1},
        {"on: the same length with other words is", true, "Green tea 29.99", 2},
        {"on: the same text is no change", true, "Green tea 29.99", 2},
        {"on: a text of another length still is", true, "Green tea 129.99", 3},
        {"off again: the same length is no change", false, "Green tea 139.99", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor().cbCompareWholeText->setCheckedByCode(c.wholeText);
        http.setPage(address, std::string("<html><body><p>") + c.text + "</p></body></html>");
        monitor().btnCheckWebClick(nullptr);
        EXPECT_EQ(pageFiles().size(), c.pageFiles);
    }
}

TEST_F(MonitorNews, TheTwoPreferencesSurviveARestart)
{
    struct Case {
        bool notify;
        bool wholeText;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "notify " << c.notify << ", whole text " << c.wholeText);
        monitor().cbNotifyChanges->setCheckedByCode(c.notify);
        monitor().cbCompareWholeText->setCheckedByCode(c.wholeText);
        destroyWindows();
        createWindows();
        EXPECT_EQ(monitor().cbNotifyChanges->isChecked(), c.notify);
        EXPECT_EQ(monitor().cbCompareWholeText->isChecked(), c.wholeText);
    }
}

} // namespace
} // namespace corvane::test
