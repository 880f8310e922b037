/*
 * Tests the main browser window's commands against BrowserFixture's fake browser, shell, dialogs
 * and HTTP. The areas covered are the one-time set-up at first activation, completion of typed
 * addresses from the kept list, keeping addresses and the recent-address list. They go on to Back
 * and Forward, the reference panel, where Grab Page goes and its "Working" label, and the
 * hand-over to the monitor and utilities windows, ending with help, mail and web links. Most tests
 * call the window's handlers directly; some send real key, mouse or activation events. The tests
 * then read what the fakes recorded: navigations, homes, shell openings and starts, messages and
 * errors.
 */
#include "BrowserTestSupport.h"

#include "frame/Form.h"
#include "monitor/SMControlU.h"
#include "platform/Guard.h"
#include "utilities/URLutilitiesU.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

using namespace corvane;
using corvane::test::BrowserFixture;

namespace {

// The warning GoWeb gives while no address is kept; several tests expect it word for word.
const QString noAddresses = QStringLiteral("You have not stored any webpages yet");

class MainWindowTest : public BrowserFixture {};

// Two addresses kept out of order come back in memWebAddresses sorted, which is the table's order.
// The set-up runs only while FirstActivation is set and clears it: one home navigation, the
// snapshot table opened, the repository folder given to the utilities window and the window
// maximized. So a second activation leaves homes at 1.
TEST_F(MainWindowTest, FirstActivationSetsUpTheRunAndSendsTheBrowserHome)
{
    keep({QStringLiteral("http://b.example/"), QStringLiteral("http://a.example/")});
    main().FormActivate(&main());

    EXPECT_FALSE(main().FirstActivation);
    EXPECT_EQ(browser->homes, 1);
    EXPECT_EQ(main().memWebAddresses->lines(),
              (QStringList{QStringLiteral("http://a.example/"), QStringLiteral("http://b.example/")}))
        << "the table's order, which is sorted by address";
    EXPECT_TRUE(main().tSnapShots.isOpen());
    EXPECT_EQ(fmURLUtilities->fldCorvaneLoc->text(), repo->repository());
    EXPECT_TRUE(main().windowState() & Qt::WindowMaximized);

    main().FormActivate(&main());
    EXPECT_EQ(browser->homes, 1) << "the set-up runs once";
}

// At 1000 pixels or more, activation keeps Grab Page in the right strip and offers Longview. At
// 999 and below, Grab Page moves to the top strip and Longview is hidden.
TEST_F(MainWindowTest, ActivationPlacesGrabPageAndLongviewByWidth)
{
    struct Case {
        int width;
        bool rightStrip;
        bool topGrab;
        bool longView;
    };
    const Case cases[] = {{1024, true, false, true}, {1000, true, false, true}, {999, false, true, false},
                          {850, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Both Grab Page places are reset before each case, so a case cannot pass on the previous
        // case's result.
        main().pnlGrab->show();
        main().lblTopGrab->hide();
        main().resize(c.width, 712);
        main().FormActivate(&main());
        EXPECT_EQ(shown(main().pnlGrab), c.rightStrip);
        EXPECT_EQ(shown(main().lblTopGrab), c.topGrab);
        EXPECT_EQ(shown(main().btnLongView), c.longView);
    }
}

// btnHistory is enabled only while the snapshot table holds an entry, and that is re-read at every
// activation, not only the first.
TEST_F(MainWindowTest, ShowHistoryFollowsTheSnapshotTableAtEachActivation)
{
    main().FormActivate(&main());
    EXPECT_FALSE(main().btnHistory->isEnabled());

    storeSnapshot("example[1].htm * 09:26:53 14/03/2026 ( tag)");
    main().FormActivate(&main());
    EXPECT_TRUE(main().btnHistory->isEnabled());
}

// With nothing kept, GoWeb warns and navigates to the text exactly as typed. The opening goes into
// fldMRU and shows the navigation labels, the MRU list and pnlRegBrowse. lbURL stays hidden.
TEST_F(MainWindowTest, GoWebWithoutKeptAddressesWarnsOnceAndOpensTheTextAsTyped)
{
    main().FormActivate(&main());
    // Clearing here leaves the activation's navigations out of the count, so only the openings
    // below are counted.
    browser->navigated.clear();

    openAddress(QStringLiteral("example.com"));

    EXPECT_EQ(dialogs.takeMessages(), QStringList{noAddresses});
    EXPECT_EQ(browser->navigated, QStringList{QStringLiteral("example.com")});
    EXPECT_EQ(main().fldMRU->count(), 1);
    EXPECT_TRUE(shown(main().lblBack));
    EXPECT_TRUE(shown(main().lblMRU));
    EXPECT_TRUE(shown(main().fldMRU));
    EXPECT_TRUE(shown(main().lblGoWeb) && shown(main().lblHome) && shown(main().lblKeep));
    EXPECT_TRUE(shown(main().pnlRegBrowse));
    EXPECT_FALSE(shown(main().lbURL)) << "the URL table is empty";

    // Enter in the address field is the same command.
    main().fldURL->setFocus();
    // A real Return key press proves the field's own key handling reaches the same command: a
    // second warning and a second navigation.
    QTest::keyClick(main().fldURL, Qt::Key_Return);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{noAddresses});
    EXPECT_EQ(browser->navigated.size(), 2);
}

TEST_F(MainWindowTest, ReturningFromTheMessageBoxIsNoActivation)
{
    // While the wide layout is in force each activation opens the address
    // again, which shows the warning; were the message box's closing an
    // activation, it would show the warning again, for ever.
    ActivationTracker tracker;
    // The event filter is installed application-wide for the events sent below and removed at the
    // end, so it does not outlive the test.
    qApp->installEventFilter(&tracker);
    main().fldURL->setTextByCode(QStringLiteral("example.com"));
    // Activating this separate top-level widget and then the main window is the sequence that
    // closing a message box produces.
    QWidget messageBox;
    QEvent activate(QEvent::WindowActivate);

    QApplication::sendEvent(&main(), &activate);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{noAddresses});
    QApplication::sendEvent(&messageBox, &activate);
    QApplication::sendEvent(&main(), &activate);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{});

    // Activating fmControl, the monitor window, and then the main window does count as a fresh
    // activation, so the warning appears again.
    QApplication::sendEvent(fmControl, &activate);
    QApplication::sendEvent(&main(), &activate);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{noAddresses}) << "coming back from the monitor is one";
    qApp->removeEventFilter(&tracker);
}

