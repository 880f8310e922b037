// The real HTTP client against the loopback test server.

#include "platform/Error.h"
#include "platform/HttpClient.h"
#include "support/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace corvane::test {
namespace {

using Response = LoopbackHttpServer::Response;

// Each test gets its own loopback server and client; three seconds is the default wait, lowered or
// raised by tests that time things.
class HttpClientNet : public ::testing::Test {
protected:
    void SetUp() override { client.setTimeout(3000); }

    // The text of the error a fetch throws; fails the test when it returns.
    QString failure(const QString& address)
    {
        // Any CorvaneError's message is returned; other exceptions pass through and fail the test.
        try {
            client.get(address);
        } catch (const CorvaneError& error) {
            return error.message();
        }
        // ADD_FAILURE marks the test failed but lets it run on; the empty string then also fails
        // the caller's contains checks.
        ADD_FAILURE() << "no error for " << address.toStdString();
        return {};
    }

    LoopbackHttpServer server;
    QtHttpClient client;
};

TEST_F(HttpClientNet, ReturnsTheBodyByteForByte)
{
    // 27 bytes, given as a length so the NUL byte stays in the string; with its non-ASCII bytes
    // and CR LF, it checks that the body comes back without any text decoding.
    const std::string body("<html>caf\xE9 \x00 na\xEFve\r\n</html>", 27);
    server.setPage(QStringLiteral("/page.html"), QByteArray::fromStdString(body));
    EXPECT_EQ(client.get(server.url(QStringLiteral("/page.html"))), body);
}

TEST_F(HttpClientNet, FetchesTheAddressAsTypedAndWithoutSchemeAsHttp)
{
    server.setPage(QStringLiteral("/q"), "query page");
    EXPECT_EQ(client.get(server.url(QStringLiteral("/q?a=1&b=%20x"))), "query page");
    // The query goes out as typed: "%20" is not decoded and "&" is not escaped.
    EXPECT_EQ(server.requests().last().target, QByteArray("/q?a=1&b=%20x"));

    const QString withoutScheme = server.url(QStringLiteral("/q")).mid(int(qstrlen("http://")));
    EXPECT_EQ(client.get(withoutScheme), "query page");
    EXPECT_EQ(QtHttpClient::withScheme(QStringLiteral("example.com/a")), QStringLiteral("http://example.com/a"));
    EXPECT_EQ(QtHttpClient::withScheme(QStringLiteral("https://example.com/")), QStringLiteral("https://example.com/"));
}

// Ten redirects, alternately 302 and 301, end at /end and are followed; an eleventh, through /r0,
// fails with a message naming the first address.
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

    // A route that redirects to itself is reported as a redirect loop.
    server.setRedirect(QStringLiteral("/loop"), QStringLiteral("/loop"));
    EXPECT_TRUE(failure(server.url(QStringLiteral("/loop"))).contains(QStringLiteral("redirect loop")));
}

// A 404 or 500 with a body returns that body as the page and throws nothing.
TEST_F(HttpClientNet, AnErrorStatusWithABodyIsThePage)
{
    server.setPage(QStringLiteral("/gone"), "<h1>Not here</h1>", 404);
    EXPECT_EQ(client.get(server.url(QStringLiteral("/gone"))), "<h1>Not here</h1>");
    server.setPage(QStringLiteral("/broken"), "<h1>Oops</h1>", 500);
    EXPECT_EQ(client.get(server.url(QStringLiteral("/broken"))), "<h1>Oops</h1>");
}

