// The grab from the main window with the real embedded browser and the real
// HTTP client: a page a user opened, tag words typed into the right strip,
// "Grab Page" clicked.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "e2e/RealProgram.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "platform/WebBrowser.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempRepository.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

constexpr int PageLoad = 30000; // ms: the engine's first page starts its processes

TEST(GrabEndToEnd, APageShownInTheBrowserIsGrabbedWithItsTagWords)
{
    TempRepository repo;
    FakeDialogs dialogs;
    FakeShell shell;
    LoopbackHttpServer server;
    server.setPage(QStringLiteral("/news.html"),
                   "<html><head><title>News</title></head><body><p>Harbour news of the day.</p></body></html>");
    const QString address = server.url(QStringLiteral("/news.html"));

    RealProgram program(repo.paths(), dialogs, shell);
    ASSERT_TRUE(program.start());

    typeInto(QStringLiteral("fldURL"), address, true);
    // No address is kept yet to complete the typed one from.
    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("You have not stored any webpages yet")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fmBrowser->Browser->LocationURL() == address; }, PageLoad));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fmBrowser->lblRightGrab->isVisible(); }, PageLoad));

    // The tag-word entry shows while the pointer is over the right strip.
    QTest::mouseMove(fmBrowser->pnlGrab, fmBrowser->pnlGrab->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fmBrowser->memTagWords->isVisible(); }, 5000));
    typeInto(QStringLiteral("memTagWords"), QStringLiteral("harbour\nweekly"));
    click(QStringLiteral("lblRightGrab"));

    // "http://127.0.0.1:PORT/news.html" gives the page name "0"; the counter
    // went from 0 to 2.
    const QString pageFile = repo.file(QStringLiteral("ClipDocs/0[2].htm"));
    ASSERT_TRUE(QFileInfo::exists(pageFile));
    EXPECT_TRUE(readFile(pageFile).contains("Harbour news of the day."));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('|')).toStdString();

    const QRegularExpression entry(QStringLiteral(R"(^0\[2\]\.htm \*[^,\]]+,[^(]+ \( harbour weekly\)$)"));
    const QStringList stored = column(repo.file(QStringLiteral("SnapShots.DAT")),
                                      QStringLiteral("SELECT SnapShot FROM SnapShots ORDER BY Instance"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(entry.match(stored[0]).hasMatch()) << stored[0].toStdString();
    // The pick list is open on the change list: its first, empty line, then the entry.
    EXPECT_TRUE(fmBrowser->lbPickList->isVisible());
    EXPECT_EQ(rows(fmBrowser->lbPickList), (QStringList{QString(), stored[0]}));

    const QString clips = repo.file(QStringLiteral("Clips.DAT"));
    EXPECT_EQ(column(clips, QStringLiteral("SELECT url || ' ' || id FROM Clips")), QStringList{address + QStringLiteral(" 2")});
    EXPECT_EQ(column(repo.file(QStringLiteral("FollowClips.DAT")), QStringLiteral("SELECT url FROM FollowClips")),
              QStringList{address});
    // The grab forced the save for itself only.
    EXPECT_FALSE(fmBrowser->cbPageGrab->isChecked());
    EXPECT_FALSE(fmBrowser->lblRightGrab->isVisible());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace corvane::test
