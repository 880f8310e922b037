// Fetching ahead with the real HTTP client against loopback servers, one per
// loopback address standing for one host each.

#include "platform/Error.h"
#include "platform/HttpClient.h"
#include "support/LoopbackHttpServer.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane::test {
namespace {

using Response = LoopbackHttpServer::Response;

// A page that names its address, so a body taken for the wrong address shows.
QByteArray pageOf(const QString& address)
{
    return "<p>" + address.toUtf8() + "</p>";
}

// Servers on 127.0.0.2, 127.0.0.3 ... counting their connections in one
// gauge; every page answers after the delay.
struct Hosts {
    Hosts(int count, int pagesEach, int delayMs)
    {
        for (int h = 0; h < count; ++h) {
            servers.push_back(std::make_unique<LoopbackHttpServer>(QHostAddress(QStringLiteral("127.0.0.%1").arg(h + 2))));
            servers.back()->shareGauge(&all);
            for (int p = 0; p < pagesEach; ++p) {
                const QString path = QStringLiteral("/page%1.html").arg(p);
                Response page;
                page.body = pageOf(servers.back()->url(path));
                page.delayMs = delayMs;
                servers.back()->setRoute(path, page);
                addresses << servers.back()->url(path);
            }
        }
    }
    int requests() const
    {
        int count = 0;
        for (const auto& server : servers)
            count += int(server->requests().size());
        return count;
    }
    int hostPeak() const
    {
        int peak = 0;
        for (const auto& server : servers)
            peak = std::max(peak, server->peakConnections());
        return peak;
    }

    ConnectionGauge all;
    std::vector<std::unique_ptr<LoopbackHttpServer>> servers;
    QStringList addresses; // host by host, in page order
};

QString failureOf(HttpClient& client, const QString& address)
{
    try {
        client.get(address);
    } catch (const CorvaneError& error) {
        return error.message();
    }
    return {};
}

TEST(HttpFetchAhead, RequestsStayWithinTheLimitsAndEachPageComesToItsOwnAddress)
{
    struct Case {
        const char* name;
        int hosts;
        int pagesEach;
        int maxInFlight; // 0: the client's default
        int maxPerHost;  // 0: the client's default
        int totalPeak;
        int hostPeak;
    };
    const Case cases[] = {
        {"one host, defaults", 1, 8, 0, 0, 6, 6},
        {"five hosts, defaults", 5, 7, 0, 0, 24, 6},
        {"limits set lower", 3, 3, 4, 2, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hosts hosts(c.hosts, c.pagesEach, 300);
        QtHttpClient client;
        if (c.maxInFlight)
            client.setMaxInFlight(c.maxInFlight);
        if (c.maxPerHost)
            client.setMaxPerHost(c.maxPerHost);

        client.prefetch(hosts.addresses);
        for (const QString& address : hosts.addresses)
            EXPECT_EQ(client.get(address), pageOf(address).toStdString());
        EXPECT_EQ(hosts.all.peak, c.totalPeak);
        EXPECT_EQ(hosts.hostPeak(), c.hostPeak);
        EXPECT_EQ(hosts.requests(), hosts.addresses.size()) << "one request per address";
    }
}

TEST(HttpFetchAhead, OneRequestPerAddressUntilItsResultIsTaken)
{
    Hosts hosts(1, 4, 200);
    const QStringList& a = hosts.addresses;
    LoopbackHttpServer& server = *hosts.servers.front();
    QtHttpClient client;

    client.prefetch({a[0], a[1], a[0], a[2]});
    client.prefetch({a[1], a[3]});
    // Taken while in flight, and after it arrived.
    EXPECT_EQ(client.get(a[0]), pageOf(a[0]).toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 4 && server.openConnections() == 0; }, 5000));
    for (const QString& address : a.mid(1))
        EXPECT_EQ(client.get(address), pageOf(address).toStdString());
    EXPECT_EQ(server.requests().size(), 4);

    // A result is taken once: the next get() of the address fetches anew.
    client.get(a[2]);
    EXPECT_EQ(server.hits(QStringLiteral("/page2.html")), 2);
}

