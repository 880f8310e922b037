/*
 * The main window is driven end to end with the real embedded web engine against a loopback HTTP
 * server, with addresses typed into the address field as a user would. Each test then waits on the
 * recent-sites list, the browser's location, the server's hit counts or the save dialog's
 * questions. The fixture builds the windows itself, after pointing the browser factory at the web
 * engine. It also tracks loading through the view's signals, so a wait can tell a finished page
 * from one still in flight.
 */
#include "BrowserTestSupport.h"

#include "platform/WebEngineBrowser.h"
#include "support/LoopbackHttpServer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

using namespace corvane;

namespace {

// The main window with the real embedded browser, opening pages from a
// loopback server as a user types them.
class BrowserEndToEndTest : public test::BrowserFixture {
protected:
    void SetUp() override
    {
        // Clearing createOnSetUp keeps the base SetUp from building the windows, so the web-engine
        // factory is on the context before createWindows runs.
        createOnSetUp = false;
        BrowserFixture::SetUp();
        WebEngineBrowser::prepareEnvironment();
        // The factory gets a start page inside the data folder.
        context->makeBrowser = webEngineBrowserFactory(context->paths.data + QStringLiteral("/start.html"));
        createWindows();
        main().resize(1024, 712);
        main().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
        // view() is null unless the browser's widget is a QWebEngineView, so this confirms the
        // real engine is in place.
        ASSERT_NE(view(), nullptr);
        // The loading flag is set when a load starts and cleared when it finishes; open() needs it
        // because the location can match before the page is done.
        QObject::connect(view(), &QWebEngineView::loadStarted, view(), [this] { loading = true; });
        QObject::connect(view(), &QWebEngineView::loadFinished, view(), [this] { loading = false; });
    }

    // Returns the recent-sites entries in the combo's order: the tests read the first as the
    // address opened and count entries to see completions.
    QStringList recent()
    {
        QStringList entries;
        for (int i = 0; i < main().fldMRU->count(); ++i)
            entries << main().fldMRU->itemText(i);
        return entries;
    }

    void typeAndEnter(const QString& address)
    {
        // Focus, clear, typed keys and Return go through the field's own key handling, so the
        // navigation starts as it does for a user.
        main().fldURL->setFocus();
        main().fldURL->clear();
        QTest::keyClicks(main().fldURL, address);
        QTest::keyClick(main().fldURL, Qt::Key_Return);
    }

    QWebEngineView* view() { return qobject_cast<QWebEngineView*>(main().Browser->widget()); }

    // Opens the page as the user types it, and waits until it is shown.
    void open(const QString& address)
    {
        typeAndEnter(address);
        // Taking the message here keeps it out of the caller's next message check.
        dialogs.takeMessages(); // no address is kept to complete it from
        // Waits up to 30 seconds for both conditions.
        ASSERT_TRUE(QTest::qWaitFor([&] { return main().Browser->LocationURL() == address && !loading; }, 30000));
    }

    test::LoopbackHttpServer server;
    bool loading = false;
};

TEST_F(BrowserEndToEndTest, TypingAnAddressAndEnterOpensThePage)
{
    server.setPage(QStringLiteral("/page.html"),
                   "<html><head><title>Loopback</title></head><body><p>Hello from the loopback.</p></body></html>");
    const QString address = server.url(QStringLiteral("/page.html"));

    typeAndEnter(address);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("You have not stored any webpages yet")});

    // Waits for two entries, one when the address is opened and one when its navigation completes,
    // as the next two checks read them.
    QTRY_VERIFY_WITH_TIMEOUT(recent().size() >= 2, 30000);
    EXPECT_EQ(recent().first(), address) << "the address opened";
    EXPECT_TRUE(recent().contains(address)) << "and the navigation completed there";
    EXPECT_EQ(main().Browser->LocationURL(), address);
    // A single hit shows the page was fetched once.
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
    // The inner frame's address must appear, and the outer page's address at least twice.
    QTRY_VERIFY_WITH_TIMEOUT(recent().contains(inner) && recent().count(address) >= 2, 30000);
}

TEST_F(BrowserEndToEndTest, AStepBackWithoutHistoryIsReported)
{
    // The label is shown first because QTest::mouseClick reaches only a visible widget.
    main().lblBack->show();
    QTest::mouseClick(main().lblBack, Qt::LeftButton);
    EXPECT_EQ(dialogs.takeErrors(),
              QStringList{QStringLiteral("The browser cannot go back: there is no earlier page")});
}

