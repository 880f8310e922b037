// The monitor window with the fake HTTP client: the watch list, emptying the
// tables, the way out of the window, the preferences, the interval and
// checking on a timer.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "capture/SMUtils.h"
#include "capture/ScrapmillU.h"
#include "frame/Busy.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "platform/Guard.h"
#include "support/FakeCheckStatus.h"
#include "support/TempRepository.h"
#include "monitor/MonitorTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

const QString Alpha = QStringLiteral("http://alpha.example.org/");
const QString Mid = QStringLiteral("http://Mid.example.org/");
const QString Zeta = QStringLiteral("http://zeta.example.org/");

// Each test starts with the three addresses served by the fake HTTP client and nothing yet in the
// watch list or its tables.
class MonitorWindow : public MonitorFixture {
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        // Each address gets its own page text, so a page saved or compared can be told apart from
        // the pages of the other two.
        for (const QString& address : {Alpha, Mid, Zeta})
            http.setPage(address, "<p>the page of " + address.toStdString() + "</p>");
    }

    // Picks an item of "Check Every:" as the user does from the list.
    void pickInterval(const QString& item)
    {
        QComboBox* box = monitor().cbTimeIntervals;
        // findText matches the whole item text exactly, so a misspelt item fails the assertion
        // below instead of quietly picking nothing.
        const int index = box->findText(item);
        // ASSERT_GE in a void helper returns only from the helper; the calling test then goes on
        // and fails on its own checks.
        ASSERT_GE(index, 0) << item.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice,
        // so it is emitted by hand here to run the window's handler for a pick.
        emit box->activated(index);
    }

    // "Check automatically", through the error guard as a click runs it.
    void checkAutomatically() { guarded([this] { monitor().btnContinuousProcessClick(monitor().RzLabel6); })(); }
};

TEST_F(MonitorWindow, AddressesAreListedWithoutRegardToCaseAndAllChecked)
{
    // The addresses are added out of order, Zeta first, so the expected list shows that the watch
    // list sorts them rather than keeping the order of entry.
    for (const QString& address : {Zeta, Alpha, Mid})
        addAddress(address);
    EXPECT_EQ(listed(), (QStringList{Alpha, Mid, Zeta}));
    EXPECT_EQ(checkMarks(), (QList<bool>{true, true, true}));
    EXPECT_TRUE(monitor().fldNewURL->text().isEmpty());
    // Three rows in the URL table show that each address was stored as well as listed.
    EXPECT_EQ(rows(tables::url(), QStringLiteral("url")).size(), 3);
}

TEST_F(MonitorWindow, EnterAddsAsTypedOnceAndAnEmptyFieldAddsNothing)
{
    monitor().show();
    // Enter on the empty field comes first, before anything is typed, to check that no blank row
    // reaches the table.
    QTest::keyClick(monitor().fldNewURL, Qt::Key_Return);
    EXPECT_TRUE(rows(tables::url(), QStringLiteral("url")).isEmpty());

    // The spaces and capitals are kept on purpose: the expectations below require the address to
    // be stored exactly as typed, neither trimmed nor lowered.
    const QString typed = QStringLiteral(" HTTP://Example.org/Page ");
    // The same text is entered twice, and both the table and the list must end up with one row, so
    // the second Enter is refused as a duplicate.
    for (int i = 0; i < 2; ++i) {
        QTest::keyClicks(monitor().fldNewURL, typed);
        QTest::keyClick(monitor().fldNewURL, Qt::Key_Return);
        EXPECT_TRUE(monitor().fldNewURL->text().isEmpty());
    }
    EXPECT_EQ(rows(tables::url(), QStringLiteral("url")), QStringList{typed});
    EXPECT_EQ(listed(), QStringList{typed});
}

TEST_F(MonitorWindow, AnEntryUncheckedStaysSoUntilTheNextActivation)
{
    addAddress(Alpha);
    addAddress(Zeta);
    // Row 0 is Alpha, because the list is sorted.
    monitor().clURLs->setChecked(0, false);
    EXPECT_EQ(checkMarks(), (QList<bool>{false, true}));
    // Activating the main window must not touch the monitor's marks; only the monitor's own
    // activation, below, checks every entry again.
    fmBrowser->FormActivate(fmBrowser);
    EXPECT_EQ(checkMarks(), (QList<bool>{false, true}));
    monitor().FormActivate(&monitor());
    EXPECT_EQ(checkMarks(), (QList<bool>{true, true}));

    // The image buttons uncheck and check every entry.
    monitor().show();
    QTest::mouseClick(monitor().squashUncheckAll, Qt::LeftButton);
    EXPECT_EQ(checkMarks(), (QList<bool>{false, false}));
    QTest::mouseClick(monitor().squashCheckAll, Qt::LeftButton);
    EXPECT_EQ(checkMarks(), (QList<bool>{true, true}));
}

