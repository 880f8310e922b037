// Corvane's check cycle over a list of addresses served by someone else (the
// comparison script bench/cycle-vs-urlwatch.py): the program's windows in a
// fresh repository with the real HTTP client, two cycles, the first with
// every page new and the second with none changed. Prints one line per cycle
// with its time in milliseconds:
//
//   first <ms> <checked> <changed> <failed>
//   second <ms> <checked> <changed> <failed>
//
//   corvane_cycle_bench ADDRESS_FILE    (one address per line)

#include "browser/BrowserU.h"
#include "frame/AppContext.h"
#include "frame/Busy.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "frame/Tables.h"
#include "frame/WindowSet.h"
#include "monitor/SMControlU.h"
#include "platform/CheckStatus.h"
#include "platform/Guard.h"
#include "platform/HttpClient.h"
#include "platform/Table.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/FakeWebBrowser.h"
#include "support/TempRepository.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <memory>

using namespace corvane;
using namespace corvane::test;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane_cycle_bench ADDRESS_FILE\n");
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "corvane_cycle_bench: cannot read %s\n", argv[1]);
        return 2;
    }
    QStringList addresses;
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            addresses << QString::fromUtf8(line.trimmed());
    }

    TempRepository repo;
    repo.createTables();
    StartDir = QDir::currentPath();
    FakeDialogs dialogs;
    FakeClock clock;
    FakeShell shell;
    Busy busy(dialogs);
    QtHttpClient client;
    TableCheckStatus status(QDir::currentPath());
    AppContext context{dialogs, clock, repo.paths()};
    context.shell = &shell;
    context.http = &client;
    context.busy = &busy;
    context.checkStatus = &status;
    context.makeBrowser = [](QWidget* parent) -> WebBrowser* { return new FakeWebBrowser(parent); };
    setErrorReporter([](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });
    {
        Table url(tables::url());
        url.open();
        url.startTransaction();
        for (const QString& address : addresses) {
            url.insert();
            url.setField(QStringLiteral("url"), address.toStdString());
            url.post();
        }
        url.commit();
    }
    auto windows = std::make_unique<WindowSet>(context);
    fmControl->btnLoadURLSClick(nullptr);
    // The main window holds the history open from its first activation on.
    fmBrowser->tSnapShots.open();

    for (const char* name : {"first", "second"}) {
        QElapsedTimer timer;
        timer.start();
        fmControl->btnCheckWebClick(nullptr);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const CycleOutcome& outcome = fmControl->lastCycle();
        std::printf("%s %.1f %d %d %d\n", name, ms, outcome.checked, outcome.changed(), outcome.failed());
        std::fflush(stdout);
    }
    windows.reset();
    setErrorReporter({});
    return 0;
}