TEST_F(MainWindowTest, GoWebCompletesFromTheFirstKeptAddressThatContainsTheText)
{
    struct Case {
        const char* name;
        QStringList kept;
        QString typed;
        QString opened;
    };
    const Case cases[] = {
        {"first of two that contain it",
         {QStringLiteral("http://news.example.org/"), QStringLiteral("http://www.example.com/")},
         QStringLiteral("example"), QStringLiteral("http://news.example.org/")},
        {"the only one that contains it",
         {QStringLiteral("http://news.example.org/"), QStringLiteral("http://www.example.com/")},
         QStringLiteral("www"), QStringLiteral("http://www.example.com/")},
        {"capitals do not match lower case",
         {QStringLiteral("http://www.example.com/")}, QStringLiteral("EXAMPLE"), QStringLiteral("EXAMPLE")},
        {"none contains it", {QStringLiteral("http://www.example.com/")}, QStringLiteral("other.net"),
         QStringLiteral("other.net")},
        {"an earlier, longer address wins over the exact one",
         {QStringLiteral("http://a.com/long"), QStringLiteral("a.com")}, QStringLiteral("a.com"),
         QStringLiteral("http://a.com/long")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main().memWebAddresses->setLinesByCode(c.kept);
        browser->navigated.clear();
        openAddress(c.typed);
        EXPECT_EQ(main().fldURL->text(), c.opened);
        EXPECT_EQ(browser->navigated, QStringList{c.opened});
    }
}

// With no activation first and an empty field, nothing navigates and fldMRU gains no entry.
TEST_F(MainWindowTest, EmptyAddressOpensNothing)
{
    openAddress(QString());
    EXPECT_TRUE(browser->navigated.isEmpty());
    EXPECT_EQ(main().fldMRU->count(), 0);
}

// Keep stores the address in lower case, and keeping it again adds no second row. A stored page's
// path under ClipDocs is never stored, and an empty field stores nothing. memWebAddresses takes a
// line for each Keep with text: both web keeps and the stored page, all lower case, but nothing
// for the empty field.
TEST_F(MainWindowTest, KeepStoresLowerCaseOnceButAlwaysRemembersTheAddress)
{
    main().FormActivate(&main());
    main().fldURL->setTextByCode(QStringLiteral("HTTP://Example.COM/Page"));
    main().lblKeepClick(main().lblKeep);
    main().lblKeepClick(main().lblKeep);
    EXPECT_EQ(urlRows(), QStringList{QStringLiteral("http://example.com/page")});

    const QString stored = repo->file(QStringLiteral("ClipDocs/example[3].htm"));
    main().fldURL->setTextByCode(stored);
    main().lblKeepClick(main().lblKeep);
    EXPECT_EQ(urlRows(), QStringList{QStringLiteral("http://example.com/page")}) << "a stored page is never kept";

    main().fldURL->setTextByCode(QString());
    main().lblKeepClick(main().lblKeep);

    const QString lowerStored = stored.toLower();
    EXPECT_EQ(main().memWebAddresses->lines(),
              (QStringList{QStringLiteral("http://example.com/page"), QStringLiteral("http://example.com/page"),
                           lowerStored}));
}

// fldMRU gains an entry for each opening and each completed navigation, repeats included. The home
// page's completion, the opening, its completion and a frame's completion make four entries, two
// of them the same address.
TEST_F(MainWindowTest, RecentAddressesCollectEveryOpeningAndEveryCompletedNavigation)
{
    main().memWebAddresses->setLinesByCode({QStringLiteral("http://kept.example/")});
    browser->complete(QStringLiteral("file:///start.html"));
    EXPECT_FALSE(shown(main().lblBack)) << "the home page alone brings no navigation labels";

    openAddress(QStringLiteral("http://kept.example/"));
    browser->complete(QStringLiteral("http://kept.example/"));
    browser->complete(QStringLiteral("http://kept.example/frame.html"));
    QStringList entries;
    for (int i = 0; i < main().fldMRU->count(); ++i)
        entries << main().fldMRU->itemText(i);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("file:///start.html"), QStringLiteral("http://kept.example/"),
                                    QStringLiteral("http://kept.example/"),
                                    QStringLiteral("http://kept.example/frame.html")}));
    EXPECT_TRUE(shown(main().lblRightGrab));

    // Choosing an entry opens it; an empty or blank entry does nothing.
    for (const QString& text : {QString(), QStringLiteral(" ")}) {
        main().fldMRU->addItem(text);
        main().fldMRU->setCurrentIndex(main().fldMRU->count() - 1);
        browser->navigated.clear();
        main().fldMRUClick(main().fldMRU);
        EXPECT_TRUE(browser->navigated.isEmpty());
    }
    // Index 3 is the frame's completion, the fourth entry; the blank entries added above come
    // after it.
    main().fldMRU->setCurrentIndex(3);
    main().fldMRUClick(main().fldMRU);
    EXPECT_EQ(browser->navigated, QStringList{QStringLiteral("http://kept.example/frame.html")});
}