// The rows of an address are found in the sorted watch list, duplicates and
// entries that differ only in case included, also after the list changed.
TEST(WatchListRows, FindsEveryRowOfExactlyTheText)
{
    // A CheckList with no parent, tested on its own, apart from the monitor window.
    CheckList list(nullptr);
    for (const QString& entry : {QStringLiteral("http://b.example/"), QStringLiteral("http://A.example/"),
                                 QStringLiteral("http://a.example/"), QStringLiteral("http://c.example/"),
                                 QStringLiteral("http://a.example/"), QStringLiteral("http://a.example/x")})
        list.addEntry(entry);
    list.item(3)->setText(QStringLiteral("http://0.example/")); // re-sorted as its text changes
    ASSERT_EQ(list.entries(),
              (QStringList{QStringLiteral("http://0.example/"), QStringLiteral("http://A.example/"),
                           QStringLiteral("http://a.example/"), QStringLiteral("http://a.example/"),
                           QStringLiteral("http://b.example/"), QStringLiteral("http://c.example/")}));
    // Each case pairs a text with the rows rowsOf must return, in ascending order. An empty list
    // means no row holds exactly that text.
    const struct {
        QString text;
        QList<int> rows;
    } cases[] = {
        {QStringLiteral("http://0.example/"), {0}},
        {QStringLiteral("http://A.example/"), {1}},
        {QStringLiteral("http://a.example/"), {2, 3}},
        {QStringLiteral("http://c.example/"), {5}},
        {QStringLiteral("http://a.example/x"), {}}, // renamed away
        {QStringLiteral("http://B.example/"), {}},
        {QStringLiteral("http://z.example/"), {}},
        {QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.rowsOf(c.text), c.rows) << qPrintable(c.text);

    // Unsorted, every row is still looked at.
    list.setSortingEnabled(false);
    // With sorting off, the renamed item stays at row 0, out of order with its equals at rows 2
    // and 3; all three must still be found, so rowsOf cannot rely on the list being sorted.
    list.item(0)->setText(QStringLiteral("http://a.example/"));
    EXPECT_EQ(list.rowsOf(QStringLiteral("http://a.example/")), (QList<int>{0, 2, 3}));
}

TEST_F(MonitorWindow, ADoubleClickDeletesTheEntryFromListAndTable)
{
    for (const QString& address : {Alpha, Mid, Zeta})
        addAddress(address);
    monitor().show();
    CheckList* list = monitor().clURLs;
    // Row 1 is Mid, between Alpha and Zeta.
    const QRect mid = list->visualItemRect(list->item(1));
    // A double click at the text, clear of the check box.
    const QPoint at(mid.right() - 20, mid.center().y());
    // The single click first selects the row; the double click that follows at the same point is
    // what deletes it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(listed(), (QStringList{Alpha, Zeta}));
    EXPECT_EQ(rows(tables::url(), QStringLiteral("url")), (QStringList{Alpha, Zeta}));

    // "Delete Selected" with nothing selected deletes nothing.
    list->clearSelection();
    // Called directly, with no mouse click, so that an empty selection is the only thing under
    // test.
    monitor().squashDeleteSelectedClick(monitor().squashDeleteSelected);
    EXPECT_EQ(listed(), (QStringList{Alpha, Zeta}));
    EXPECT_EQ(rows(tables::url(), QStringLiteral("url")), (QStringList{Alpha, Zeta}));

    // After Mid was deleted, row 1 is Zeta.
    list->item(1)->setSelected(true);
    QTest::mouseClick(monitor().squashDeleteSelected, Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList{Alpha});
    EXPECT_EQ(rows(tables::url(), QStringLiteral("url")), QStringList{Alpha});
}

TEST_F(MonitorWindow, ClearDBEmptiesTheTablesAndTheCounterButNotTheListOnScreen)
{
    addAddress(Alpha);
    addAddress(Zeta);
    // One cycle with both addresses listed fills the follow table and the clips table with a row
    // for each page; the assertions below confirm this before anything is cleared.
    monitor().btnCheckWebClick(nullptr);
    ASSERT_EQ(rows(tables::followClips(), QStringLiteral("url")).size(), 2);
    ASSERT_EQ(rows(tables::clips(), QStringLiteral("url")).size(), 2);
    // The main window keeps its own cursor on URL.DAT open meanwhile.
    fmBrowser->tURL.open();

    monitor().btnClearDBClick(nullptr);

    EXPECT_TRUE(rows(tables::url(), QStringLiteral("url")).isEmpty());
    EXPECT_TRUE(rows(tables::clips(), QStringLiteral("url")).isEmpty());
    EXPECT_TRUE(rows(tables::followClips(), QStringLiteral("url")).isEmpty());
    // Both the engine's clip number and the monitor's "so far" counter go back to 0.
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("0"));
    EXPECT_EQ(monitor().fldSoFar->text(), QStringLiteral("0"));
    // The list on screen keeps its entries although the URL table behind it is now empty.
    EXPECT_EQ(listed(), (QStringList{Alpha, Zeta}));
    EXPECT_TRUE(monitor().tURL.isOpen());
    // The main window's own open cursor sees the emptied table: zero records, with nothing
    // reopened by hand.
    EXPECT_EQ(fmBrowser->tURL.recordCount(), 0);

    // With what each page looked like forgotten, the next check reports both
    // again, numbered by the counter from 0 but never under the name of a page
    // the history still lists: the first takes 3 (its 2 is taken), the second 5.
    monitor().btnCheckWebClick(nullptr);
    EXPECT_EQ(rows(tables::followClips(), QStringLiteral("url")).size(), 2);
    // memWebChanges holds five lines after this second check.
    EXPECT_EQ(monitor().memWebChanges->lines().size(), 1 + 4);
    // The counter ends at 5, the number taken by the second page reported.
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("5"));
}