TEST_F(HttpClientNet, DecodesCompressedBodies)
{
    // 24 bytes repeated 5000 times, 120000 bytes, small once compressed; both the gzip and the
    // deflate body must come back equal to it.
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

// Every failure throws one message that starts "Could not fetch <address>: " and goes on with the
// reason in words.
TEST_F(HttpClientNet, EveryFailureNamesTheAddressAndTheReason)
{
    // A port on which nothing listens.
    quint16 closedPort = 0;
    {
        // Port 0 picks a free port; once the probe closes at the end of the block nothing listens
        // there.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // Answers anything, a TLS greeting included, with plain text and hangs up.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    // Every new connection, a TLS handshake included, gets a plain-text 400 and a close, so an
    // https fetch cannot set up its secure connection.
    QObject::connect(&plain, &QTcpServer::newConnection, [&plain] {
        while (QTcpSocket* socket = plain.nextPendingConnection()) {
            socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\nnot tls");
            socket->disconnectFromHost();
        }
    });
    // Error statuses with an empty body fail, unlike those with a body.
    server.setPage(QStringLiteral("/empty404"), QByteArray(), 404);
    server.setPage(QStringLiteral("/empty503"), QByteArray(), 503);
    server.setNeverAnswer(QStringLiteral("/silent"));
    Response big;
    // One byte over the 1 MiB limit set below; the same body is also sent without a Content-Length
    // and gzip-compressed, so the limit must hold whether the size is announced, unannounced or
    // only known once decoded.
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
    // Set after the routes and before any fetch; it counts in bytes.
    client.setBodyLimit(1024 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = failure(c.address);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Could not fetch %1: ").arg(c.address))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
    }
}

// The limit is inclusive: a body of exactly 4096 bytes under a limit of 4096 is returned whole.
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
    // The 300 ms time-out appears in the message as 0.3 seconds; the five-second bound only
    // catches a time-out that does not fire.
    EXPECT_TRUE(text.contains(QStringLiteral("did not answer within 0.3 seconds (timed out)"))) << text.toStdString();
    EXPECT_LT(elapsed.elapsed(), 5000);
}

// get keeps running the event loop while it waits: a 10 ms timer ticks at least five times during
// the 300 ms delay, and a single-shot timer can call cancel, which makes the fetch throw its own
// message.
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

// The process's resident memory now and at its peak, in KiB, from the kernel.
long long statusKib(const char* field)
{
    // Linux only; -1 when the file cannot be opened or the field is absent. For "VmRSS:    12345
    // kB" the rest trims to "12345 kB" and its first word gives 12345.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts a new peak: the kernel sets the peak back to the memory in use now.
void resetPeakMemory()
{
    // Writing "5" to clear_refs makes the Linux kernel reset the peak resident size (VmHWM) to the
    // current one; the ASSERT returns only from this function.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(clear.open(QIODevice::WriteOnly));
    clear.write("5");
}

// A gzip body that decodes to 128 MiB must fail at the 2 MiB limit while the process's peak memory
// grows by less than 16 MiB, with and without a Content-Length.
TEST_F(HttpClientNet, ACompressedBombFailsAtTheLimitWithoutTakingTheMemoryItExpandsTo)
{
    // 128 MiB of zeros, sent as about 0.5 MiB.
    const QByteArray bomb = gzipOfZeros(128LL * 1024 * 1024);
    Response gzip;
    gzip.body = bomb;
    // The headers are given by hand, labelling the already compressed bytes as gzip.
    gzip.headers = {{"Content-Type", "text/html"}, {"Content-Encoding", "gzip"}};
    server.setRoute(QStringLiteral("/bomb"), gzip);
    Response chunked = gzip;
    chunked.noContentLength = true;
    server.setRoute(QStringLiteral("/bomb-unannounced"), chunked);
    client.setBodyLimit(2 * 1024 * 1024);

    for (const char* path : {"/bomb", "/bomb-unannounced"}) {
        SCOPED_TRACE(path);
        // The peak is reset and the memory in use read before each fetch, so the growth is the
        // peak after it less the memory before; 16 * 1024 is in KiB.
        resetPeakMemory();
        const long long before = statusKib("VmRSS:");
        const QString text = failure(server.url(QString::fromLatin1(path)));
        const long long grew = statusKib("VmHWM:") - before;
        EXPECT_TRUE(text.contains(QStringLiteral("the page is larger than 2 MiB"))) << text.toStdString();
        // Twice the limit and some room for the transfer itself; inflated in
        // one piece it would be the whole 128 MiB.
        EXPECT_LT(grew, 16 * 1024) << "KiB";
    }
}

// The deadline caps the whole fetch, the time-out only each wait: a 200-byte page trickling every
// 50 ms never trips the 1 s time-out but misses the 0.4 s deadline, and four redirects of 150 ms
// each, 600 ms in all, miss it too.
TEST_F(HttpClientNet, EveryFetchEndsWithinItsDeadlineHoweverSteadilyDataTrickles)
{
    Response trickle;
    trickle.body = QByteArray(200, 'x');
    trickle.trickleMs = 50; // well within the time-out between bytes
    server.setRoute(QStringLiteral("/trickle"), trickle);
    Response shortTrickle = trickle;
    shortTrickle.body = "<p>ok</p>";
    server.setRoute(QStringLiteral("/short-trickle"), shortTrickle);
    // Four slow redirects: each answers in time, together they do not.
    for (int i = 1; i <= 4; ++i) {
        Response hop;
        hop.status = 302;
        hop.delayMs = 150;
        // Each hop points to the next; /hop4 points to /hop5, the plain page.
        hop.headers = {{"Location", QStringLiteral("/hop%1").arg(i + 1).toUtf8()}};
        server.setRoute(QStringLiteral("/hop%1").arg(i), hop);
    }
    server.setPage(QStringLiteral("/hop5"), "arrived");
    client.setTimeout(1000);
    client.setDeadline(400);

    const QString trickling = failure(server.url(QStringLiteral("/trickle")));
    EXPECT_TRUE(trickling.contains(QStringLiteral("the page did not arrive within 0.4 seconds (timed out)")))
        << trickling.toStdString();
    const QString redirected = failure(server.url(QStringLiteral("/hop1")));
    EXPECT_TRUE(redirected.contains(QStringLiteral("(timed out)"))) << redirected.toStdString();

    // With a five-second deadline the short trickled page arrives whole.
    client.setDeadline(5000);
    EXPECT_EQ(client.get(server.url(QStringLiteral("/short-trickle"))), "<p>ok</p>");
}

// Broken framing, bad lengths, broken compression and empty replies each throw, so a partial body
// is never returned as a page.
TEST_F(HttpClientNet, ABrokenOrCutReplyIsAFailureAndNeverAPage)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    struct Case {
        const char* name;
        QByteArray raw;
        QString reason;
    };
    const Case cases[] = {
        {"ends before its declared length", ok + "Content-Length: 100\r\n\r\n<p>cut",
         QStringLiteral("the server closed the connection before the page was complete")},
        {"chunk size zzz", ok + "Transfer-Encoding: chunked\r\n\r\nzzz\r\n<p>x</p>\r\n0\r\n\r\n",
         QStringLiteral("chunked framing")},
        {"chunk size of 64 bits, then a close", ok + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n",
         QStringLiteral("chunked framing")},
        {"a good chunk, then zzz", ok + "Transfer-Encoding: chunked\r\n\r\n8\r\n<p>x</p>\r\nzzz\r\n",
         QStringLiteral("chunked framing")},
        {"no last chunk", ok + "Transfer-Encoding: chunked\r\n\r\n8\r\n<p>x</p>\r\n",
         QStringLiteral("the server closed the connection before the page was complete")},
        {"a chunk shorter than its size", ok + "Transfer-Encoding: chunked\r\n\r\n40\r\n<p>x</p>",
         QStringLiteral("the server closed the connection before the page was complete")},
        {"negative Content-Length", ok + "Content-Length: -5\r\n\r\n<p>x</p>", QStringLiteral("Content-Length")},
        {"Content-Length with letters", ok + "Content-Length: 8abc\r\n\r\n<p>x</p>",
         QStringLiteral("invalid Content-Length (\"8abc\")")},
        {"empty Content-Length", ok + "Content-Length: \r\n\r\n<p>x</p>", QStringLiteral("Content-Length")},
        {"two different Content-Lengths", ok + "Content-Length: 3\r\nContent-Length: 8\r\n\r\n<p>x</p>",
         QStringLiteral("two different Content-Lengths (\"3\" and \"8\")")},
        {"broken gzip", ok + "Content-Encoding: gzip\r\nContent-Length: 12\r\n\r\nnot gzip at all",
         QStringLiteral("the page's compression is broken")},
        {"no status line", "<html>no head at all</html>", QStringLiteral("not valid HTTP")},
        {"nothing", "", QStringLiteral("the server closed the connection without answering")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Response raw;
        raw.raw = c.raw;
        // An empty raw reply makes the server hang up without sending anything.
        raw.hangUp = c.raw.isEmpty();
        server.setRoute(QStringLiteral("/raw"), raw);
        const QString text = failure(server.url(QStringLiteral("/raw")));
        EXPECT_TRUE(text.startsWith(QStringLiteral("Could not fetch %1: ").arg(server.url(QStringLiteral("/raw")))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
    }
}

// A chunk extension after ";" is skipped, a body without a length ends at the close, a repeated
// equal length ("8" and "8, 8") counts as one, and blanks around the number are ignored; each
// gives the 8 bytes "<p>x</p>".
TEST_F(HttpClientNet, WellFramedRepliesAreKeptWhole)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    struct Case {
        const char* name;
        QByteArray raw;
    };
    const Case cases[] = {
        {"chunked", ok + "Transfer-Encoding: chunked\r\n\r\n4\r\n<p>x\r\n4;ext=1\r\n</p>\r\n0\r\n\r\n"},
        {"ended by the close", ok + "\r\n<p>x</p>"},
        {"one length said twice", ok + "Content-Length: 8\r\nContent-Length: 8, 8\r\n\r\n<p>x</p>"},
        {"blanks around the length", ok + "Content-Length:   8  \r\n\r\n<p>x</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Response raw;
        raw.raw = c.raw;
        server.setRoute(QStringLiteral("/raw"), raw);
        EXPECT_EQ(client.get(server.url(QStringLiteral("/raw"))), "<p>x</p>");
    }
}

// Everything written to standard error, by Qt's messages or anything else,
// while it is alive.
class StandardErrorCapture {
public:
    // Points descriptor 2 at a temporary file and routes Qt's messages into a list; both are put
    // back on text() or at destruction.
    StandardErrorCapture()
    {
        // open() creates the temporary file; its handle is the descriptor stderr is pointed at.
        file_.open();
        // Flushing first sends anything already buffered to the real stderr rather than into the
        // file.
        std::fflush(stderr);
        // The original descriptor is duplicated so restore() can put it back.
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
        // The handler must be a plain function pointer, so the lambda captures nothing and
        // messages go to a function-local static list.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            messages() << message;
        });
    }
    // Restores if text() was never called.
    ~StandardErrorCapture() { restore(); }

    QString text()
    {
        // Restoring first flushes stderr into the file before it is read.
        restore();
        file_.seek(0);
        // The raw stderr bytes, then Qt's messages one per line.
        return QString::fromUtf8(file_.readAll()) + messages().join(QLatin1Char('\n'));
    }

private:
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }
    void restore()
    {
        // saved_ is -1 once restored, so text() and the destructor never restore twice.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        qInstallMessageHandler(previous_);
    }

    QTemporaryFile file_;
    // The original stderr descriptor while redirected, -1 otherwise.
    int saved_ = -1;
    // The message handler in place before, reinstalled on restore.
    QtMessageHandler previous_ = nullptr;
};

// Time-out, deadline, bad framing, body limit, and prefetches dropped or cancelled in flight: none
// of these may print anything.
TEST_F(HttpClientNet, FailuresWriteNothingToStandardError)
{
    server.setNeverAnswer(QStringLiteral("/silent"));
    Response trickle;
    trickle.body = QByteArray(100, 'x');
    trickle.trickleMs = 50;
    server.setRoute(QStringLiteral("/trickle"), trickle);
    Response broken;
    broken.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzzz\r\n";
    server.setRoute(QStringLiteral("/broken"), broken);
    server.setPage(QStringLiteral("/big"), QByteArray(4096, 'x'));
    for (int i = 0; i < 4; ++i)
        server.setNeverAnswer(QStringLiteral("/ahead%1").arg(i));

    StandardErrorCapture capture;
    client.setTimeout(300);
    failure(server.url(QStringLiteral("/silent")));
    client.setTimeout(5000);
    client.setDeadline(300);
    failure(server.url(QStringLiteral("/trickle")));
    failure(server.url(QStringLiteral("/broken")));
    client.setBodyLimit(1024);
    failure(server.url(QStringLiteral("/big")));
    // Requests ahead that are dropped or cancelled while in flight.
    client.prefetch({server.url(QStringLiteral("/ahead0")), server.url(QStringLiteral("/ahead1"))});
    // Gives the two prefetches time to be sent before they are dropped.
    QTest::qWait(100);
    client.dropPrefetched();
    client.prefetch({server.url(QStringLiteral("/ahead2")), server.url(QStringLiteral("/ahead3"))});
    // Cancel fires while the fetch of /ahead2, itself prefetched, is still waiting.
    QTimer::singleShot(100, [&] { client.cancel(); });
    failure(server.url(QStringLiteral("/ahead2")));
    EXPECT_EQ(capture.text().toStdString(), "");
}

TEST_F(HttpClientNet, CookiesGoToTheirOwnHostOnly)
{
    LoopbackHttpServer other(QHostAddress(QStringLiteral("127.0.0.2")));
    server.setPage(QStringLiteral("/page"), "here");
    server.setRedirect(QStringLiteral("/away"), other.url(QStringLiteral("/page")));
    other.setPage(QStringLiteral("/page"), "there");

    QNetworkCookie session("session", "abc");
    session.setDomain(QStringLiteral("127.0.0.1"));
    session.setPath(QStringLiteral("/"));
    QNetworkCookie secure("secure", "1");
    secure.setDomain(QStringLiteral("127.0.0.1"));
    secure.setPath(QStringLiteral("/"));
    // The secure cookie must not go out over plain http.
    secure.setSecure(true);
    client.cookieJar().insertCookie(session);
    client.cookieJar().insertCookie(secure);

    // Header names are looked up in lowercase; each call reads the last request that server
    // received.
    const auto cookieOf = [](const LoopbackHttpServer& s) { return s.requests().last().headers.value("cookie"); };
    client.get(server.url(QStringLiteral("/page")));
    EXPECT_EQ(cookieOf(server), QByteArray("session=abc")) << "a secure cookie is for https only";
    client.get(other.url(QStringLiteral("/page")));
    EXPECT_EQ(cookieOf(other), QByteArray());
    client.get(server.localhostUrl(QStringLiteral("/page")));
    EXPECT_EQ(cookieOf(server), QByteArray()) << "localhost is another host than 127.0.0.1";

    // A redirect to another host takes none of the first host's cookies along.
    EXPECT_EQ(client.get(server.url(QStringLiteral("/away"))), "there");
    // The first server still shows "session=abc" because the request for /away carried it; the
    // request that reached the other host had none.
    EXPECT_EQ(cookieOf(server), QByteArray("session=abc"));
    EXPECT_EQ(cookieOf(other), QByteArray());

    // A cookie a server sets comes back to it, and to no other host.
    Response setting;
    // A cookie set without a Domain comes back only to the host that set it.
    setting.body = "set";
    setting.headers = {{"Set-Cookie", "visit=7; Path=/"}};
    other.setRoute(QStringLiteral("/set"), setting);
    client.get(other.url(QStringLiteral("/set")));
    client.get(other.url(QStringLiteral("/page")));
    EXPECT_EQ(cookieOf(other), QByteArray("visit=7"));
    client.get(server.url(QStringLiteral("/page")));
    EXPECT_EQ(cookieOf(server), QByteArray("session=abc"));
}

} // namespace
} // namespace corvane::test
