/*
 * Checks where the main browser window puts its controls in its two layouts: the wide one, applied
 * by the first activation or by Query View, and the long one, applied by Longview. LayoutTest
 * holds each control's expected corner in either layout. Its expectLayout compares those corners,
 * the strip heights and which panels show against the layout in force, after a test drives the
 * window through FormActivate and the layout buttons. SmallScreenTest adds a check that every
 * visible control lies wholly in view and apart from the others, run over several window sizes in
 * both layouts.
 */
#include "BrowserTestSupport.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

using namespace corvane;
using corvane::test::BrowserFixture;

namespace {

// One control's expected top-left corner in its parent: wide in the wide layout, longer in the
// long one. control names it in failure traces.
struct Place {
    const char* control;
    QWidget* widget;
    QPoint wide;
    QPoint longer;
};

class LayoutTest : public BrowserFixture {
protected:
    // Where the two layouts put each control (left, top, in its parent).
    std::vector<Place> places()
    {
        TfmBrowser& m = main();
        return {
            {"fldURL", m.fldURL, {56, 24}, {56, 10}},
            {"lblURL", m.lblURL, {24, 27}, {24, 10}},
            {"lbURL", m.lbURL, {56, 56}, {424, 10}},
            {"lblBack", m.lblBack, {56, 77}, {703, 3}},
            {"lblHome", m.lblHome, {125, 84}, {725, 10}},
            {"lblKeep", m.lblKeep, {210, 84}, {776, 10}},
            {"lblGoWeb", m.lblGoWeb, {280, 84}, {821, 10}},
            {"lblForward", m.lblForward, {392, 77}, {884, 3}},
            {"lblTagWords", m.lblTagWords, {13, 364}, {13, 204}},
            {"memTagWords", m.memTagWords, {8, 392}, {8, 232}},
        };
    }