TEST_F(MonitorWindow, ClearDBIsRefusedWithABeepWhileACycleRuns)
{
    addAddress(Alpha);
    // whileWaiting runs while the fake client waits for a page, so Clear DB is pressed in the
    // middle of the cycle, once the first fetch has been recorded.
    http.whileWaiting = [this] {
        if (http.fetched.size() == 1)
            monitor().btnClearDBClick(nullptr);
    };
    monitor().btnCheckWebClick(nullptr);
    // A single beep is the only sign of the refusal, and the tables keep what the running cycle
    // wrote.
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_EQ(rows(tables::url(), QStringLiteral("url")), QStringList{Alpha});
    EXPECT_EQ(rows(tables::followClips(), QStringLiteral("url")), QStringList{Alpha});
}

TEST_F(MonitorWindow, ACheckPressedDuringACycleIsRefusedWithABeep)
{
    addAddress(Alpha);
    // In the middle of the cycle, both ways of starting a check are tried again; each must be
    // refused.
    http.whileWaiting = [this] {
        if (http.fetched.size() == 1) {
            monitor().RzLabel5Click(monitor().RzLabel5);
            monitor().btnCheckWebClick(nullptr);
        }
    };
    // RzLabel5 starts the first cycle itself, the one that the whileWaiting hook interrupts.
    monitor().RzLabel5Click(monitor().RzLabel5);
    EXPECT_EQ(dialogs.beeps, 2 + 1) << "two refusals, and the beep of the opened pick list";
    EXPECT_EQ(cycles(), 1);
    EXPECT_EQ(http.fetched, QStringList{Alpha}) << "one check, one fetch";
    // Once the cycle ends, the busy state is released, so a later check could start again.
    EXPECT_FALSE(busy.isRunning());
}

TEST_F(MonitorWindow, ShowBrowserShowEngineAndTheLinks)
{
    monitor().show();
    fmBrowser->hide();
    // RzLabel7 swaps the windows: the main window is shown and the monitor hidden.
    QTest::mouseClick(monitor().RzLabel7, Qt::LeftButton);
    EXPECT_TRUE(fmBrowser->isVisible());
    EXPECT_FALSE(monitor().isVisible());

    monitor().btnShowEngineClick(nullptr);
    EXPECT_TRUE(fmScrapmill->isVisible());

    monitor().show();
    // The two link labels go through the fake shell, which records what each asked to open instead
    // of starting a browser.
    QTest::mouseClick(monitor().RzURLLabel2, Qt::LeftButton);
    QTest::mouseClick(monitor().RzURLLabel4, Qt::LeftButton);
    ASSERT_EQ(shell.opened.size(), 2);
    EXPECT_TRUE(shell.opened[0].endsWith(QStringLiteral("/support.html")));
    EXPECT_TRUE(shell.opened[1].endsWith(QStringLiteral("/tutorial-monitor.html")));
}