TEST(HttpFetchAhead, AResultFetchedAheadIsWhatItsOwnGetWouldHaveGiven)
{
    LoopbackHttpServer server;
    server.setPage(QStringLiteral("/page"), "<p>page</p>");
    server.setPage(QStringLiteral("/gone"), QByteArray(), 404);
    server.setPage(QStringLiteral("/error-page"), "<h1>Oops</h1>", 500);
    server.setPage(QStringLiteral("/big"), QByteArray(4096, 'x'));
    server.setNeverAnswer(QStringLiteral("/silent"));
    server.setRedirect(QStringLiteral("/moved"), QStringLiteral("/page"));
    Response broken;
    broken.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzzz\r\n";
    server.setRoute(QStringLiteral("/broken"), broken);
    const QStringList addresses = {
        server.url(QStringLiteral("/page")),   server.url(QStringLiteral("/gone")),
        server.url(QStringLiteral("/error-page")), server.url(QStringLiteral("/big")),
        server.url(QStringLiteral("/silent")), server.url(QStringLiteral("/moved")),
        server.url(QStringLiteral("/broken")), QStringLiteral("http://127.0.0.1:9/refused"),
        QStringLiteral("ftp://127.0.0.1/file"),
    };
    const auto outcome = [](QtHttpClient& client, const QString& address) {
        try {
            return QString::fromStdString(client.get(address));
        } catch (const CorvaneError& error) {
            return QStringLiteral("error: ") + error.message();
        }
    };
    const auto limited = [](QtHttpClient& client) {
        client.setTimeout(300);
        client.setBodyLimit(1024);
    };
    QtHttpClient ahead;
    limited(ahead);
    QtHttpClient plain;
    limited(plain);

    ahead.prefetch(addresses);
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(outcome(ahead, address).toStdString(), outcome(plain, address).toStdString());
    }
}

TEST(HttpFetchAhead, CancelEndsEveryRequestInFlight)
{
    Hosts hosts(2, 8, 0);
    for (auto& server : hosts.servers)
        for (int p = 0; p < 8; ++p)
            server->setNeverAnswer(QStringLiteral("/page%1.html").arg(p));
    QtHttpClient client;
    client.prefetch(hosts.addresses);

    // Twelve requests are open when the program closes in the middle of the
    // first page's wait.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([&] { return hosts.all.open == 12; }, 5000))
            ADD_FAILURE() << hosts.all.open << " requests open";
        client.cancel();
    });
    EXPECT_EQ(failureOf(client, hosts.addresses[0]),
              QStringLiteral("The fetch of %1 was cancelled.").arg(hosts.addresses[0]));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hosts.all.open == 0; }, 5000)) << hosts.all.open << " still open";
    EXPECT_EQ(hosts.all.peak, 12);

    // Nothing is kept from before: a get() asks again.
    LoopbackHttpServer& first = *hosts.servers.front();
    first.setPage(QStringLiteral("/page1.html"), "answered");
    EXPECT_EQ(client.get(hosts.addresses[1]), "answered");
    EXPECT_EQ(first.hits(QStringLiteral("/page1.html")), 2);
}

TEST(HttpFetchAhead, DroppingEndsTheRequestsAheadAndForgetsTheirResults)
{
    LoopbackHttpServer server;
    server.setPage(QStringLiteral("/done"), "old");
    server.setNeverAnswer(QStringLiteral("/waiting"));
    QtHttpClient client;
    client.prefetch({server.url(QStringLiteral("/done")), server.url(QStringLiteral("/waiting"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 2; }, 5000));

    client.dropPrefetched();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
    server.setPage(QStringLiteral("/done"), "new");
    EXPECT_EQ(client.get(server.url(QStringLiteral("/done"))), "new");
}

TEST(HttpFetchAhead, FetchingAheadGoesNoFurtherThanAllowedNorBlocksAPlainGet)
{
    Hosts hosts(1, 10, 0);
    const QStringList& a = hosts.addresses;
    QtHttpClient client;
    client.setMaxAhead(3);
    client.prefetch(a);
    QTest::qWait(300);
    EXPECT_EQ(hosts.requests(), 3) << "three fetched and waiting to be taken: no more start";

    // As far ahead as allowed, yet a page asked for outside the list comes at once.
    LoopbackHttpServer other;
    other.setPage(QStringLiteral("/else"), "elsewhere");
    EXPECT_EQ(client.get(other.url(QStringLiteral("/else"))), "elsewhere");

    // Taking one lets one more start.
    client.get(a[0]);
    QTest::qWait(300);
    EXPECT_EQ(hosts.requests(), 4);
}

// Addresses beyond reach wait in the client's queue: one taken from there
// before its turn is fetched once, and is not fetched again when the others
// come within reach; the queue keeps its order and knows its addresses when
// the same list comes again.
TEST(HttpFetchAhead, AnAddressTakenBeforeItCameWithinReachIsFetchedOnce)
{
    Hosts hosts(1, 10, 0);
    const QStringList& a = hosts.addresses;
    LoopbackHttpServer& server = *hosts.servers.front();
    QtHttpClient client;
    client.setMaxAhead(3);
    client.prefetch(a);
    client.prefetch(a.mid(5));
    EXPECT_EQ(client.get(a[7]), pageOf(a[7]).toStdString());
    for (const QString& address : a) {
        if (address != a[7]) {
            EXPECT_EQ(client.get(address), pageOf(address).toStdString());
        }
    }
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(server.hits(QStringLiteral("/page%1.html").arg(p)), 1) << p;
    QTest::qWait(200);
    EXPECT_EQ(hosts.requests(), 10) << "nothing is left to fetch ahead";
}

} // namespace
} // namespace corvane::test