    // longLayout true checks the long layout, false the wide one. The last check holds the bar to
    // the window's bottom edge: pnlBrowse's top is the window height less the bar's height, so a
    // 712-pixel window gives 712 - 176 = 536 in the wide layout and 712 - 40 = 672 in the long
    // one.
    void expectLayout(bool longLayout)
    {
        TfmBrowser& m = main();
        for (const Place& p : places()) {
            // All controls are checked in one loop, so the trace is what tells which control
            // failed.
            SCOPED_TRACE(p.control);
            EXPECT_EQ(p.widget->pos(), longLayout ? p.longer : p.wide);
        }
        EXPECT_EQ(m.pnlBrowse->height(), longLayout ? 40 : 176);
        EXPECT_EQ(m.pnlTop->height(), longLayout ? 1 : 21);
        EXPECT_EQ(m.lblRightGrab->y(), longLayout ? 56 : 184);
        // In the long layout lbURL has a fixed 265-pixel width; in the wide layout it matches the
        // address field's width.
        EXPECT_EQ(m.lbURL->width(), longLayout ? 265 : m.fldURL->width());
        EXPECT_EQ(shown(m.pnlRef), !longLayout);
        EXPECT_EQ(shown(m.pnlUpper), longLayout);
        EXPECT_EQ(shown(m.lblTutorial), longLayout);
        EXPECT_EQ(shown(m.lblSupport), longLayout);
        EXPECT_EQ(m.cbLong->isChecked(), longLayout);
        EXPECT_EQ(m.pnlBrowse->y(), m.height() - m.pnlBrowse->height()) << "the bar stays at the bottom";
    }
};

// Before any activation the window keeps its designed sizes and has cbWide checked. Only the
// FormActivate call applies the wide layout, which expectLayout(false) then confirms.
TEST_F(LayoutTest, TheWindowIsDesignedWideWithATallerTopStrip)
{
    EXPECT_EQ(main().size(), QSize(1024, 712));
    EXPECT_EQ(main().pnlTop->height(), 25) << "the wide layout sets it to 21 at the first activation";
    EXPECT_EQ(main().pnlBrowse->height(), 176);
    EXPECT_EQ(main().pnlGrab->width(), 104);
    EXPECT_EQ(main().pnlRef->width(), 100);
    EXPECT_TRUE(main().cbWide->isChecked());
    EXPECT_FALSE(main().cbLong->isChecked());
    main().FormActivate(&main());
    expectLayout(false);
}

// Longview applies the long layout, unchecks cbWide and makes the window frameless. Query View,
// which is btnGoWideClick with QueryView as sender, restores the wide positions but leaves cbWide
// unchecked and the frame off. After btnGoLongClick, a later activation keeps the long layout
// instead of resetting it to wide.
TEST_F(LayoutTest, LongviewThenQueryViewKeepsTheWindowBorderlessAndStopsLaterLayoutChanges)
{
    main().FormActivate(&main());
    main().btnLongViewClick(main().btnLongView);
    expectLayout(true);
    EXPECT_FALSE(main().cbWide->isChecked());
    EXPECT_TRUE(main().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(shown(main().lblHome));

    main().btnGoWideClick(main().QueryView);
    expectLayout(false);
    EXPECT_FALSE(main().cbWide->isChecked()) << "Query View does not check it again";
    EXPECT_TRUE(main().windowFlags() & Qt::FramelessWindowHint) << "nor bring the border back";

    main().btnGoLongClick(&main());
    main().FormActivate(&main());
    EXPECT_TRUE(main().cbLong->isChecked()) << "activations keep the layout in force";
}

// While the long layout is in force, pnlRegBrowse stays hidden after opening an address, after
// narrowing the reference panel and after picking an lbURL entry. Returning to the wide layout
// shows it again.
TEST_F(LayoutTest, TheLongLayoutNeverShowsTheRegisteredBrowserPanel)
{
    main().FormActivate(&main());
    main().memWebAddresses->setLinesByCode({QStringLiteral("http://kept.example/")});
    main().btnLongViewClick(main().btnLongView);
    // "kept" is completed to the one kept address that contains it.
    openAddress(QStringLiteral("kept"));
    EXPECT_FALSE(shown(main().pnlRegBrowse));
    main().btnRefNarrowClick(&main());
    EXPECT_FALSE(shown(main().pnlRegBrowse));
    main().lbURL->addItem(QStringLiteral("http://kept.example/"));
    main().lbURL->setCurrentIndex(0);
    main().lbURLClick(main().lbURL);
    EXPECT_FALSE(shown(main().pnlRegBrowse));

    main().btnGoWideClick(main().QueryView);
    EXPECT_TRUE(shown(main().pnlRegBrowse));
}

// In the wide layout each FormActivate navigates to fldURL's text, but not while that text is
// empty. The first activation therefore navigates nowhere, and the two after the text is set give
// exactly two navigations.
TEST_F(LayoutTest, EachActivationInTheWideLayoutOpensTheAddressAgain)
{
    keep({QStringLiteral("http://kept.example/")});
    main().FormActivate(&main());
    EXPECT_TRUE(browser->navigated.isEmpty()) << "no address yet";
    main().fldURL->setTextByCode(QStringLiteral("http://kept.example/"));
    main().FormActivate(&main());
    main().FormActivate(&main());
    EXPECT_EQ(browser->navigated.size(), 2);
}

// The view fills what the strips leave. Wide layout: 1024 - 104 = 920 wide, starting at y = 21,
// and 712 - 21 - 176 = 515 high, with pnlGrab beside it at x = 920. Long layout: 712 - 1 - 40 =
// 671 high from y = 1, and pnlUpper's 149 pixels sit at y = 671 - 149 = 522.
TEST_F(LayoutTest, TheBrowserFillsWhatTheStripsAndTheBarLeave)
{
    main().FormActivate(&main());
    const QWidget* view = browser->widget();
    EXPECT_EQ(view->geometry(), QRect(0, 21, 1024 - 104, 712 - 21 - 176));
    EXPECT_EQ(main().pnlGrab->geometry(), QRect(1024 - 104, 21, 104, 712 - 21 - 176));

    main().btnLongViewClick(main().btnLongView);
    EXPECT_EQ(view->geometry(), QRect(0, 1, 1024 - 104, 712 - 1 - 40));
    EXPECT_EQ(main().pnlUpper->geometry(), QRect(0, 712 - 1 - 40 - 149, 104, 149));
}

// Down to an 800 by 600 screen, in both layouts, with the pick list open or
// closed: every control the layout shows lies inside the window and inside
// each panel that holds it, and no two lie over one another.
class SmallScreenTest : public LayoutTest {
protected:
    // The window's controls: panels' contents, not the panels themselves.
    static bool isControl(const QWidget* w)
    {
        // Labels, line edits, combo boxes, buttons and scroll areas, which covers list and text
        // views, count as controls. Plain container widgets such as panels do not.
        return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w)
               || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w)
               || qobject_cast<const QAbstractScrollArea*>(w);
    }