// Watches for the main window's close and tells whether it was accepted.
class CloseWatcher : public QObject {
public:
    // Counts every Close event the main window receives. Returning false lets each one go on to
    // the window, so the watcher never changes whether a close happens.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
    int closes = 0;
};

TEST_F(MonitorWindow, XEndsTheProgramWithoutArchivingAlsoWithTheMainWindowHidden)
{
    addAddress(Alpha);
    monitor().btnCheckWebClick(nullptr);
    // One page file from a real check must be there before closing, so that "nothing archived"
    // below means something.
    ASSERT_EQ(pageFiles().size(), 1);
    // The grab-changes preference is on, which is the case where archiving could otherwise be
    // expected.
    ASSERT_TRUE(monitor().cbGrabChanges->isChecked());
    // The main window was shown once and is hidden behind the monitor now.
    fmBrowser->show();
    fmBrowser->hide();
    monitor().show();
    CloseWatcher watcher;
    fmBrowser->installEventFilter(&watcher);

    // RzLabel4 is the monitor's way out; the main window must receive exactly one close although
    // it is hidden.
    QTest::mouseClick(monitor().RzLabel4, Qt::LeftButton);

    EXPECT_EQ(watcher.closes, 1);
    EXPECT_FALSE(fmBrowser->isVisible());
    EXPECT_EQ(pageFiles().size(), 1) << "the page files stay where they are";
    // No snaparchives.zip appears in the repository, so the page files were neither moved nor
    // zipped.
    EXPECT_FALSE(QFile::exists(repo->file(QStringLiteral("snaparchives.zip"))));
    fmBrowser->removeEventFilter(&watcher);
    // The close asked the application to quit; let that request end in a loop.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(MonitorWindow, TheGoToSitePreferencesExcludeEachOther)
{
    monitor().show();
    CheckBox* change = monitor().cbShowWeb;
    CheckBox* interest = monitor().cbShowImportantOnly;
    // Real mouse clicks go through the check boxes' click handling, which is where the two boxes
    // exclude each other.
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_TRUE(change->isChecked());
    QTest::mouseClick(interest, Qt::LeftButton);
    EXPECT_TRUE(interest->isChecked());
    EXPECT_FALSE(change->isChecked());
    // Unchecking the interest box leaves both off; the rule only ever clears the other box, never
    // checks it.
    QTest::mouseClick(interest, Qt::LeftButton);
    EXPECT_FALSE(interest->isChecked());
    EXPECT_FALSE(change->isChecked());
    // Set by code, the same rule holds.
    interest->setCheckedByCode(true);
    change->setCheckedByCode(true);
    EXPECT_FALSE(interest->isChecked());
}

TEST_F(MonitorWindow, PickingAnIntervalSetsTheMillisecondsAndNothingElse)
{
    const struct {
        const char* item;
        int milliseconds;
    } cases[] = {{"1 min", 60000}, {"45 min", 45 * 60000}, {"2 hrs", 2 * 60000 * 60}, {"24 hrs", 24 * 60000 * 60}};
    addAddress(Alpha);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        pickInterval(QString::fromLatin1(c.item));
        EXPECT_EQ(monitor().fldMilliseconds->text(), QString::number(c.milliseconds));
        EXPECT_EQ(monitor().tm.interval(), c.milliseconds);
    }
    // Picking an interval only sets the interval. The timer stays off, the circle stays hidden,
    // and no cycle runs or page is fetched.
    EXPECT_FALSE(monitor().tm.enabled());
    EXPECT_FALSE(monitor().AutoIdiot->isVisible());
    EXPECT_EQ(cycles(), 0);
    EXPECT_TRUE(http.fetched.isEmpty());

    // Text typed into the box, even with Enter, stays there and changes nothing.
    monitor().show();
    QLineEdit* edit = monitor().cbTimeIntervals->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7 min"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(monitor().cbTimeIntervals->currentText(), QStringLiteral("7 min"));
    // The milliseconds are still those of the last pick, 24 hrs, so typed text is never converted.
    EXPECT_EQ(monitor().fldMilliseconds->text(), QString::number(24 * 60000 * 60));
    // Fourteen items, as before, so Enter did not add the typed "7 min" as a new item.
    EXPECT_EQ(monitor().cbTimeIntervals->count(), 14);
}