// The pnlRegBrowse background and RzLabel1 both hand the shell the address of the last completed
// navigation, not fldURL's padded text. Neither opens anything before a navigation has completed.
TEST_F(MainWindowTest, TheRegisteredBrowserOpensTheAddressOfTheLastCompletedNavigation)
{
    main().RzBackground4Click(main().pnlRegBrowse);
    EXPECT_TRUE(shell.opened.isEmpty()) << "no target before the first navigation";

    main().fldURL->setTextByCode(QStringLiteral("  http://kept.example/  "));
    browser->complete(QStringLiteral("http://kept.example/"));
    main().RzLabel1Click(main().RzLabel1);
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("http://kept.example/")});

    main().fldURL->setTextByCode(QString());
    main().RzLabel1Click(main().RzLabel1);
    main().RzBackground4Click(main().pnlRegBrowse);
    EXPECT_EQ(shell.opened.size(), 2) << "the text does nothing with an empty field, the background opens";
}

TEST_F(MainWindowTest, AStoredPageIsNeverOfferedForAGrab)
{
    main().memWebAddresses->setLinesByCode({QStringLiteral("http://kept.example/")});
    openAddress(repo->file(QStringLiteral("ClipDocs/kept[1].htm")));
    EXPECT_FALSE(shown(main().lblRightGrab));
    EXPECT_FALSE(shown(main().lblTopGrab));

    // The navigation that follows must not bring the label back.
    browser->complete(QStringLiteral("file://") + main().fldURL->text());
    EXPECT_FALSE(shown(main().lblRightGrab));
    EXPECT_FALSE(shown(main().lblTopGrab));
}

