// The address bar: the drop-down of kept addresses, the "Grab Page" label
// after a completed navigation, "Keep", and what screen readers are told.

#include "BrowserTestSupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

using namespace corvane;
using corvane::test::BrowserFixture;

namespace {

class AddressBarTest : public BrowserFixture {
protected:
    void showWindow()
    {
        main().resize(1024, 712);
        main().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    }
};

// The drop-down's close-up opens the address it shows. Qt closes the list
// (hidePopup) also when the window hides, loses its border or is minimised:
// none of that is the user closing an open list, and none may touch the
// address field or the browser.
TEST_F(AddressBarTest, OnlyTheUserClosingTheOpenDropDownOpensItsAddress)
{
    keep({QStringLiteral("http://b.example/"), QStringLiteral("http://c.example/")});
    main().FormActivate(&main());
    showWindow();
    const QString opened = QStringLiteral("http://a.example/page");
    openAddress(opened);
    ASSERT_TRUE(main().lbURL->isVisible());
    // The box shows an address the user once chose from it.
    main().lbURL->reload();
    main().lbURL->setCurrentIndex(1);

    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"hide and show",
         [&] {
             main().hide();
             QCoreApplication::processEvents();
             main().show();
         }},
        {"minimise and restore",
         [&] {
             main().showMinimized();
             QCoreApplication::processEvents();
             main().showNormal();
         }},
        {"Longview", [&] { main().btnLongViewClick(main().btnLongView); }},
        {"Query View", [&] { main().btnGoWideClick(main().QueryView); }},
        {"a disabled bar", [&] {
             main().pnlBrowse->setEnabled(false);
             main().pnlBrowse->setEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main().fldURL->setTextByCode(opened);
        browser->navigated.clear();
        c.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(main().fldURL->text(), opened);
        for (const QString& address : browser->navigated)
            EXPECT_EQ(address, opened) << "the layouts open the address field's text again, nothing else";
    }

    // The user drops the list down and closes it on an entry: that one opens.
    browser->navigated.clear();
    main().lbURL->showPopup();
    ASSERT_TRUE(main().lbURL->view()->isVisible());
    main().lbURL->setCurrentIndex(0);
    main().lbURL->hidePopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(main().fldURL->text(), QStringLiteral("http://b.example/"));
    EXPECT_EQ(browser->navigated, QStringList{QStringLiteral("http://b.example/")});
}

TEST_F(AddressBarTest, TheDropDownShowsSixRowsAtATime)
{
    QStringList many;
    for (int i = 10; i < 30; ++i)
        many << QStringLiteral("http://site%1.example/").arg(i);
    keep(many);
    main().FormActivate(&main());
    showWindow();
    openAddress(QStringLiteral("http://site10.example/"));
    ASSERT_TRUE(main().lbURL->isVisible());
    // The desktop's usual style drops a list down as a pop-up menu that
    // ignores the row count unless told otherwise.
    QStyleOptionComboBox option;
    option.initFrom(main().lbURL);
    ASSERT_TRUE(QApplication::style()->styleHint(QStyle::SH_ComboBox_Popup, &option, main().lbURL));

    main().lbURL->showPopup();
    QAbstractItemView* view = main().lbURL->view();
    ASSERT_TRUE(view->isVisible());
    const int row = view->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    EXPECT_EQ(view->viewport()->height() / row, 6);
    main().lbURL->hidePopup();
    QCoreApplication::processEvents();
}

// The grab fetches the browser's page over HTTP: it is offered for the web
// page the browser reached, never for a local page file, whatever the
// address field still holds.
TEST_F(AddressBarTest, GrabPageFollowsThePageTheBrowserReached)
{
    main().memWebAddresses->setLinesByCode({QStringLiteral("http://kept.example/")});
    const QString stored = repo->file(QStringLiteral("ClipDocs/kept[1].htm"));
    const QString storedUrl = QUrl::fromLocalFile(stored).toString();
    openAddress(stored);
    browser->complete(storedUrl);
    EXPECT_FALSE(shown(main().lblRightGrab) || shown(main().lblTopGrab));

    // A frame from the web inside the stored page: the browser still shows the file.
    browser->NavigateComplete2(QStringLiteral("http://ads.example/frame.html"));
    EXPECT_FALSE(shown(main().lblRightGrab) || shown(main().lblTopGrab)) << "a frame";

    browser->complete(QStringLiteral("http://kept.example/next.html"));
    EXPECT_EQ(main().fldURL->text(), stored) << "a completed navigation leaves the field as it was";
    EXPECT_TRUE(shown(main().lblRightGrab)) << "a link followed out of the stored page";
    main().btnGrabPageClick(&main()); // as a resize runs it
    EXPECT_TRUE(shown(main().lblRightGrab)) << "and a resize keeps it";

    browser->complete(storedUrl); // back to the stored page
    EXPECT_FALSE(shown(main().lblRightGrab) || shown(main().lblTopGrab));
    main().btnGrabPageClick(&main());
    EXPECT_FALSE(shown(main().lblRightGrab) || shown(main().lblTopGrab));
}

TEST_F(AddressBarTest, KeepAddsTheAddressAsTheNextLineOfTheKeptAddresses)
{
    keep({QStringLiteral("http://a.example/")});
    main().FormActivate(&main());
    main().fldURL->setTextByCode(QStringLiteral("http://B.example/"));
    main().lblKeepClick(main().lblKeep);
    EXPECT_EQ(main().memWebAddresses->lines(),
              (QStringList{QStringLiteral("http://a.example/"), QStringLiteral("http://b.example/")}));
}

TEST_F(AddressBarTest, ScreenReadersHearANameForEveryField)
{
    struct Case {
        QWidget* control;
        QString name;
    };
    const Case cases[] = {
        {main().fldSearch, QStringLiteral("Type your search items here then hit Limit")},
        {main().fldMRU, QStringLiteral("Return to one of the sites you just visited")},
        {main().fldURL, QStringLiteral("URL")},
        {main().lbURL, QStringLiteral("Choose a URL")},
        {main().memTagWords, QStringLiteral("Tag words")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(a11y, nullptr);
        EXPECT_EQ(a11y->text(QAccessible::Name), c.name);
    }
    // Every field, list and text of the window has a name.
    for (QWidget* w : main().findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractScrollArea*>(w))
            continue;
        if (w->window() != &main() || qobject_cast<QAbstractScrollArea*>(w->parentWidget())
            || qobject_cast<QComboBox*>(w->parentWidget()))
            continue; // a part of a control, named with it
        SCOPED_TRACE(w->objectName().toStdString());
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a11y, nullptr);
        EXPECT_FALSE(a11y->text(QAccessible::Name).isEmpty());
    }
}

} // namespace