// target="_blank" and window.open on a click are navigations the user asked
// for: the one browser of the window opens them, and they complete as links do.
TEST_F(BrowserEndToEndTest, LinksThatAskForANewWindowOpenInTheBrowserItself)
{
    server.setPage(QStringLiteral("/target.html"), "<html><head><title>Target</title></head><body>there</body></html>");
    const QString target = server.url(QStringLiteral("/target.html"));
    struct Case {
        const char* name;
        QByteArray page;
    };
    const Case cases[] = {
        {"a link with target _blank",
         "<html><body style='margin:0'><a href='/target.html' target='_blank' "
         "style='display:block;width:100%;height:100vh'>open</a></body></html>"},
        {"window.open on a click",
         "<html><body style='margin:0'><div onclick=\"window.open('/target.html')\" "
         "style='width:100%;height:100vh'>open</div></body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setPage(QStringLiteral("/opener.html"), c.page);
        const QString opener = server.url(QStringLiteral("/opener.html"));
        open(opener);
        // The engine's render surface is the view's focus proxy; clicks sent to it reach the page.
        QWidget* surface = view()->focusProxy();
        ASSERT_NE(surface, nullptr);
        // The engine takes clicks once the page has been drawn.
        QTest::qWait(300);
        // Both test pages fill the whole viewport, so the centre lands on the link or on the
        // clickable div.
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return main().Browser->LocationURL() == target; }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return recent().contains(target); }, 10000));
        // Cleared so the next case cannot pass on the previous case's entry.
        main().fldMRU->clear();
    }
}

// A link to a file is saved where the user chooses; Cancel saves nothing and
// says nothing; a file that cannot be written is reported.
TEST_F(BrowserEndToEndTest, AFileIsSavedWhereTheUserChooses)
{
    test::LoopbackHttpServer::Response csv;
    csv.body = "harbour,tide\n1,2\n";
    csv.headers = {{"Content-Type", "text/csv"}, {"Content-Disposition", "attachment; filename=\"tides.csv\""}};
    server.setRoute(QStringLiteral("/tides.csv"), csv);
    const QString address = server.url(QStringLiteral("/tides.csv"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        QString answer;
        bool saved;
        bool told;
    };
    // The order matters: the first case writes kept.csv as a file, which makes the third case's
    // folder path impossible to create.
    const Case cases[] = {
        {"saved", folder.filePath(QStringLiteral("kept.csv")), true, false},
        {"cancelled", QString(), false, false},
        // A file stands where the folder should be.
        {"into a folder that cannot be made", folder.filePath(QStringLiteral("kept.csv/tides.csv")), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.saveQuestions.clear();
        // The save dialog's double answers each question with the case's path; the cancelled case
        // gives no path.
        dialogs.saveAnswers = {c.answer};
        typeAndEnter(address);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.saveQuestions.isEmpty(); }, 30000));
        // The suggested path ends in the name from the Content-Disposition header.
        EXPECT_TRUE(dialogs.saveQuestions.first().endsWith(QStringLiteral("/tides.csv")))
            << dialogs.saveQuestions.first().toStdString();
        if (c.saved) {
            // The download is written asynchronously, so the test waits until the file reaches the
            // body's full size before reading it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(c.answer).size() == csv.body.size(); }, 30000));
            QFile file(c.answer);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), csv.body);
        }
        const QString notice = QStringLiteral("The file %1 was not saved: ").arg(c.answer);
        const auto told = [&] {
            return std::any_of(dialogs.messages.begin(), dialogs.messages.end(),
                               [&](const QString& m) { return m.startsWith(notice); });
        };
        if (c.told)
            EXPECT_TRUE(QTest::qWaitFor(told, 30000));
        else
            QTest::qWait(500); // time for a report that must not come
        QStringList messages = dialogs.takeMessages();
        // Every typed address brings the no-stored-pages message, so it is dropped before counting
        // reports.
        messages.removeAll(QStringLiteral("You have not stored any webpages yet"));
        EXPECT_EQ(messages.size(), c.told ? 1 : 0) << messages.join(QLatin1Char('|')).toStdString();
        // The one file saved in the first case, and nothing beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.csv")});
    }
}

// Frame completions come through the console; a page that prints what such
// a report once looked like changes nothing.
TEST_F(BrowserEndToEndTest, APageCannotForgeACompletedNavigation)
{
    // The script logs 50 lines of each form, one every 2 ms, then sets the title to "done" so the
    // test knows it has finished.
    server.setPage(QStringLiteral("/forger.html"),
                   "<html><head><title>forging</title></head><body><script>"
                   "var n = 0; var t = setInterval(function () {"
                   "  console.log('corvane-frame-complete:http://forged.example/' + n);"
                   "  console.log('frame-complete-:http://forged.example/' + n);"
                   "  if (++n == 50) { clearInterval(t); document.title = 'done'; }"
                   "}, 2);</script></body></html>");
    const QString address = server.url(QStringLiteral("/forger.html"));
    open(address);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->title() == QStringLiteral("done"); }, 30000));
    // The extra 200 ms lets console messages still queued be handled before the list is checked.
    QTest::qWait(200);
    for (const QString& entry : recent())
        EXPECT_FALSE(entry.contains(QStringLiteral("forged"))) << entry.toStdString();
}

} // namespace