// Back shows Forward. Once the fake browser refuses a back step, a real click on Back reports the
// refusal as an error rather than stepping.
TEST_F(MainWindowTest, BackAndForwardStepTheBrowserAndAStepItRefusesIsReported)
{
    main().lblBackClick(main().lblBack);
    EXPECT_EQ(browser->backs, 1);
    EXPECT_TRUE(shown(main().lblForward));
    main().lblForwardClick(main().lblForward);
    EXPECT_EQ(browser->forwards, 1);

    browser->canGoBack = false;
    main().lblBack->show();
    QTest::mouseClick(main().lblBack, Qt::LeftButton);
    EXPECT_EQ(dialogs.takeErrors(),
              QStringList{QStringLiteral("The browser cannot go back: there is no earlier page")});
}

// Opening widens pnlRef from 100 to 359 pixels, flush with the window's right edge. The pick list
// sits at x = 100, right of the 100-pixel button column, and is 359 - 100 = 259 wide. Opening also
// re-enables btnHistory, which was disabled by hand, because a snapshot is stored. Closing goes
// back to 100 and hides the list, the search field and the limit label.
TEST_F(MainWindowTest, ThePickListOpensWideAndClosesNarrow)
{
    storeSnapshot("example[1].htm * 09:26:53 14/03/2026");
    main().FormActivate(&main());
    main().btnHistory->setEnabled(false);
    main().resize(1024, 712);

    main().btnRefWideClick(&main());
    EXPECT_EQ(main().pnlRef->width(), 359);
    EXPECT_EQ(main().pnlRef->x(), 1024 - 359);
    EXPECT_EQ(main().lbPickList->geometry(), QRect(100, 0, 259, 119));
    EXPECT_TRUE(shown(main().lbPickList) && shown(main().fldSearch) && shown(main().lblLimit));
    EXPECT_TRUE(main().btnHistory->isEnabled());

    main().btnRefNarrowClick(&main());
    EXPECT_EQ(main().pnlRef->width(), 100);
    EXPECT_EQ(main().pnlRef->x(), 1024 - 100);
    EXPECT_FALSE(shown(main().lbPickList) || shown(main().fldSearch) || shown(main().lblLimit));
    EXPECT_FALSE(shown(main().pnlRegBrowse)) << "the address field is empty";

    // Moved 200 pixels to the left, as designed for a narrow window, the open
    // panel would lie over the address field: it stays at the bar's right.
    main().resize(850, 712);
    // At 850 pixels the open panel starts at 850 - 359 = 491, which must still be right of the
    // address field's right edge.
    main().btnRefWideClick(&main());
    EXPECT_EQ(main().pnlRef->x(), 850 - 359);
    EXPECT_GE(main().pnlRef->x(), main().fldURL->geometry().right());
}

// Activation opens the panel to 359 only once lbPickList has an entry; with none it stays 100
// wide.
TEST_F(MainWindowTest, ActivationOpensThePickListOnlyWhenItHoldsEntries)
{
    main().FormActivate(&main());
    EXPECT_EQ(main().pnlRef->width(), 100);
    main().lbPickList->addItem(QStringLiteral("example[1].htm * 09:26:53 14/03/2026"));
    main().FormActivate(&main());
    EXPECT_EQ(main().pnlRef->width(), 359);
    EXPECT_TRUE(shown(main().lbPickList));
}

