// The main window's activation when the program shows it, and its first
// showing on the screen.

#include "BrowserTestSupport.h"

#include "capture/ScrapmillU.h"
#include "frame/Form.h"
#include "monitor/SMControlU.h"
#include "utilities/URLutilitiesU.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <functional>

using namespace corvane;
using corvane::test::BrowserFixture;

namespace {

// With the activation tracker installed, as the program runs.
class ActivationTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        context->activation = &tracker;
        qApp->installEventFilter(&tracker);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&tracker);
        BrowserFixture::TearDown();
    }

    // The window system telling the program that window became active.
    static void windowActivated(QWidget* window)
    {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
    }

    // Another window of the program is shown and active: whatever the
    // platform had to say about it has been said.
    static void bringUp(QWidget* window)
    {
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
        windowActivated(window);
    }

    ActivationTracker tracker;
};

// Each activation in the wide layout opens the address field's text again, so
// the browser's navigations count the activations.
TEST_F(ActivationTest, ShowingTheMainWindowActivatesItAtThatStepAndOnce)
{
    const QString address = QStringLiteral("http://kept.example/");
    keep({address});
    windowActivated(&main()); // the start
    ASSERT_FALSE(main().FirstActivation);
    main().fldURL->setTextByCode(address);

    struct Case {
        const char* name;
        QWidget* from;
        std::function<void()> show;
        int navigations; // when the caller returns
    };
    const Case cases[] = {
        {"Show Browser", fmControl, [] { fmControl->RzLabel7Click(fmControl->RzLabel7); }, 1},
        {"Done", fmURLUtilities, [] { fmURLUtilities->RzLabel1Click(fmURLUtilities->RzLabel1); }, 1},
        {"the capture's go-to-site",
         fmControl,
         [&] {
             fmScrapmill->fldURL->setTextByCode(address);
             fmScrapmill->btnGoURLClick(fmScrapmill);
         },
         2},
        {"Check for changes", fmControl,
         [] {
             fmControl->btnUncheckAllClick(fmControl); // nothing to fetch
             fmControl->RzLabel5Click(fmControl->RzLabel5);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bringUp(c.from);
        browser->navigated.clear();
        c.show();
        EXPECT_EQ(browser->navigated.size(), c.navigations) << "the activation ran before the caller went on";
        QCoreApplication::processEvents();
        windowActivated(&main()); // the window system's activation, late
        EXPECT_EQ(browser->navigated.size(), c.navigations) << "and only once";
        c.from->hide();
    }
}

// An activation that shows a message (the address field's text cannot be
// completed from kept addresses): closing the box hands the focus back to the
// window "Done" came from and then hides, and the main window's activation
// event arrives. That is still the one activation.
TEST_F(ActivationTest, AMessageShownByTheActivationBringsNoSecondOne)
{
    windowActivated(&main());
    main().fldURL->setTextByCode(QStringLiteral("example.com"));
    bringUp(fmURLUtilities);
    const QStringList warning{QStringLiteral("You have not stored any webpages yet")};

    fmURLUtilities->RzLabel1Click(fmURLUtilities->RzLabel1);
    EXPECT_EQ(dialogs.takeMessages(), warning);
    QWidget messageBox;
    windowActivated(&messageBox);
    windowActivated(fmURLUtilities);
    windowActivated(&main());
    EXPECT_EQ(dialogs.takeMessages(), QStringList{});

    // Coming back from the monitor later is a new activation.
    bringUp(fmControl);
    windowActivated(&main());
    EXPECT_EQ(dialogs.takeMessages(), warning);
    fmControl->hide();
}

// "Check for changes" with entries in the change list and nothing to fetch:
// the list opens at the end, the beep sounds, and nothing closes it again.
TEST_F(ActivationTest, CheckForChangesEndsWithThePickListOpen)
{
    windowActivated(&main());
    fmControl->memWebChanges->setLinesByCode({QString(), QStringLiteral("example[1].htm * 09:26:53 14/03/2026")});
    bringUp(fmControl);

    fmControl->RzLabel5Click(fmControl->RzLabel5);
    QCoreApplication::processEvents();
    windowActivated(&main());

    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_EQ(main().pnlRef->width(), 359);
    EXPECT_TRUE(shown(main().lbPickList));
    EXPECT_FALSE(shown(main().pnlRegBrowse));
    EXPECT_TRUE(main().btnHistory->isEnabled());
    EXPECT_FALSE(shown(main().lblOneMoment));
    fmControl->hide();
}

// The program's start on a screen narrower than the designed window: the
// window fits the screen, centred, before its first activation decides what
// the width allows.
TEST_F(ActivationTest, AtStartTheWindowFitsTheScreenBeforeItsFirstActivation)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(screen.width(), 1000) << "the offscreen test screen is 800 pixels wide";

    windows->showMain();
    EXPECT_FALSE(main().FirstActivation);
    EXPECT_FALSE(shown(main().btnLongView)) << "no room for the long layout's strip";
    EXPECT_TRUE(shown(main().lblTopGrab));
    EXPECT_FALSE(shown(main().pnlGrab));
    const QRect normal = main().normalGeometry();
    EXPECT_TRUE(screen.contains(normal)) << "fits";
    EXPECT_LE(std::abs(normal.center().x() - screen.center().x()), 1) << "centred";
    EXPECT_LE(std::abs(normal.center().y() - screen.center().y()), 1) << "centred";
}

} // namespace