TEST_F(MonitorWindow, TheIntervalBoxsItemFollowsItsTextAndTypingNeverPicks)
{
    QComboBox* box = monitor().cbTimeIntervals;
    QLineEdit* edit = box->lineEdit();
    const auto typeInto = [edit](const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    const auto leaveTheField = [edit] {
        // Sends the focus-out straight to the line edit, so leaving the field is tested without
        // depending on which widget would take the focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    };
    monitor().show();
    monitor().activateWindow();
    // Key clicks reach the box only once its window is active, hence the wait before any key is
    // sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&monitor()));
    box->setFocus();

    // As designed, and as restored from the settings: Down picks the item
    // after the one shown.
    EXPECT_EQ(box->currentText(), QStringLiteral("60 min"));
    // Down works like a pick: 2 hrs is applied, giving 7,200,000 ms.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), QStringLiteral("2 hrs"));
    EXPECT_EQ(monitor().fldMilliseconds->text(), QString::number(2 * 60000 * 60));
    // Once text is set by code, Down moves on from the item that text names, 10 min, rather than
    // from the item picked before it; 15 min gives 900,000 ms.
    monitor().cbTimeIntervals->setTextByCode(QStringLiteral("10 min"));
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), QStringLiteral("15 min"));
    EXPECT_EQ(monitor().fldMilliseconds->text(), QString::number(15 * 60000));

    // Text typed that names an item, whole or completed, and then Enter or a
    // move to another control: shown, never applied.
    const struct {
        const char* typed;
        const char* shown;
        bool enter;
    } cases[] = {{"2", "2 hrs", true}, {"45 min", "45 min", true}, {"24 hrs", "24 hrs", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(QString::fromLatin1(c.typed));
        if (c.enter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            leaveTheField();
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.shown));
        // The milliseconds stay at 900,000 from the last Down, so no typed text was ever applied.
        EXPECT_EQ(monitor().fldMilliseconds->text(), QString::number(15 * 60000));
        // The current index moves with the shown text, so the next Down starts from the item
        // shown.
        EXPECT_EQ(box->currentIndex(), box->findText(QString::fromLatin1(c.shown))) << "the item follows the text";
    }
    EXPECT_FALSE(monitor().tm.enabled());
    EXPECT_EQ(cycles(), 0);
}

TEST_F(MonitorWindow, AFreshStoreChecksAutomaticallyEverySixtyMinutes)
{
    addAddress(Alpha);
    // In a fresh store the field still holds its design text, "fldMilliseconds", not a number.
    ASSERT_EQ(monitor().fldMilliseconds->text(), QStringLiteral("fldMilliseconds"));
    monitor().show();
    QTest::mouseClick(monitor().RzLabel6, Qt::LeftButton);

    EXPECT_EQ(cycles(), 1) << "one cycle at once";
    EXPECT_EQ(http.fetched.first(), Alpha);
    // 3,600,000 is 60 min × 60000, taken from the box's default "60 min" item when the field holds
    // no number.
    EXPECT_EQ(monitor().fldMilliseconds->text(), QStringLiteral("3600000"));
    EXPECT_EQ(monitor().tm.interval(), 3600000);
    EXPECT_TRUE(monitor().tm.isTicking());
    EXPECT_TRUE(monitor().AutoIdiot->isVisible());

    // A right click on the circle also stops the checking, not only a left one.
    QTest::mouseClick(monitor().AutoIdiot, Qt::RightButton);
    EXPECT_FALSE(monitor().AutoIdiot->isVisible());
    EXPECT_FALSE(monitor().tm.enabled());
    EXPECT_FALSE(monitor().tm.isTicking());
}