// btnGrabPageClick keeps Grab Page and its strip on the right above 900 pixels, and uses the top
// strip at 900 or less. The cases give the expected x of pnlRegBrowse and lblOneMoment: 712 and
// 715 at 1024, 496 and 495 at 900. A negative value skips the position checks, as at 901.
TEST_F(MainWindowTest, GrabPageStandsInTheRightStripOnlyAboveNinehundredPixels)
{
    struct Case {
        int width;
        bool right;
        int regBrowseLeft;
        int oneMomentLeft;
    };
    // At 901 pixels the reference panel takes the place designed for the
    // registered-browser panel, which moves aside (the layout tests).
    for (const Case& c : {Case{901, true, -1, -1}, Case{1024, true, 712, 715}, Case{900, false, 496, 495}}) {
        SCOPED_TRACE(c.width);
        main().resize(c.width, 712);
        main().btnGrabPageClick(&main());
        EXPECT_EQ(shown(main().lblRightGrab), c.right);
        EXPECT_EQ(shown(main().pnlGrab), c.right);
        EXPECT_EQ(shown(main().lblTopGrab), !c.right);
        if (c.regBrowseLeft < 0)
            continue;
        EXPECT_EQ(main().pnlRegBrowse->x(), c.regBrowseLeft);
        EXPECT_EQ(main().lblOneMoment->x(), c.oneMomentLeft);
    }
}

// "Working..." shows while a grab runs; once it has ended, whether the page
// was saved or the fetch failed, and however wide the window, it is gone.
TEST_F(MainWindowTest, WorkingIsGoneOnceAGrabHasEnded)
{
    const QString address = QStringLiteral("http://www.harbour.example/");
    http.setPage(address, "<html><body>Harbour news</body></html>");
    const QString failing = QStringLiteral("http://www.gone.example/");
    http.setFailure(failing, QStringLiteral("Could not fetch %1: the server went away.").arg(failing));
    struct Case {
        int width;
        QString page;
        bool fails;
    };
    const Case cases[] = {{1024, address, false}, {1280, address, false}, {1920, address, false},
                          {1280, failing, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.page.toStdString());
        main().resize(c.width, 712);
        bool seenWhileWaiting = false;
        // The fake HTTP runs this hook during the fetch, recording whether "Working..." was shown
        // at that moment.
        http.whileWaiting = [&] { seenWhileWaiting = shown(main().lblOneMoment); };
        browser->location = c.page;
        // guarded wraps the handler call and the returned callable is invoked at once. The failing
        // fetch must leave exactly one error and the saved pages none.
        guarded([this] { main().btnPageGrabClick(main().lblRightGrab); })();
        EXPECT_TRUE(seenWhileWaiting);
        EXPECT_FALSE(shown(main().lblOneMoment));
        const QStringList errors = dialogs.takeErrors();
        // All errors are joined into the failure message, so an unexpected one can be read.
        EXPECT_EQ(errors.size(), c.fails ? 1 : 0) << errors.join(QLatin1Char('|')).toStdString();
    }
}

// Automation empties the pick list, hides the search field, shows the monitor and hides the main
// window. Utilities closes the snapshot table, shows the utilities window and hides the main
// window. The next activation reopens the table.
TEST_F(MainWindowTest, AutomationAndUtilitiesHandOverToTheirWindows)
{
    main().FormActivate(&main());
    // The window is shown first, so that isVisible can tell the hand-over hid it.
    main().show();
    main().lbPickList->addItem(QStringLiteral("entry"));
    main().btnAutomationClick(main().btnAutomation);
    EXPECT_EQ(main().lbPickList->count(), 0);
    EXPECT_FALSE(shown(main().fldSearch));
    EXPECT_TRUE(fmControl->isVisible());
    EXPECT_FALSE(main().isVisible());

    fmControl->hide();
    main().show();
    main().btnUtilitiesClick(main().btnUtilities);
    EXPECT_FALSE(main().tSnapShots.isOpen());
    EXPECT_TRUE(fmURLUtilities->isVisible());
    EXPECT_FALSE(main().isVisible());
    fmURLUtilities->hide();

    main().FormActivate(&main());
    EXPECT_TRUE(main().tSnapShots.isOpen()) << "coming back reopens the history";
}

// Help toggles the viewer. Caveats hides the viewer while it shows, and clicking Caveats again
// shows it with a text other than the guide. Opening an address and going Home both hide it.
TEST_F(MainWindowTest, HelpTogglesAndCaveatsShowOnlyWhileTheViewerIsHidden)
{
    QTextBrowser* viewer = main().memBrowserHelp;
    main().btnHelpClick(main().btnHelp);
    EXPECT_TRUE(shown(viewer));
    const QString guide = viewer->toPlainText();
    EXPECT_FALSE(guide.isEmpty());
    main().btnHelpClick(main().btnHelp);
    EXPECT_FALSE(shown(viewer));

    main().btnHelpClick(main().btnHelp);
    main().lblCaveatsClick(main().lblCaveats);
    EXPECT_FALSE(shown(viewer)) << "Caveats over the help hides the viewer";
    main().lblCaveatsClick(main().lblTagWords);
    EXPECT_TRUE(shown(viewer));
    EXPECT_NE(viewer->toPlainText(), guide);

    // Opening an address or going home hides the viewer.
    main().memWebAddresses->setLinesByCode({QStringLiteral("http://kept.example/")});
    openAddress(QStringLiteral("kept"));
    EXPECT_FALSE(shown(viewer));
    main().lblCaveatsClick(main().lblCaveats);
    main().lblHomeClick(main().lblHome);
    EXPECT_FALSE(shown(viewer));
}

