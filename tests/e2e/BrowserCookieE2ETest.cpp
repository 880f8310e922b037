// The embedded browser's cookies go with the program's own fetches: a page
// the user opened sets cookies (in its reply and from a script), and the grab
// that follows sends them to that host and to no other.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "e2e/RealProgram.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "platform/WebBrowser.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempRepository.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

constexpr int PageLoad = 30000; // ms: the engine's first page starts its processes

// Gives the Cookie header of the server's latest request, or "(no request)" when it has had none,
// so that an expected empty header cannot pass just because nothing was fetched.
QByteArray cookieSent(const LoopbackHttpServer& server)
{
    return server.requests().isEmpty() ? QByteArray("(no request)") : server.requests().last().headers.value("cookie");
}

TEST(BrowserCookiesEndToEnd, AGrabSendsTheCookiesThePageSetToItsHostAndToNoOther)
{
    TempRepository repo;
    FakeDialogs dialogs;
    FakeShell shell;
    LoopbackHttpServer server;
    LoopbackHttpServer other(QHostAddress(QStringLiteral("127.0.0.2")));
    LoopbackHttpServer::Response login;
    login.body = "<html><head><title>Members</title>"
                 "<script>document.cookie = 'seen=yes; path=/';</script></head>"
                 "<body><p>Members' news.</p></body></html>";
    // The session cookie comes only from this reply header and is HttpOnly, so a script cannot see
    // it; the script adds seen=yes, which makes the two cookies waited for below.
    login.headers = {{"Content-Type", "text/html"}, {"Set-Cookie", "session=s3cret; Path=/; HttpOnly"}};
    server.setRoute(QStringLiteral("/members.html"), login);
    other.setPage(QStringLiteral("/page.html"), "<p>elsewhere</p>");
    const QString address = server.url(QStringLiteral("/members.html"));

    RealProgram program(repo.paths(), dialogs, shell);
    ASSERT_TRUE(program.start());
    typeInto(QStringLiteral("fldURL"), address, true);
    EXPECT_EQ(dialogs.takeMessages(), QStringList{QStringLiteral("You have not stored any webpages yet")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fmBrowser->Browser->LocationURL() == address; }, PageLoad));
    // Both cookies must reach the program's own HTTP client's jar, not just the browser's store,
    // before a grab can send them.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return program.http.cookieJar().cookiesForUrl(QUrl(address)).size() == 2; }, PageLoad))
        << "the browser's cookies never reached the client";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fmBrowser->lblRightGrab->isVisible(); }, PageLoad));

    // The request count is taken first, so the next check proves the grab made a new request
    // rather than reusing the page load.
    const int before = int(server.requests().size());
    click(QStringLiteral("lblRightGrab"));
    ASSERT_GT(server.requests().size(), before) << "the grab fetched nothing";
    // The header has the form "a=1; b=2", so each part is trimmed and the list sorted, because the
    // order of cookies in it is not fixed.
    const QList<QByteArray> sent = cookieSent(server).split(';');
    QStringList cookies;
    for (const QByteArray& cookie : sent)
        cookies << QString::fromLatin1(cookie.trimmed());
    cookies.sort();
    EXPECT_EQ(cookies, (QStringList{QStringLiteral("seen=yes"), QStringLiteral("session=s3cret")}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('|')).toStdString();

    // A fetch to the other host must arrive with no Cookie header at all.
    program.http.get(other.url(QStringLiteral("/page.html")));
    EXPECT_EQ(cookieSent(other), QByteArray());
    program.http.get(server.localhostUrl(QStringLiteral("/members.html")));
    EXPECT_EQ(cookieSent(server), QByteArray()) << "localhost is another host than 127.0.0.1";
}

} // namespace
} // namespace corvane::test