TEST_F(MonitorWindow, AnIntervalBoxWithoutAUsableIntervalGivesTheConversionError)
{
    const struct {
        const char* typed;
        const char* error;
    } cases[] = {
        {"garbage", "'garbage' is not a valid check interval"},
        {"0 min", "'0 min' is not a valid check interval"},
        {"99999999 hrs", "'99999999 hrs' is too long a check interval"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // setTextByCode puts the bad text in the box as code does, without going through a user's
        // pick.
        monitor().cbTimeIntervals->setTextByCode(QString::fromLatin1(c.typed));
        checkAutomatically();
        EXPECT_EQ(dialogs.takeErrors(), QStringList{QString::fromLatin1(c.error)});
        EXPECT_FALSE(monitor().tm.enabled());
        // The field keeps its design text, so a failed conversion writes nothing to it.
        EXPECT_EQ(monitor().fldMilliseconds->text(), QStringLiteral("fldMilliseconds"));
        EXPECT_FALSE(monitor().AutoIdiot->isHidden()) << "the circle stays until clicked";
    }
    // Each press counts a cycle although no address is listed.
    EXPECT_EQ(cycles(), 3) << "each press ran its cycle first";
}

TEST_F(MonitorWindow, TheCircleClickedDuringTheFirstCycleStopsCheckingForGood)
{
    addAddress(Alpha);
    // At 20 ms, the 150 ms wait below spans about seven ticks, enough that any tick left running
    // would show up as an extra cycle.
    monitor().fldMilliseconds->setTextByCode(QStringLiteral("20"));
    monitor().show();
    // The circle is clicked while the first cycle waits for its page, before the timer could have
    // ticked.
    http.whileWaiting = [this] { QTest::mouseClick(monitor().AutoIdiot, Qt::LeftButton); };
    checkAutomatically();
    http.whileWaiting = nullptr;

    EXPECT_EQ(cycles(), 1);
    EXPECT_TRUE(monitor().AutoIdiot->isHidden());
    EXPECT_FALSE(monitor().tm.enabled());
    QTest::qWait(150);
    EXPECT_EQ(cycles(), 1) << "no tick ran a cycle after the circle was clicked";
}

TEST_F(MonitorWindow, AFailedAddressInTheFirstCycleIsMarkedAndAnUnusableIntervalShown)
{
    addAddress(Alpha);
    const QString fetchError = QStringLiteral("Could not fetch http://alpha.example.org/: the host was not found.");
    // The fetch fails with a known reason, so the recorded reason can be compared word for word.
    http.setFailure(Alpha, fetchError);
    monitor().cbTimeIntervals->setTextByCode(QStringLiteral("garbage"));
    checkAutomatically();
    // Checking automatically shows no box for a failed address: the watch
    // list and the summary line say it.
    EXPECT_EQ(dialogs.takeErrors(), QStringList{QStringLiteral("'garbage' is not a valid check interval")});
    EXPECT_EQ(monitor().lastCycle().failures.size(), 1);
    // The reason kept for Alpha is the client's message exactly.
    EXPECT_EQ(monitor().checkStatuses().value(Alpha).lastReason, fetchError);
    EXPECT_FALSE(monitor().tm.enabled());
    EXPECT_FALSE(monitor().AutoIdiot->isHidden()) << "the circle stays until clicked";
}

TEST_F(MonitorWindow, TicksRunCyclesUntilTheCircleIsClicked)
{
    addAddress(Alpha);
    // A 30 ms interval lets several ticks pass well within the five-second wait.
    monitor().fldMilliseconds->setTextByCode(QStringLiteral("30"));
    checkAutomatically();
    ASSERT_EQ(cycles(), 1);
    EXPECT_TRUE(waitFor([this] { return cycles() >= 3; }, 5000));

    // Hidden behind the main window, the monitor goes on checking.
    monitor().RzLabel7Click(nullptr);
    const int hidden = cycles();
    EXPECT_TRUE(waitFor([&] { return cycles() >= hidden + 2; }, 5000));

    // Called directly as the mouse-down handler of the circle; after it, a 150 ms wait, five
    // intervals, must add no cycle.
    monitor().AutoIdiotMouseDown(monitor().AutoIdiot);
    const int stopped = cycles();
    QTest::qWait(150);
    EXPECT_EQ(cycles(), stopped);
}

TEST_F(MonitorWindow, PressingCheckAutomaticallyAgainKeepsTheCountdown)
{
    // No address is listed; cycles still count, since only whether a tick runs matters here.
    monitor().fldMilliseconds->setTextByCode(QStringLiteral("300"));
    checkAutomatically();
    // A press every 50 ms would starve a countdown that each press restarts;
    // ticks come all the same.
    int presses = 1;
    QElapsedTimer t;
    t.start();
    // Each press runs a cycle at once, so cycles equals presses until a tick adds one of its own,
    // which ends the loop. If every press restarted the 300 ms countdown, presses 50 ms apart
    // would keep it from ever running out.
    while (cycles() == presses && t.elapsed() < 3000) {
        checkAutomatically();
        ++presses;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_GT(cycles(), presses) << "a tick ran a cycle of its own";
    EXPECT_EQ(monitor().tm.interval(), 300);

    // A new interval while on takes over at once, the timer still running.
    pickInterval(QStringLiteral("5 min"));
    EXPECT_EQ(monitor().tm.interval(), 5 * 60000);
    EXPECT_TRUE(monitor().tm.isTicking());
}

TEST_F(MonitorWindow, ATickIsSkippedWhileACycleRunsOrAMessageBoxIsOpen)
{
    addAddress(Alpha);
    monitor().fldMilliseconds->setTextByCode(QStringLiteral("10"));
    checkAutomatically();

    // A tick due while a cycle waits for a page.
    int duringTheWait = -1;
    // The hook waits only once, on its first call; guarding with duringTheWait keeps any later
    // wait from running it again.
    http.whileWaiting = [&] {
        if (duringTheWait >= 0)
            return;
        const int before = cycles();
        // At a 10 ms interval, this 100 ms wait would allow about ten ticks, yet no cycle may
        // start.
        QTest::qWait(100);
        duringTheWait = cycles() - before;
    };
    monitor().btnCheckWebClick(nullptr);
    http.whileWaiting = nullptr;
    EXPECT_EQ(duringTheWait, 0);
    EXPECT_EQ(dialogs.beeps, 0) << "skipped ticks are silent";

    // While a message box waits for the user, ticks pass; afterwards they run.
    dialogs.showing = true;
    const int before = cycles();
    QTest::qWait(100);
    EXPECT_EQ(cycles(), before);
    dialogs.showing = false;
    EXPECT_TRUE(waitFor([&] { return cycles() > before; }, 5000));
    // Stops the checking so that the fast timer does not outlive the test.
    monitor().AutoIdiotMouseDown(monitor().AutoIdiot);
}

TEST_F(MonitorWindow, AFailingAddressStopsNeitherItsCycleNorTheTicks)
{
    addAddress(Alpha);
    addAddress(Zeta);
    http.setFailure(Alpha, QStringLiteral("Could not fetch http://alpha.example.org/: the host was not found."));
    monitor().fldMilliseconds->setTextByCode(QStringLiteral("20"));
    // The interval is 20 ms with two addresses, of which only Alpha fails.
    checkAutomatically();
    // The immediate cycle went on after the first address; no box waits.
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(monitor().tm.isTicking());
    EXPECT_FALSE(busy.isRunning());
    // Zeta was fetched after Alpha failed, so the cycle went on past the failure.
    EXPECT_TRUE(http.fetched.contains(Zeta));

    EXPECT_TRUE(waitFor([&] { return cycles() >= 3; }, 5000));
    monitor().AutoIdiotMouseDown(monitor().AutoIdiot);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << "a timer cycle shows no message box";
    EXPECT_EQ(monitor().lastCycle().start, CycleOutcome::Start::Timer);
    // At least three cycles ran, each one failing on Alpha again, while Zeta never failed.
    EXPECT_GE(monitor().checkStatuses().value(Alpha).failures, 3) << "every tick's cycle ran, and failed again";
    EXPECT_EQ(monitor().checkStatuses().value(Zeta).failures, 0);
}

TEST_F(MonitorWindow, ThePageSavedIsThePageComparedFetchedOnce)
{
    // The site answers every request with a new version of the page: a
    // second fetch would save another page than the one compared.
    const struct {
        const char* name;
        std::function<void()> capture;
    } cases[] = {
        {"a check", [this] { monitor().btnCheckWebClick(nullptr); }},
        {"a grab", [this] {
             browser->location = Alpha;
             fmBrowser->btnPageGrabClick(fmBrowser->lblRightGrab);
         }},
    };
    addAddress(Alpha);
    int served = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = served;
        // Each request the fake client waits on installs a new version of the page and counts it,
        // so served tells how many fetches took place.
        http.whileWaiting = [&] { http.setPage(Alpha, "<p>version " + std::to_string(++served) + " of the page</p>"); };
        c.capture();
        http.whileWaiting = nullptr;
        EXPECT_EQ(served, before + 1) << "one fetch";
        const QString entry = monitor().memWebChanges->lines().last();
        // The file name is the start of the last change line, up to the " *" that follows it.
        const QString file = QDir::currentPath() + QStringLiteral("/ClipDocs/") + entry.left(entry.indexOf(QStringLiteral(" *")));
        const std::string compared = "<p>version " + std::to_string(served) + " of the page</p>";
        // The saved file holds the single fetched version followed by "\r\n"; a second fetch would
        // have saved the next version.
        EXPECT_EQ(readFile(file).toStdString(), compared + "\r\n");
        Table follow(tables::followClips());
        follow.open();
        ASSERT_TRUE(follow.findKey(Alpha.toStdString()));
        // The follow table keeps that same version, turned from HTML into text and squashed, so
        // saved and compared pages are one fetch.
        EXPECT_EQ(follow.fieldString(QStringLiteral("contents")), SquashText(HtmlToText(compared)));
    }
}

TEST_F(MonitorWindow, AStatusTableThatCannotBeReadStopsNeitherTheChecksNorTheirMarks)
{
    const QString path = repo->file(QStringLiteral("CheckStatus.DAT"));
    // The status table is replaced with text that is not a table, so reading it fails.
    writeFile(path, "this is no table");
    addAddress(Alpha);
    addAddress(Zeta);
    http.setFailure(Alpha, QStringLiteral("Could not fetch http://alpha.example.org/: the host was not found."));
    monitor().btnCheckWebClick(nullptr);

    EXPECT_TRUE(dialogs.errors.isEmpty());
    // Zeta's page still reaches the follow table, and Alpha's failed fetch adds no row.
    EXPECT_EQ(rows(tables::followClips(), QStringLiteral("url")), QStringList{Zeta});
    EXPECT_TRUE(entryMarked(Alpha)) << "this run's status is shown";
    // The summary's tooltip names the unreadable file.
    EXPECT_TRUE(monitor().lblCheckSummary->toolTip().contains(path)) << monitor().lblCheckSummary->toolTip().toStdString();
    // The file is left exactly as it was, with nothing overwritten or removed.
    EXPECT_EQ(readFile(path), QByteArray("this is no table")) << "left for the repair tool";
}

TEST_F(MonitorWindow, AStatusThatCouldNotBeKeptIsKeptAtTheNextCycle)
{
    FakeCheckStatus store;
    store.failure = QStringLiteral("Cannot write to table CheckStatus.DAT: the disk is full");
    // The fake store takes the place of the real one; the last line of the test puts the real one
    // back.
    context->checkStatus = &store;
    addAddress(Alpha);
    http.setFailure(Alpha, QStringLiteral("Could not fetch http://alpha.example.org/: the host was not found."));
    monitor().btnCheckWebClick(nullptr);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(monitor().lblCheckSummary->toolTip(), store.failure);
    // Nothing is kept while the store's failure is set.
    EXPECT_TRUE(store.kept.isEmpty());

    // Clearing the failure lets the next cycle's write succeed.
    store.failure.clear();
    addAddress(Zeta);
    monitor().btnCheckWebClick(nullptr);
    EXPECT_TRUE(monitor().lblCheckSummary->toolTip().isEmpty());
    ASSERT_EQ(store.kept.size(), 2);
    // Alpha has two failures, one from each cycle, so the first cycle's status was held over and
    // kept with the second.
    EXPECT_EQ(store.kept.value(Alpha).failures, 2) << "both cycles' failures";
    EXPECT_EQ(store.kept.value(Zeta).lastChange, clock.moment);
    context->checkStatus = checkStatus.get();
}

TEST_F(MonitorWindow, SettingsSurviveARestartAndAutomaticCheckingIsOff)
{
    TfmControl& first = *fmControl;
    // A pick of 2 hrs sets the milliseconds to 7,200,000; "7 min", set by code afterwards, is only
    // shown and never applied.
    first.cbTimeIntervals->setCurrentIndex(first.cbTimeIntervals->findText(QStringLiteral("2 hrs")));
    emit first.cbTimeIntervals->activated(first.cbTimeIntervals->currentIndex());
    first.cbTimeIntervals->setTextByCode(QStringLiteral("7 min"));
    first.memImportant->setLinesByCode({QStringLiteral("party"), QStringLiteral("sport news")});
    first.cbGrabChanges->setCheckedByCode(false);
    // cbShowWeb is set on here and expected off after the restart.
    first.cbShowWeb->setCheckedByCode(true);
    // Checking automatically is on before the windows are destroyed, so the restart must turn it
    // off.
    first.btnContinuousProcessClick(nullptr);
    ASSERT_TRUE(first.tm.enabled());

    // Destroying and recreating the windows stands for a restart with the same repository.
    destroyWindows();
    createWindows();
    TfmControl& second = *fmControl;
    EXPECT_EQ(second.cbTimeIntervals->currentText(), QStringLiteral("7 min"));
    // The milliseconds come from the 2 hrs pick, not from the "7 min" text that the box shows.
    EXPECT_EQ(second.fldMilliseconds->text(), QString::number(2 * 60000 * 60));
    EXPECT_EQ(second.memImportant->lines(), (QStringList{QStringLiteral("party"), QStringLiteral("sport news")}));
    EXPECT_FALSE(second.cbGrabChanges->isChecked());
    EXPECT_FALSE(second.cbShowWeb->isChecked());
    EXPECT_FALSE(second.tm.enabled());
    // The circle is hidden after a restart, matching the timer being off.
    EXPECT_TRUE(second.AutoIdiot->isHidden());
}

} // namespace
} // namespace corvane::test
