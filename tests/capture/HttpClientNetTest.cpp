// The real HTTP client against the loopback test server.

#include "platform/Error.h"
#include "platform/HttpClient.h"
#include "support/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using Response = LoopbackHttpServer::Response;

class HttpClientNet : public ::testing::Test {
protected:
    void SetUp() override { client.setTimeout(3000); }

    // The text of the error a fetch throws; fails the test when it returns.
    QString failure(const QString& address)
    {
        try {
            client.get(address);
        } catch (const CorvaneError& error) {
            return error.message();
        }
        ADD_FAILURE() << "no error for " << address.toStdString();
        return {};
    }

    LoopbackHttpServer server;
    QtHttpClient client;
};

TEST_F(HttpClientNet, ReturnsTheBodyByteForByte)
{
    const std::string body("<html>caf\xE9 \x00 na\xEFve\r\n</html>", 27);
    server.setPage(QStringLiteral("/page.html"), QByteArray::fromStdString(body));
    EXPECT_EQ(client.get(server.url(QStringLiteral("/page.html"))), body);
}

TEST_F(HttpClientNet, FetchesTheAddressAsTypedAndWithoutSchemeAsHttp)
{
    server.setPage(QStringLiteral("/q"), "query page");
    EXPECT_EQ(client.get(server.url(QStringLiteral("/q?a=1&b=%20x"))), "query page");
    EXPECT_EQ(server.requests().last().target, QByteArray("/q?a=1&b=%20x"));

    const QString withoutScheme = server.url(QStringLiteral("/q")).mid(int(qstrlen("http://")));
    EXPECT_EQ(client.get(withoutScheme), "query page");
    EXPECT_EQ(QtHttpClient::withScheme(QStringLiteral("example.com/a")), QStringLiteral("http://example.com/a"));
    EXPECT_EQ(QtHttpClient::withScheme(QStringLiteral("https://example.com/")), QStringLiteral("https://example.com/"));
}

TEST_F(HttpClientNet, FollowsRedirectsUpToTen)
{
    server.setPage(QStringLiteral("/end"), "arrived");
    // /r1 -> /r2 -> ... -> /r10 -> /end: ten redirects are followed.
    for (int i = 1; i <= 10; ++i)
        server.setRedirect(QStringLiteral("/r%1").arg(i),
                           i == 10 ? QStringLiteral("/end") : QStringLiteral("/r%1").arg(i + 1), i % 2 ? 302 : 301);
    EXPECT_EQ(client.get(server.url(QStringLiteral("/r1"))), "arrived");

    server.setRedirect(QStringLiteral("/r0"), QStringLiteral("/r1"));
    const QString eleven = failure(server.url(QStringLiteral("/r0")));
    EXPECT_TRUE(eleven.contains(server.url(QStringLiteral("/r0")))) << eleven.toStdString();
    EXPECT_TRUE(eleven.contains(QStringLiteral("redirects more than 10 times"))) << eleven.toStdString();

    server.setRedirect(QStringLiteral("/loop"), QStringLiteral("/loop"));
    EXPECT_TRUE(failure(server.url(QStringLiteral("/loop"))).contains(QStringLiteral("redirect loop")));
}

TEST_F(HttpClientNet, AnErrorStatusWithABodyIsThePage)
{
    server.setPage(QStringLiteral("/gone"), "<h1>Not here</h1>", 404);
    EXPECT_EQ(client.get(server.url(QStringLiteral("/gone"))), "<h1>Not here</h1>");
    server.setPage(QStringLiteral("/broken"), "<h1>Oops</h1>", 500);
    EXPECT_EQ(client.get(server.url(QStringLiteral("/broken"))), "<h1>Oops</h1>");
}

TEST_F(HttpClientNet, DecodesCompressedBodies)
{
    const QByteArray page = QByteArray("<p>compressible text</p>").repeated(5000);
    Response gzip;
    gzip.body = page;
    gzip.gzip = true;
    server.setRoute(QStringLiteral("/gz"), gzip);
    Response deflate;
    deflate.body = page;
    deflate.deflate = true;
    server.setRoute(QStringLiteral("/deflate"), deflate);
    EXPECT_EQ(client.get(server.url(QStringLiteral("/gz"))), page.toStdString());
    EXPECT_EQ(client.get(server.url(QStringLiteral("/deflate"))), page.toStdString());
}

