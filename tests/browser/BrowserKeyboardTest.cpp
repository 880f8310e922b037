// The main window from the keyboard: the label buttons in the Tab order,
// the tag-word entry, and the shortcuts desktop users expect.

#include "BrowserTestSupport.h"

#include <QApplication>
#include <QTest>

#include <functional>

using namespace corvane;
using corvane::test::BrowserFixture;

namespace {

// Keyboard focus and shortcuts only go to the active window, so the fixture waits for activation.
// It then opens the kept address and clears the navigations, so each test sees only its own.
class KeyboardTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        main().memWebAddresses->setLinesByCode({address});
        main().resize(1024, 712);
        main().show();
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        openAddress(address);
        browser->navigated.clear();
    }

    // The controls Tab visits from the one that has the focus, in order,
    // until it comes back round.
    QStringList tabRound()
    {
        QStringList visited;
        QWidget* start = QApplication::focusWidget();
        // The 80-press limit ends the round if focus never comes back to the start; a null focus
        // also ends it.
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (now == start || now == nullptr)
                break;
            visited << now->objectName();
        }
        return visited;
    }

    const QString address = QStringLiteral("http://kept.example/");
};

TEST_F(KeyboardTest, TabVisitsTheAddressBarsLabelsInTheirOrderAndEnterRunsThem)
{
    main().fldURL->setFocus();
    const QStringList round = tabRound();
    const QStringList bar{QStringLiteral("lblBack"), QStringLiteral("lblHome"), QStringLiteral("lblKeep"),
                          QStringLiteral("lblGoWeb")};
    // Starting at -1 also catches a missing label: indexOf gives -1, which is not greater than the
    // previous position, so the check fails.
    int at = -1;
    for (const QString& name : bar) {
        SCOPED_TRACE(name.toStdString());
        const int next = round.indexOf(name);
        EXPECT_GT(next, at) << round.join(QLatin1Char(' ')).toStdString();
        at = next;
    }
    EXPECT_TRUE(round.contains(QStringLiteral("lblRightGrab")));

    main().lblKeep->setFocus();
    // Return on the focused Keep label keeps the address, which then shows as the one row.
    QTest::keyClick(main().lblKeep, Qt::Key_Return);
    EXPECT_EQ(urlRows(), QStringList{address});
    main().lblGoWeb->setFocus();
    // Space also runs a focused label: it opens the address once.
    QTest::keyClick(main().lblGoWeb, Qt::Key_Space);
    EXPECT_EQ(browser->navigated, QStringList{address});
}

TEST_F(KeyboardTest, TheTagWordEntryComesWithTheFocusOnGrabPage)
{
    ASSERT_FALSE(main().memTagWords->isVisible()) << "the pointer is not over the strip";
    main().fldURL->setFocus();
    // Tabbing onto the grab label is what shows the tag-word entry, with the pointer nowhere near
    // the strip.
    for (int i = 0; i < 80 && QApplication::focusWidget() != main().lblRightGrab; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), main().lblRightGrab);
    EXPECT_TRUE(main().memTagWords->isVisible());

    // The entry must follow within five presses.
    for (int i = 0; i < 5 && QApplication::focusWidget() != main().memTagWords; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), main().memTagWords);
    QTest::keyClicks(main().memTagWords, QStringLiteral("harbour"));
    // Tab in the entry moves the focus on instead of inserting a tab character, so the single line
    // stays "harbour".
    QTest::keyClick(main().memTagWords, Qt::Key_Tab);
    EXPECT_EQ(main().memTagWords->lines(), QStringList{QStringLiteral("harbour")}) << "Tab types no tab";

    // Leaving the strip with the keyboard, the pointer elsewhere, hides the entry.
    main().fldURL->setFocus();
    EXPECT_FALSE(main().memTagWords->isVisible());
}

TEST_F(KeyboardTest, ShortcutsForTheAddressFieldHistoryReloadAndExit)
{
    struct Case {
        const char* name;
        QKeySequence keys;
        std::function<bool()> done;
    };
    // Alt+Left counts one back step, and the Forward label then appears because there is now a
    // page to go forward to.
    const Case cases[] = {
        {"Ctrl+L: the address field, its text selected", QKeySequence(Qt::CTRL | Qt::Key_L),
         [&] { return main().fldURL->hasFocus() && main().fldURL->selectedText() == address; }},
        {"Alt+Left: back", QKeySequence(Qt::ALT | Qt::Key_Left),
         [&] { return browser->backs == 1 && shown(main().lblForward); }},
        {"Alt+Right: forward", QKeySequence(Qt::ALT | Qt::Key_Right), [&] { return browser->forwards == 1; }},
        {"F5: reload", QKeySequence(Qt::Key_F5), [&] { return browser->reloads == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus is moved off the address field before each shortcut, so the keys must work
        // window-wide.
        main().btnHelp->setFocus(); // away from the address field
        QTest::keySequence(&main(), c.keys);
        EXPECT_TRUE(c.done());
    }

    // Ctrl+Q is "Exit": the exit's steps, then the window closes.
    main().fldURL->setFocus();
    // After the exit steps run, the window is hidden.
    QTest::keySequence(&main(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(main().isVisible());
}

} // namespace
