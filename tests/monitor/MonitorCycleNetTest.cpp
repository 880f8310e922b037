// Check cycles that fetch ahead, with the real HTTP client against loopback
// servers standing for several hosts: the effects keep their order, the
// requests stay within their limits, one request per address, and closing
// the program during a cycle ends every request.

#include "browser/BrowserControls.h"
#include "browser/BrowserU.h"
#include "capture/ScrapmillU.h"
#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "frame/WindowSet.h"
#include "monitor/MonitorControls.h"
#include "monitor/SMControlU.h"
#include "platform/CheckStatus.h"
#include "platform/Guard.h"
#include "platform/HttpClient.h"
#include "platform/Table.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/FakeWebBrowser.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempRepository.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace corvane::test {
namespace {

using Response = LoopbackHttpServer::Response;

// The HTTP client without fetching ahead: every page is fetched when its
// check asks for it, one after the other.
class OneAtATime : public HttpClient {
public:
    explicit OneAtATime(HttpClient& client) : client_(client) {}
    std::string get(const QString& address) override { return client_.get(address); }
    void prefetch(const QStringList&) override {}
    void dropPrefetched() override { client_.dropPrefetched(); }
    void cancel() override { client_.cancel(); }

private:
    HttpClient& client_;
};

// One run of the program in a fresh repository, its windows fetching through
// the given client, with every effect a user sees written to a trace.
class ProgramRun {
public:
    explicit ProgramRun(HttpClient& http)
    {
        repo.createTables();
        StartDir = QDir::currentPath();
        TagWords.clear();
        context.emplace(AppContext{dialogs, clock, repo.paths()});
        context->shell = &shell;
        context->http = &http;
        context->busy = &busy;
        context->checkStatus = &status;
        context->makeBrowser = [this](QWidget* parent) -> WebBrowser* {
            browser = new FakeWebBrowser(parent);
            return browser;
        };
        setErrorReporter([this](const QString& text) { dialogs.showError(text); });
        windows = std::make_unique<WindowSet>(*context);

        fmControl->fldSoFar->onChange = [this] { trace << QStringLiteral("counter ") + fmControl->fldSoFar->text(); };
        auto report = std::move(fmControl->memWebChanges->onChange);
        fmControl->memWebChanges->onChange = [this, report] {
            report();
            trace << QStringLiteral("entry ") + fmControl->memWebChanges->lines().last();
        };
        dialogs.onShow = [this](const QString& text) { trace << QStringLiteral("message ") + text; };
        browser->onNavigate = [this](const QString& address) { trace << QStringLiteral("go to ") + address; };
    }
    ~ProgramRun()
    {
        windows.reset();
        setErrorReporter({});
    }

    void watch(const QStringList& addresses)
    {
        for (const QString& address : addresses) {
            fmControl->fldNewURL->setTextByCode(address);
            fmControl->btnEnterNewURLClick(fmControl->RzLabel2);
        }
    }

    void check()
    {
        trace << QStringLiteral("cycle");
        guarded([] { fmControl->btnCheckWebClick(nullptr); })();
    }

    // The page files and the rows of the tables, as they are now.
    QStringList stored() const
    {
        QStringList what;
        const QDir folder(QDir::currentPath() + QStringLiteral("/ClipDocs"));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            file.open(QIODevice::ReadOnly);
            what << name + QLatin1Char(' ') + QString::number(qHash(file.readAll()));
        }
        for (const auto& [def, field] : {std::pair{&tables::snapShots(), "SnapShot"}, std::pair{&tables::clips(), "id"},
                                          std::pair{&tables::followClips(), "contents"}}) {
            Table table(*def);
            table.open();
            for (const QVariantList& row : table.readAll({QString::fromLatin1(field)}))
                what << def->fileName + QLatin1Char(' ') + row.front().toString();
        }
        return what;
    }

    TempRepository repo;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeShell shell;
    FakeWebBrowser* browser = nullptr;
    Busy busy{dialogs};
    TableCheckStatus status{QDir::currentPath()};
    std::optional<AppContext> context;
    std::unique_ptr<WindowSet> windows;
    QStringList trace;
};

// Pages on several hosts, answering after delays that make later pages
// arrive before earlier ones.
struct Sites {
    Sites(int hosts, int pagesEach, int delayMs)
    {
        for (int h = 0; h < hosts; ++h) {
            servers.push_back(std::make_unique<LoopbackHttpServer>(QHostAddress(QStringLiteral("127.0.0.%1").arg(h + 2))));
            servers.back()->shareGauge(&all);
        }
        for (int p = 0; p < pagesEach; ++p) {
            for (int h = 0; h < hosts; ++h) {
                const QString path = QStringLiteral("/page%1.html").arg(p);
                addresses << servers[std::size_t(h)]->url(path);
                serve(int(addresses.size()) - 1, "<p>Page " + QByteArray::number(p) + " of host " + QByteArray::number(h)
                                                     + ", the harbour and the market</p>",
                      delayMs);
            }
        }
    }

    void serve(int index, const QByteArray& body, int delayMs, int status = 200)
    {
        Response response;
        response.status = status;
        response.body = body;
        // Every third page late, so that its followers arrive first.
        response.delayMs = index % 3 == 0 ? delayMs : delayMs / 4;
        server(index).setRoute(path(index), response);
    }

    LoopbackHttpServer& server(int index) const
    {
        const QUrl address(addresses[index]);
        for (const auto& s : servers)
            if (QUrl(s->url(QStringLiteral("/"))).authority() == address.authority())
                return *s;
        return *servers.front();
    }
    QString path(int index) const { return QUrl(addresses[index]).path(); }

