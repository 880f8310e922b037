// A grabbed page opened again, with the real embedded browser: from its
// complete copy with its style sheet and image while the site is gone, and,
// where it has no copy, from its page file with the style sheet and image
// taken from the site while the site is up.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "browser/PickList.h"
#include "e2e/RealProgram.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "platform/WebBrowser.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempRepository.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {
namespace {

constexpr int PageLoad = 30000; // ms: the engine's first page starts its processes

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What the shown page makes of its style sheet and image: the note's
// computed colour and font size, the image's rendered size. Run in the
// program's own script world, which a complete copy allows (its own scripts
// never run).
QString rendering()
{
    auto* view = qobject_cast<QWebEngineView*>(fmBrowser->Browser->widget());
    if (!view)
        return QStringLiteral("no view");
    QString result = QStringLiteral("no answer");
    bool answered = false;
    view->page()->runJavaScript(
        QStringLiteral("(function() {"
                       "  var note = document.getElementById('note'), photo = document.getElementById('photo');"
                       "  if (document.readyState !== 'complete' || !note || !photo) return 'loading';"
                       "  var s = getComputedStyle(note), r = photo.getBoundingClientRect();"
                       "  return s.color + ' ' + s.fontSize + ' ' + Math.round(r.width) + 'x' + Math.round(r.height);"
                       "})()"),
        QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
            result = value.toString();
            answered = true;
        });
    (void)QTest::qWaitFor([&] { return answered; }, 5000);
    return result;
}

const QString Styled = QStringLiteral("rgb(0, 128, 0) 23px 120x80");

void serveShop(LoopbackHttpServer& server, const QString& path)
{
    server.setPage(path, "<!DOCTYPE html><html><head><title>Shop</title><link rel=stylesheet href=\"css/shop.css\">"
                         "</head><body><p id=note>Fresh bread today.</p><img id=photo src=\"img/bread.png\" alt=bread>"
                         "</body></html>");
    server.setRoute(QStringLiteral("/shop/css/shop.css"),
                    {200, "#note { color: rgb(0, 128, 0); font-size: 23px; }", {{"Content-Type", "text/css"}}});
    server.setRoute(QStringLiteral("/shop/img/bread.png"), {200, png(120, 80), {{"Content-Type", "image/png"}}});
}

class CompleteCopyEndToEnd : public ::testing::Test {
protected:
    void grab(const QString& address)
    {
        typeInto(QStringLiteral("fldURL"), address, true);
        dialogs.takeMessages(); // "You have not stored any webpages yet", the first time
        ASSERT_TRUE(QTest::qWaitFor([&] { return fmBrowser->Browser->LocationURL() == address; }, PageLoad));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rendering() == Styled; }, PageLoad)) << rendering().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fmBrowser->lblRightGrab->isVisible(); }, PageLoad));
        click(QStringLiteral("lblRightGrab"));
    }
    // Opens the entry of a page file from the full history, as a user does,
    // and waits until the browser shows it.
    void open(const QString& pageFile)
    {
        if (!fmBrowser->lbPickList->isVisible())
            click(fmBrowser->btnHistory);
        ASSERT_TRUE(fmBrowser->lbPickList->isVisible());
        QString entry;
        for (const QString& line : rows(fmBrowser->lbPickList)) {
            if (line.startsWith(pageFile + QStringLiteral(" *")))
                entry = line;
        }
        ASSERT_FALSE(entry.isEmpty()) << rows(fmBrowser->lbPickList).join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(doubleClickRow(fmBrowser->lbPickList, entry));
        // Nothing is kept to complete the page's path from.
        EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("You have not stored any webpages yet")});
        const QString shown = QUrl::fromLocalFile(repo.file(QStringLiteral("ClipDocs/") + pageFile)).toString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fmBrowser->Browser->LocationURL() == shown; }, PageLoad))
            << "the browser names the page file, whichever file shows it: "
            << fmBrowser->Browser->LocationURL().toStdString();
    }

    TempRepository repo;
    FakeDialogs dialogs;
    FakeShell shell;
};

TEST_F(CompleteCopyEndToEnd, AGrabbedPageShowsItsStyleAndImageWithTheSiteGoneOrFromTheSiteWithoutACopy)
{
    auto server = std::make_unique<LoopbackHttpServer>();
    serveShop(*server, QStringLiteral("/shop/today.html"));
    serveShop(*server, QStringLiteral("/shop/yesterday.html"));
    RealProgram program(repo.paths(), dialogs, shell);
    ASSERT_TRUE(program.start());

    // "http://127.0.0.1:PORT/..." gives the page name "0".
    grab(server->url(QStringLiteral("/shop/today.html")));
    ASSERT_TRUE(QFileInfo::exists(repo.file(QStringLiteral("ClipDocs/0[2].htm"))));
    const QString copy = repo.file(QStringLiteral("ClipDocs/0[2].mhtml"));
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(readFile(copy).contains("Content-Type: image/png")) << "the image is inside the copy";
    grab(server->url(QStringLiteral("/shop/yesterday.html")));
    ASSERT_TRUE(QFileInfo::exists(repo.file(QStringLiteral("ClipDocs/0[4].mhtml"))));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();

    // A page without a copy, as a check cycle saves it or an earlier
    // Corvane did: its style sheet and image come from the site.
    ASSERT_TRUE(QFile::remove(repo.file(QStringLiteral("ClipDocs/0[4].mhtml"))));
    const int served = server->hits(QStringLiteral("/shop/css/shop.css"));
    open(QStringLiteral("0[4].htm"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rendering() == Styled; }, PageLoad)) << rendering().toStdString();
    EXPECT_GT(server->hits(QStringLiteral("/shop/css/shop.css")), served);
    EXPECT_EQ(fmBrowser->fldURL->text(), repo.file(QStringLiteral("ClipDocs/0[4].htm")));

    // The site gone, the copy shows the page as it was grabbed.
    server.reset();
    open(QStringLiteral("0[2].htm"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rendering() == Styled; }, PageLoad)) << rendering().toStdString();
    EXPECT_EQ(fmBrowser->fldURL->text(), repo.file(QStringLiteral("ClipDocs/0[2].htm")));
    EXPECT_FALSE(fmBrowser->lblRightGrab->isVisible());
    EXPECT_FALSE(fmBrowser->lblTopGrab->isVisible()) << "no grab over a stored page";
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace corvane::test
