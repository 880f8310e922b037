#include "BrowserTestSupport.h"

#include <QComboBox>
#include <QLabel>

using namespace corvane;
using corvane::test::BrowserFixture;

namespace {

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

    void expectLayout(bool longLayout)
    {
        TfmBrowser& m = main();
        for (const Place& p : places()) {
            SCOPED_TRACE(p.control);
            EXPECT_EQ(p.widget->pos(), longLayout ? p.longer : p.wide);
        }
        EXPECT_EQ(m.pnlBrowse->height(), longLayout ? 40 : 176);
        EXPECT_EQ(m.pnlTop->height(), longLayout ? 1 : 21);
        EXPECT_EQ(m.lblRightGrab->y(), longLayout ? 56 : 184);
        EXPECT_EQ(m.lbURL->width(), longLayout ? 265 : m.fldURL->width());
        EXPECT_EQ(shown(m.pnlRef), !longLayout);
        EXPECT_EQ(shown(m.pnlUpper), longLayout);
        EXPECT_EQ(shown(m.lblTutorial), longLayout);
        EXPECT_EQ(shown(m.lblSupport), longLayout);
        EXPECT_EQ(m.cbLong->isChecked(), longLayout);
        EXPECT_EQ(m.pnlBrowse->y(), m.height() - m.pnlBrowse->height()) << "the bar stays at the bottom";
    }
};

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

TEST_F(LayoutTest, TheLongLayoutNeverShowsTheRegisteredBrowserPanel)
{
    main().FormActivate(&main());
    main().memWebAddresses->setLinesByCode({QStringLiteral("http://kept.example/")});
    main().btnLongViewClick(main().btnLongView);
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

} // namespace