    int requests() const
    {
        int count = 0;
        for (const auto& s : servers)
            count += int(s->requests().size());
        return count;
    }
    int hostPeak() const
    {
        int peak = 0;
        for (const auto& s : servers)
            peak = std::max(peak, s->peakConnections());
        return peak;
    }
    int open() const
    {
        int count = 0;
        for (const auto& s : servers)
            count += s->openConnections();
        return count;
    }

    ConnectionGauge all;
    std::vector<std::unique_ptr<LoopbackHttpServer>> servers;
    QStringList addresses;
};

TEST(MonitorCycleNet, FetchingAheadKeepsTheOrderOfEveryEffect)
{
    // Two cycles over a list that mixes new, changed, unchanged and failing
    // pages and pages that are not valid, with points of interest that take
    // the user to the site; once fetching ahead, once one page at a time.
    Sites sites(3, 4, 120);
    const int n = int(sites.addresses.size());
    const auto firstVersions = [&] {
        for (int i = 0; i < n; ++i)
            sites.serve(i, "<p>Page " + QByteArray::number(i) + (i % 4 == 1 ? " at the harbour" : "") + "</p>", 120);
        sites.serve(2, "<p>Your browser sent a message this server could not understand</p>", 120);
        sites.serve(7, QByteArray(), 120, 500);
    };
    const auto secondVersions = [&] {
        for (int i = 0; i < n; i += 2)
            sites.serve(i, "<p>Page " + QByteArray::number(i) + ", longer now at the harbour</p>", 120);
        sites.serve(5, "<p>Your browser sent a message</p>", 120);
        sites.serve(8, QByteArray(), 120, 503);
    };

    QStringList traces[2];
    QStringList stored[2];
    int peaks[2] = {};
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "fetching ahead" : "one page at a time");
        QtHttpClient client;
        OneAtATime oneAtATime(client);
        sites.all = {};
        firstVersions();
        ProgramRun run(ahead ? static_cast<HttpClient&>(client) : oneAtATime);
        run.watch(sites.addresses);
        fmControl->memImportant->setLinesByCode({QStringLiteral("harbour")});
        fmControl->cbShowImportantOnly->setCheckedByCode(true);
        run.check();
        secondVersions();
        run.check();
        traces[ahead] = run.trace;
        stored[ahead] = run.stored();
        peaks[ahead] = sites.all.peak;
        run.dialogs.takeMessages();
        run.dialogs.takeErrors();
    }
    EXPECT_EQ(traces[true], traces[false]);
    EXPECT_EQ(stored[true], stored[false]);
    // Not a trivial comparison: the pages overlapped in one run only, and the
    // traces hold every kind of effect.
    EXPECT_GT(peaks[true], 1);
    EXPECT_EQ(peaks[false], 1);
    const QString trace = traces[true].join(QLatin1Char('\n'));
    for (const char* kind : {"counter ", "entry ", "message URL is currently not valid", "go to "})
        EXPECT_TRUE(trace.contains(QLatin1String(kind))) << kind;
}

TEST(MonitorCycleNet, RequestsStayWithinTheLimitsWithOneRequestPerAddress)
{
    Sites sites(8, 8, 150);
    QtHttpClient client;
    ProgramRun run(client);
    run.watch(sites.addresses);
    run.check();

    EXPECT_EQ(fmControl->lastCycle().failed(), 0);
    EXPECT_EQ(fmControl->lastCycle().changed(), int(sites.addresses.size()));
    EXPECT_EQ(sites.requests(), int(sites.addresses.size())) << "one request per address";
    EXPECT_LE(sites.all.peak, QtHttpClient::DefaultMaxInFlight);
    EXPECT_GT(sites.all.peak, QtHttpClient::DefaultMaxPerHost) << "requests went ahead to several hosts";
    EXPECT_LE(sites.hostPeak(), QtHttpClient::DefaultMaxPerHost);

    // An unchanged cycle asks once more per address, no more.
    run.check();
    EXPECT_EQ(fmControl->lastCycle().changed(), 0);
    EXPECT_EQ(sites.requests(), 2 * int(sites.addresses.size()));
}

TEST(MonitorCycleNet, ClosingDuringACycleEndsEveryRequestAndThenTheProgram)
{
    Sites sites(4, 10, 1000);
    QtHttpClient client;
    ProgramRun run(client);
    run.watch(sites.addresses);
    fmBrowser->show();

    // The user closes the program while the third address's page is awaited.
    int openWhenClosed = 0;
    bool shownDuringTheCycle = false;
    int counterChanges = 0;
    fmControl->fldSoFar->onChange = [&] {
        if (++counterChanges != 5)
            return;
        QTimer::singleShot(0, [&] {
            openWhenClosed = sites.open();
            fmBrowser->close();
            shownDuringTheCycle = fmBrowser->isVisible();
        });
    };
    run.check();

    // The close came while pages were on their way; it waited for the
    // running handler, and the cycle checked no address after it.
    EXPECT_GT(openWhenClosed, 1);
    EXPECT_TRUE(shownDuringTheCycle);
    EXPECT_TRUE(fmControl->lastCycle().cutShort);
    EXPECT_LT(fmControl->lastCycle().checked, int(sites.addresses.size()));
    EXPECT_TRUE(run.dialogs.errors.isEmpty());
    // Every request ended, none started since, and the program ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sites.open() == 0; }, 5000));
    const int requests = sites.requests();
    EXPECT_TRUE(QTest::qWaitFor([] { return !fmBrowser->isVisible(); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(sites.requests(), requests);
}

} // namespace
} // namespace corvane::test