    // Everything the user can see of the control, in window coordinates: the
    // part that every panel holding it leaves in view.
    QRect inView(const QWidget* w)
    {
        // Starts from the control's rectangle in window coordinates and intersects it with each
        // ancestor's rectangle, so any part that some panel clips is dropped. The window is taken
        // at the origin instead of being mapped to itself.
        QRect r(w->mapTo(&main(), QPoint(0, 0)), w->size());
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect parent(p == &main() ? QPoint(0, 0) : p->mapTo(&main(), QPoint(0, 0)), p->size());
            r &= parent;
        }
        return r;
    }

    // Gathers each control that is visible relative to the window, is not named in leftOut and
    // does not sit inside another control. It checks that none is clipped, then tests each pair
    // once for overlap, since j starts at i + 1. leftOut matches object names, so an unnamed
    // control can never be left out.
    void expectReachable(const char* layout, const QSet<QString>& leftOut)
    {
        SCOPED_TRACE(layout);
        QList<QWidget*> controls;
        for (QWidget* w : main().findChildren<QWidget*>()) {
            // isVisibleTo(&main()) judges visibility relative to the window, so the check works
            // while the window itself is not shown.
            if (!isControl(w) || !w->isVisibleTo(&main()) || leftOut.contains(w->objectName()))
                continue;
            // A combo box's editor or a scroll area's viewport and bars lie inside their control
            // by nature, and would otherwise count as overlaps.
            if (isControl(w->parentWidget()))
                continue; // a part of a control
            controls << w;
            const QRect whole(w->mapTo(&main(), QPoint(0, 0)), w->size());
            EXPECT_EQ(inView(w), whole) << w->objectName().toStdString() << " is cut";
        }
        for (int i = 0; i < controls.size(); ++i) {
            for (int j = i + 1; j < controls.size(); ++j) {
                const QRect a(controls[i]->mapTo(&main(), QPoint(0, 0)), controls[i]->size());
                const QRect b(controls[j]->mapTo(&main(), QPoint(0, 0)), controls[j]->size());
                EXPECT_FALSE(a.intersects(b)) << controls[i]->objectName().toStdString() << " and "
                                              << controls[j]->objectName().toStdString() << " overlap";
            }
        }
    }
};

// Builds a state that shows as many controls as it can: a kept and opened address, a Back step,
// the caveats label, a pick-list entry and a catalog line. For each size it then checks three
// states in turn: the wide layout with the pick list closed, the same layout with it open, and the
// long layout, which is checked again after a 40-pixel widening and back.
TEST_F(SmallScreenTest, EveryControlOfBothLayoutsStaysInViewAndApart)
{
    keep({QStringLiteral("http://kept.example/")});
    main().FormActivate(&main());
    openAddress(QStringLiteral("http://kept.example/"));
    main().lblBackClick(main().lblBack);
    main().lblCaveats->show();
    main().lbPickList->addItem(QStringLiteral("example[1].htm * 09:26:53 14/03/2026"));
    main().lblCatalog->setText(QStringLiteral("Cataloguing stored pages: 120 of 4,000"));
    main().lblCatalog->show();

    // Left out as designed: the open pick list covers the registered-browser
    // panel (it does so at 1024 pixels too); the long layout's single line
    // has no room for the MRU list nor the catalog's line, and its one-pixel
    // top strip hands the links to the right strip.
    const QSet<QString> coveredByPickList{QStringLiteral("RzLabel1")};
    const QSet<QString> notInLongLayout{QStringLiteral("lblMRU"),      QStringLiteral("fldMRU"), QStringLiteral("lblCatalog"),
                                        QStringLiteral("RzURLLabel2"), QStringLiteral("RzURLLabel4"),
                                        QStringLiteral("lblTopGrab")};
    // The closed reference panel is narrowed to its buttons: the radio
    // group beside them is out of view by design.
    QSet<QString> closedPickList;
    // While the reference panel is narrow, every child of rgAllAny is left out by object name.
    for (const QWidget* choice : main().rgAllAny->findChildren<QWidget*>())
        closedPickList << choice->objectName();
    // Heights go down to 575 and widths run from 800 to 1280. 901 is included because it lies just
    // above the 900 pixels at or below which Grab Page leaves the right strip.
    const QSize sizes[] = {{800, 600}, {800, 575}, {850, 600}, {901, 640}, {1000, 600}, {1024, 712}, {1280, 1024}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        main().resize(size);
        // Each size ended in the long layout, so Query View first brings the wide one back.
        main().btnGoWideClick(main().QueryView);
        main().pnlGrabMouseEnter(main().pnlGrab);
        expectReachable("wide", closedPickList);
        // At any width, Grab Page must be offered in one of its two places.
        EXPECT_TRUE(shown(main().lblRightGrab) || shown(main().lblTopGrab)) << "Grab Page is offered";

        main().btnRefWideClick(&main());
        main().pnlGrabMouseEnter(main().pnlGrab);
        expectReachable("wide, pick list open", coveredByPickList);

        main().btnLongViewClick(main().btnLongView);
        main().pnlGrabMouseEnter(main().pnlGrab);
        expectReachable("long", notInLongLayout);
        EXPECT_TRUE(main().QueryView->isVisibleTo(&main())) << "the way back";
        EXPECT_TRUE(main().fcShapeBtn7->isVisibleTo(&main())) << "Exit";
        EXPECT_TRUE(main().lblRightGrab->isVisibleTo(&main())) << "Grab Page";

        // A resize while the long layout is in force keeps it reachable too.
        main().resize(size.width() + 40, size.height());
        // Resizing back to the tested size checks that the long layout's placement survives a
        // resize event, not only the button that applied it.
        main().resize(size);
        expectReachable("long, resized", notInLongLayout);
    }
}

} // namespace
