// One check cycle of the monitor over N watched addresses served by a
// loopback HTTP server: a first cycle in which every page is new, and a second
// in which none changed. The time a plain fetch of the same pages takes is
// measured apart and taken off, so what is reported is the monitor's own cost
// per address: conversion, comparison, tables, page files, lists.
//
//   corvane_monitor_bench [N ...]     (default: 200 1000)
//
// Run each size in a process of its own to compare peak memory across sizes
// (200 and 3000 for the cost per address, which must stay flat). The cycle
// fetches ahead, so its fetching overlaps its own work; the figure beyond
// fetching is then what the cycle costs over a plain fetch of every page.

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
#include "platform/Guard.h"
#include "platform/HttpClient.h"
#include "platform/Table.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/FakeWebBrowser.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempRepository.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

using namespace corvane;
using namespace corvane::test;

namespace {

// A page of about 50 KB whose text differs from address to address.
QByteArray makePage(int n)
{
    QByteArray page = "<html><head><title>Page " + QByteArray::number(n) + "</title>"
                      "<style>p { margin: 0 }</style></head><body><h1>News of page "
                      + QByteArray::number(n) + "</h1>";
    int paragraph = 0;
    while (page.size() < 50 * 1024) {
        page += "<p>Paragraph " + QByteArray::number(++paragraph) + " of page " + QByteArray::number(n)
                + ": the <b>council</b> met on Tuesday and agreed the <a href=\"/budget\">budget</a> for "
                  "the coming year, with more for roads &amp; schools.</p>\n";
    }
    return page + "</body></html>";
}

long long kibFromStatus(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The processor time of the whole process: on a machine that others load,
// it varies less than the time on the clock, and a cost that grows with the
// number of addresses shows in it as well.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Timing {
    double cycleMs = 0;
    double fetchMs = 0;
    double cpuMs = 0;      // of the cycle
    double fetchCpuMs = 0; // of the plain fetch
};

void runSize(int n)
{
    TempRepository repo;
    repo.createTables();
    StartDir = QDir::currentPath();
    FakeDialogs dialogs;
    FakeClock clock;
    FakeShell shell;
    Busy busy(dialogs);
    LoopbackHttpServer server;
    QtHttpClient client;
    AppContext context{dialogs, clock, repo.paths()};
    context.shell = &shell;
    context.http = &client;
    context.busy = &busy;
    context.makeBrowser = [](QWidget* parent) -> WebBrowser* { return new FakeWebBrowser(parent); };
    setErrorReporter([](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });

    // The server's log of requests would grow with every one of them.
    server.keepRequests(false);
    QStringList addresses;
    long long servedBytes = 0;
    {
        Table url(tables::url());
        url.open();
        for (int i = 0; i < n; ++i) {
            const QString path = QStringLiteral("/page%1.html").arg(i, 5, 10, QLatin1Char('0'));
            const QByteArray page = makePage(i);
            servedBytes += page.size();
            server.setPage(path, page);
            addresses << server.url(path);
            url.insert();
            url.setField(QStringLiteral("url"), addresses.last().toStdString());
            url.post();
        }
    }
    auto windows = std::make_unique<WindowSet>(context);
    fmControl->btnLoadURLSClick(nullptr);
    // The main window holds the history open from its first activation on.
    fmBrowser->tSnapShots.open();

    // What fetching alone costs: once per address, as an unchanged cycle does.
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuMs();
    for (const QString& address : addresses)
        client.get(address);
    const double fetchOnce = double(timer.nsecsElapsed()) / 1e6;
    const double fetchOnceCpu = cpuMs() - cpu;

    const long long rssBefore = kibFromStatus("VmRSS:");
    Timing first;
    timer.restart();
    cpu = cpuMs();
    fmControl->btnCheckWebClick(nullptr);
    first.cycleMs = double(timer.nsecsElapsed()) / 1e6;
    first.cpuMs = cpuMs() - cpu;
    first.fetchMs = fetchOnce; // one fetch per page, also for a page that is saved
    first.fetchCpuMs = fetchOnceCpu;
    const long long rssAfterFirst = kibFromStatus("VmRSS:");

    Timing second;
    timer.restart();
    cpu = cpuMs();
    fmControl->btnCheckWebClick(nullptr);
    second.cycleMs = double(timer.nsecsElapsed()) / 1e6;
    second.cpuMs = cpuMs() - cpu;
    second.fetchMs = fetchOnce;
    second.fetchCpuMs = fetchOnceCpu;
    const long long rssAfterSecond = kibFromStatus("VmRSS:");

    const int saved = int(QDir(QDir::currentPath() + QStringLiteral("/ClipDocs")).entryList(QDir::Files).size());
    std::printf("%5d addresses, %d page files saved, %d errors\n", n, saved, int(dialogs.errors.size()));
    for (const auto& [name, t] : {std::pair{"first (all new)  ", first}, std::pair{"second (no change)", second}}) {
        std::printf("  %s cycle %8.1f ms, fetching %8.1f ms, beyond fetching %6.2f ms per address "
                    "(processor time %6.2f ms per address)\n",
                    name, t.cycleMs, t.fetchMs, (t.cycleMs - t.fetchMs) / n, (t.cpuMs - t.fetchCpuMs) / n);
    }
    // The test server holds every page it serves in this process: the peak
    // less those pages is what the program itself holds.
    const long long peak = kibFromStatus("VmHWM:");
    std::printf("  resident memory: %lld KiB before, %lld after the first cycle, %lld after the second; "
                "peak %lld KiB, %lld KiB less the %lld KiB of pages the test server holds\n",
                rssBefore, rssAfterFirst, rssAfterSecond, peak, peak - servedBytes / 1024, servedBytes / 1024);
    std::fflush(stdout);

    windows.reset();
    setErrorReporter({});
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {200, 1000};
    for (int n : sizes)
        runSize(n);
    return 0;
}
