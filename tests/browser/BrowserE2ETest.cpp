#include "BrowserTestSupport.h"

#include "platform/WebEngineBrowser.h"
#include "support/LoopbackHttpServer.h"

#include <QComboBox>
#include <QTest>

using namespace corvane;

namespace {

// The main window with the real embedded browser, opening pages from a
// loopback server as a user types them.
class BrowserEndToEndTest : public test::BrowserFixture {
protected:
    void SetUp() override
    {
        createOnSetUp = false;
        BrowserFixture::SetUp();
        WebEngineBrowser::prepareEnvironment();
        context->makeBrowser = webEngineBrowserFactory(context->paths.data + QStringLiteral("/start.html"));
        createWindows();
        main().resize(1024, 712);
        main().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    }

    QStringList recent()
    {
        QStringList entries;
        for (int i = 0; i < main().fldMRU->count(); ++i)
            entries << main().fldMRU->itemText(i);
        return entries;
    }

    void typeAndEnter(const QString& address)
    {
        main().fldURL->setFocus();
        main().fldURL->clear();
        QTest::keyClicks(main().fldURL, address);
        QTest::keyClick(main().fldURL, Qt::Key_Return);
    }

    test::LoopbackHttpServer server;
};

TEST_F(BrowserEndToEndTest, TypingAnAddressAndEnterOpensThePage)
{
    server.setPage(QStringLiteral("/page.html"),
                   "<html><head><title>Loopback</title></head><body><p>Hello from the loopback.</p></body></html>");
    const QString address = server.url(QStringLiteral("/page.html"));

    typeAndEnter(address);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("You have not stored any webpages yet")});

    QTRY_VERIFY_WITH_TIMEOUT(recent().size() >= 2, 30000);
    EXPECT_EQ(recent().first(), address) << "the address opened";
    EXPECT_TRUE(recent().contains(address)) << "and the navigation completed there";
    EXPECT_EQ(main().Browser->LocationURL(), address);
    EXPECT_EQ(server.hits(QStringLiteral("/page.html")), 1);
    EXPECT_TRUE(main().lblRightGrab->isVisible());
}

TEST_F(BrowserEndToEndTest, EachFrameOfAPageCompletesToo)
{
    server.setPage(QStringLiteral("/framed.html"),
                   "<html><body><iframe src=\"/inner.html\"></iframe></body></html>");
    server.setPage(QStringLiteral("/inner.html"), "<html><body>inner</body></html>");
    const QString address = server.url(QStringLiteral("/framed.html"));

    typeAndEnter(address);
    dialogs.takeMessages();

    const QString inner = server.url(QStringLiteral("/inner.html"));
    QTRY_VERIFY_WITH_TIMEOUT(recent().contains(inner) && recent().count(address) >= 2, 30000);
}

TEST_F(BrowserEndToEndTest, AStepBackWithoutHistoryIsReported)
{
    main().lblBack->show();
    QTest::mouseClick(main().lblBack, Qt::LeftButton);
    EXPECT_EQ(dialogs.takeErrors(),
              QStringList{QStringLiteral("The browser cannot go back: there is no earlier page")});
}

} // namespace