// A real shown window and mouse click give the viewer its true size, so the guide overflows, with
// a scroll maximum above 0. The scroll bar and the cursor must then be at the top.
TEST_F(MainWindowTest, HelpOpensAtTheStartOfTheGuide)
{
    main().resize(1024, 712);
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    QTest::mouseClick(main().btnHelp, Qt::LeftButton);
    QTextBrowser* viewer = main().memBrowserHelp;
    ASSERT_TRUE(viewer->isVisible());
    // Pending events are processed so the scroll bar's range reflects the loaded guide before it
    // is read.
    QCoreApplication::processEvents();
    ASSERT_GT(viewer->verticalScrollBar()->maximum(), 0) << "the guide is longer than the viewer";
    EXPECT_EQ(viewer->verticalScrollBar()->value(), 0);
    EXPECT_EQ(viewer->textCursor().position(), 0);
}

TEST_F(MainWindowTest, AHelpFileThatCannotBeReadLeavesTheViewerAsItWas)
{
    // The data path points at a folder that does not exist, so the help file cannot be read. The
    // result must be one error naming URLBrowseHelp.rtf, with the viewer still hidden.
    context->paths.data = repo->file(QStringLiteral("no-such-folder"));
    QTest::mouseClick(main().btnHelp, Qt::LeftButton);
    EXPECT_FALSE(shown(main().memBrowserHelp));
    const QStringList errors = dialogs.takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Cannot open file ")));
    EXPECT_TRUE(errors.first().endsWith(QStringLiteral("URLBrowseHelp.rtf")));
}

TEST_F(MainWindowTest, AHelpFileInTheRepositoryFolderComesFirst)
{
    // A URLBrowseHelp.rtf in the repository folder is read first; its RTF becomes the plain text
    // plus a trailing newline.
    test::writeFile(repo->file(QStringLiteral("URLBrowseHelp.rtf")), "{\\rtf1 My own notes\\par}");
    main().btnHelpClick(main().btnHelp);
    EXPECT_EQ(main().memBrowserHelp->toPlainText(), QStringLiteral("My own notes\n"));
}

TEST_F(MainWindowTest, MailFallsBackForTheRestOfTheRunAndSaysWhenNothingStarts)
{
    // xdg-email fails to start, so thunderbird is tried next, and later clicks in the same run
    // start thunderbird directly. Once both fail, one message says no mail program started.
    shell.failing = {QStringLiteral("xdg-email")};
    main().btnEmailClick(main().btnEmail);
    EXPECT_EQ(shell.started, (QStringList{QStringLiteral("xdg-email"), QStringLiteral("thunderbird")}));
    shell.started.clear();
    main().btnEmailClick(main().btnEmail);
    EXPECT_EQ(shell.started, QStringList{QStringLiteral("thunderbird")});
    EXPECT_TRUE(dialogs.messages.isEmpty());

    shell.failing << QStringLiteral("thunderbird");
    main().btnEmailClick(main().btnEmail);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("No mail program could be started.")});
}

TEST_F(MainWindowTest, TheWebLinksOpenCorvanesOwnPages)
{
    // Each of the four link labels is shown by hand and clicked, and must hand the shell one path
    // that exists as a local file.
    for (UrlLabel* link : {main().RzURLLabel2, main().RzURLLabel4, main().lblSupport, main().lblTutorial}) {
        SCOPED_TRACE(link->objectName().toStdString());
        shell.opened.clear();
        link->show();
        QTest::mouseClick(link, Qt::LeftButton);
        ASSERT_EQ(shell.opened.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(shell.opened.first())) << shell.opened.first().toStdString();
    }
}

} // namespace