TEST_F(HttpClientNet, EveryFailureNamesTheAddressAndTheReason)
{
    // A port on which nothing listens.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // Answers anything, a TLS greeting included, with plain text and hangs up.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&plain, &QTcpServer::newConnection, [&plain] {
        while (QTcpSocket* socket = plain.nextPendingConnection()) {
            socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\nnot tls");
            socket->disconnectFromHost();
        }
    });
    server.setPage(QStringLiteral("/empty404"), QByteArray(), 404);
    server.setPage(QStringLiteral("/empty503"), QByteArray(), 503);
    server.setNeverAnswer(QStringLiteral("/silent"));
    Response big;
    big.body = QByteArray(1024 * 1024 + 1, 'x');
    server.setRoute(QStringLiteral("/big"), big);
    big.noContentLength = true;
    server.setRoute(QStringLiteral("/big-unannounced"), big);
    big.noContentLength = false;
    big.gzip = true;
    server.setRoute(QStringLiteral("/big-compressed"), big);

    struct Case {
        const char* name;
        QString address;
        QString reason;
    };
    const Case cases[] = {
        {"refused", QStringLiteral("http://127.0.0.1:%1/x.html").arg(closedPort),
         QStringLiteral("the connection was refused")},
        {"404 without a page", server.url(QStringLiteral("/empty404")),
         QStringLiteral("the server answered 404 Not Found and sent no page")},
        {"503 without a page", server.url(QStringLiteral("/empty503")),
         QStringLiteral("the server answered 503 Service Unavailable and sent no page")},
        {"too large", server.url(QStringLiteral("/big")), QStringLiteral("the page is larger than 1 MiB")},
        {"too large, no length", server.url(QStringLiteral("/big-unannounced")),
         QStringLiteral("the page is larger than 1 MiB")},
        {"too large once decoded", server.url(QStringLiteral("/big-compressed")),
         QStringLiteral("the page is larger than 1 MiB")},
        {"tls to a plain server", QStringLiteral("https://127.0.0.1:%1/x.html").arg(plain.serverPort()),
         QStringLiteral("the secure connection could not be set up")},
        {"not a web address", QStringLiteral("ftp://127.0.0.1/x"),
         QStringLiteral("only http and https addresses can be fetched")},
        {"empty", QString(), QStringLiteral("it is not a valid web address")},
    };
    client.setBodyLimit(1024 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = failure(c.address);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Could not fetch %1: ").arg(c.address))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
    }
}

TEST_F(HttpClientNet, ABodyOfExactlyTheLimitIsKept)
{
    server.setPage(QStringLiteral("/fits"), QByteArray(4096, 'y'));
    client.setBodyLimit(4096);
    EXPECT_EQ(client.get(server.url(QStringLiteral("/fits"))).size(), 4096u);
}

TEST_F(HttpClientNet, ASilentServerTimesOut)
{
    server.setNeverAnswer(QStringLiteral("/silent"));
    client.setTimeout(300);
    QElapsedTimer elapsed;
    elapsed.start();
    const QString text = failure(server.url(QStringLiteral("/silent")));
    EXPECT_TRUE(text.contains(QStringLiteral("did not answer within 0.3 seconds (timed out)"))) << text.toStdString();
    EXPECT_LT(elapsed.elapsed(), 5000);
}

TEST_F(HttpClientNet, TheWindowsKeepRunningWhileAPageLoadsAndCancelEndsTheWait)
{
    Response slow;
    slow.body = "late page";
    slow.delayMs = 300;
    server.setRoute(QStringLiteral("/slow"), slow);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    EXPECT_EQ(client.get(server.url(QStringLiteral("/slow"))), "late page");
    EXPECT_GE(ticks, 5);

    server.setNeverAnswer(QStringLiteral("/silent"));
    QTimer::singleShot(50, [&] { client.cancel(); });
    const QString text = failure(server.url(QStringLiteral("/silent")));
    EXPECT_EQ(text, QStringLiteral("The fetch of %1 was cancelled.").arg(server.url(QStringLiteral("/silent"))));
}

} // namespace
} // namespace corvane::test
